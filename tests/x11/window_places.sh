#!/usr/bin/env bash
# Runs the real viewer under Xvfb with a small window manager (openbox) and checks that the
# places and sizes of its two windows survive starts, shows and Quit unchanged, that an empty
# caption gives an empty window title, and that with the tools for skin authors off the main
# window is its menu bar and view alone, while their status lines never resize it, that on a
# doubled screen the view is enlarged by 2, and that the view grows only as far as the window
# fits the screen.
#   window_places.sh KELVANE SKIN_FOLDER
# Exits 77 (skipped) only when Xvfb cannot start.
set -euo pipefail

kelvane=$1
skin=$(realpath "$2")
for tool in Xvfb openbox xdotool xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "missing $tool: scripts/dev installs it" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -z "${KELVANE_TEST_SCREENSHOT:-}" ] || import -window root "$KELVANE_TEST_SCREENSHOT"
    exit 1
}
# Polls a condition for up to 20 seconds.
until_true() {
    local deadline=$((SECONDS + 20))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# Xvfb picks a free display and writes its number to the descriptor. The screen holds the
# window with the view enlarged by 2, which a smaller one would hold to 1.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1920x1440x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
if ! read -r -t 20 display <&3 || [ -z "$display" ]; then
    echo "SKIP: Xvfb could not start: $(cat "$work/xvfb.log")"
    exit 77
fi
exec 3<&-
export DISPLAY=":$display"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root -notype _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
until_true wm_ready || fail "openbox did not start: $(cat "$work/openbox.log")"

program="$work/program"
cp -r "$(dirname "$kelvane")" "$program"
ini="$program/kelvane.ini"
printf '[Main]\r\nTop=100\r\nLeft=120\r\nZTop=300\r\nZLeft=400\r\nZWidth=350\r\nZHeight=340\r\n' >"$ini"
printf 'OpenDir1=%s\r\n' "$(dirname "$skin")" >>"$ini"

value() { grep -a "^$1=" "$ini" | tr -d '\r' | cut -d= -f2; }
# The outer frame of a window: left top width height.
frame_of() {
    local ext left right top bottom x y w h
    ext=$(xprop -id "$1" -notype _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$ext" ] || return 1
    IFS=, read -r left right top bottom <<<"$ext"
    x=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p')
    w=$(xwininfo -id "$1" | sed -n 's/.*Width: *//p')
    h=$(xwininfo -id "$1" | sed -n 's/.*Height: *//p')
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}
framed() { xprop -id "$1" -notype _NET_FRAME_EXTENTS | grep -q =; }
# The visible window of the viewer whose title matches.
window_named() { xdotool search --all --onlyvisible --pid "$viewer" --name "$1" | head -1; }
shown() { [ -n "$(window_named "$1")" ]; }
hidden() { [ -z "$(window_named "$1")" ]; }
start() {
    "$program/kelvane" "$@" >"$work/viewer.log" 2>&1 &
    viewer=$!
    pids+=("$viewer")
    main=$(timeout 20 xdotool search --sync --onlyvisible --pid "$viewer" | head -1)
    [ -n "$main" ] || fail "the viewer shows no window: $(cat "$work/viewer.log")"
    until_true framed "$main" || fail "openbox did not frame the main window"
}
keys() { xdotool windowactivate --sync "$main" key "$@"; }
quit() {
    keys ctrl+q
    timeout 20 tail --pid="$viewer" -f /dev/null || fail "the viewer did not quit"
}
expect() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }

for run in 1 2 3; do
    start
    expect "main window frame, run $run" "$(frame_of "$main" | cut -d' ' -f1,2)" "120 100"
    quit
    expect "Top after run $run" "$(value Top)" 100
    expect "Left after run $run" "$(value Left)" 120
done

# The magnifier, shown and hidden several times, keeps its place and outer size.
start
keys ctrl+o
until_true shown "skin" || fail "no folder dialog"
xdotool windowactivate --sync "$(window_named skin)" type --delay 2 "$skin"
xdotool key Return
until_true shown "^$(basename "$skin") - " || fail "the skin did not load"
for show in 1 2 3; do
    keys ctrl+z
    until_true shown "Magnifier" || fail "the magnifier did not show"
    zoom=$(window_named "Magnifier")
    until_true framed "$zoom" || fail "openbox did not frame the magnifier"
    expect "magnifier frame, show $show" "$(frame_of "$zoom")" "400 300 350 340"
    keys ctrl+z
    until_true hidden "Magnifier" || fail "the magnifier did not hide"
done
quit
for key in ZTop:300 ZLeft:400 ZWidth:350 ZHeight:340 Top:100 Left:120; do
    expect "${key%%:*} after the magnifier's shows" "$(value "${key%%:*}")" "${key#*:}"
done

# Live reload and pixel info off: the window is the menu bar and the 848 x 564 view. Each tool
# on adds its status row; what the rows say leaves the size as it is.
sed -i 's/^\[Main\]\r$/[Main]\r\nLiveReload=0\r/' "$ini"
start "$skin"
until_true shown "^$(basename "$skin") - " || fail "the skin did not load"
size_of() { xwininfo -id "$main" | sed -n 's/.*\(Width\|Height\): *//p' | tr '\n' ' '; }
off=$(size_of)
expect "width with the tools off" "$(cut -d' ' -f1 <<<"$off")" 848
height_off=$(cut -d' ' -f2 <<<"$off")
[ "$height_off" -gt 564 ] && [ "$height_off" -lt 620 ] || fail "height with the tools off: $height_off"
keys ctrl+p
grown() { [ "$(size_of)" != "$off" ]; }
until_true grown || fail "pixel info on gave its status line no room"
on=$(size_of)
eval "$(xdotool getwindowgeometry --shell "$main")"
for step in 1 2 3; do
    xdotool mousemove $((X + 100 + step)) $((Y + 100))
    sleep 0.2
    expect "size while pixel info tells, move $step" "$(size_of)" "$on"
done
keys ctrl+p
shrunk() { [ "$(size_of)" = "$off" ]; }
until_true shrunk || fail "pixel info off left its status line's room: $(size_of)"
quit
expect "live reload after the run with the tools off" "$(value LiveReload)" 0

# On a screen scaled by 2 the view is enlarged by 2: the window is the 1696 x 1128 view and its
# menu bar. Ctrl+- puts one screen pixel per view pixel, and in Japanese the window stays wider
# than the view, so that every menu shows.
sed -i 's/^\[Main\]\r$/[Main]\r\nLanguage=Japanese\r/' "$ini"
QT_SCALE_FACTOR=2 start "$skin"
until_true shown "^$(basename "$skin") - " || fail "the skin did not load on the doubled screen"
expect "width on the doubled screen" "$(size_of | cut -d' ' -f1)" 1696
keys ctrl+minus
narrowed() { [ "$(size_of | cut -d' ' -f1)" -lt 1696 ]; }
until_true narrowed || fail "Ctrl+- left the view enlarged: $(size_of)"
[ "$(size_of | cut -d' ' -f1)" -gt 848 ] || fail "the window is no wider than the view: $(size_of)"
quit

# Ctrl++ stops at the largest view size at which the window fits the screen, 2 on this one, and
# a window that grows past the screen's right edge moves back inside it.
sed -i 's/^Left=[0-9-]*\r$/Left=600\r/' "$ini"
start "$skin"
until_true shown "^$(basename "$skin") - " || fail "the skin did not load for Ctrl++"
keys ctrl+plus ctrl+plus ctrl+plus
doubled() { [ "$(size_of | cut -d' ' -f1)" = 1696 ]; }
until_true doubled || fail "Ctrl++ did not enlarge the view by 2: $(size_of)"
sleep 0.5
expect "width after Ctrl++ three times" "$(size_of | cut -d' ' -f1)" 1696
read -r fx fy fw fh <<<"$(frame_of "$main")"
[ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le 1920 ] && [ $((fy + fh)) -le 1440 ] ||
    fail "the grown window is not on the screen: $fx $fy $fw $fh"
[ "$fx" -lt 600 ] || fail "the grown window did not move back inside: $fx $fy $fw $fh"
quit

# An empty caption is an empty title, not the application's name.
sed -i '1s|.*|//\r|' "$program/setting.txt"
start
expect "title of an empty caption" "$(xprop -id "$main" -notype _NET_WM_NAME)" "_NET_WM_NAME = "
quit
echo "PASS"

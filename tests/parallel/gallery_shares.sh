#!/bin/sh
# The README's recipe for many machines, run for real: GNU parallel runs four shares of a
# gallery at once into one site (local jobs standing for the hosts), --index-only then writes
# the index, and the site equals, file for file, the one that a single run makes.
#
#     gallery_shares.sh KELVANE_RENDER SKINS
#
# KELVANE_RENDER is the built program (its folder holds setting.txt, language.txt and img/),
# SKINS the folder of the demo skins. Exits 77 (skipped) when GNU parallel is not installed.
set -eu
render=$(realpath "$1")
demo=$(realpath "$2")
if ! command -v parallel >/dev/null 2>&1; then
    echo "skipped: GNU parallel is not installed (scripts/dev test installs it)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work"

program="$work/program"
mkdir "$program"
built=$(dirname "$render")
cp "$built/setting.txt" "$built/language.txt" "$program/"
cp -r "$built/img" "$program/"
skins="$work/skins"
mkdir "$skins"
cp -r "$demo/demo" "$demo/demo-faulty" "$skins/"
for name in Amber Birch Cedar Dune Ember Fjord; do
    cp -r "$demo/demo" "$skins/$name"
done
printf 'PK\003\004 cut short' >"$skins/Broken.zip"

cd "$work"
# As the README gives it, with the program folder the collection is drawn with.
# Only the share that holds Broken.zip fails: parallel counts the jobs that failed.
shares=0
parallel --will-cite "$render" --program-dir program --gallery skins --out site --shard {}/4 \
    ::: 1 2 3 4 >shares.out || shares=$?
status=0
"$render" --program-dir program --gallery skins --out site --index-only >index.out || status=$?
single=0
"$render" --program-dir program --gallery skins --out single >single.out || single=$?

fail=0
check() {
    if [ "$1" = 0 ]; then echo "ok   $2"; else echo "FAIL $2"; fail=1; fi
}
check "$([ "$shares" = 1 ] && [ "$(grep -c '^gallery: ' shares.out)" = 4 ] && echo 0 || echo 1)" \
    "every share says what it did: $(tr '\n' ' ' <shares.out)"
check "$([ "$status" = 1 ] && [ "$single" = 1 ] && echo 0 || echo 1)" \
    "the index and the single run exit with 1 for the skin that cannot be loaded"
check "$(grep -qx 'gallery: 9 skins, 0 rendered, 8 unchanged, 1 failed' index.out && echo 0 ||
    echo 1)" "--index-only finds every skin rendered: $(cat index.out)"
check "$([ "$(find site -type f | wc -l)" -gt 60 ] && echo 0 || echo 1)" "the shares wrote the site"
if diff -r site single >diff.out; then
    check 0 "the shared site equals the single run's, file for file"
else
    check 1 "the shared site equals the single run's: $(head -c 2000 diff.out)"
fi
exit "$fail"

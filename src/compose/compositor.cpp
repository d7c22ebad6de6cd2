/*
 * Draws windows in two stages: elements go into the window's own buffer, and the buffer is then
 * laid over the view. DrawWindow runs both stages for one window, first repairing the view beneath
 * it when asked to restore, and tells the host which area changed. WalkDrawCall picks the
 * elements, and WindowDraw draws each by its mode. Images made of several pieces are gathered in
 * the viewer's scratch image before they reach the buffer. RedrawAllWindows repeats the work for
 * the whole z-order, back to front.
 */
#include "compose/compositor.h"

#include "compose/text_layer.h"

#include <QImage>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Callers add in 64 bits and clamp here, so that an edge past the 32-bit range stops at the limit
// instead of wrapping: 2147483647 + 10 stays 2147483647.
int32_t Saturate(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

bool IsEmpty(const Rect& r) {
    return r.Left >= r.Right || r.Top >= r.Bottom;
}

// Everything one DrawWindow call works on.
struct WindowDraw {
    Viewer& viewer;
    const vWindow& window;
    QImage& buffer;

    // For fills, Arg3 and Arg4 are the right and bottom edges, not a size: X 10 with Arg3 30 is 20
    // pixels wide.
    Rect Area(const Data& e) const { return {e.X, e.Y, e.Arg3, e.Arg4}; }

    void Fill(const Data& e, uint32_t colourValue) {
        FillRect(buffer, Area(e), ColorValueToPixel(colourValue));
    }

    // The edges of an image element's bitmap become its hit rectangle.
    void NoteImageEdges(Data& e, const QImage& image) {
        // Overwrites the element's own arguments: an image 32 wide at X 10 sets Arg3 to 42. The
        // edges follow the bitmap drawn last.
        e.Arg3 = Saturate(int64_t(e.X) + image.width());
        e.Arg4 = Saturate(int64_t(e.Y) + image.height());
    }

    void DrawImage(Data& e, const QImage& image) {
        NoteImageEdges(e, image);
        DrawTransparent(buffer, e.X, e.Y, image);
    }

    // Goes to the scratch image, so a piece shows in the window only once EndGroup has run.
    void AddPiece(Data& e, const QImage& image) {
        NoteImageEdges(e, image);
        CopyRect(viewer.Scratch, e.X, e.Y, image, {0, 0, image.width(), image.height()});
    }

    // The scratch image belongs to the viewer and outlives the group, so one of the right size is
    // reused, but has to be cleared of earlier pieces first.
    void StartGroup() {
        const QImage& scratch = viewer.Scratch;
        if (scratch.width() == window.Width && scratch.height() == window.Height) {
            FillRect(viewer.Scratch, {0, 0, window.Width, window.Height}, kFuchsia);
        } else {
            viewer.Scratch = NewBitmap(window.Width, window.Height);
        }
    }

    // The group is laid over the window through a window-sized layer: what the scratch image
    // does not cover stays transparent, and the scratch image beyond the window is cut off.
    void EndGroup() { DrawTransparent(buffer, 0, 0, viewer.Scratch); }

    void DrawText(const Data& e, const StrFontData& style, uint32_t colourValue) {
        // The text is drawn on a layer as large as the buffer. Its transparent colour is derived
        // from the text colour, and both calls must be given the same `colourValue` for the
        // layer's background to drop out.
        const QImage layer = TextLayer(buffer.width(), buffer.height(), e.X, e.Y,
                                       TextFont(style.FontName, e.Arg3), style.Text, colourValue);
        DrawTransparent(buffer, 0, 0, layer, ColorValueToPixel(TextKeyColour(colourValue)));
    }

    // Draws element e from image index src as its mode says.
    void DrawElement(Data& e, int32_t src) {
        const ModeKind kind = KindOfMode(e.Mode);
        if (kind == ModeKind::Image) {
            if (const QImage* image = SkinBitmap(viewer, src)) {
                LayImage(e, *image);
            }
        } else if (IsFill(kind)) {
            if (const auto c = FillColour(viewer, e)) {
                Fill(e, c->ColourValue);
            }
        } else if (kind == ModeKind::Text) {
            DrawTextElement(e);
        }
    }

    void LayImage(Data& e, const QImage& image) {
        // A group spans several elements and so several calls, with the scratch image carrying it
        // from one to the next. The first piece must come before the others, as it clears that
        // image, and nothing is shown without a last piece.
        switch (LayingOf(e.Mode)) {
        case ImageLaying::Direct:
            DrawImage(e, image);
            break;
        case ImageLaying::FirstPiece:
            StartGroup();
            AddPiece(e, image);
            break;
        case ImageLaying::Piece:
            AddPiece(e, image);
            break;
        case ImageLaying::LastPiece:
            AddPiece(e, image);
            EndGroup();
            break;
        }
    }

    void DrawTextElement(const Data& e) {
        const StrFontData* style = TextStyle(viewer, e);
        if (!style) {
            return;
        }
        if (const auto colour = TextColour(viewer, e.Mode, *style)) {
            DrawText(e, *style, *colour);
        }
    }
};

} // namespace

Rect WindowRect(const vWindow& window) {
    return {window.Left, window.Top, Saturate(int64_t(window.Left) + window.Width),
            Saturate(int64_t(window.Top) + window.Height)};
}

Rect Union(Rect a, Rect b) {
    // An empty rectangle must not take part in the minimum: {0,0,0,0} joined with {50,60,80,90}
    // would otherwise give {0,0,80,90}.
    if (IsEmpty(a)) {
        return b;
    }
    if (IsEmpty(b)) {
        return a;
    }
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

void ReportViewChange(const Viewer& viewer, Host& host, Rect r) {
    // The host gets a position and a size inside the view: edges -10 and 50 are reported as 0 with
    // width 50. A change wholly outside the view is not reported.
    const Rect clipped{std::max(r.Left, 0), std::max(r.Top, 0),
                       std::min(r.Right, int32_t(viewer.View.width())),
                       std::min(r.Bottom, int32_t(viewer.View.height()))};
    if (!IsEmpty(clipped)) {
        host.ViewChanged(clipped.Left, clipped.Top, clipped.Right - clipped.Left,
                         clipped.Bottom - clipped.Top);
    }
}

AnsiString ModeRangeMessage(const MsgTable& msgs) {
    return msgs[kMsgSettingError] + msgs[kMsgEditedIt] + "\n" + msgs[kMsgModeRange];
}

void DrawWindow(Viewer& viewer, Host& host, const MsgTable& msgs, int window, int element,
                int state, bool restore) {
    // An index has to be valid in both lists, since the window and its buffer are found by the
    // same number. Others are ignored.
    if (window < 0 || size_t(window) >= viewer.Layout.Windows.size() ||
        size_t(window) >= viewer.WindowBuffers.size()) {
        return;
    }
    vWindow& win = viewer.Layout.Windows[size_t(window)];
    QImage& buffer = viewer.WindowBuffers[size_t(window)];
    // A hidden window goes on only when restoring, which is how it is wiped off the view after
    // being hidden.
    if (!win.Visible && !restore) {
        return;
    }

    // What this call changed on the view, reported once at the end.
    Rect changed;
    if (restore) {
        // A full rebuild clears the buffer but leaves the view alone, so the background must
        // already be there. Any other restore also repairs the view under the window.
        const bool fullRebuild = element == kAllElements && state == kFullRebuild;
        if (win.Visible) {
            FillRect(buffer, {0, 0, buffer.width(), buffer.height()}, kFuchsia);
        }
        if (fullRebuild) {
            // kFullRebuild only marks the kind of call, so the walk below is given a real look
            // instead.
            state = kLookNormal;
        } else {
            const Rect own = WindowRect(win);
            CopyRect(viewer.View, own.Left, own.Top, viewer.BackBitmap, own);
            changed = own;
            // The other windows are drawn whole, back to front, so that what lay under this
            // window shows again in the right order.
            for (auto it = viewer.ZOrder.rbegin(); it != viewer.ZOrder.rend(); ++it) {
                const unsigned u = *it;
                // This window is left out here because it is laid on top at the end, once its
                // elements are drawn.
                if (u == unsigned(window) || u >= viewer.Layout.Windows.size() ||
                    u >= viewer.WindowBuffers.size() || !viewer.Layout.Windows[u].Visible) {
                    continue;
                }
                const vWindow& other = viewer.Layout.Windows[u];
                DrawTransparent(viewer.View, other.Left, other.Top, viewer.WindowBuffers[u]);
                // The others are drawn in full and may reach beyond this window, so the reported
                // area grows to cover them.
                changed = Union(changed, WindowRect(other));
            }
        }
    }
    if (!win.Visible) {
        ReportViewChange(viewer, host, changed);
        return;
    }

    WindowDraw draw{viewer, win, buffer};
    // The buffer as it was before the last snapshot point; QImage shares the pixels until the
    // buffer is next written, so taking it costs nothing until then.
    std::optional<QImage> snapshot;
    // The first callback keeps the buffer at a snapshot point, a later one replacing an earlier;
    // the second draws one element. A result of 0 or more is the index of an element with a bad
    // mode.
    const int64_t badMode = WalkDrawCall(
        win.DataList, element, state, viewer.OptionalShown, [&] { snapshot = buffer; },
        [&](size_t, Data& e, int32_t src) { draw.DrawElement(e, src); });
    // The buffer is not laid on the view after a bad mode, but a restore may already have changed
    // the view, so that area is still reported.
    if (badMode >= 0) {
        viewer.BadMode = {window, int(badMode)};
        host.ShowMessage(ModeRangeMessage(msgs));
        viewer.Loaded = false;
        ReportViewChange(viewer, host, changed);
        return;
    }

    DrawTransparent(viewer.View, win.Left, win.Top, buffer);
    ReportViewChange(viewer, host, Union(changed, WindowRect(win)));
    // Done after the buffer was laid on the view: what was drawn since the snapshot stays visible
    // there, but is gone from the buffer the next call starts with.
    if (snapshot) {
        buffer = std::move(*snapshot);
    }
}

void RedrawAllWindows(Viewer& viewer, Host& host, const MsgTable& msgs) {
    const auto visible = std::count_if(viewer.Layout.Windows.begin(), viewer.Layout.Windows.end(),
                                       [](const vWindow& w) { return w.Visible; });
    const std::unique_ptr<Progress> progress = host.NewProgress(
        kProgressTop, kProgressLeft, kProgressWidth, kProgressHeight, int(visible));
    // ZOrder starts with the front window, so it is walked in reverse for nearer windows to cover
    // those behind. The host may supply no progress display.
    for (auto it = viewer.ZOrder.rbegin(); it != viewer.ZOrder.rend(); ++it) {
        RebuildWindow(viewer, host, msgs, int(*it));
        if (progress) {
            progress->Step();
        }
    }
}

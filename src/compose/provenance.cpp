#include "compose/provenance.h"

#include "compose/compositor.h"
#include "compose/text_layer.h"

#include <vector>

namespace {

// One pixel as the drawing left it, and what wrote it. Window is the window whose element wrote
// it: a piece group can lay pieces that an earlier window left in the scratch image.
struct Written : PixelOrigin {
    Written() { Pixel = kFuchsia; }

    bool Shows() const { return Pixel != kFuchsia; }
};

// The scratch image of piece groups, followed at one point only: its size and that pixel. It
// starts as the viewer's does: at its first size, all fuchsia.
struct ScratchPoint {
    int64_t Width = kScratchFirstWidth;
    int64_t Height = kScratchFirstHeight;
    Written At;
};

bool Holds(const QImage& image, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height();
}

// Replays the drawing of one window for one of its pixels, (px, py) in window coordinates,
// with the compositor's rules: which elements a call draws, and what each writes there.
class PointReplay {
public:
    PointReplay(const Viewer& viewer, int window, int64_t px, int64_t py, ScratchPoint& scratch,
                bool groupsOnly)
        : viewer_(viewer), windowIndex_(window), window_(viewer.Layout.Windows[size_t(window)]),
          px_(px), py_(py), scratch_(scratch), groupsOnly_(groupsOnly) {}

    // One DrawWindow call of the given element and state over a buffer whose pixel is
    // `start`: what the call put on the view, and in `kept` what the buffer keeps afterwards.
    // Nothing when a layout error stops the call before the view is touched.
    std::optional<Written> Call(int element, int state, const Written& start, Written& kept) {
        Written buffer = start;
        std::optional<Written> snapshot;
        const int64_t badMode = WalkDrawCall(
            window_.DataList, element, state, viewer_.OptionalShown, [&] { snapshot = buffer; },
            [&](size_t i, const Data& e, int32_t src) { Draw(int(i), e, src, buffer); });
        if (badMode >= 0) {
            return std::nullopt;
        }
        kept = snapshot ? *snapshot : buffer;
        return buffer;
    }

private:
    Written By(int element, PixelSourceKind source, uint32_t pixel, int32_t file, int64_t x,
               int64_t y) const {
        Written w;
        w.Window = windowIndex_;
        w.Element = element;
        w.Source = source;
        w.File = file;
        w.SourceX = int32_t(x);
        w.SourceY = int32_t(y);
        w.Pixel = pixel;
        return w;
    }

    bool InArea(const Data& e) const {
        return e.X <= px_ && px_ < e.Arg3 && e.Y <= py_ && py_ < e.Arg4;
    }

    void Draw(int i, const Data& e, int32_t src, Written& buffer) {
        const ModeKind kind = KindOfMode(e.Mode);
        if (kind == ModeKind::Image) {
            if (const QImage* image = SkinBitmap(viewer_, src)) {
                LayImage(i, e, src, *image, buffer);
            }
            return;
        }
        if (groupsOnly_) {
            return;
        }
        if (IsFill(kind)) {
            const std::optional<ChipColour> c = InArea(e) ? FillColour(viewer_, e) : std::nullopt;
            if (c) {
                buffer = By(i,
                            kind == ModeKind::PaletteFill ? PixelSourceKind::Palette
                                                          : PixelSourceKind::ChipPixel,
                            ColorValueToPixel(c->ColourValue), viewer_.Layout.ColorChipIndex,
                            c->Source.X, c->Source.Y);
            }
        } else if (kind == ModeKind::Text) {
            DrawText(i, e, buffer);
        }
    }

    void LayImage(int i, const Data& e, int32_t src, const QImage& image, Written& buffer) {
        const ImageLaying laying = LayingOf(e.Mode);
        const int64_t ix = px_ - e.X;
        const int64_t iy = py_ - e.Y;
        const bool covers = Holds(image, ix, iy);
        const uint32_t pixel = covers ? PixelAt(image, int(ix), int(iy)) : kFuchsia;
        if (laying == ImageLaying::FirstPiece) {
            scratch_ = {window_.Width, window_.Height, {}};
        }
        if (laying == ImageLaying::Direct) {
            if (!groupsOnly_ && covers && pixel != kFuchsia) {
                buffer = By(i, PixelSourceKind::Image, pixel, src, ix, iy);
            }
            return;
        }
        // A piece is copied unchanged, fuchsia included, as far as the scratch image reaches.
        const bool inScratch = px_ < scratch_.Width && py_ < scratch_.Height;
        if (covers && inScratch) {
            scratch_.At = By(i, PixelSourceKind::Image, pixel, src, ix, iy);
        }
        if (laying == ImageLaying::LastPiece && inScratch && scratch_.At.Shows()) {
            buffer = scratch_.At;
        }
    }

    void DrawText(int i, const Data& e, Written& buffer) {
        const StrFontData* style = TextStyle(viewer_, e);
        if (!style) {
            return;
        }
        const std::optional<uint32_t> colour = TextColour(viewer_, e.Mode, *style);
        if (!colour) {
            return;
        }
        const QImage layer = TextLayer(window_.Width, window_.Height, e.X, e.Y,
                                       TextFont(style->FontName, e.Arg3), style->Text, *colour);
        if (!Holds(layer, px_, py_) ||
            PixelAt(layer, int(px_), int(py_)) == ColorValueToPixel(TextKeyColour(*colour))) {
            return;
        }
        const uint32_t pixel = ColorValueToPixel(*colour);
        buffer = TextFromColorChip(e.Mode)
                     ? By(i, PixelSourceKind::ChipText, pixel, viewer_.Layout.ColorChipIndex,
                          style->ChipX, style->ChipY)
                     : By(i, PixelSourceKind::Text, pixel, -1, 0, 0);
    }

    const Viewer& viewer_;
    int windowIndex_;
    const vWindow& window_;
    int64_t px_;
    int64_t py_;
    ScratchPoint& scratch_;
    bool groupsOnly_;
};

bool Covers(const vWindow& w, int x, int y) {
    return w.Left <= x && x < int64_t(w.Left) + w.Width && w.Top <= y &&
           y < int64_t(w.Top) + w.Height;
}

PixelOrigin OriginOf(int window, const Written& w, uint32_t viewPixel) {
    PixelOrigin origin = w;
    origin.Window = window;
    // A piece that an earlier window left in the scratch image still names its bitmap.
    origin.Element = w.Window == window ? w.Element : -1;
    origin.Pixel = viewPixel;
    return origin;
}

} // namespace

std::optional<PixelOrigin> FindPixelOrigin(const Viewer& viewer, int x, int y) {
    if (x < 0 || y < 0 || x >= viewer.View.width() || y >= viewer.View.height()) {
        return std::nullopt;
    }
    const uint32_t shown = PixelAt(viewer.View, x, y);
    PixelOrigin background;
    background.Pixel = shown;
    if (!viewer.Loaded) {
        return background;
    }

    // The windows are drawn back to front, and piece groups carry the scratch image from one
    // window to the next: follow the scratch at this point through every window, and keep its
    // state before each window under the point.
    struct Candidate {
        unsigned window;
        ScratchPoint scratch;
    };
    std::vector<Candidate> under;
    ScratchPoint scratch;
    for (auto it = viewer.ZOrder.rbegin(); it != viewer.ZOrder.rend(); ++it) {
        const unsigned u = *it;
        if (u >= viewer.Layout.Windows.size() || u >= viewer.WindowBuffers.size() ||
            !viewer.Layout.Windows[u].Visible) {
            continue;
        }
        const vWindow& w = viewer.Layout.Windows[u];
        const int64_t px = int64_t(x) - w.Left;
        const int64_t py = int64_t(y) - w.Top;
        if (Covers(w, x, y)) {
            under.push_back({u, scratch});
        }
        Written kept;
        PointReplay(viewer, int(u), px, py, scratch, true)
            .Call(kAllElements, kLookNormal, {}, kept);
    }

    // Front to back, the first window whose drawing explains the view's pixel made it.
    for (auto it = under.rbegin(); it != under.rend(); ++it) {
        const int u = int(it->window);
        const vWindow& w = viewer.Layout.Windows[size_t(u)];
        const int64_t px = int64_t(x) - w.Left;
        const int64_t py = int64_t(y) - w.Top;
        PointReplay replay(viewer, u, px, py, it->scratch, false);
        // The last full draw, then the element update that gave the hot element its look.
        Written kept;
        std::optional<Written> onView = replay.Call(kAllElements, kLookNormal, {}, kept);
        if (onView && viewer.HotActive && viewer.HotWindow == u && viewer.HotElement >= 0 &&
            size_t(viewer.HotElement) < w.DataList.size()) {
            const Written before = kept;
            onView = replay.Call(viewer.HotElement, viewer.HotLook, before, kept);
        }
        if (onView && onView->Shows() && onView->Pixel == shown) {
            return OriginOf(u, *onView, shown);
        }
        // Where another window was dragged away, the view shows this one's buffer, which
        // lacks the elements drawn after a snapshot point.
        if (onView && kept.Shows() && kept.Pixel == shown) {
            return OriginOf(u, kept, shown);
        }
        const uint32_t buffered = PixelAt(viewer.WindowBuffers[size_t(u)], int(px), int(py));
        if (buffered != kFuchsia && buffered == shown) {
            PixelOrigin unexplained;
            unexplained.Window = u;
            unexplained.Pixel = shown;
            return unexplained;
        }
    }
    return background;
}

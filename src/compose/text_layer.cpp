#include "compose/text_layer.h"

#include "base/bitmap.h"
#include "base/limits.h"

#include <QColor>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

std::function<void()>& TextSupport() {
    static std::function<void()> prepare;
    return prepare;
}

// Makes what fonts need, the first time a font is used.
void PrepareTexts() {
    if (TextSupport()) {
        std::exchange(TextSupport(), {})();
    }
}

// Windows works at 96 pixels per logical inch; a point is 1/72 inch.
constexpr int kPixelsPerInch = 96;
constexpr int kPointsPerInch = 72;
// The em height when the layout description asks for the mapper's default (height 0).
constexpr int kDefaultPixelSize = 12;
// Text cells further than this outside the layer are not drawn: nothing of them could show,
// and the painter's fixed-point coordinates would overflow.
constexpr int64_t kFarOutside = 1 << 22;

struct FaceSubstitute {
    const char16_t* windowsFace;
    const char16_t* freeFace;
};

// The Japanese Windows faces that skins name, with their English spellings, and the IPA fonts
// made to the same metrics.
constexpr FaceSubstitute kFaceSubstitutes[] = {
    {u"ＭＳ Ｐゴシック", u"IPAPGothic"}, {u"MS PGothic", u"IPAPGothic"},
    {u"ＭＳ ゴシック", u"IPAGothic"},    {u"MS Gothic", u"IPAGothic"},
    {u"ＭＳ Ｐ明朝", u"IPAPMincho"},     {u"MS PMincho", u"IPAPMincho"},
    {u"ＭＳ 明朝", u"IPAMincho"},        {u"MS Mincho", u"IPAMincho"},
    {u"MS UI Gothic", u"IPAPGothic"},
};

// The em height in pixels for a Windows font height (see TextFont).
int PixelSizeFor(const QFont& face, int32_t height) {
    int64_t pixels = kDefaultPixelSize;
    if (height < 0) {
        pixels = -int64_t(height);
    } else if (height > 0) {
        constexpr int kProbe = 100;
        QFont probe = face;
        probe.setPixelSize(kProbe);
        const qreal cell = QFontMetricsF(probe).height();
        pixels = cell > 0 ? std::llround(double(height) * kProbe / cell) : height;
    }
    return int(std::clamp<int64_t>(pixels, 1, limits::kMaxTextPixelSize));
}

} // namespace

void SetTextSupport(std::function<void()> prepare) {
    TextSupport() = std::move(prepare);
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) {
        return -1;
    }
    int64_t product = int64_t(a) * b;
    int64_t divisor = c;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    // Adding half the divisor before a truncating division rounds half away from zero.
    const int64_t half = divisor / 2;
    const int64_t result = (product >= 0 ? product + half : product - half) / divisor;
    if (result > std::numeric_limits<int32_t>::max() ||
        result < -std::numeric_limits<int32_t>::max()) {
        return -1;
    }
    return int32_t(result);
}

QString SubstituteFace(const AnsiString& faceName) {
    PrepareTexts();
    const QString face = DecodeSjis(faceName);
    if (face.isEmpty()) {
        return {};
    }
    // Windows face names ignore letter case. Element lines lose every blank before their fields
    // are read, so "ＭＳ Ｐゴシック" arrives as "ＭＳＰゴシック": compare without blanks.
    auto withoutBlanks = [](QString name) { return name.remove(QChar(' ')).remove(QChar(0x3000)); };
    const QString bare = withoutBlanks(face);
    for (const FaceSubstitute& s : kFaceSubstitutes) {
        if (bare.compare(withoutBlanks(QString::fromUtf16(s.windowsFace)), Qt::CaseInsensitive) ==
            0) {
            return QString::fromUtf16(s.freeFace);
        }
    }
    return QFontDatabase::hasFamily(face) ? face : QString();
}

QFont TextFont(const AnsiString& faceName, int32_t points) {
    PrepareTexts();
    const QString family = SubstituteFace(faceName);
    QFont font =
        family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
    font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setKerning(false);
    font.setPixelSize(PixelSizeFor(font, -MulDiv(points, kPixelsPerInch, kPointsPerInch)));
    return font;
}

QImage TextLayer(int width, int height, int32_t x, int32_t y, const QFont& font,
                 const AnsiString& text, uint32_t colour) {
    PrepareTexts();
    QImage layer = NewBitmap(width, height, ColorValueToPixel(TextKeyColour(colour)));
    if (layer.isNull() || text.empty() || x >= width || y >= height || x < -kFarOutside ||
        y < -kFarOutside) {
        return layer;
    }
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(ColorValueToPixel(colour & 0xFFFFFF)));
    // Windows places the top of the text cell at y; Qt places the baseline.
    painter.drawText(QPointF(x, qreal(y) + painter.fontMetrics().ascent()), DecodeSjis(text));
    return layer;
}

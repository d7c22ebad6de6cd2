#include "base/ansi.h"

#include <QList>
#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>
#include <vector>

namespace {

// One conversion through iconv. `onInvalid` is what stands in for a sequence that the target
// code page cannot represent or the source does not hold; the conversion then resumes.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view onInvalid, size_t invalidStep) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("no text conversion from ") + from + " to " + to);
    }
    std::string out;
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf.data(), dst - buf.data());
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL: skip the offending unit and go on.
            out.append(onInvalid);
            size_t step = std::min(invalidStep, srcLeft);
            if (errno == EILSEQ && std::string_view(from) == "UTF-8") {
                // Skip a whole UTF-8 sequence, not just its first byte.
                step = 1;
                while (step < srcLeft && (static_cast<unsigned char>(src[step]) & 0xC0) == 0x80) {
                    ++step;
                }
            }
            src += step;
            srcLeft -= step;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QString DecodeSjis(std::string_view bytes) {
    return QString::fromStdString(Convert("UTF-8", "CP932", bytes, "\xEF\xBF\xBD", 1));
}

AnsiString EncodeSjis(const QString& text) {
    return Convert("CP932", "UTF-8", text.toStdString(), "?", 1);
}

AnsiString Sjis(std::u8string_view utf8) {
    return Convert("CP932", "UTF-8",
                   std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()), "?",
                   1);
}

std::string_view TrimRightBytes(std::string_view text, bool (*cut)(char)) {
    while (!text.empty() && cut(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view TrimBytes(std::string_view text, bool (*cut)(char)) {
    while (!text.empty() && cut(text.front())) {
        text.remove_prefix(1);
    }
    return TrimRightBytes(text, cut);
}

QString DisplayName(std::string_view bytes) {
    // Stateless: a sequence cut short by the end of the name is an error too, not left pending.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return utf8.hasError() ? DecodeSjis(bytes) : text;
}

namespace {

// Whether a character is shown only through what it does to the characters around it.
bool Hidden(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

QString Printable(const QString& text, Tabs tabs) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) { // whole characters, beyond 16 bits too
        if (!Hidden(c) || (c == '\t' && tabs == Tabs::Kept)) {
            out += QChar::fromUcs4(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c <= 0xFF) {
            out += "\\x" + QString("%1").arg(uint(c), 2, 16, QChar('0')).toUpper();
        } else if (c <= 0xFFFF) {
            out += "\\u" + QString("%1").arg(uint(c), 4, 16, QChar('0')).toUpper();
        } else {
            out += "\\U" + QString("%1").arg(uint(c), 8, 16, QChar('0')).toUpper();
        }
    }
    return out;
}

#include "layout/text.h"

#include "base/hex.h"

#include <limits>

namespace {

// Error messages quote at most this much of the offending text; a line can be megabytes long.
constexpr size_t kQuotedBytes = 40;

std::string Quote(std::string_view text) {
    if (text.size() <= kQuotedBytes) {
        return "\"" + std::string(text) + "\"";
    }
    return "\"" + std::string(text.substr(0, kQuotedBytes)) + "...\"";
}

bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

std::optional<int32_t> ParseDecimal(std::string_view digits, bool negative) {
    if (digits.empty()) {
        return std::nullopt;
    }
    const uint64_t limit = negative ? uint64_t(1) << 31 : (uint64_t(1) << 31) - 1;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + uint64_t(c - '0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    return negative ? int32_t(-int64_t(value)) : int32_t(value);
}

// Leading zeros are free; more than eight significant digits do not fit 32 bits.
std::optional<int32_t> ParseHex(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0) {
            return std::nullopt;
        }
        if ((significant > 0 || d != 0) && ++significant > 8) {
            return std::nullopt;
        }
        value = (value << 4) | uint32_t(d);
    }
    return int32_t(value);
}

bool IsOperator(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/';
}

// Cuts an expression into operands and operators. An operator is looked for in every byte of
// the rest but its last, so "-5" gives an empty operand before "-" and "5+" is one operand.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    // The next operand and the operator behind it ('\0' after the last operand). Must not be
    // called again after the last operand.
    void Next(std::string_view& operand, char& op) {
        const std::string_view rest = text_.substr(pos_);
        for (size_t q = 0; q + 1 < rest.size(); ++q) {
            if (IsOperator(rest[q])) {
                operand = rest.substr(0, q);
                op = rest[q];
                pos_ += q + 1;
                return;
            }
        }
        operand = rest;
        op = '\0';
        pos_ = text_.size();
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

enum class EvalFailure { None, Convert, Division };

// One pass over the tokens. Products and quotients are worked out as soon as their chain is
// read, which is the order in which a separate multiplicative pass would meet them; an operand
// that stands alone between additions is only parsed by the additive pass, so its failure is
// reported only when no product or quotient failed.
EvalFailure Evaluate(std::string_view text, int32_t& result) {
    if (text.empty()) {
        result = 0;
        return EvalFailure::None;
    }
    Tokenizer tokens(text);
    std::string_view operand;
    char op = '\0';
    tokens.Next(operand, op);
    uint32_t sum = 0;
    char sumOp = '+';
    bool additiveOperandFailed = false;
    for (;;) {
        uint32_t term = 0;
        if (op == '*' || op == '/') {
            const std::optional<int32_t> first = TryParseInt(operand);
            if (!first) {
                return EvalFailure::Convert;
            }
            int32_t value = *first;
            while (op == '*' || op == '/') {
                const char mulOp = op;
                tokens.Next(operand, op);
                const std::optional<int32_t> right = TryParseInt(operand);
                if (!right) {
                    return EvalFailure::Convert;
                }
                if (mulOp == '*') {
                    value = int32_t(uint32_t(value) * uint32_t(*right));
                } else {
                    if (*right == 0 ||
                        (value == std::numeric_limits<int32_t>::min() && *right == -1)) {
                        return EvalFailure::Division;
                    }
                    value /= *right;
                }
            }
            term = uint32_t(value);
        } else if (const std::optional<int32_t> value = TryParseInt(operand)) {
            term = uint32_t(*value);
        } else {
            additiveOperandFailed = true;
        }
        sum = sumOp == '+' ? sum + term : sum - term;
        if (op == '\0') {
            break;
        }
        sumOp = op;
        tokens.Next(operand, op);
    }
    if (additiveOperandFailed) {
        return EvalFailure::Convert;
    }
    result = int32_t(sum);
    return EvalFailure::None;
}

} // namespace

std::string_view TrimView(std::string_view text) {
    return TrimBytes(text, IsTrimmed);
}

std::string_view TrimRightView(std::string_view text) {
    return TrimRightBytes(text, IsTrimmed);
}

std::string_view StripCommentView(std::string_view line) {
    const size_t comment = line.find("//");
    if (comment != std::string_view::npos) {
        line = line.substr(0, comment);
    }
    return TrimView(line);
}

void StripComment(AnsiString& line) {
    const std::string_view kept = StripCommentView(line);
    const size_t begin = size_t(kept.data() - line.data());
    line.erase(begin + kept.size());
    line.erase(0, begin);
}

void RemoveBlanks(AnsiString& line) {
    // Nothing after the read position has been deleted yet, so testing the pair at the read
    // position is testing it at the same place of the shortened line.
    size_t out = 0;
    size_t in = 0;
    while (in < line.size()) {
        const char c = line[in];
        if (c == ' ' || c == '\t') {
            ++in;
        } else if (c == '\x81' && in + 1 < line.size() && line[in + 1] == '\x40') {
            in += 2;
        } else {
            line[out++] = c;
            ++in;
        }
    }
    line.resize(out);
}

std::optional<int32_t> TryParseInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    const std::string_view rest = text.substr(i);
    if (rest.empty()) {
        return std::nullopt;
    }
    if (rest[0] == '-' || rest[0] == '+') {
        return ParseDecimal(rest.substr(1), rest[0] == '-');
    }
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
        return ParseHex(rest.substr(1));
    }
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        return ParseHex(rest.substr(2));
    }
    return ParseDecimal(rest, false);
}

int32_t ParseInt(std::string_view text) {
    if (const std::optional<int32_t> value = TryParseInt(text)) {
        return *value;
    }
    throw ConvertError("not an integer: " + Quote(text),
                       {ReadFault::Kind::NotInteger, 0, 0, Quote(text)});
}

std::optional<int32_t> TryEvalExpression(std::string_view text) {
    int32_t value = 0;
    if (Evaluate(text, value) != EvalFailure::None) {
        return std::nullopt;
    }
    return value;
}

int32_t EvalExpression(std::string_view text) {
    int32_t value = 0;
    switch (Evaluate(text, value)) {
    case EvalFailure::None:
        return value;
    case EvalFailure::Convert:
        throw ConvertError("an operand is not an integer in " + Quote(text),
                           {ReadFault::Kind::OperandNotInteger, 0, 0, Quote(text)});
    case EvalFailure::Division:
        throw DivisionError("division by zero or overflow in " + Quote(text),
                            {ReadFault::Kind::DivisionByZero, 0, 0, Quote(text)});
    }
    return value;
}

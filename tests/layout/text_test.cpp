/*
 * Checks the text helpers of the layout code: cutting comments, removing blanks, parsing integers
 * and evaluating expressions. Evaluate turns the result of EvalExpression, or the error it throws,
 * into an Outcome, so values and failures compare alike. Reference works out the same Outcome in a
 * slow, plain way on top of TryParseInt. A table of known answers checks both, and then the two
 * are compared with each other on all short texts over a small alphabet and on random longer ones.
 */
#include "layout/text.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// What an evaluation gave: a value or the kind of failure.
struct Outcome {
    // The order is tied to kNames in PrintTo, which is indexed by kind.
    enum Kind { Value, Convert, Division } kind = Value;
    int32_t value = 0;

    // Compares value as well as kind, so a failure must leave value at 0, as kConvert and
    // kDivision do.
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    static const char* const kNames[] = {"value ", "ConvertError", "DivisionError"};
    *os << kNames[o.kind];
    if (o.kind == Outcome::Value) {
        *os << o.value;
    }
}

Outcome V(int32_t value) {
    return {Outcome::Value, value};
}
const Outcome kConvert{Outcome::Convert, 0};
const Outcome kDivision{Outcome::Division, 0};

// Turns just the two expected error types into an Outcome; another exception would leave this
// function and fail the test.
Outcome Evaluate(std::string_view text) {
    try {
        return V(EvalExpression(text));
    } catch (const DivisionError&) {
        return kDivision;
    } catch (const ConvertError&) {
        return kConvert;
    }
}

// The evaluation done the long way: tokens as texts, the scan restarted after every operation,
// intermediate results written back as decimal text. Slow, but obviously what is meant.
Outcome Reference(std::string text) {
    std::vector<std::string> tokens;
    while (!text.empty()) {
        if (text.size() < 2) {
            tokens.push_back(text);
            break;
        }
        // The search leaves out the last character, so an operator there stays part of the last
        // operand: "5+" is one token, which then fails to parse. An operator in front gives an
        // empty token: "-5" splits into "", "-" and "5".
        const size_t p = text.substr(0, text.size() - 1).find_first_of("+-*/");
        if (p == std::string::npos) {
            tokens.push_back(text);
            break;
        }
        tokens.push_back(text.substr(0, p));
        tokens.push_back(text.substr(p, 1));
        text.erase(0, p + 1);
    }
    // Does the leftmost operation of its pair, puts the result in place of the three tokens and
    // starts over: 8, /, 2, *, 2 becomes 4, *, 2 and then 8. V(0) means no failure; the answer
    // itself is in tokens.
    auto pass = [&](const char* ops) -> Outcome {
        size_t i = 1;
        while (i + 1 < tokens.size()) {
            if (tokens[i].size() == 1 && (tokens[i][0] == ops[0] || tokens[i][0] == ops[1])) {
                const std::optional<int32_t> a = TryParseInt(tokens[i - 1]);
                const std::optional<int32_t> b = TryParseInt(tokens[i + 1]);
                if (!a || !b) {
                    return kConvert;
                }
                // 64 bits hold any sum, difference or product of two 32-bit values, so nothing
                // overflows before the cut below.
                const int64_t x = *a;
                const int64_t y = *b;
                int64_t r = 0;
                switch (tokens[i][0]) {
                case '+':
                    r = x + y;
                    break;
                case '-':
                    r = x - y;
                    break;
                case '*':
                    r = x * y;
                    break;
                default:
                    // INT32_MIN / -1 is 2147483648, one more than an int32_t holds. It counts as a
                    // division failure and does not wrap like the other operations.
                    if (y == 0 || (x == INT32_MIN && y == -1)) {
                        return kDivision;
                    }
                    r = x / y;
                }
                // Keeps the low 32 bits: 65536*65536 becomes 0. A negative result goes back as
                // text such as "-3", which TryParseInt accepts although a minus in the input is an
                // operator.
                tokens[i - 1] = std::to_string(int32_t(uint32_t(uint64_t(r))));
                tokens.erase(tokens.begin() + long(i), tokens.begin() + long(i) + 2);
                i = 1;
            } else {
                ++i;
            }
        }
        return V(0);
    };
    // This pass must end before the sums start: "abc+4/0" fails on the division, and "abc" is not
    // looked at.
    if (Outcome o = pass("*/"); o.kind != Outcome::Value) {
        return o;
    }
    if (Outcome o = pass("+-"); o.kind != Outcome::Value) {
        return o;
    }
    // The token list is empty just for the empty text, which counts as 0. A lone operand such as
    // "abc" is parsed here for the first time.
    const std::optional<int32_t> result = TryParseInt(tokens.empty() ? "0" : tokens[0]);
    return result ? V(*result) : kConvert;
}

} // namespace

TEST(StripComment, CutsCommentAndTrimsControlBytes) {
    // Bytes up to 0x20 are trimmed at both ends. 0x7f is not and stops the trimming, so the \x1f
    // before it stays too.
    const std::pair<std::string, std::string> cases[] = {
        {"  abc // note", "abc"},
        {"// whole line", ""},
        {"a//b//c", "a"},
        {"\t \t  ", ""},
        {"", ""},
        {"a / b", "a / b"},
        {"\r\n\x01x y\x1f\x7f\x20", "x y\x1f\x7f"},
        {std::string("\0a\0b\0", 5), std::string("a\0b", 3)},
        {"\x81\x40x\x81\x40", "\x81\x40x\x81\x40"}, // the full-width blank is not trimmed
        {"a\t//", "a"},
    };
    for (const auto& [in, out] : cases) {
        AnsiString line = in;
        StripComment(line);
        EXPECT_EQ(line, out) << "input: " << in;
        EXPECT_EQ(StripCommentView(in), out) << "input: " << in;
    }
}

TEST(RemoveBlanks, DeletesBlanksTabsAndFullWidthBlanks) {
    // The text is walked once: in \x81\x81\x40\x40 the first byte is kept, the next two go as a
    // pair and the last is kept.
    const std::pair<std::string, std::string> cases[] = {
        {"a b\tc\x81\x40"
         "d",
         "abcd"},
        {"   a    b  ", "ab"},
        {"", ""},
        {"\x81\x40\x81\x40", ""},
        // The pair is also found at the second byte of a double-byte character.
        {"\x88\x81\x40", "\x88"},
        // A pair that only forms behind the walk once a blank is gone stays.
        {"\x81 \x40", "\x81\x40"},
        {"a\x81", "a\x81"},
        {"\x81\x81\x40\x40", "\x81\x40"},
        {"a\r\nb", "a\r\nb"},
    };
    for (const auto& [in, out] : cases) {
        AnsiString line = in;
        RemoveBlanks(line);
        EXPECT_EQ(line, out) << "input: " << in;
    }
}

TEST(ParseInt, AcceptsDecimalSignedAndHexForms) {
    // Blanks may stand in front but not behind, and a sign goes with decimal digits only. Hex
    // covers all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is too big. Leading zeros
    // do not count towards the limit.
    const std::pair<std::string, std::optional<int32_t>> cases[] = {
        {"  42", 42},
        {"42 ", std::nullopt},
        {"\t42", std::nullopt},
        {"+7", 7},
        {"-0", 0},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"+2147483648", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"0000000000000000000012", 12},
        {"012", 12},
        {"$ff", 255},
        {"0xFF", 255},
        {"0XfF", 255},
        {"xff", 255},
        {"Xff", 255},
        {"-$10", std::nullopt},
        {"+0x10", std::nullopt},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$000000000000FFFFFFFF", -1},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"x", std::nullopt},
        {"0", 0},
        {"0$1", std::nullopt},
        {"$fg", std::nullopt},
        {"1e3", std::nullopt},
        {"--1", std::nullopt},
        {"- 1", std::nullopt},
        {std::string("1\0", 2), std::nullopt},
        {"\xef\xbc\x91", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TryParseInt(text), expected) << "text: " << text;
        if (expected) {
            EXPECT_EQ(ParseInt(text), *expected) << "text: " << text;
        } else {
            EXPECT_THROW(ParseInt(text), ConvertError) << "text: " << text;
        }
    }
}

TEST(EvalExpression, PrecedenceWrapAroundAndFailures) {
    // Sums wrap at 32 bits: 0-2147483647-2 is -2147483649 and comes out as INT32_MAX. Quotients
    // drop the fraction at once, so 3*4/5*6 goes 12, 2, 12.
    const std::pair<std::string, Outcome> cases[] = {
        {"", V(0)},
        {"7", V(7)},
        {" 7", V(7)},
        {"2+3*4", V(14)},
        {"10-2-3", V(5)},
        {"8/2*2", V(8)},
        {"7/2", V(3)},
        {"0-7/2", V(-3)},
        {"$10+1", V(17)},
        {"0x10*x2", V(32)},
        {"1+2* 3", V(7)}, // an operand may start with blanks
        {"1+2 *3", kConvert},
        {"-5", kConvert}, // empty first operand
        {"5+", kConvert}, // "5+" is one operand
        {"+", kConvert},
        {"2*-3", kConvert},
        {"4/0", kDivision},
        {"abc", kConvert},
        {"65536*65536", V(0)},
        {"2147483647+1", V(INT32_MIN)},
        {"0-2147483647-2", V(INT32_MAX)},
        {"0-2147483647-1", V(INT32_MIN)},
        {"2147483648-1", kConvert},
        {"0-2147483647-1/0-1", kDivision},
        {"0-1*2147483647-1", V(INT32_MIN)},
        {"$80000000/$FFFFFFFF", kDivision}, // -2147483648 / -1
        {"$80000000/1", V(INT32_MIN)},
        {"0-7/0-2", kDivision},
        // Products and quotients are all worked out before any sum, so a division error
        // further right wins over a bad operand of a sum.
        {"abc+4/0", kDivision},
        {"abc*2+4/0", kConvert},
        {"4/0+abc*2", kDivision},
        {"1+abc", kConvert},
        {"1++2", kConvert},
        {"3*4/5*6", V(12)},
        {"1-2*3-4", V(-9)},
        {"$FFFFFFFF*$FFFFFFFF", V(1)},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Evaluate(text), expected) << "expression: " << text;
        // The reference is held to the same table because the next two tests take its answer as
        // the right one.
        EXPECT_EQ(Reference(text), expected) << "reference disagrees on: " << text;
        EXPECT_EQ(TryEvalExpression(text).has_value(), expected.kind == Outcome::Value) << text;
    }
}

// Every short text over an alphabet that reaches every rule (operators in first and last place,
// blanks, hex prefixes, letters) gives what the token-by-token evaluation gives.
TEST(EvalExpression, AgreesWithTokenByTokenEvaluationOnAllShortTexts) {
    // Nine characters and lengths 0 to 5 make 66430 texts; one more character or a greater length
    // multiplies the work.
    const std::string alphabet = "07+-*/ x$";
    std::vector<std::string> layer = {""};
    for (int length = 0; length <= 5; ++length) {
        std::vector<std::string> next;
        for (const std::string& text : layer) {
            ASSERT_EQ(Evaluate(text), Reference(text)) << "expression: \"" << text << "\"";
            for (char c : alphabet) {
                next.push_back(text + c);
            }
        }
        layer = std::move(next);
    }
}

TEST(EvalExpression, AgreesWithTokenByTokenEvaluationOnRandomTexts) {
    // Operands may end up side by side and merge, as "7" and "65536" into "765536". 46341 squared
    // is 2147488281, just above INT32_MAX.
    const std::string pieces[] = {
        "0", "1", "7", "65536", "2147483647", "$ff", "xFFFFFFFF", "2147483648", " 3", "a", "+", "-",
        "*", "/", "+", "-",     "*",          "/",   "46341",     "$80000000"};
    // The fixed seed makes a failing text come up again on the next run.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(1, 12);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = count(rng); n > 0; --n) {
            text += pieces[pick(rng)];
        }
        ASSERT_EQ(Evaluate(text), Reference(text)) << "expression: \"" << text << "\"";
    }
}

TEST(EvalExpression, LongExpressions) {
    std::string sum = "1";
    std::string product = "3";
    for (int i = 1; i < 300000; ++i) {
        sum += i % 2 ? "+2" : "-1";
        product += "*3";
    }
    // 150000 times +2 and 149999 times -1.
    EXPECT_EQ(EvalExpression(sum), 1 + 150000 * 2 - 149999);
    // Unsigned, because its overflow is defined to wrap at 32 bits, as the evaluator's products
    // do; a signed power would be undefined here.
    uint32_t power = 1;
    for (int i = 0; i < 300000; ++i) {
        power *= 3;
    }
    EXPECT_EQ(EvalExpression(product), int32_t(power));
    // The sum ends in "+2", so this makes its last term 2/0, and the line below turns its last
    // operand into "2+".
    EXPECT_THROW(EvalExpression(sum + "/0"), DivisionError);
    EXPECT_THROW(EvalExpression(sum + "+"), ConvertError);
    EXPECT_THROW(EvalExpression(std::string(1 << 20, '9')), ConvertError);
}

TEST(EvalExpression, FailuresShareOneBaseType) {
    EXPECT_THROW(EvalExpression("1/0"), LayoutValueError);
    EXPECT_THROW(EvalExpression("x"), LayoutValueError);
    EXPECT_THROW(ParseInt("x"), LayoutValueError);
}

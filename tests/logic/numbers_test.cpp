// lenientNumber, strictNumber and numberText on the texts that trip conversions up.
#include "logic/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

// Checks two readings of a text as a double and the writing of a double as text. The lenient
// reading takes the number at the start of the text and gives 0 when there is none; the strict one
// accepts blanks around a number but fails on anything else left over. The writer rounds to
// fifteen significant digits and uses no exponent. The two directions meet in the read-back test,
// where the strict reading must recover what the writer produced.
struct ConversionCase {
    const char *name;
    std::u16string text;
    double lenient;
    // Empty means the strict reading must fail, which is different from reading a zero.
    std::optional<double> strict;
};

// Equality treats 0.0 and -0.0 as the same, so the sign is compared separately. "-0" must give
// -0.0, while a lone "-" must give a plain 0.
void expectSameDouble(double actual, double expected)
{
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << "sign of " << actual;
}

TEST(Conversions, ReadTheNumberTheTextHolds)
{
    const std::optional<double> fails;
    // Where the two columns differ, the lenient one stops at the first unit that cannot continue
    // the number: "1.2.3" gives 1.2, "1e3" gives 1 and "0x1A" gives 0. Size is no reason to fail:
    // a 1 with 400 zeros becomes infinity and a fraction too small for a double becomes 0, in both
    // readings.
    const ConversionCase cases[] = {
        {"Empty", u"", 0, fails},
        {"Blank", u" ", 0, fails},
        {"Blanks", u" \t ", 0, fails},
        {"LonePoint", u".", 0, fails},
        {"LonePlus", u"+", 0, fails},
        {"LoneMinus", u"-", 0, fails},
        {"MinusPoint", u"-.", 0, fails},
        {"Digit", u"7", 7, 7.0},
        {"Decimal", u"24.3", 24.3, 24.3},
        {"TrailingPoint", u"5.", 5, 5.0},
        {"LeadingPoint", u".5", 0.5, 0.5},
        {"Plus", u"+3.5", 3.5, 3.5},
        {"Minus", u"-2.5", -2.5, -2.5},
        {"MinusZero", u"-0", -0.0, -0.0},
        {"LeadingZeros", u"007", 7, 7.0},
        {"TrailingLetter", u"4x", 4, fails},
        {"LetterGrade", u"A-", 0, fails},
        {"Mark", u"W", 0, fails},
        {"LeadingBlank", u" 3.7", 3.7, 3.7},
        {"LeadingTab", u"\t3.7", 3.7, 3.7},
        {"TrailingBlank", u"3.7 ", 3.7, 3.7},
        {"TrailingTab", u"3.7\t", 3.7, 3.7},
        {"BlankInside", u"1 2", 1, fails},
        {"BlankAfterSign", u"- 2", 0, fails},
        {"TwoPoints", u"1.2.3", 1.2, fails},
        {"TwoSigns", u"+-1", 0, fails},
        {"Exponent", u"1e3", 1, fails},
        {"Hexadecimal", u"0x1A", 0, fails},
        {"Grouping", u"1,000", 1, fails},
        {"Infinity", u"inf", 0, fails},
        {"NotANumber", u"nan", 0, fails},
        {"NoBreakSpace", u"\u00A03", 0, fails},
        {"FullWidthDigit", u"\uFF13", 0, fails},
        {"ArabicIndicDigit", u"\u0663", 0, fails},
        // A unit whose low byte is an ASCII digit must not pass for one.
        {"LowByteLooksLikeDigit", u"\u0133", 0, fails},
        {"DigitThenFullWidth", u"3\uFF13", 3, fails},
        {"CommaDecimal", u"3,5", 3, fails},
        {"LoneSurrogate", std::u16string(1, u'\xD800'), 0, fails},
        {"TooLargeForADouble", u"1" + std::u16string(400, u'0'), std::numeric_limits<double>::infinity(),
         std::numeric_limits<double>::infinity()},
        {"TooSmallForADouble", u"0." + std::u16string(400, u'0') + u"1", 0, 0.0},
    };
    for (const ConversionCase &c : cases) {
        SCOPED_TRACE(c.name);
        expectSameDouble(lenientNumber(c.text), c.lenient);
        const std::optional<double> strict = strictNumber(c.text);
        // A mismatch ends the whole test here, so the later cases do not run. Past this line, a
        // strict result implies an expected one, which makes the dereference below valid.
        ASSERT_EQ(strict.has_value(), c.strict.has_value());
        if (strict) {
            expectSameDouble(*strict, *c.strict);
        }
    }
}

// Exact comparison leaves no room for error built up digit by digit. 9007199254740993 is 2^53 + 1,
// midway between two doubles, and goes to the one with the even significand.
TEST(Conversions, GiveTheNearestDouble)
{
    EXPECT_EQ(lenientNumber(u"0.1"), 0.1);
    EXPECT_EQ(strictNumber(u"3.67"), 3.67);
    EXPECT_EQ(strictNumber(u"9007199254740993"), 9007199254740992.0); // halfway: to even
    EXPECT_EQ(strictNumber(u"132.1"), 132.1);
}

TEST(NumberText, WritesFifteenSignificantDigitsInPlainNotation)
{
    struct Case {
        const char *name;
        double value;
        std::u16string text;
    };
    // Trailing zeros are dropped after rounding, so 0.1 + 0.2 gives "0.3". Digits beyond the
    // fifteenth become zeros in a whole number: 1234567890123456 ends in 460. Exact halves go to
    // the even digit, so 100000000000000.5 ends in 0 and 100000000000001.5 in 2. A carry may
    // lengthen the number, as when 999999.9999999999 becomes "1000000".
    const Case cases[] = {
        {"Whole", 3, u"3"},
        {"Zero", 0, u"0"},
        {"NegativeZero", -0.0, u"0"},
        {"Product", 3.7 * 3, u"11.1"},
        {"Sum", 11.1 + 10.2 + 3, u"24.3"},
        {"Gpa", 24.3 / 7, u"3.47142857142857"},
        {"Third", 10.0 / 3, u"3.33333333333333"},
        {"PointOneAndPointTwo", 0.1 + 0.2, u"0.3"},
        {"Negative", -2.5, u"-2.5"},
        {"Quarter", 0.25, u"0.25"},
        {"BelowOne", 132.1 / 36, u"3.66944444444444"},
        {"SmallestPlain", 0.0001, u"0.0001"},
        {"Small", 1.5e-7, u"0.00000015"},
        {"Million", 1e6, u"1000000"},
        {"Large", 1.25e20, u"125000000000000000000"},
        {"RoundsUpToAPower", 999999.9999999999, u"1000000"},
        {"SixteenDigits", 1234567890123456.0, u"1234567890123460"},
        {"EighteenDigits", 123456789012345678.0, u"123456789012346000"},
        {"FifteenDigitsTieToEven", 100000000000000.5, u"100000000000000"},
        {"FifteenDigitsTieToOdd", 100000000000001.5, u"100000000000002"},
        {"RoundsUpToFifteenDigits", 99999999999999.99, u"100000000000000"},
        {"RoundsUpToSixteenDigits", 999999999999999.9, u"1000000000000000"},
        {"RoundsUpToOne", 0.9999999999999999, u"1"},
        {"RoundsUpToAThousandth", 9.999999999999999e-4, u"0.001"},
        {"FifteenthDigitRoundsDown", 1.000000000000004, u"1"},
        {"FifteenthDigitRoundsUp", 1.000000000000006, u"1.00000000000001"},
        {"NegativeSmall", -0.000123, u"-0.000123"},
        {"Row", 10, u"10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::u16string(numberText(c.value)), c.text);
    }
}

TEST(NumberText, WritesEveryDoubleWithoutAnExponentAndReadsBack)
{
    // The largest double itself rounds, at 15 digits, to a text beyond the largest double.
    const double extremes[] = {1e308, -1.5e300, std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min()};
    for (const double value : extremes) {
        SCOPED_TRACE(value);
        const std::u16string text(numberText(value));
        EXPECT_EQ(text.find_first_not_of(u"-0123456789."), std::u16string::npos);
        // Plain notation makes texts at both ends of the range hundreds of units long, and
        // capacity must cover them.
        EXPECT_LE(text.size(), NumberText::capacity);
        const std::optional<double> back = strictNumber(text);
        ASSERT_TRUE(back.has_value());
        // The ratio gives a relative error, which suits values from about 5e-324 to 1e308 alike.
        // Rounding at the fifteenth digit is off by at most 5e-15 of the value, within the
        // tolerance.
        EXPECT_NEAR(*back / value, 1.0, 1e-14);
    }
    // The largest double has 309 digits before the point: fifteen kept and 294 zeros.
    EXPECT_EQ(std::u16string(numberText(std::numeric_limits<double>::max())),
              u"179769313486232" + std::u16string(294, u'0'));
    // The length adds up as one minus sign, "0.", 323 zeros and fifteen digits: 1 + 2 + 323 + 15 =
    // 341.
    EXPECT_EQ(std::u16string(numberText(-std::numeric_limits<double>::denorm_min())).size(), 341u);
}

// These texts do not read back: strictNumber fails on "inf" and "nan" in the table above.
TEST(NumberText, NamesTheValuesThatAreNoNumbers)
{
    EXPECT_EQ(std::u16string(numberText(std::numeric_limits<double>::infinity())), u"inf");
    EXPECT_EQ(std::u16string(numberText(-std::numeric_limits<double>::infinity())), u"-inf");
    EXPECT_EQ(std::u16string(numberText(std::nan(""))), u"nan");
}

} // namespace

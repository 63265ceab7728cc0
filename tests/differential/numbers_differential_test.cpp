// The three conversions against the C library's strtod and printf, on doubles and texts by the million.
#include "logic/numbers.h"
#include "tests/differential/reference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Caps the failures printed, not those counted: the totals at the end still include each
// difference past the tenth.
constexpr int reportedDifferences = 10;

// Counts the doubles whose text differs from the reference's, and shows the first few.
class TextComparison {
public:
    void check(double value)
    {
        ++m_compared;
        const std::u16string actual(numberText(value));
        const std::u16string expected = reference::numberText(value);
        // The counter moves only when the texts differ, because && stops before the increment
        // otherwise.
        if (actual != expected && ++m_differences <= reportedDifferences) {
            ADD_FAILURE() << "numberText(" << reference::describe(value) << ") gives " << reference::describe(actual)
                          << ", the reference " << reference::describe(expected);
        }
    }

    // Runs when the comparison goes out of scope at the end of the test body, while that test is
    // still current, so the failed expectation belongs to it and no test needs a closing call.
    ~TextComparison()
    {
        EXPECT_EQ(m_differences, 0) << "of " << m_compared << " doubles";
        std::printf("[ compared ] %d doubles, %d differences\n", m_compared, m_differences);
    }

private:
    int m_compared = 0;
    int m_differences = 0;
};

// Every text of 1 to `length` characters made of digits and full stops that holds a number.
std::vector<std::u16string> plainDecimals(std::size_t length)
{
    std::vector<std::u16string> texts;
    // Grows all texts one character at a time from the empty one. A level also keeps texts that
    // hold no number, because "." has to survive for ".5" to grow from it.
    std::vector<std::u16string> level{u""};
    const std::u16string alphabet = u"0123456789.";
    for (std::size_t l = 1; l <= length; ++l) {
        std::vector<std::u16string> next;
        for (const std::u16string &prefix : level) {
            for (const char16_t c : alphabet) {
                next.push_back(prefix + c);
            }
        }
        for (const std::u16string &text : next) {
            // The filter drops "." and "1.2.", and keeps "5." and ".5". Callers rely on it when
            // they dereference strictNumber on these texts without a check.
            if (reference::strictNumber(text)) {
                texts.push_back(text);
            }
        }
        level = std::move(next);
    }
    return texts;
}

TEST(NumberTextDifferential, RandomBitPatterns)
{
    // A fixed seed and the plain generator output, with no standard distribution, give the same
    // values on each run and with each standard library.
    std::mt19937_64 random(1);
    TextComparison comparison;
    for (int i = 0; i < 300'000; ++i) {
        // Raw bits spread over all exponents, so subnormals, infinities and NaNs turn up as well
        // as ordinary numbers.
        comparison.check(std::bit_cast<double>(random()));
    }
}

TEST(NumberTextDifferential, EveryDecimalOfUpToFiveCharacters)
{
    TextComparison comparison;
    for (const std::u16string &text : plainDecimals(5)) {
        const double value = *reference::strictNumber(text);
        comparison.check(value);
        // For a text such as "0" this is negative zero, which the reference writes as "0", without
        // the sign.
        comparison.check(-value);
    }
}

TEST(NumberTextDifferential, EveryTypedGradeTimesEveryDigit)
{
    TextComparison comparison;
    std::vector<std::u16string> grades = plainDecimals(4);
    for (const std::u16string &text : plainDecimals(3)) {
        // Three characters behind the minus keep the negative grades within four characters as
        // well.
        grades.push_back(u"-" + text);
    }
    for (const std::u16string &grade : grades) {
        const double value = *reference::strictNumber(grade);
        for (int hours = 0; hours <= 9; ++hours) {
            // The product carries binary rounding error that 15 digits must hide: 3.7 * 3 is
            // 11.100000000000001 as a double and has to come out as 11.1.
            comparison.check(value * hours);
        }
    }
}

// A stored cell: a grade of up to four characters times one digit, cut to five characters.
double randomCell(std::mt19937_64 &random, const std::vector<std::u16string> &grades)
{
    const std::u16string &grade = grades[random() % grades.size()];
    const double product = *reference::strictNumber(grade) * static_cast<double>(random() % 10);
    // Writing the product out and reading it back drops its rounding error, so the sums start from
    // 11.1 rather than 11.100000000000001, as they would from a cell's text.
    return *reference::strictNumber(reference::cut(reference::numberText(product), 5));
}

TEST(NumberTextDifferential, SumsOfStoredCells)
{
    std::mt19937_64 random(2);
    const std::vector<std::u16string> grades = plainDecimals(4);
    TextComparison comparison;
    for (int i = 0; i < 40'000; ++i) {
        double sum = randomCell(random, grades);
        for (int n = 2; n <= 10; ++n) {
            // The sum is never rounded to text between additions, so the error of up to nine
            // additions builds up in the values checked.
            sum += randomCell(random, grades);
            comparison.check(sum);
        }
    }
}

TEST(NumberTextDifferential, StoredTotalsOverEveryHourTotal)
{
    std::mt19937_64 random(3);
    const std::vector<std::u16string> totals = plainDecimals(5);
    TextComparison comparison;
    for (int i = 0; i < 120'000; ++i) {
        const double points = *reference::strictNumber(totals[random() % totals.size()]);
        // The remainder runs from 0 to 89, so the hours run from 1 to 90 and the division never
        // meets zero. Ten rows of one digit each reach 90 at most.
        const double hours = static_cast<double>(1 + random() % 90);
        comparison.check(points / hours);
        comparison.check(-points / hours);
    }
}

TEST(NumberTextDifferential, PowersOfTenAndTheirNeighbours)
{
    TextComparison comparison;
    for (int exponent = -324; exponent <= 308; ++exponent) {
        // Both texts are built on every pass though only one is used; max keeps the other's count
        // from going negative and turning into a huge size.
        const std::u16string text = u"1" + std::u16string(static_cast<std::size_t>(std::max(exponent, 0)), u'0');
        const std::u16string small =
            u"0." + std::u16string(static_cast<std::size_t>(std::max(-exponent - 1, 0)), u'0') + u"1";
        // For exponent -1 the text is "0.1". At -324 the power is less than half the smallest
        // subnormal and reads as 0, so the steps upwards visit the first five subnormals.
        const double power = *reference::strictNumber(exponent >= 0 ? text : small);
        for (int digit = 1; digit <= 9; ++digit) {
            // At exponent 308 the digits from 2 up overflow to infinity; the first step down from
            // there is the largest double.
            double value = power * digit;
            comparison.check(value);
            double up = value;
            double down = value;
            for (int step = 0; step < 5; ++step) {
                up = std::nextafter(up, std::numeric_limits<double>::infinity());
                down = std::nextafter(down, 0.0);
                comparison.check(up);
                comparison.check(down);
            }
        }
    }
}

// Doubles that lie exactly halfway between two 15-digit texts, and their neighbours on each side.
TEST(NumberTextDifferential, HalfwayCases)
{
    std::mt19937_64 random(4);
    TextComparison comparison;
    const auto checkAround = [&](double value) {
        comparison.check(value);
        comparison.check(std::nextafter(value, 0.0));
        comparison.check(std::nextafter(value, std::numeric_limits<double>::infinity()));
        comparison.check(-value);
    };
    // k fraction digits ending in 5 behind 16 - k integer digits: 16 significant digits, exact in binary.
    for (int k = 1; k <= 10; ++k) {
        // With k = 3 there are 13 integer digits, and an odd 3 gives 3/8 = 0.375: 16 digits ending
        // in 5, halfway between two 15-digit texts.
        const auto integerDigits = static_cast<std::uint64_t>(16 - k);
        std::uint64_t low = 1;
        for (std::uint64_t i = 1; i < integerDigits; ++i) {
            low *= 10;
        }
        const double scale = std::ldexp(1.0, -k);
        for (int i = 0; i < 2'500; ++i) {
            // low is the smallest number with that many digits, so whole runs from low to 10 * low
            // - 1 and never has a digit more or less.
            const std::uint64_t whole = low + random() % (9 * low);
            // Odd and below 2^k, so the fraction cannot be reduced and has exactly k decimals, the
            // last one a 5.
            const std::uint64_t odd = (random() % (std::uint64_t{1} << (k - 1))) * 2 + 1;
            checkAround(static_cast<double>(whole) + static_cast<double>(odd) * scale);
        }
    }
    // Integers: 16 digits ending in 5, and 17 digits ending in 50, below 2^53 and 2^54.
    for (int i = 0; i < 20'000; ++i) {
        const std::uint64_t sixteen = 1'000'000'000'000'000 + random() % 8'000'000'000'000'000;
        checkAround(static_cast<double>(sixteen / 10 * 10 + 5));
        // Between 2^53 and 2^54 only even integers are doubles. An ending of 50 is even, so the
        // conversion stays exact and the tie is kept.
        const std::uint64_t seventeen = 10'000'000'000'000'000 + random() % 8'000'000'000'000'000;
        checkAround(static_cast<double>(seventeen / 100 * 100 + 50));
    }
    // An odd m over 2^k is m * 5^k / 10^k, halfway when m * 5^k has 16 digits; the larger k, the smaller.
    std::uint64_t five = 1;
    // Stops at 22 because 5^23 already has 17 digits, which leaves no m with a 16-digit product.
    for (int k = 1; k <= 22; ++k) {
        five *= 5;
        // low is 10^15 / 5^k rounded up and high is 10^16 / 5^k rounded down, the bounds between
        // which m * 5^k has 16 digits.
        const std::uint64_t low = (1'000'000'000'000'000 + five - 1) / five;
        const std::uint64_t high = 10'000'000'000'000'000 / five;
        for (int i = 0; i < 2'500; ++i) {
            const std::uint64_t odd = (low + random() % (high - low + 1)) | 1;
            // Setting the lowest bit can lift m past high. For k = 22 the draw is 1 to 4, and 4
            // becomes 5, whose product has 17 digits and is skipped.
            if (odd * five < 10'000'000'000'000'000) {
                checkAround(std::ldexp(static_cast<double>(odd), -k));
            }
        }
    }
}

// Compares both readings of one text with the reference's, bit for bit (the sign of zero too).
class ReadComparison {
public:
    void check(std::u16string_view text)
    {
        ++m_compared;
        const double lenient = lenientNumber(text);
        const double expectedLenient = reference::lenientNumber(text);
        // Comparing with == would take -0.0 for 0.0. The reference tells them apart: "-0" reads as
        // -0.0, but "-" has no digits and gives 0.0.
        if (std::bit_cast<std::uint64_t>(lenient) != std::bit_cast<std::uint64_t>(expectedLenient)) {
            report() << "lenientNumber(" << reference::describe(text) << ") gives " << reference::describe(lenient)
                     << ", the reference " << reference::describe(expectedLenient);
        }
        const std::optional<double> strict = strictNumber(text);
        const std::optional<double> expectedStrict = reference::strictNumber(text);
        // Presence is compared first, so both values are dereferenced only when both exist. One
        // text can add two differences, one for each reading.
        if (strict.has_value() != expectedStrict.has_value()
            || (strict && std::bit_cast<std::uint64_t>(*strict) != std::bit_cast<std::uint64_t>(*expectedStrict))) {
            report() << "strictNumber(" << reference::describe(text) << ") gives "
                     << (strict ? reference::describe(*strict) : "nothing") << ", the reference "
                     << (expectedStrict ? reference::describe(*expectedStrict) : "nothing");
        }
    }

    ~ReadComparison()
    {
        EXPECT_EQ(m_differences, 0) << "of " << m_compared << " texts";
        std::printf("[ compared ] %d texts, %d differences\n", m_compared, m_differences);
    }

private:
    // A sink that shows only the first few differences.
    struct Report {
        bool shown;
        std::ostringstream message;
        // The temporary lives until the end of the full statement, so the message is complete when
        // the destructor reports it.
        ~Report()
        {
            if (shown) {
                ADD_FAILURE() << message.str();
            }
        }
        template <typename T>
        Report &operator<<(const T &part)
        {
            message << part;
            return *this;
        }
    };
    // Counts the difference even when it is not shown. The Report is built directly in the
    // caller's expression, with no copy whose destructor could report a second time.
    Report report() { return Report{++m_differences <= reportedDifferences, {}}; }

    int m_compared = 0;
    int m_differences = 0;
};

TEST(ReadDifferential, EveryCodeUnitAloneAndBesideANumber)
{
    ReadComparison comparison;
    // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the
    // loop.
    for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const auto c = static_cast<char16_t>(unit);
        const std::u16string around[] = {{c},       {u'3', c}, {c, u'3'},      {u'1', c, u'5'}, {u' ', c, u' '},
                                         {u'-', c}, {u'.', c}, {c, u'.', u'5'}};
        for (const std::u16string &text : around) {
            comparison.check(text);
        }
    }
}

// Texts of up to ten units, drawn mostly from what makes a number and what strtod alone would take.
TEST(ReadDifferential, RandomShortTexts)
{
    const std::u16string likely = u"0123456789..+- \t";
    // Besides the letters of exponents, hex, infinity and NaN there are digits of other scripts,
    // and units such as U+0130 whose low byte is an ASCII digit: cutting it to a char would yield
    // '0'.
    std::u16string tricky = u"eExXpPiInNfFaAyY,;_\n\r\v\f0\u00A0\u2007\u3000\uFEFF\u0660\u0663\u06F5\u0966"
                            u"\uFF10\uFF13\uFF0E\u0130\u0133\u0139\u012E\u01E5";
    tricky += {char16_t{0xD800}, char16_t{0xDC00}, char16_t{0xDBFF}, char16_t{0xDFFF}}; // lone surrogates
    std::mt19937_64 random(5);
    ReadComparison comparison;
    std::u16string text;
    for (int i = 0; i < 1'000'000; ++i) {
        text.clear();
        const auto length = random() % 11;
        for (std::uint64_t l = 0; l < length; ++l) {
            const std::u16string &from = random() % 4 == 0 ? tricky : likely;
            text.push_back(from[random() % from.size()]);
        }
        comparison.check(text);
    }
}

// Runs of hundreds of digits: beyond the largest double, below the smallest, and the long way to either.
TEST(ReadDifferential, LongDigitRuns)
{
    std::mt19937_64 random(6);
    ReadComparison comparison;
    for (int i = 0; i < 3'000; ++i) {
        std::u16string text;
        if (random() % 2 == 0) {
            text = u"0." + std::u16string(random() % 340, u'0');
        }
        const auto digits = 1 + random() % 800;
        for (std::uint64_t d = 0; d < digits; ++d) {
            // Two digits in three are forced to 0, which makes long runs of zeros between the
            // others.
            text.push_back(static_cast<char16_t>(u'0' + (random() % 3 == 0 ? random() % 10 : 0)));
        }
        if (random() % 3 == 0) {
            // In a text that already begins with "0." this is a second full stop: the lenient
            // reading ends there and the strict one gives nothing.
            text.insert(random() % (text.size() + 1), 1, u'.');
        }
        comparison.check(text);
        comparison.check(u"-" + text);
        comparison.check(u" " + text + u"\t");
    }
    // The two edges of the range, written out in full.
    comparison.check(std::u16string(numberText(std::numeric_limits<double>::max())));
    // These 309 digits read back as the largest double, while its 15-digit text above is rounded
    // up to 1.79769313486232e308, beyond the range.
    comparison.check(u"17976931348623157" + std::u16string(292, u'0'));
    comparison.check(std::u16string(numberText(std::numeric_limits<double>::denorm_min())));
    // Half the smallest subnormal lies between this text and the next: this one rounds down to 0,
    // the next up to the subnormal.
    comparison.check(u"0." + std::u16string(323, u'0') + u"2470328229206232720882843964341106861825299");
    comparison.check(u"0." + std::u16string(323, u'0') + u"2470328229206232720882843964341106861825300");
}

} // namespace

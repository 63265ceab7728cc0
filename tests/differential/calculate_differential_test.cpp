// Every grade text of up to four characters against every credit-hours digit, through calculate's cells,
// totals and GPA, each worked out again in exact decimal arithmetic rather than by calculate's own steps.
#include "logic/calculate.h"

#include "tests/differential/reference.h"
#include "tests/support/fake_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace {

constexpr std::u16string_view gradeAlphabet = u"0123456789.+-ABCDEFabcdef ";
constexpr std::size_t alphabetSize = gradeAlphabet.size();
constexpr int reportedDifferences = 10;

// The whole set when GPA_DIFFERENTIAL_FULL is set; otherwise a fixed twentieth of the four-character texts.
bool fullRun()
{
    const char *full = std::getenv("GPA_DIFFERENTIAL_FULL");
    return full != nullptr && std::string_view(full) != "0";
}

std::u16string gradeText(std::uint64_t index, int length)
{
    std::u16string text(static_cast<std::size_t>(length), u' ');
    for (int i = length - 1; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = gradeAlphabet[index % alphabetSize];
        index /= alphabetSize;
    }
    return text;
}

// The oracle works in exact decimals instead of doubles and 15-digit texts. A grade of four characters has
// at most three decimals, and so has each cell, a grade times a digit, and the sum of the cells: whole
// thousandths in an integer hold every figure but the GPA exactly, and the GPA comes from long division.
using Thousandths = long long;

// The number at the start of the text after leading blanks, as a sign, digits and at most one full stop;
// 0 when there is none.
Thousandths leadingDecimal(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        ++i;
    }
    Thousandths value = 0;
    int decimals = -1; // none until the full stop
    for (; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9' && decimals < 3) {
            value = value * 10 + (text[i] - u'0');
            decimals += decimals >= 0 ? 1 : 0;
        } else if (text[i] == u'.' && decimals < 0) {
            decimals = 0;
        } else {
            break;
        }
    }
    for (int d = std::max(decimals, 0); d < 3; ++d) {
        value *= 10;
    }
    return negative ? -value : value;
}

// Digits with the full stop before the last `decimals` of them; no trailing zeros, no lone full stop.
std::u16string decimalText(bool negative, std::string digits, std::size_t decimals)
{
    std::string whole = digits.substr(0, digits.size() - decimals);
    std::string fraction = digits.substr(digits.size() - decimals);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    std::string text = (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
    return {text.begin(), text.end()};
}

std::u16string thousandthsText(Thousandths value)
{
    if (value == 0) {
        return u"0";
    }
    std::string digits = std::to_string(value < 0 ? -value : value);
    digits.insert(0, 4 - std::min<std::size_t>(digits.size(), 4), '0');
    return decimalText(value < 0, digits, 3);
}

// The quotient to 15 significant digits, ties to even.
std::u16string quotientText(Thousandths numerator, Thousandths denominator)
{
    if (numerator == 0) {
        return u"0";
    }
    Thousandths rest = numerator < 0 ? -numerator : numerator;
    std::string digits = std::to_string(rest / denominator);
    rest %= denominator;
    std::size_t decimals = 0;
    const auto significant = [&] { return digits.size() - std::min(digits.find_first_not_of('0'), digits.size()); };
    while (significant() < 15) {
        rest *= 10;
        digits += static_cast<char>('0' + rest / denominator);
        rest %= denominator;
        ++decimals;
    }
    if (2 * rest > denominator || (2 * rest == denominator && (digits.back() - '0') % 2 == 1)) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') {
            digits[--i] = '0';
        }
        if (i == 0) {
            digits.insert(0, 1, '1');
        } else {
            ++digits[i - 1];
        }
    }
    return decimalText(numerator < 0, digits, decimals);
}

// The sheet after OK: the grade in all ten rows, digit n - 1 as row n's hours, so 45 hours in all.
struct ExpectedSheet {
    std::u16string grade;
    std::array<std::u16string, rowCount> cells;
    std::u16string points, hours, gpa;
};

ExpectedSheet expectedSheet(const std::u16string &typed)
{
    ExpectedSheet sheet;
    sheet.grade = std::u16string(reference::gradePoints(typed).value_or(typed));
    const Thousandths grade = leadingDecimal(sheet.grade);
    Thousandths points = 0;
    for (int hours = 0; hours <= 9; ++hours) {
        std::u16string &cell = sheet.cells[static_cast<std::size_t>(hours)];
        cell = reference::cut(thousandthsText(grade * hours), 5);
        points += leadingDecimal(cell);
    }
    sheet.points = reference::cut(thousandthsText(points), 5);
    sheet.hours = u"45";
    sheet.gpa = reference::cut(quotientText(leadingDecimal(sheet.points), 45 * 1000), 5);
    return sheet;
}

class SheetComparison {
public:
    void check(const std::u16string &typed)
    {
        ++m_compared;
        CalculatorState state;
        for (int n = 1; n <= rowCount; ++n) {
            state.setText(courseRow(n).grade, typed);
            state.setText(courseRow(n).hours, std::u16string(1, static_cast<char16_t>(u'0' + n - 1)));
        }
        FakeView view(state, FieldId::c10);
        calculate(state, view);

        const ExpectedSheet expected = expectedSheet(typed);
        std::string difference;
        const auto compare = [&](FieldId field, const std::u16string &want) {
            if (difference.empty() && state.text(field) != want) {
                difference = std::string(fieldName(field)) + " holds " + reference::describe(state.text(field))
                    + ", the reference " + reference::describe(want);
            }
        };
        for (int n = 1; n <= rowCount; ++n) {
            compare(courseRow(n).grade, expected.grade);
            compare(courseRow(n).points, expected.cells[static_cast<std::size_t>(n - 1)]);
        }
        compare(FieldId::tbx_gp, expected.points);
        compare(FieldId::tbx_ch, expected.hours);
        compare(FieldId::tbx_gpa, expected.gpa);
        if (difference.empty() && (!view.messages.empty() || !state.resultsVisible() || view.focused != FieldId::c10)) {
            difference = "a message, a hidden result group or a moved focus";
        }
        if (!difference.empty() && ++m_differences <= reportedDifferences) {
            ADD_FAILURE() << "grade " << reference::describe(typed) << ": " << difference;
        }
    }

    ~SheetComparison()
    {
        EXPECT_EQ(m_differences, 0) << "of " << m_compared << " grade texts";
        std::printf("[ compared ] %d sheets, %d differences\n", m_compared, m_differences);
    }

private:
    int m_compared = 0;
    int m_differences = 0;
};

TEST(CalculateDifferential, EveryGradeTextOfUpToThreeCharacters)
{
    SheetComparison comparison;
    std::uint64_t count = 1;
    for (int length = 0; length <= 3; ++length) {
        for (std::uint64_t index = 0; index < count; ++index) {
            comparison.check(gradeText(index, length));
        }
        count *= alphabetSize;
    }
}

// One shard per first character, so the four-character texts spread over the test runner's jobs.
class CalculateFourCharacters : public testing::TestWithParam<std::size_t> {};

TEST_P(CalculateFourCharacters, GradeTexts)
{
    const std::size_t first = GetParam();
    const bool full = fullRun();
    std::mt19937 random(static_cast<std::mt19937::result_type>(first + 1));
    SheetComparison comparison;
    constexpr std::uint64_t rest = alphabetSize * alphabetSize * alphabetSize;
    for (std::uint64_t index = 0; index < rest; ++index) {
        if (full || random() % 20 == 0) {
            comparison.check(gradeText(first * rest + index, 4));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FirstCharacter, CalculateFourCharacters, testing::Range<std::size_t>(0, alphabetSize));

} // namespace

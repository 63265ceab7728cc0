// Every grade text of up to four characters against every credit-hours digit, through calculate's cells,
// totals and GPA, each worked out again with the reference conversions.
#include "logic/calculate.h"

#include "fake_view.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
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

// The sheet after OK, worked out with the reference: the grade in all ten rows, digit n - 1 as row n's hours.
struct ExpectedSheet {
    std::u16string grade;
    std::array<std::u16string, 10> cells;
    std::u16string points, hours, gpa;
    std::string fault;  // set when the reference itself cannot go on
};

ExpectedSheet expectedSheet(const std::u16string &typed)
{
    ExpectedSheet sheet;
    sheet.grade = std::u16string(reference::gradePoints(typed).value_or(typed));
    const double grade = reference::lenientNumber(sheet.grade);
    for (int n = 1; n <= 10; ++n) {
        const std::u16string hours(1, static_cast<char16_t>(u'0' + n - 1));
        const double product = grade * *reference::strictNumber(hours);
        sheet.cells[static_cast<std::size_t>(n - 1)] = reference::cut(reference::numberText(product), 5);
    }
    double points = reference::lenientNumber(sheet.cells[0]);
    for (int n = 2; n <= 10; ++n) {
        const std::optional<double> cell = reference::strictNumber(sheet.cells[static_cast<std::size_t>(n - 1)]);
        if (!cell) {
            sheet.fault = "cell " + reference::describe(sheet.cells[static_cast<std::size_t>(n - 1)]) + " is no number";
            return sheet;
        }
        points += *cell;
    }
    sheet.points = reference::cut(reference::numberText(points), 5);
    sheet.hours = reference::cut(reference::numberText(0.0 + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9), 5);
    sheet.gpa = reference::cut(
        reference::numberText(reference::lenientNumber(sheet.points) / *reference::strictNumber(sheet.hours)), 5);
    return sheet;
}

class SheetComparison {
public:
    void check(const std::u16string &typed)
    {
        ++m_compared;
        CalculatorState state;
        for (int n = 1; n <= 10; ++n) {
            state.setText(courseRow(n).grade, typed);
            state.setText(courseRow(n).hours, std::u16string(1, static_cast<char16_t>(u'0' + n - 1)));
        }
        FakeView view(state, FieldId::c10);
        calculate(state, view);

        const ExpectedSheet expected = expectedSheet(typed);
        std::string difference = expected.fault;
        const auto compare = [&](FieldId field, const std::u16string &want) {
            if (difference.empty() && state.text(field) != want) {
                difference = std::string(fieldName(field)) + " holds " + reference::describe(state.text(field))
                             + ", the reference " + reference::describe(want);
            }
        };
        for (int n = 1; n <= 10; ++n) {
            compare(courseRow(n).grade, expected.grade);
            compare(courseRow(n).points, expected.cells[static_cast<std::size_t>(n - 1)]);
        }
        if (expected.fault.empty()) {
            compare(FieldId::tbx_gp, expected.points);
            compare(FieldId::tbx_ch, expected.hours);
            compare(FieldId::tbx_gpa, expected.gpa);
        }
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

// calculate end to end on a headless view: cells, totals and GPA as stored, and its two other endings.
#include "logic/calculate.h"

#include "tests/support/fake_view.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct Row {
    std::u16string grade, hours;
};

// One sheet as typed and the texts expected after OK. WorkedExample: A is 3.7, so 3 hours give
// 11.1; B+ gives 3.4 * 3 = 10.2 and B gives 3; the sum 24.3 over 7 hours is 3.4714, stored as
// 3.471.
struct SheetCase {
    const char *name;
    std::vector<Row> rows;             // rows 1.. as typed; the rest keep "0"
    std::vector<std::u16string> cells; // t1.. after OK; the rest must be "0"
    // The texts as stored, cut to five characters and not rounded: 21.5 / 8 = 2.6875 becomes
    // 2.687, and -4.3 / 3 becomes -1.43 because the sign takes a place. The GPA is worked out from
    // the cut total: 132.12 is stored as 132.1, and 132.1 / 36 gives 3.669 where the full sum
    // would give 3.67.
    std::u16string points, hours, gpa;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SheetCase. Without it a failure would print the bytes of the struct.
void PrintTo(const SheetCase &c, std::ostream *os)
{
    *os << c.name;
}

class CalculateSheet : public testing::TestWithParam<SheetCase> {};

TEST_P(CalculateSheet, WritesCellsTotalsAndGpaAsStored)
{
    const SheetCase &c = GetParam();
    CalculatorState state;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        // courseRow counts from 1 while the vector counts from 0. Rows that a case doesn't list
        // keep their "0" hours and so add nothing to either total.
        state.setText(courseRow(static_cast<int>(i) + 1).grade, c.rows[i].grade);
        state.setText(courseRow(static_cast<int>(i) + 1).hours, c.rows[i].hours);
    }
    FakeView view(state, FieldId::c3);

    calculate(state, view);

    for (int n = 1; n <= rowCount; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        // Rows past the listed cells must show "0", so a result written into the wrong row fails
        // too.
        EXPECT_EQ(state.text(courseRow(n).points), i < c.cells.size() ? c.cells[i] : u"0") << "row " << n;
    }
    EXPECT_EQ(state.text(FieldId::tbx_gp), c.points);
    EXPECT_EQ(state.text(FieldId::tbx_ch), c.hours);
    EXPECT_EQ(state.text(FieldId::tbx_gpa), c.gpa);
    EXPECT_TRUE(state.resultsVisible());
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.focused, FieldId::c3); // the focus stays where it was

    // Pressing OK again works everything out anew from the same entries.
    const CalculatorState first = state;
    // The first press has replaced letter grades by their numbers, so this one reads "3.7" where
    // "A" was typed and must come to the same texts. Totals that were added to the old ones would
    // show here: 24.3 would become 48.6.
    calculate(state, view);
    for (const FieldId field : allFields) {
        EXPECT_EQ(state.text(field), first.text(field)) << "second press, " << fieldName(field);
    }
}

// clang-format off: a sheet a row
INSTANTIATE_TEST_SUITE_P(Sheets, CalculateSheet, testing::Values(
    SheetCase{"WorkedExample", {{u"A", u"3"}, {u"B+", u"3"}, {u"B", u"1"}},
              {u"11.1", u"10.2", u"3"}, u"24.3", u"7", u"3.471"},
    SheetCase{"GpaIsCutNotRounded", {{u"A+", u"3"}, {u"B-", u"3"}, {u"D", u"2"}},
              {u"12", u"7.5", u"2"}, u"21.5", u"8", u"2.687"},
    SheetCase{"CutTotalChangesTheGpa", {{u"3.67", u"9"}, {u"3.67", u"9"}, {u"3.67", u"9"}, {u"3.67", u"9"}},
              {u"33.03", u"33.03", u"33.03", u"33.03"}, u"132.1", u"36", u"3.669"},
    SheetCase{"GpaBelowOne", {{u"D", u"1"}, {u"F", u"3"}}, {u"1", u"0"}, u"1", u"4", u"0.25"},
    SheetCase{"UnknownGradeCountsZero", {{u"A-", u"3"}, {u"B", u"3"}}, {u"0", u"9"}, u"9", u"6", u"1.5"},
    SheetCase{"TypedNumber", {{u"3.5", u"3"}}, {u"10.5"}, u"10.5", u"3", u"3.5"},
    SheetCase{"WholeGpa", {{u"A+", u"3"}}, {u"12"}, u"12", u"3", u"4"},
    SheetCase{"EmptyGrade", {{u"", u"3"}, {u"b+", u"2"}}, {u"0", u"6.8"}, u"6.8", u"5", u"1.36"},
    SheetCase{"LowerCaseGrades", {{u"a", u"4"}, {u"c+", u"2"}}, {u"14.8", u"4"}, u"18.8", u"6", u"3.133"},
    SheetCase{"NegativeGrade", {{u"-4", u"2"}, {u"A", u"1"}}, {u"-8", u"3.7"}, u"-4.3", u"3", u"-1.43"},
    SheetCase{"GpaCutToATrailingPoint", {{u"9999", u"9"}, {u"1", u"1"}}, {u"89991", u"1"}, u"89992", u"10", u"8999."},
    SheetCase{"TenRowsOfLetters",
              {{u"A+", u"9"}, {u"A", u"9"}, {u"B+", u"9"}, {u"B", u"9"}, {u"B-", u"9"},
               {u"C+", u"9"}, {u"C", u"9"}, {u"D", u"9"}, {u"F", u"9"}, {u"a", u"9"}},
              {u"36", u"33.3", u"30.6", u"27", u"22.5", u"18", u"13.5", u"9", u"0", u"33.3"},
              u"223.2", u"90", u"2.48"}),
    [](const testing::TestParamInfo<SheetCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(Calculate, ReadsGradesLeniently)
{
    CalculatorState state;
    state.setText(FieldId::tbx1, u" A"); // no key with the blank: read as a number, 0
    state.setText(FieldId::c1, u"4");
    state.setText(FieldId::tbx2, u"2.5x"); // the number it begins with
    state.setText(FieldId::c2, u"2");
    FakeView view(state);
    calculate(state, view);
    // A text that is no grade key is left as typed, although its cell is worked out from the
    // number 0.
    EXPECT_EQ(state.text(FieldId::tbx1), u" A");
    EXPECT_EQ(state.text(FieldId::t1), u"0");
    EXPECT_EQ(state.text(FieldId::t2), u"5");
    // The unread grade still counts with its hours: 5 points over 4 + 2 hours is 0.8333, cut to
    // 0.833.
    EXPECT_EQ(state.text(FieldId::tbx_gpa), u"0.833");
}

TEST(Calculate, ZeroHoursShowsTheMessageThenClearsTheSheetAndFocusesTbx1)
{
    // A first, valid run leaves a GPA of 3.7 on the sheet; the checks below need it to show that
    // the zero-hours ending leaves the old GPA alone.
    CalculatorState state;
    state.setText(FieldId::tbx1, u"A");
    state.setText(FieldId::c1, u"3");
    FakeView view(state, FieldId::c1);
    calculate(state, view);
    ASSERT_EQ(state.text(FieldId::tbx_gpa), u"3.7");

    state.setText(FieldId::c1, u"0");
    // The second row has a grade but still "0" hours, so the total stays zero while there is a
    // letter to translate.
    state.setText(FieldId::tbx2, u"B+");
    calculate(state, view);

    // ASSERT rather than EXPECT, because front() below needs at least one recorded sheet.
    ASSERT_EQ(view.messages, std::vector<std::u16string>{u"Enter Grade and Hours"});
    // While the message is up: translated grades, new cells and totals, the old GPA, all shown.
    const FakeView::Sheet &during = view.sheetsAtMessage.front();
    EXPECT_TRUE(during.resultsVisible);
    EXPECT_EQ(during.text(FieldId::tbx1), u"3.7");
    EXPECT_EQ(during.text(FieldId::tbx2), u"3.4");
    EXPECT_EQ(during.text(FieldId::t1), u"0");
    EXPECT_EQ(during.text(FieldId::tbx_gp), u"0");
    EXPECT_EQ(during.text(FieldId::tbx_ch), u"0");
    EXPECT_EQ(during.text(FieldId::tbx_gpa), u"3.7");

    // Afterwards: the sheet cleared, tbx1 focused and emptied by its rule, c1 given its "0" back.
    EXPECT_EQ(view.focused, FieldId::tbx1);
    EXPECT_EQ(state.text(FieldId::tbx1), u"");
    for (int n = 1; n <= rowCount; ++n) {
        // Row 1 is left out because its grade was emptied when tbx1 took the focus, as checked
        // above.
        if (n > 1) {
            EXPECT_EQ(state.text(courseRow(n).grade), u"0");
        }
        EXPECT_EQ(state.text(courseRow(n).hours), u"0");
        EXPECT_EQ(state.text(courseRow(n).points), u"0");
    }
    EXPECT_FALSE(state.resultsVisible());
    EXPECT_EQ(state.text(FieldId::tbx_gp), u"0");
    EXPECT_EQ(state.text(FieldId::tbx_ch), u"0");
    // The clearing resets both totals but not the GPA, which is only hidden along with the other
    // results.
    EXPECT_EQ(state.text(FieldId::tbx_gpa), u"3.7");
    EXPECT_EQ(view.endCount, 0);
}

TEST(Calculate, FreshSheetTakesTheZeroHoursPath)
{
    // No hours have been entered, so their sum is zero from the start, and the GPA shown with the
    // message is still the empty text of a sheet that was never worked out.
    CalculatorState state;
    FakeView view(state, FieldId::tbx1);
    calculate(state, view);
    EXPECT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.sheetsAtMessage.front().text(FieldId::tbx_gpa), u"");
    // tbx1 already held the focus, so no rule ran and it keeps its "0".
    EXPECT_EQ(view.focused, FieldId::tbx1);
    EXPECT_EQ(state.text(FieldId::tbx1), u"0");
}

TEST(Calculate, HoursThatAreNoDigitNameTheRowAndStopThere)
{
    struct Case {
        const char *name;
        int row;
        std::u16string hours;
        std::u16string message;
    };
    // The rows include 1 and 10, so both the first and the last row are tried as the place where
    // the run stops. A full-width digit is refused just like a letter.
    const Case cases[] = {
        {"EmptyAfterEnter", 4, u"", u"Credit hours in row 4 must be one digit from 0 to 9."},
        {"Letter", 1, u"A", u"Credit hours in row 1 must be one digit from 0 to 9."},
        {"Blank", 10, u" ", u"Credit hours in row 10 must be one digit from 0 to 9."},
        {"FullWidthDigit", 7, u"\uFF17", u"Credit hours in row 7 must be one digit from 0 to 9."},
        {"Point", 2, u".", u"Credit hours in row 2 must be one digit from 0 to 9."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CalculatorState state;
        // Every row gets valid entries worth 3 * 2 = 6 points, so each cell shows whether its row
        // was reached before the stop.
        for (int n = 1; n <= rowCount; ++n) {
            state.setText(courseRow(n).grade, u"B");
            state.setText(courseRow(n).hours, u"2");
        }
        // A made-up GPA that the entries wouldn't give, since all B grades come to 3; finding it
        // unchanged proves that no new one was written.
        state.setText(FieldId::tbx_gpa, u"2.5");
        state.setText(courseRow(c.row).hours, c.hours);
        // The focus starts on the faulty field, so it doesn't move and no rule for leaving a field
        // can turn the empty text into "0".
        FakeView view(state, courseRow(c.row).hours);

        calculate(state, view);

        EXPECT_EQ(view.messages, std::vector<std::u16string>{c.message});
        EXPECT_EQ(view.focused, courseRow(c.row).hours);
        EXPECT_EQ(state.text(courseRow(c.row).hours), c.hours);
        EXPECT_TRUE(state.resultsVisible());
        for (int n = 1; n <= rowCount; ++n) {
            // Grades are translated in all ten rows, even below the faulty one, but cells are
            // filled only above it: with the fault in row 4, rows 1 to 3 show 6 and the rest keep
            // "0".
            EXPECT_EQ(state.text(courseRow(n).grade), u"3") << "row " << n;
            EXPECT_EQ(state.text(courseRow(n).points), n < c.row ? u"6" : u"0") << "row " << n;
        }
        // Neither total shows a partial sum of the rows worked out before the stop.
        EXPECT_EQ(state.text(FieldId::tbx_gp), u"");
        EXPECT_EQ(state.text(FieldId::tbx_ch), u"");
        EXPECT_EQ(state.text(FieldId::tbx_gpa), u"2.5");
    }
}

TEST(Calculate, HoursFailureFocusRunsTheRulesOfTheFieldLeft)
{
    // The focus starts in an empty grade field of row 5 and the fault is in row 2, so the run has
    // to move it. Leaving tbx5 gives it its "0" back, while entering c2 keeps the wrong "x" in
    // place.
    CalculatorState state;
    state.setText(FieldId::c2, u"x");
    state.setText(FieldId::tbx5, u"");
    FakeView view(state, FieldId::tbx5);
    calculate(state, view);
    EXPECT_EQ(view.focused, FieldId::c2);
    EXPECT_EQ(state.text(FieldId::tbx5), u"0");
    EXPECT_EQ(state.text(FieldId::c2), u"x");
}

} // namespace

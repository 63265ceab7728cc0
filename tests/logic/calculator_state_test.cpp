// CalculatorState: initial texts, cutting to the limits, clearSheet and change notifications.
#include "logic/calculator_state.h"

#include "tests/support/change_recorder.h"
#include "tests/support/filled_sheet.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(CalculatorState, StartsWithZeroRowsEmptyTotalsAndHiddenResults)
{
    const CalculatorState state;
    for (int n = 1; n <= rowCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(state.text(courseRow(n).grade), u"0");
        EXPECT_EQ(state.text(courseRow(n).hours), u"0");
        EXPECT_EQ(state.text(courseRow(n).points), u"0");
    }
    EXPECT_EQ(state.text(FieldId::tbx_ch), u"");
    EXPECT_EQ(state.text(FieldId::tbx_gp), u"");
    EXPECT_EQ(state.text(FieldId::tbx_gpa), u"");
    EXPECT_FALSE(state.resultsVisible());
}

// Row n is made of the fields named for it, and of the sheet's fields only the grade and credit-hours entries take
// the entry rules. (Each kind of field's limit is in the cutting table below.)
TEST(CalculatorState, RowNHoldsTheFieldsNamedForIt)
{
    std::set<FieldId> inRows;
    for (int n = 1; n <= rowCount; ++n) {
        SCOPED_TRACE(n);
        const std::string number = std::to_string(n);
        const CourseRow row = courseRow(n);
        EXPECT_EQ(fieldName(row.grade), "tbx" + number);
        EXPECT_EQ(fieldName(row.hours), "c" + number);
        EXPECT_EQ(fieldName(row.points), "t" + number);
        EXPECT_TRUE(isEntryField(row.grade));
        EXPECT_TRUE(isEntryField(row.hours));
        EXPECT_FALSE(isEntryField(row.points));
        inRows.insert({row.grade, row.hours, row.points});
    }
    EXPECT_EQ(inRows.size(), 30u);
    for (const FieldId total : {FieldId::tbx_ch, FieldId::tbx_gp, FieldId::tbx_gpa}) {
        EXPECT_FALSE(inRows.contains(total)) << fieldName(total);
        EXPECT_FALSE(isEntryField(total)) << fieldName(total);
    }
}

TEST(CalculatorState, SetTextCutsToTheFieldLimit)
{
    struct Case {
        FieldId field;
        std::u16string text, stored;
    };
    const Case cases[] = {
        {FieldId::tbx_gpa, u"3.45714285714286", u"3.457"},
        {FieldId::c3, u"12", u"1"},
        {FieldId::t4, u"10.2", u"10.2"},
        {FieldId::tbx_gp, u"123.45", u"123.4"},
        {FieldId::tbx2, u"B+ and more", u"B+ a"},
        {FieldId::tbx2, u"", u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(fieldName(c.field)));
        CalculatorState state;
        state.setText(c.field, c.text);
        EXPECT_EQ(state.text(c.field), c.stored);
    }
}

// A character of two 16-bit units (U+1F600, D83D DE00) against each kind of field's limit, which still
// counts units: where the limit falls between the two halves, the whole character goes.
struct CutCase {
    const char *name;
    FieldId field;
    std::u16string text, stored;
};

void PrintTo(const CutCase &c, std::ostream *out)
{
    *out << c.name;
}

class SetTextCut : public testing::TestWithParam<CutCase> {};

TEST_P(SetTextCut, KeepsNoHalfCharacter)
{
    CalculatorState state;
    state.setText(GetParam().field, GetParam().text);
    EXPECT_EQ(state.text(GetParam().field), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Limits, SetTextCut,
                         testing::Values(
                             // Credit hours: one unit, so such a character never fits.
                             CutCase{"HoursPairAlone", FieldId::c1, u"\U0001F600", u""},
                             CutCase{"HoursPairAfterDigit", FieldId::c2, u"3\U0001F600", u"3"},
                             CutCase{"HoursLoneHighHalf", FieldId::c3, u"\xD83D", u"\xD83D"},
                             // Grades: four units.
                             CutCase{"GradePairFitsExactly", FieldId::tbx1, u"AB\U0001F600", u"AB\U0001F600"},
                             CutCase{"GradePairAcrossLimit", FieldId::tbx2, u"ABC\U0001F600", u"ABC"},
                             CutCase{"GradePairAfterLimit", FieldId::tbx3, u"ABCD\U0001F600", u"ABCD"},
                             CutCase{"GradeTwoPairs", FieldId::tbx4, u"\U0001F600\U0001F600\U0001F600",
                                     u"\U0001F600\U0001F600"},
                             CutCase{"GradeLoneHighAtLimit", FieldId::tbx5, u"ABC\xD83Dx", u"ABC\xD83D"},
                             CutCase{"GradeLoneLowAtLimit", FieldId::tbx6, u"ABC\xDE00\xDE00", u"ABC\xDE00"},
                             // Grade-point cells and totals: five units.
                             CutCase{"CellPairAcrossLimit", FieldId::t4, u"10.2\U0001F600", u"10.2"},
                             CutCase{"CellPairFitsExactly", FieldId::t5, u"1.2\U0001F600", u"1.2\U0001F600"},
                             CutCase{"TotalPairAcrossLimit", FieldId::tbx_gp, u"24.3\U0001F6009", u"24.3"},
                             CutCase{"GpaPairAcrossLimit", FieldId::tbx_gpa, u"3.47\U0001F600", u"3.47"},
                             CutCase{"GpaPlainCut", FieldId::tbx_gpa, u"3.45714285714286", u"3.457"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CalculatorState, ClearSheetKeepsTheTotals)
{
    CalculatorState state = filledSheet();

    state.clearSheet();

    const CalculatorState fresh;
    for (const FieldId field : allFields) {
        if (field < FieldId::tbx_ch) {
            EXPECT_EQ(state.text(field), fresh.text(field)) << fieldName(field);
        }
    }
    EXPECT_FALSE(state.resultsVisible());
    EXPECT_EQ(state.text(FieldId::tbx_ch), u"30");
    EXPECT_EQ(state.text(FieldId::tbx_gp), u"102");
    EXPECT_EQ(state.text(FieldId::tbx_gpa), u"3.4");
    state.setResultsVisible(true);
    EXPECT_EQ(state.text(FieldId::tbx_gpa), u"3.4");
}

TEST(CalculatorState, ListenerHearsEveryChangeInOrderAndNothingElse)
{
    CalculatorState state;
    ChangeRecorder listener;
    state.setListener(&listener);

    state.setText(FieldId::tbx1, u"A");
    state.setText(FieldId::tbx1, u"A"); // same text: no change
    state.setText(FieldId::c1, u"34");  // stored as "3"
    state.setText(FieldId::c1, u"3");   // same as stored: no change
    state.setResultsVisible(true);
    state.setResultsVisible(true);
    state.clearSheet(); // tbx1 and c1 go back to "0", then the group hides

    const std::vector<std::string> expected{"tbx1", "c1", "results", "tbx1", "c1", "results"};
    EXPECT_EQ(listener.changes, expected);

    state.setListener(nullptr);
    state.setText(FieldId::tbx2, u"B");
    EXPECT_EQ(listener.changes.size(), expected.size());
}

} // namespace

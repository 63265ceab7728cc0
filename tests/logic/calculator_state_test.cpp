// CalculatorState: initial texts, cutting to the limits, clearSheet and change notifications.
#include "logic/calculator_state.h"

#include "filled_sheet.h"

#include <gtest/gtest.h>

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

TEST(CalculatorState, RowsAndLimitsFollowTheFieldNames)
{
    EXPECT_EQ(fieldName(courseRow(1).grade), "tbx1");
    EXPECT_EQ(fieldName(courseRow(10).grade), "tbx10");
    EXPECT_EQ(fieldName(courseRow(7).hours), "c7");
    EXPECT_EQ(fieldName(courseRow(10).points), "t10");
    EXPECT_EQ(fieldName(FieldId::tbx_gpa), "tbx_gpa");
    EXPECT_EQ(fieldLimit(FieldId::tbx10), 4u);
    EXPECT_EQ(fieldLimit(FieldId::c1), 1u);
    EXPECT_EQ(fieldLimit(FieldId::c10), 1u);
    EXPECT_EQ(fieldLimit(FieldId::t1), 5u);
    EXPECT_EQ(fieldLimit(FieldId::tbx_ch), 5u);
    EXPECT_TRUE(isEntryField(FieldId::tbx1));
    EXPECT_TRUE(isEntryField(FieldId::c10));
    EXPECT_FALSE(isEntryField(FieldId::t1));
    EXPECT_FALSE(isEntryField(FieldId::tbx_ch));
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
        // Cutting counts 16-bit units, so it can split a surrogate pair.
        {FieldId::c1, u"\U0001F600", std::u16string(1, u'\xD83D')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(fieldName(c.field)));
        CalculatorState state;
        state.setText(c.field, c.text);
        EXPECT_EQ(state.text(c.field), c.stored);
    }
}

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

class RecordingListener final : public CalculatorStateListener {
public:
    void fieldChanged(FieldId field) override { changes.push_back(std::string(fieldName(field))); }
    void resultsVisibleChanged() override { changes.push_back("results"); }
    std::vector<std::string> changes;
};

TEST(CalculatorState, ListenerHearsEveryChangeInOrderAndNothingElse)
{
    CalculatorState state;
    RecordingListener listener;
    state.setListener(&listener);

    state.setText(FieldId::tbx1, u"A");
    state.setText(FieldId::tbx1, u"A");     // same text: no change
    state.setText(FieldId::c1, u"34");       // stored as "3"
    state.setText(FieldId::c1, u"3");        // same as stored: no change
    state.setResultsVisible(true);
    state.setResultsVisible(true);
    state.clearSheet();                      // tbx1 and c1 go back to "0", then the group hides

    const std::vector<std::string> expected{"tbx1", "c1", "results", "tbx1", "c1", "results"};
    EXPECT_EQ(listener.changes, expected);

    state.setListener(nullptr);
    state.setText(FieldId::tbx2, u"B");
    EXPECT_EQ(listener.changes.size(), expected.size());
}

} // namespace

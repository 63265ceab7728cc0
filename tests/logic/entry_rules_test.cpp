// The three editing rules, Reset and Exit, on exact texts.
#include "logic/entry_rules.h"

#include "fake_view.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RuleCase {
    const char *name;
    std::u16string before, afterGotFocus, afterLostFocus, afterClick;
};

TEST(EntryRules, ActOnlyOnTheExactTexts)
{
    const RuleCase cases[] = {
        {"Zero", u"0", u"", u"0", u""},
        {"Empty", u"", u"", u"0", u""},
        {"DoubleZero", u"00", u"00", u"00", u""},
        {"BlankThenZero", u" 0", u" 0", u" 0", u""},
        {"ZeroThenBlank", u"0 ", u"0 ", u"0 ", u""},
        {"ZeroPointZero", u"0.0", u"0.0", u"0.0", u""},
        {"LoneBlank", u" ", u" ", u" ", u""},
        {"Grade", u"B+", u"B+", u"B+", u""},
        {"GradePoints", u"3.4", u"3.4", u"3.4", u""},
        {"FullWidthZero", u"\uFF10", u"\uFF10", u"\uFF10", u""},
    };
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const FieldId field : {FieldId::tbx3, FieldId::c5}) {
            if (c.before.size() > fieldLimit(field)) {
                continue;
            }
            CalculatorState state;
            state.setText(field, c.before);
            entryGotFocus(state, field);
            EXPECT_EQ(state.text(field), c.afterGotFocus) << fieldName(field);
            state.setText(field, c.before);
            entryLostFocus(state, field);
            EXPECT_EQ(state.text(field), c.afterLostFocus) << fieldName(field);
            state.setText(field, c.before);
            entryClick(state, field);
            EXPECT_EQ(state.text(field), c.afterClick) << fieldName(field);
        }
    }
}

TEST(EntryRules, TouchNoOtherFieldNorTheResults)
{
    CalculatorState state;
    state.setText(FieldId::t1, u"0");
    state.setText(FieldId::tbx_ch, u"");
    state.setText(FieldId::tbx_gpa, u"3.471");
    state.setResultsVisible(true);
    const CalculatorState before = state;

    for (const FieldId field : allFields) {
        entryGotFocus(state, field);
        entryLostFocus(state, field);
        if (isEntryField(field)) {
            entryGotFocus(state, field);  // the pair leaves "0"; this one empties it again
        }
    }
    for (const FieldId field : allFields) {
        EXPECT_EQ(state.text(field), isEntryField(field) ? u"" : before.text(field)) << fieldName(field);
    }
    for (const FieldId field : {FieldId::t1, FieldId::tbx_ch, FieldId::tbx_gp, FieldId::tbx_gpa}) {
        entryClick(state, field);
        EXPECT_EQ(state.text(field), before.text(field)) << fieldName(field);
    }
    EXPECT_TRUE(state.resultsVisible());
}

TEST(EntryRules, FocusInAndOutWithNothingTypedRestoresTheText)
{
    CalculatorState state;
    FakeView view(state, FieldId::tbx1);
    view.focusField(FieldId::c4);
    EXPECT_EQ(state.text(FieldId::c4), u"");
    EXPECT_EQ(state.text(FieldId::tbx1), u"0");
    view.focusField(FieldId::tbx2);
    EXPECT_EQ(state.text(FieldId::c4), u"0");

    state.setText(FieldId::tbx2, u"B+");
    view.focusField(FieldId::c1);
    view.focusField(FieldId::tbx2);
    EXPECT_EQ(state.text(FieldId::tbx2), u"B+");
    entryClick(state, FieldId::tbx2);
    EXPECT_EQ(state.text(FieldId::tbx2), u"");
}

TEST(ResetSheet, ClearsTheRowsHidesTheResultsAndEmptiesTbx1)
{
    for (const bool resultsShown : {true, false}) {
        SCOPED_TRACE(resultsShown ? "results shown" : "sheet already clear");
        CalculatorState state;
        if (resultsShown) {
            for (int n = 1; n <= 10; ++n) {
                state.setText(courseRow(n).grade, u"3.4");
                state.setText(courseRow(n).hours, u"3");
                state.setText(courseRow(n).points, u"10.2");
            }
            state.setText(FieldId::tbx_ch, u"30");
            state.setText(FieldId::tbx_gp, u"102");
            state.setText(FieldId::tbx_gpa, u"3.4");
            state.setResultsVisible(true);
        }
        FakeView view(state, FieldId::c2);
        state.setText(FieldId::c2, u"");  // the user emptied c2 before pressing Reset

        resetSheet(state, view);

        EXPECT_EQ(view.focused, FieldId::tbx1);
        EXPECT_EQ(state.text(FieldId::tbx1), u"");
        for (const FieldId field : allFields) {
            if (field != FieldId::tbx1 && field < FieldId::tbx_ch) {
                EXPECT_EQ(state.text(field), u"0") << fieldName(field);
            }
        }
        EXPECT_FALSE(state.resultsVisible());
        EXPECT_EQ(state.text(FieldId::tbx_gpa), resultsShown ? u"3.4" : u"");
        EXPECT_EQ(state.text(FieldId::tbx_ch), resultsShown ? u"30" : u"");
        EXPECT_TRUE(view.messages.empty());
    }
}

TEST(ResetSheet, LeavesAZeroInTbx1WhenItAlreadyHeldTheFocus)
{
    CalculatorState state;
    state.setText(FieldId::tbx1, u"A");
    FakeView view(state, FieldId::tbx1);
    resetSheet(state, view);
    EXPECT_EQ(state.text(FieldId::tbx1), u"0");
}

TEST(ExitProgram, EndsTheProgramAndTouchesNothing)
{
    CalculatorState state;
    state.setText(FieldId::tbx1, u"");
    FakeView view(state, FieldId::tbx1);
    exitProgram(view);
    EXPECT_EQ(view.endCount, 1);
    EXPECT_EQ(state.text(FieldId::tbx1), u"");
    EXPECT_TRUE(view.messages.empty());
}

} // namespace

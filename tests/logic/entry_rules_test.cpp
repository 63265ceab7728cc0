// The three editing rules, the focus move and Reset, on exact texts.
#include "logic/entry_rules.h"

#include "tests/support/change_recorder.h"
#include "tests/support/fake_view.h"
#include "tests/support/filled_sheet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Puts the gain, loss and click rules of the entry fields through real CalculatorState objects,
// first one at a time, then joined in moveFocus, then as part of resetSheet. The tables hold exact
// texts for before and after, and each table case starts from a fresh state. A ChangeRecorder is
// attached only once a case is set up, so it hears nothing but the move itself. The Reset tests
// also need a FakeView, because the outcome depends on which field held the focus beforehand.
struct RuleCase {
    const char *name;
    // Each of the three results starts from before; they are not a chain of one rule after
    // another.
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
            // c5 holds one unit, so setText would cut "00" to "0" and a different text would be
            // tested. Longer texts therefore run on tbx3 alone.
            if (c.before.size() > fieldLimit(field)) {
                continue;
            }
            CalculatorState state;
            state.setText(field, c.before);
            entryGotFocus(state, field);
            EXPECT_EQ(state.text(field), c.afterGotFocus) << fieldName(field);
            // The text is put back before each rule. Without this, "0" emptied by the gain rule
            // would be refilled by the loss rule, and the test could not tell that from a "0" left
            // alone.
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
    // These are the texts the rules would act on in an entry field: the gain rule would empty the
    // "0" in t1 and the loss rule would fill the empty tbx_ch.
    state.setText(FieldId::t1, u"0");
    state.setText(FieldId::tbx_ch, u"");
    state.setText(FieldId::tbx_gpa, u"3.471");
    state.setResultsVisible(true);
    const CalculatorState before = state;

    for (const FieldId field : allFields) {
        entryGotFocus(state, field);
        entryLostFocus(state, field);
        if (isEntryField(field)) {
            entryGotFocus(state, field); // the pair leaves "0"; this one empties it again
        }
    }
    // Entries end empty because the last gain rule emptied them. An entry holding "0" here would
    // mean that a later field's rule had written to it.
    for (const FieldId field : allFields) {
        EXPECT_EQ(state.text(field), isEntryField(field) ? u"" : before.text(field)) << fieldName(field);
    }
    // A click empties an entry whatever it holds, so "0" in t1 and "3.471" in tbx_gpa would both
    // vanish if the rule reached beyond the entries.
    for (const FieldId field : {FieldId::t1, FieldId::tbx_ch, FieldId::tbx_gp, FieldId::tbx_gpa}) {
        entryClick(state, field);
        EXPECT_EQ(state.text(field), before.text(field)) << fieldName(field);
    }
    EXPECT_TRUE(state.resultsVisible());
}

struct MoveCase {
    const char *name;
    std::optional<FieldId> from, to; // no field: a button or a picture
    std::u16string fromText, toText; // what the fields hold before the move
    std::u16string fromAfter, toAfter;
    // Names in the order the listener hears them. An empty list demands silence, so writing a text
    // and then putting it back also fails the case.
    std::vector<std::string> changes;
};

// In EmptyToZero, leaving c4 turns "" into "0", then entering tbx2 turns "0" into "", which gives
// the changes c4, tbx2. A move from a field to itself must run neither rule: SameZeroField would
// otherwise end empty, and SameEmptyField would report tbx4 twice.
TEST(MoveFocus, RunsTheLossRuleOfTheFieldLeftThenTheGainRuleOfTheFieldEntered)
{
    const std::optional<FieldId> button;
    const MoveCase cases[] = {
        {"EmptyToZero", FieldId::c4, FieldId::tbx2, u"", u"0", u"0", u"", {"c4", "tbx2"}},
        {"EmptyToEmpty", FieldId::tbx1, FieldId::c1, u"", u"", u"0", u"", {"tbx1"}},
        {"ZeroToZero", FieldId::tbx5, FieldId::tbx6, u"0", u"0", u"0", u"", {"tbx6"}},
        {"ZeroToEmpty", FieldId::c9, FieldId::c10, u"0", u"", u"0", u"", {}},
        {"TypedToTyped", FieldId::tbx2, FieldId::c2, u"B+", u"3", u"B+", u"3", {}},
        {"BackwardsInTheRow", FieldId::c3, FieldId::tbx3, u"", u"0", u"0", u"", {"c3", "tbx3"}},
        {"ButtonToZero", button, FieldId::c2, u"", u"0", u"", u"", {"c2"}},
        {"ButtonToEmpty", button, FieldId::tbx7, u"", u"", u"", u"", {}},
        {"EmptyToButton", FieldId::tbx3, button, u"", u"", u"0", u"", {"tbx3"}},
        {"ZeroToButton", FieldId::c7, button, u"0", u"", u"0", u"", {}},
        {"ButtonToButton", button, button, u"", u"", u"", u"", {}},
        {"EmptyToACell", FieldId::c1, FieldId::t1, u"", u"0", u"0", u"0", {"c1"}},
        {"ATotalToZero", FieldId::tbx_ch, FieldId::tbx1, u"", u"0", u"", u"", {"tbx1"}},
        {"SameEmptyField", FieldId::tbx4, FieldId::tbx4, u"", u"", u"", u"", {}},
        {"SameZeroField", FieldId::c5, FieldId::c5, u"0", u"0", u"0", u"0", {}},
    };
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        CalculatorState state;
        // An empty optional must not be dereferenced, so a button's text in the table is never
        // stored.
        if (c.to) {
            state.setText(*c.to, c.toText);
        }
        if (c.from) {
            state.setText(*c.from, c.fromText);
        }
        const CalculatorState before = state;
        ChangeRecorder recorder;
        state.setListener(&recorder);

        moveFocus(state, c.from, c.to);

        EXPECT_EQ(recorder.changes, c.changes);
        for (const FieldId field : allFields) {
            // An empty optional equals no field, so with a button on either side the fields fall
            // through to the unchanged check. When both sides name the same field, this branch
            // alone checks it.
            if (field == c.from) {
                EXPECT_EQ(state.text(field), c.fromAfter) << "the field left";
            } else if (field == c.to) {
                EXPECT_EQ(state.text(field), c.toAfter) << "the field entered";
            } else {
                EXPECT_EQ(state.text(field), before.text(field)) << fieldName(field);
            }
        }
        EXPECT_FALSE(state.resultsVisible());
    }
}

// The rows must be cleared before the focus moves. Clearing writes "0" into tbx1 and gaining the
// focus empties it; the other way round, tbx1 would end as "0".
TEST(ResetSheet, ClearsTheRowsHidesTheResultsAndEmptiesTbx1)
{
    for (const bool resultsShown : {true, false}) {
        SCOPED_TRACE(resultsShown ? "results shown" : "sheet already clear");
        CalculatorState state = resultsShown ? filledSheet() : CalculatorState();
        FakeView view(state, FieldId::c2);
        state.setText(FieldId::c2, u""); // the user emptied c2 before pressing Reset

        resetSheet(state, view);

        EXPECT_EQ(view.focused, FieldId::tbx1);
        EXPECT_EQ(state.text(FieldId::tbx1), u"");
        for (const FieldId field : allFields) {
            // The comparison picks the row fields by their place in FieldId, ahead of tbx_ch. A
            // row field declared after the totals would be skipped here.
            if (field != FieldId::tbx1 && field < FieldId::tbx_ch) {
                EXPECT_EQ(state.text(field), u"0") << fieldName(field);
            }
        }
        EXPECT_FALSE(state.resultsVisible());
        // Reset hides the totals but keeps their texts, so a filled sheet still holds "3.4" and
        // "30", while a new state has nothing to keep.
        EXPECT_EQ(state.text(FieldId::tbx_gpa), resultsShown ? u"3.4" : u"");
        EXPECT_EQ(state.text(FieldId::tbx_ch), resultsShown ? u"30" : u"");
        EXPECT_TRUE(view.messages.empty());
    }
}

// Clearing turns "A" into "0". The focus is already on tbx1, so no gain follows to empty it,
// unlike in the test above.
TEST(ResetSheet, LeavesAZeroInTbx1WhenItAlreadyHeldTheFocus)
{
    CalculatorState state;
    state.setText(FieldId::tbx1, u"A");
    FakeView view(state, FieldId::tbx1);
    resetSheet(state, view);
    EXPECT_EQ(state.text(FieldId::tbx1), u"0");
}

} // namespace

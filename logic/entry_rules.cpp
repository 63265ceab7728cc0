// Entry-field rules, Reset and Exit. The rules belong to the entry fields; any other field is left alone.
#include "logic/entry_rules.h"

// Keeps "0" and empty text in step with clicks and focus moves, writing through
// CalculatorState::setText, and passes focus and program end on to the view for Reset and Exit.
void entryClick(CalculatorState &state, FieldId field)
{
    if (isEntryField(field)) {
        state.setText(field, u"");
    }
}

void entryGotFocus(CalculatorState &state, FieldId field)
{
    if (isEntryField(field) && state.text(field) == u"0") {
        state.setText(field, u"");
    }
}

void entryLostFocus(CalculatorState &state, FieldId field)
{
    if (isEntryField(field) && state.text(field).empty()) {
        state.setText(field, u"0");
    }
}

void moveFocus(CalculatorState &state, std::optional<FieldId> from, std::optional<FieldId> to)
{
    // Without this, a "0" typed into the focused field would be emptied by a move to itself.
    if (from == to) {
        return;
    }
    if (from) {
        entryLostFocus(state, *from);
    }
    if (to) {
        entryGotFocus(state, *to);
    }
}

void resetSheet(CalculatorState &state, CalculatorView &view)
{
    state.clearSheet();
    // Comes after the clearing so that the focus-gain rule meets the new "0" in tbx1 and empties
    // it for typing.
    view.focusField(FieldId::tbx1);
}

void exitProgram(CalculatorView &view)
{
    view.endProgram();
}

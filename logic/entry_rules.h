// The editing rules of the twenty entry fields, and the Reset and Exit commands.
#pragma once

#include "logic/calculator_state.h"
#include "logic/calculator_view.h"

#include <optional>

// Click rule: empties the field, whatever it holds.
void entryClick(CalculatorState &state, FieldId field);

// Focus-gain rule: empties the field when it holds exactly "0".
void entryGotFocus(CalculatorState &state, FieldId field);

// Focus-loss rule: puts "0" back into an empty field.
void entryLostFocus(CalculatorState &state, FieldId field);

// Focus move: runs the focus-loss rule of the field left, then the focus-gain rule of the field entered;
// no field (a button or a picture) has no rule, and nothing happens when both are the same field.
void moveFocus(CalculatorState &state, std::optional<FieldId> from, std::optional<FieldId> to);

// Reset: clears the sheet and puts the user back at the first grade.
void resetSheet(CalculatorState &state, CalculatorView &view);

// Exit: ends the program at once.
void exitProgram(CalculatorView &view);

// calculate: the OK command.
#pragma once

#include "logic/calculator_state.h"
#include "logic/calculator_view.h"

// Translates the grades, writes each row's grade points, the two totals and the GPA, and shows the
// result group. With no credit hours it shows "Enter Grade and Hours" and clears the sheet; with a
// credit-hours entry that is not a number it names the row and puts the focus there.
void calculate(CalculatorState &state, CalculatorView &view);

// A sheet as OK leaves it with all ten rows in use: grade points, hours, cells, totals and the result group shown.
#pragma once

#include "logic/calculator_state.h"

inline CalculatorState filledSheet()
{
    CalculatorState state;
    for (int n = 1; n <= rowCount; ++n) {
        state.setText(courseRow(n).grade, u"3.4");
        state.setText(courseRow(n).hours, u"3");
        state.setText(courseRow(n).points, u"10.2");
    }
    state.setText(FieldId::tbx_ch, u"30");
    state.setText(FieldId::tbx_gp, u"102");
    state.setText(FieldId::tbx_gpa, u"3.4");
    state.setResultsVisible(true);
    return state;
}

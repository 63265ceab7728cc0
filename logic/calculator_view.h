// What the logic asks of whoever shows the sheet.
#pragma once

#include "logic/field_id.h"

#include <string_view>

class CalculatorView {
public:
    // Gives the input focus to the field's control; moving it runs the focus-loss rule of the
    // field that held it and then the focus-gain rule of the new one. Nothing happens when the
    // control already holds the focus.
    virtual void focusField(FieldId field) = 0;

    // Shows a modal message with one OK button and returns once the user has dismissed it.
    virtual void showMessage(std::u16string_view text) = 0;

    // Ends the program at once; nothing is saved.
    virtual void endProgram() = 0;

protected:
    ~CalculatorView() = default;
};

// CalculatorState: the texts of the 33 fields and whether the result group is shown.
#pragma once

#include "logic/field_id.h"

#include <array>
#include <string>
#include <string_view>

// Told of every change of the state as it happens, so a window never has to poll.
class CalculatorStateListener {
public:
    virtual void fieldChanged(FieldId field) = 0;
    virtual void resultsVisibleChanged() = 0;

protected:
    ~CalculatorStateListener() = default;
};

class CalculatorState {
public:
    // "0" in the thirty row fields, empty totals, the result group hidden.
    CalculatorState();

    const std::u16string &text(FieldId field) const { return m_texts[fieldIndex(field)]; }

    // Stores the text cut to the field's limit, so whoever reads the field later reads the cut text. A character
    // of two units that the limit would split is left out whole.
    void setText(FieldId field, std::u16string_view text);

    bool resultsVisible() const { return m_resultsVisible; }
    void setResultsVisible(bool visible);

    // "0" into tbx1..tbx10, then c1..c10, then t1..t10, then hides the result group.
    // The totals keep their texts.
    void clearSheet();

    // At most one listener; nullptr stops the notifications.
    void setListener(CalculatorStateListener *listener) { m_listener = listener; }

private:
    std::array<std::u16string, fieldCount> m_texts;
    bool m_resultsVisible = false;
    CalculatorStateListener *m_listener = nullptr;
};

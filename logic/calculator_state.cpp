// CalculatorState: field texts cut to their limits, and the result group's flag.
#include "logic/calculator_state.h"

CalculatorState::CalculatorState()
{
    for (const FieldId field : allFields) {
        if (field < FieldId::tbx_ch) {
            m_texts[fieldIndex(field)] = u"0";
        }
    }
}

void CalculatorState::setText(FieldId field, std::u16string_view text)
{
    const std::u16string_view cut = text.substr(0, fieldLimit(field));
    std::u16string &stored = m_texts[fieldIndex(field)];
    if (stored == cut) {
        return;
    }
    stored.assign(cut);
    if (m_listener) {
        m_listener->fieldChanged(field);
    }
}

void CalculatorState::setResultsVisible(bool visible)
{
    if (m_resultsVisible == visible) {
        return;
    }
    m_resultsVisible = visible;
    if (m_listener) {
        m_listener->resultsVisibleChanged();
    }
}

void CalculatorState::clearSheet()
{
    for (const FieldId field : allFields) {
        if (field < FieldId::tbx_ch) {
            setText(field, u"0");
        }
    }
    setResultsVisible(false);
}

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

namespace {

constexpr bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

constexpr bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The first limit units of the text; where the limit falls between the two halves of a surrogate pair, the
// character goes whole, so no field ever ends in half of one.
std::u16string_view cutToLimit(std::u16string_view text, std::size_t limit)
{
    if (text.size() <= limit) {
        return text;
    }
    const bool splitsPair = limit > 0 && isHighSurrogate(text[limit - 1]) && isLowSurrogate(text[limit]);
    return text.substr(0, splitsPair ? limit - 1 : limit);
}

} // namespace

void CalculatorState::setText(FieldId field, std::u16string_view text)
{
    const std::u16string_view cut = cutToLimit(text, fieldLimit(field));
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

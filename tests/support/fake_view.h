// The window without a window: records messages and the end of the program, and keeps a focus of its own.
#pragma once

#include "logic/calculator_state.h"
#include "logic/calculator_view.h"
#include "logic/entry_rules.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class FakeView final : public CalculatorView {
public:
    // The sheet as it stood when a message opened.
    struct Sheet {
        std::array<std::u16string, fieldCount> texts;
        bool resultsVisible = false;
        const std::u16string &text(FieldId field) const { return texts[fieldIndex(field)]; }
    };

    explicit FakeView(CalculatorState &state, std::optional<FieldId> focus = std::nullopt)
        : m_state(state), focused(focus)
    {
    }

    void focusField(FieldId field) override { moveFocus(m_state, std::exchange(focused, field), field); }

    void showMessage(std::u16string_view text) override
    {
        messages.emplace_back(text);
        Sheet sheet;
        for (const FieldId field : allFields) {
            sheet.texts[fieldIndex(field)] = m_state.text(field);
        }
        sheet.resultsVisible = m_state.resultsVisible();
        sheetsAtMessage.push_back(sheet);
    }

    void endProgram() override { ++endCount; }

private:
    CalculatorState &m_state;

public:
    std::optional<FieldId> focused;
    std::vector<std::u16string> messages;
    std::vector<Sheet> sheetsAtMessage;
    int endCount = 0;
};

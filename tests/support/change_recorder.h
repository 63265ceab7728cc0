// A listener to the sheet that writes down which fields change, in order, and when the result group does.
#pragma once

#include "logic/calculator_state.h"

#include <string>
#include <vector>

// The window shows each change as it is told of it; this hears the same news: a field's name, or "results".
class ChangeRecorder final : public CalculatorStateListener {
public:
    void fieldChanged(FieldId field) override { changes.emplace_back(fieldName(field)); }
    void resultsVisibleChanged() override { changes.emplace_back("results"); }
    std::vector<std::string> changes;
};

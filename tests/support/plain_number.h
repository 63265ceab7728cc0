// The shape of a number's text as the sheet shows it, whole or cut to a field's limit.
#pragma once

#include "logic/numbers.h"

#include <string_view>

// A minus sign or none, then digits with at most one full stop and at least one digit, which strictNumber reads.
inline bool isPlainNumber(std::u16string_view text)
{
    std::size_t i = !text.empty() && text.front() == u'-' ? 1 : 0;
    int digits = 0;
    int points = 0;
    for (; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9') {
            ++digits;
        } else if (text[i] == u'.') {
            ++points;
        } else {
            return false;
        }
    }
    return digits > 0 && points <= 1 && strictNumber(text).has_value();
}

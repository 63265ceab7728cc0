// The sheet's texts as Qt strings, unit for unit.
#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

// Unlike QString::fromStdU16String, which reads a leading U+FEFF or U+FFFE as a byte-order mark.
inline QString qString(std::u16string_view text)
{
    return QStringView(text).toString();
}

// The sheet's and the tables' texts as Qt strings.
#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

// Unlike QString::fromStdU16String, which reads a leading U+FEFF or U+FFFE as a byte-order mark.
inline QString qString(std::u16string_view text)
{
    return QStringView(text).toString();
}

// The tables' names and resource texts, which are ASCII.
inline QString qString(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Text that the window's fonts lack, drawn from whichever installed font has it.
#include "ui/text_box/font_fallback.h"

#include "ui/platform/font_configuration.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace {

// Whether the box's font lacks a character of `text`; the font is asked only of what is beyond ASCII.
bool lacksCharacter(const QLineEdit *box, const QString &text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        return false;
    }
    const QFontMetrics metrics(box->font());
    const QList<uint> characters = text.toUcs4();
    return std::any_of(characters.begin(), characters.end(),
                       [&](uint c) { return c >= 0x80 && !metrics.inFontUcs4(c); });
}

} // namespace

void followFallbackFonts(QLineEdit *box)
{
    if (!ownFontConfiguration()) {
        return;
    }
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString &text) {
        if (!ownFontConfiguration() || !lacksCharacter(box, text)) {
            return;
        }
        useSystemFontConfiguration();
        // The box laid its text out before this: again, now that the fallback fonts are there.
        QEvent fontChange(QEvent::FontChange);
        QCoreApplication::sendEvent(box, &fontChange);
    });
}

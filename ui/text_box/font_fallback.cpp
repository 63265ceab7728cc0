// Text that the window's fonts lack, drawn from whichever installed font has it.
#include "ui/text_box/font_fallback.h"

#include "ui/platform/font_configuration.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>
#include <optional>

namespace {

// Whether the box's font lacks a character of `text`; the font is asked only of what is beyond ASCII.
bool lacksCharacter(const QLineEdit *box, const QString &text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        return false;
    }
    std::optional<QFontMetrics> metrics;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80) {
            continue;
        }
        if (!metrics) {
            metrics.emplace(box->font());
        }
        if (!metrics->inFontUcs4(c)) {
            return true;
        }
    }
    return false;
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

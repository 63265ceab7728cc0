// FieldBox: its limit in whole characters, its paste guard and its accessible interface.
#include "ui/text_box/field_box.h"

#include "ui/text_box/field_accessible.h"
#include "ui/text_box/font_fallback.h"
#include "ui/text_box/paste_guard.h"

#include <QValidator>

namespace {

// The box's limit counts 16-bit units, and QLineEdit cuts what is typed or pasted at it even between the two
// halves of a character. A high half that such a cut leaves at the end of what went in, in a full box, goes too,
// so the box keeps whole characters, as the sheet does.
class WholeCharacters final : public QValidator {
public:
    explicit WholeCharacters(QLineEdit *box) : QValidator(box), m_box(box) {}

    State validate(QString &input, int &pos) const override
    {
        const bool full = input.size() >= m_box->maxLength();
        if (full && pos > 0 && input[pos - 1].isHighSurrogate()
            && (pos == input.size() || !input[pos].isLowSurrogate())) {
            input.remove(pos - 1, 1);
            --pos;
        }
        return Acceptable;
    }

private:
    const QLineEdit *m_box;
};

} // namespace

FieldBox::FieldBox(QWidget *parent, FieldId field) : QLineEdit(parent), m_field(field)
{
    setMaxLength(static_cast<int>(fieldLimit(field)));
    setValidator(new WholeCharacters(this));
    guardPastes(this);
    followFallbackFonts(this);
}

// Qt asks a factory with each class name of the object's, from its own type up, so a FieldBox is met by its own
// name before QLineEdit's.
QAccessibleInterface *FieldBox::accessible(const QString &className, QObject *object)
{
    static const QString name = QString::fromLatin1(staticMetaObject.className());
    auto *box = className == name ? qobject_cast<FieldBox *>(object) : nullptr;
    return box ? new FieldAccessible(box) : nullptr;
}

// FieldBox: the window's text box, which knows the field it shows.
#pragma once

#include "logic/field_id.h"

#include <QLineEdit>

class QAccessibleInterface;

// A text box of one field: cut at the field's limit, between whole characters; another program's text pasted and
// dropped within a second (guardPastes); a character the window's fonts lack drawn from another installed font
// (followFallbackFonts); read and written by assistive tools through FieldAccessible.
class FieldBox final : public QLineEdit {
    Q_OBJECT

public:
    FieldBox(QWidget *parent, FieldId field);

    FieldId field() const { return m_field; }

    // For QAccessible::installFactory: a FieldBox's accessible interface, none for any other object.
    static QAccessibleInterface *accessible(const QString &className, QObject *object);

private:
    FieldId m_field;
};

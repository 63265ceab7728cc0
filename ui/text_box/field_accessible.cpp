// A text box for assistive tools: its text read whole, and written only through the box's own editing.
#include "ui/text_box/field_accessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>

FieldAccessible::FieldAccessible(QLineEdit *box) : QAccessibleWidget(box, QAccessible::EditableText) {}

QLineEdit *FieldAccessible::box() const
{
    return static_cast<QLineEdit *>(widget());
}

bool FieldAccessible::isEditable() const
{
    return box()->isEnabled() && !box()->isReadOnly();
}

void *FieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface *>(this);
    }
    if (type == QAccessible::EditableTextInterface) {
        return isEditable() ? static_cast<QAccessibleEditableTextInterface *>(this) : nullptr;
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State FieldAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = isEditable();
    state.readOnly = !state.editable;
    state.selectableText = true;
    return state;
}

QString FieldAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Value ? box()->displayText() : QAccessibleWidget::text(t);
}

void FieldAccessible::setText(QAccessible::Text t, const QString &text)
{
    if (t == QAccessible::Value) {
        replaceText(0, characterCount(), text);
    } else {
        QAccessibleWidget::setText(t, text);
    }
}

// An offset as assistive tools give them: -2 for the caret, -1 for the end; anything else kept inside the text.
int FieldAccessible::offset(int offset) const
{
    const int length = characterCount();
    if (offset == -2) {
        return cursorPosition();
    }
    if (offset == -1) {
        return length;
    }
    return std::clamp(offset, 0, length);
}

void FieldAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && box()->hasSelectedText()) {
        *startOffset = box()->selectionStart();
        *endOffset = *startOffset + static_cast<int>(box()->selectedText().size());
    }
}

int FieldAccessible::selectionCount() const
{
    return box()->hasSelectedText() ? 1 : 0;
}

void FieldAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void FieldAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0) {
        box()->deselect();
    }
}

void FieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0) {
        const int start = offset(startOffset);
        box()->setSelection(start, offset(endOffset) - start);
    }
}

int FieldAccessible::cursorPosition() const
{
    return box()->cursorPosition();
}

void FieldAccessible::setCursorPosition(int position)
{
    box()->setCursorPosition(offset(position));
}

QString FieldAccessible::text(int startOffset, int endOffset) const
{
    const int start = offset(startOffset);
    const int end = std::max(start, offset(endOffset));
    return box()->displayText().mid(start, end - start);
}

QString FieldAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                          int *endOffset) const
{
    return QAccessibleTextInterface::textBeforeOffset(this->offset(offset), boundaryType, startOffset, endOffset);
}

QString FieldAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                         int *endOffset) const
{
    return QAccessibleTextInterface::textAfterOffset(this->offset(offset), boundaryType, startOffset, endOffset);
}

// A box holds one line: asked for its line, wherever the caret is (after the last character, too), a reader
// gets the whole text, so "3.471" is read as one value and not cut where a line could break.
QString FieldAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                      int *endOffset) const
{
    switch (boundaryType) {
    case QAccessible::CharBoundary:
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary:
        return QAccessibleTextInterface::textAtOffset(this->offset(offset), boundaryType, startOffset, endOffset);
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::NoBoundary:
        break;
    }
    *startOffset = 0;
    *endOffset = characterCount();
    return box()->displayText();
}

int FieldAccessible::characterCount() const
{
    return static_cast<int>(box()->displayText().size());
}

// Where the box draws the character, from its font, its alignment and its style's content rectangle.
QRect FieldAccessible::characterRect(int offset) const
{
    const QLineEdit *b = box();
    const QString shown = b->displayText();
    if (offset < 0 || offset >= shown.size()) {
        return {};
    }
    QStyleOptionFrame option;
    option.initFrom(b);
    option.rect = b->rect();
    option.lineWidth = b->hasFrame() ? b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, b) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents =
        b->style()->subElementRect(QStyle::SE_LineEditContents, &option, b).marginsRemoved(b->textMargins());

    QTextLayout layout(shown, b->font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // QLineEdit's own on each side of its contents, a private constant of QLineEditPrivate (Qt 6.4 and 6.8), whose
    // accessible interface leaves it out; tst_text_box_qt fails where a Qt changes it.
    constexpr int margin = 2;
    // In whole pixels, rounded where QLineEdit rounds: the text's width, the centring, each caret position.
    const int room = contents.width() - 2 * margin;
    int left = contents.x() + margin;
    if (b->alignment() & Qt::AlignHCenter) {
        left += std::max(0, (room - qRound(line.naturalTextWidth()) - 1) / 2);
    }
    const int next = offset + (shown[offset].isHighSurrogate() && offset + 1 < shown.size() ? 2 : 1);
    const int x = left + qRound(line.cursorToX(offset));
    const QFontMetrics metrics(b->font());
    const int top = contents.y() + (contents.height() - metrics.height() + 1) / 2;
    const QRect local(x, top, left + qRound(line.cursorToX(next)) - x, metrics.height());
    return {b->mapToGlobal(local.topLeft()), local.size()};
}

int FieldAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = box()->mapFromGlobal(point);
    return box()->rect().contains(local) ? box()->cursorPositionAt(local) : -1;
}

// The boxes are wide enough for what their limits let in: there is nothing to scroll to.
void FieldAccessible::scrollToSubstring(int, int) {}

QString FieldAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void FieldAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, {});
}

// Before the start is no place to insert; the tool is refused, as is a range that ends before it starts.
void FieldAccessible::insertText(int offset, const QString &text)
{
    if (offset >= 0) {
        edit(offset, offset, text);
    }
}

void FieldAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    const int end = endOffset == -1 ? characterCount() : endOffset;
    if (startOffset >= 0 && end >= startOffset) {
        edit(startOffset, end, text);
    }
}

// The box's own editing, as a paste over the range: what goes in is cut to the room the limit leaves, the box's
// validator keeps characters whole, and the box tells the sheet. Offsets past the end mean the end. No text
// longer than the box's limit is made on the way.
void FieldAccessible::edit(int startOffset, int endOffset, const QString &text)
{
    if (!isEditable()) {
        return;
    }
    QLineEdit *b = box();
    const int length = characterCount();
    const int start = std::min(startOffset, length);
    b->setSelection(start, std::min(endOffset, length) - start);
    b->insert(text.left(b->maxLength()));
}

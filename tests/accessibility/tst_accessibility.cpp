// Qt Test of what the window tells a screen reader: the accessibility tree of the real window under X11.
#include "tests/support/accessibility_on.h"
#include "tests/support/window_fixture.h"
#include "ui/accessibility/text_news.h"
#include "ui/form1.h"
#include "ui/qt_text.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// A message box as a screen reader was told of it.
struct AnnouncedMessage {
    QAccessible::Role role;
    QString name, value;
};

// The window read through its accessibility tree, with the message boxes as a screen reader was told of them.
class Window : public WindowFixture {
public:
    Window()
        : WindowFixture([this](const QMessageBox &box) {
              QAccessibleInterface *node = QAccessible::queryAccessibleInterface(const_cast<QMessageBox *>(&box));
              messages.append({node->role(), node->text(QAccessible::Name), node->text(QAccessible::Value)});
          })
    {
    }

    // The interface a screen reader reaches by walking down from the window, found by object name.
    QAccessibleInterface *find(const QString &name) const
    {
        const std::function<QAccessibleInterface *(QAccessibleInterface *)> walk =
            [&](QAccessibleInterface *node) -> QAccessibleInterface * {
            if (node->object() && node->object()->objectName() == name) {
                return node;
            }
            for (int i = 0; i < node->childCount(); ++i) {
                if (QAccessibleInterface *found = walk(node->child(i))) {
                    return found;
                }
            }
            return nullptr;
        };
        QAccessibleInterface *found = walk(QAccessible::queryAccessibleInterface(const_cast<Form1 *>(&form)));
        if (!found) {
            qFatal("no accessible %s", qPrintable(name));
        }
        return found;
    }

    // The text a screen reader reads from a text box, after checking that both ways of asking agree.
    QString value(const QString &name) const
    {
        QAccessibleInterface *node = find(name);
        const QString value = node->text(QAccessible::Value);
        QAccessibleTextInterface *text = node->textInterface();
        if (!text || text->text(0, text->characterCount()) != value) {
            return QStringLiteral("<text interface disagrees with value %1>").arg(value);
        }
        return value;
    }

    QList<AnnouncedMessage> messages;
};

const QStringList resultBoxes{"tbx_ch", "tbx_gp", "tbx_gpa"};

bool inResultGroup(const QString &name)
{
    return resultBoxes.contains(name) || (name.startsWith(u't') && !name.startsWith(u"tbx"));
}

} // namespace

class TstAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowIsAnnouncedByItsTitle();
    void everyControlTheFocusReachesHasAName();
    void textBoxes_data();
    void textBoxes();
    void valuesAfterOk_data();
    void valuesAfterOk();
    void resultGroupIsAnnouncedWhenShown();
    void buttons_data();
    void buttons();
    void buttonActions_data();
    void buttonActions();
    void textWrittenThroughAccessibilityReachesTheSheet();
    void editsFollowTheRulesOfTyping_data();
    void editsFollowTheRulesOfTyping();
    void offsetsAsToolsGiveThem_data();
    void offsetsAsToolsGiveThem();
    void characterRectanglesLieWhereTheBoxDrawsThem_data();
    void characterRectanglesLieWhereTheBoxDrawsThem();
    void gradePointCellsTakeNoWrites();
    void messageIsAnnouncedAsAnAlert();
    void focusIsToldBeforeTheBoxChanges_data();
    void focusIsToldBeforeTheBoxChanges();
    void heldNewsGoesOutWithoutAFocusEvent();
    void gpaIsToldAfterOk_data();
    void gpaIsToldAfterOk();
    void pictures_data();
    void pictures();
    void gradingScaleDescription_data();
    void gradingScaleDescription();
};

void TstAccessibility::initTestCase()
{
    const QString failure = turnOnAccessibility();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TstAccessibility::windowIsAnnouncedByItsTitle()
{
    Window w;
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&w.form);
    QCOMPARE(window->role(), QAccessible::Dialog);
    QCOMPARE(window->text(QAccessible::Name), w.form.windowTitle());
}

// Walks the whole tree: 33 text boxes and 3 buttons, each name told once, and nothing a user can
// tab to left nameless.
void TstAccessibility::everyControlTheFocusReachesHasAName()
{
    Window w;
    QMap<QAccessible::Role, QStringList> names;
    const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        const QString name = node->text(QAccessible::Name);
        names[node->role()] << name;
        if (node->state().focusable && !node->state().disabled) {
            QVERIFY2(!name.isEmpty(), qPrintable(node->object()->objectName()));
        }
        for (int i = 0; i < node->childCount(); ++i) {
            walk(node->child(i));
        }
    };
    walk(QAccessible::queryAccessibleInterface(&w.form));
    QCOMPARE(names[QAccessible::EditableText].size(), 33);
    QCOMPARE(QSet<QString>(names[QAccessible::EditableText].begin(), names[QAccessible::EditableText].end()).size(),
             33);
    QCOMPARE(names[QAccessible::Button], (QStringList{"OK", "Reset", "Exit"}));
}

void TstAccessibility::textBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("editable");
    for (int n = 1; n <= 10; ++n) {
        const QString row = QString::number(n);
        QTest::addRow("tbx%d", n) << "tbx" + row << "Grade, course " + row << (n == 1 ? "" : "0") << true;
        QTest::addRow("c%d", n) << "c" + row << "Credit hours, course " + row << "0" << true;
        QTest::addRow("t%d", n) << "t" + row << "Grade points, course " + row << "0" << false;
    }
    QTest::newRow("tbx_ch") << "tbx_ch" << "Total credit hours" << "" << true;
    QTest::newRow("tbx_gp") << "tbx_gp" << "Total grade points" << "" << true;
    QTest::newRow("tbx_gpa") << "tbx_gpa" << "GPA" << "" << true;
}

// At start-up: each box is a text with its own name (no caption of a nearby label mixed in), reads what it
// shows, only tbx1 has the focus, and the result group is hidden from the reader too. What the user can type
// into is editable; the grade-point cells, in their disabled frame, are read-only.
void TstAccessibility::textBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, editable);
    Window w;
    QAccessibleInterface *node = w.find(box);
    QCOMPARE(node->role(), QAccessible::EditableText);
    QCOMPARE(node->text(QAccessible::Name), name);
    QCOMPARE(w.value(box), text);
    QCOMPARE(w.value(box), w.box(box)->text());
    QCOMPARE(node->editableTextInterface() != nullptr, editable);
    QCOMPARE(bool(node->state().editable), editable);
    QCOMPARE(bool(node->state().readOnly), !editable);
    QCOMPARE(bool(node->state().focused), box == u"tbx1");
    QCOMPARE(bool(node->state().invisible), inResultGroup(box));
}

void TstAccessibility::valuesAfterOk_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("tbx1 translated") << "tbx1" << "3.7";
    QTest::newRow("tbx2 translated") << "tbx2" << "3.4";
    QTest::newRow("tbx3 translated") << "tbx3" << "3";
    QTest::newRow("tbx4 untouched") << "tbx4" << "0";
    QTest::newRow("c1 typed") << "c1" << "3";
    QTest::newRow("c3 typed") << "c3" << "1";
    QTest::newRow("c10 untouched") << "c10" << "0";
    QTest::newRow("t1 points") << "t1" << "11.1";
    QTest::newRow("t2 points") << "t2" << "10.2";
    QTest::newRow("t3 points") << "t3" << "3";
    QTest::newRow("t10 zero") << "t10" << "0";
    QTest::newRow("tbx_ch total") << "tbx_ch" << "7";
    QTest::newRow("tbx_gp total") << "tbx_gp" << "24.3";
    QTest::newRow("tbx_gpa") << "tbx_gpa" << "3.471";
}

// What the reader hears follows the sheet: typed texts, then what OK wrote.
void TstAccessibility::valuesAfterOk()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    Window w;
    w.workedExample();
    QCOMPARE(w.value(box), text);
    QCOMPARE(w.value(box), w.box(box)->text());
    QVERIFY(w.messages.isEmpty());
}

void TstAccessibility::resultGroupIsAnnouncedWhenShown()
{
    Window w;
    w.workedExample();
    for (const QString &box : resultBoxes + QStringList{"t1", "t5", "t10", "tc", "gp", "gpa"}) {
        QVERIFY2(!w.find(box)->state().invisible, qPrintable(box));
    }
}

void TstAccessibility::buttons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isDefault");
    QTest::newRow("btn_ok") << "btn_ok" << "OK" << true;
    QTest::newRow("Command1") << "Command1" << "Reset" << false;
    QTest::newRow("btn_exit") << "btn_exit" << "Exit" << false;
}

void TstAccessibility::buttons()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(bool, isDefault);
    Window w;
    QAccessibleInterface *node = w.find(button);
    QCOMPARE(node->role(), QAccessible::Button);
    QCOMPARE(node->text(QAccessible::Name), name);
    QCOMPARE(bool(node->state().defaultButton), isDefault);
    QVERIFY(!node->state().invisible);
    QVERIFY(node->actionInterface());
    QVERIFY(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

void TstAccessibility::buttonActions_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tbx1");
    QTest::addColumn<QString>("gpa");
    QTest::addColumn<bool>("ended");
    QTest::newRow("OK calculates") << "btn_ok" << "3" << "3" << false;
    QTest::newRow("Reset clears") << "Command1" << "" << "" << false;
    QTest::newRow("Exit ends") << "btn_exit" << "B" << "" << true;
}

// A screen reader's "press" runs the button's command, as a click would.
void TstAccessibility::buttonActions()
{
    QFETCH(QString, button);
    QFETCH(QString, tbx1);
    QFETCH(QString, gpa);
    QFETCH(bool, ended);
    Window w;
    w.fill("tbx1", "B");
    w.fill("c1", "4");
    // Qt animates the press, so the command runs a moment later.
    w.find(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    if (ended) {
        QTRY_COMPARE(w.ended.size(), 1);
    } else {
        QTRY_COMPARE(w.value("tbx1"), tbx1);
        QCOMPARE(w.ended.size(), 0);
    }
    QCOMPARE(w.value("tbx1"), tbx1);
    QCOMPARE(w.value("tbx_gpa"), gpa);
    QVERIFY(w.messages.isEmpty());
}

// Assistive tools that write a field (dictation, on-screen keyboards in text mode) change what the
// calculation reads, exactly as typing does.
void TstAccessibility::textWrittenThroughAccessibilityReachesTheSheet()
{
    Window w;
    const auto write = [&](const QString &box, const QString &text) {
        QAccessibleEditableTextInterface *editable = w.find(box)->editableTextInterface();
        editable->replaceText(0, w.find(box)->textInterface()->characterCount(), text);
    };
    write("tbx1", "A");
    write("c1", "3");
    QCOMPARE(w.value("tbx1"), QStringLiteral("A"));
    QCOMPARE(w.form.state().text(FieldId::tbx1), u"A");
    QCOMPARE(w.form.state().text(FieldId::c1), u"3");
    w.click("btn_ok");
    QCOMPARE(w.value("tbx_gpa"), QStringLiteral("3.7"));
    QCOMPARE(w.value("t1"), QStringLiteral("11.1"));
    QVERIFY(w.messages.isEmpty());
}

void TstAccessibility::editsFollowTheRulesOfTyping_data()
{
    const QString face = QStringLiteral("\U0001F600");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("edit"); // insert, delete, replace or value
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end"); // unused by insert and value
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::newRow("insert at the start") << "tbx2" << "A" << "insert" << 0 << 0 << "B" << "BA";
    QTest::newRow("insert past the end appends") << "tbx2" << "A" << "insert" << 100 << 0 << "B" << "AB";
    QTest::newRow("insert far past the end appends") << "tbx2" << "A" << "insert" << 2147483647 << 0 << "B"
                                                     << "AB";
    QTest::newRow("insert before the start is refused") << "tbx2" << "A" << "insert" << -5 << 0 << "B" << "A";
    QTest::newRow("insert is cut like a paste") << "tbx2" << "AB" << "insert" << 1 << 0 << "XYZW" << "AXYB";
    QTest::newRow("insert of a long text") << "tbx3" << "" << "insert" << 0 << 0 << QString(100000, u'7') << "7777";
    QTest::newRow("insert keeps characters whole") << "tbx4" << "ABC" << "insert" << 3 << 0 << face << "ABC";
    QTest::newRow("insert into credit hours") << "c1" << "" << "insert" << 0 << 0 << "12" << "1";
    QTest::newRow("delete a range") << "tbx2" << "ABC" << "delete" << 0 << 1 << "" << "BC";
    QTest::newRow("delete to the end") << "tbx2" << "ABC" << "delete" << 1 << -1 << "" << "A";
    QTest::newRow("delete past the end") << "tbx2" << "ABC" << "delete" << 1 << 100 << "" << "A";
    QTest::newRow("delete before the start is refused") << "tbx2" << "ABC" << "delete" << -1 << 2 << "" << "ABC";
    QTest::newRow("delete of a reversed range is refused") << "tbx2" << "ABC" << "delete" << 2 << 1 << ""
                                                           << "ABC";
    QTest::newRow("replace a range") << "tbx2" << "AB" << "replace" << 0 << 1 << "C+" << "C+B";
    QTest::newRow("replace past the end") << "tbx2" << "AB" << "replace" << 5 << 9 << "+" << "AB+";
    QTest::newRow("value is cut to the limit") << "tbx2" << "AB" << "value" << 0 << 0 << "B+ and more"
                                               << "B+ a";
    QTest::newRow("value keeps characters whole") << "c2" << "3" << "value" << 0 << 0 << face << "";
}

// What an assistive tool writes is an edit of the box, as typing and pasting are: checked against the text,
// cut to the room the limit leaves, never half a character; the sheet holds what the box shows.
void TstAccessibility::editsFollowTheRulesOfTyping()
{
    QFETCH(QString, box);
    QFETCH(QString, before);
    QFETCH(QString, edit);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, text);
    QFETCH(QString, after);
    Window w;
    w.fill(box, before);
    QCOMPARE(w.value(box), before);
    QAccessibleInterface *node = w.find(box);
    QAccessibleEditableTextInterface *editable = node->editableTextInterface();
    QVERIFY(editable);
    if (edit == u"insert") {
        editable->insertText(start, text);
    } else if (edit == u"delete") {
        editable->deleteText(start, end);
    } else if (edit == u"replace") {
        editable->replaceText(start, end, text);
    } else {
        node->setText(QAccessible::Value, text);
    }
    QCOMPARE(w.value(box), after);
    QCOMPARE(qString(w.form.state().text(*fieldOf(w.box(box)))), after);
}

void TstAccessibility::offsetsAsToolsGiveThem_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("read"); // what the box's text "AB+" reads from start to end
    QTest::newRow("from the caret to the end") << 1 << -2 << -1 << "B+";
    QTest::newRow("from the start to the caret") << 2 << 0 << -2 << "AB";
    QTest::newRow("the caret at the start") << 0 << -2 << -1 << "AB+";
    QTest::newRow("the caret at the end") << 3 << -2 << -1 << "";
    QTest::newRow("past the end") << 1 << 1 << 100 << "B+";
    QTest::newRow("from before the start") << 1 << -5 << 2 << "AB";
    QTest::newRow("a reversed range") << 1 << 2 << 1 << "";
}

// A tool names the caret by -2 and the end by -1; other offsets are kept inside the text. Each way of reading
// around an offset reads as it does at the offset meant; a line is the whole text, wherever it is asked for.
void TstAccessibility::offsetsAsToolsGiveThem()
{
    QFETCH(int, caret);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, read);
    Window w;
    w.fill("tbx2", "AB+");
    w.box("tbx2")->setCursorPosition(caret);
    QAccessibleTextInterface *text = w.find("tbx2")->textInterface();
    QCOMPARE(text->cursorPosition(), caret);
    QCOMPARE(text->text(start, end), read);
    int first = -1, last = -1;
    QCOMPARE(text->textAtOffset(-2, QAccessible::CharBoundary, &first, &last), QStringLiteral("AB+").mid(caret, 1));
    if (caret < 3) {
        QCOMPARE(first, caret);
    }
    const int meant = start == -2 ? caret : start == -1 ? 3 : std::clamp(start, 0, 3);
    using Read = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *, int *) const;
    for (const Read read : {&QAccessibleTextInterface::textBeforeOffset, &QAccessibleTextInterface::textAfterOffset,
                            &QAccessibleTextInterface::textAtOffset}) {
        int wantedFirst = -1, wantedLast = -1;
        const QString wanted = (text->*read)(meant, QAccessible::CharBoundary, &wantedFirst, &wantedLast);
        QCOMPARE((text->*read)(start, QAccessible::CharBoundary, &first, &last), wanted);
        QCOMPARE(std::pair(first, last), std::pair(wantedFirst, wantedLast));
    }
    QCOMPARE(text->textAtOffset(start, QAccessible::LineBoundary, &first, &last), QStringLiteral("AB+"));
    QCOMPARE(std::pair(first, last), std::pair(0, 3));
}

void TstAccessibility::characterRectanglesLieWhereTheBoxDrawsThem_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qreal>("spacing"); // added between letters, in pixels: a text of a fractional width
    QTest::newRow("a grade, left-aligned") << "tbx1" << "3.7" << 0.0;
    QTest::newRow("a cell in the frame") << "t2" << "10.2" << 0.0;
    QTest::newRow("the GPA, centred") << "tbx_gpa" << "3.471" << 0.0;
    // A second centred text, of another width: the box halves its spare pixels, an odd or an even number of them.
    QTest::newRow("the total grade points, centred") << "tbx_gp" << "24.3" << 0.0;
    QTest::newRow("a grade, letters 0.4 apart") << "tbx1" << "3.7" << 0.4;
    QTest::newRow("the GPA, centred, letters 0.4 apart") << "tbx_gpa" << "3.471" << 0.4;
    QTest::newRow("the GPA, centred, letters 0.7 apart") << "tbx_gpa" << "3.471" << 0.7;
}

// Each character's rectangle, which a magnifier or a braille display's cursor routing goes by, starts where the
// box puts its caret before that character and ends where it puts it after, to the pixel: letter spacing gives
// the text fractional widths, which the box rounds for its centring and for each caret position.
void TstAccessibility::characterRectanglesLieWhereTheBoxDrawsThem()
{
    QFETCH(QString, box);
    QFETCH(QString, shown);
    QFETCH(qreal, spacing);
    Window w;
    w.workedExample();
    QLineEdit *b = w.box(box);
    if (spacing != 0) {
        QFont font = b->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        b->setFont(font);
    }
    QCOMPARE(b->text(), shown);
    QAccessibleTextInterface *text = w.find(box)->textInterface();
    const auto caretX = [&](int offset) {
        b->setCursorPosition(offset);
        b->repaint(); // the box works out a centred text's place as it draws it
        const QRect caret = b->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return caret.x() + caret.width() / 2;
    };
    for (int offset = 0; offset < shown.size(); ++offset) {
        const QRect rect = text->characterRect(offset);
        QVERIFY(rect.isValid());
        const QRect local(b->mapFromGlobal(rect.topLeft()), rect.size());
        QVERIFY2(local.left() == caretX(offset),
                 qPrintable(QStringLiteral("character %1 from %2, the caret before it at %3")
                                .arg(offset)
                                .arg(local.left())
                                .arg(caretX(offset))));
        QVERIFY2(local.left() + local.width() == caretX(offset + 1),
                 qPrintable(QStringLiteral("character %1 to %2, the caret after it at %3")
                                .arg(offset)
                                .arg(local.left() + local.width())
                                .arg(caretX(offset + 1))));
        QVERIFY(b->rect().contains(local));
    }
    QVERIFY(!text->characterRect(int(shown.size())).isValid());
}

// The cells show only what OK wrote: no tool writes them, however it asks.
void TstAccessibility::gradePointCellsTakeNoWrites()
{
    Window w;
    w.workedExample();
    QAccessibleInterface *cell = w.find("t1");
    QVERIFY(!cell->editableTextInterface());
    cell->setText(QAccessible::Value, "HACK!");
    QCOMPARE(w.value("t1"), QStringLiteral("11.1"));
    QCOMPARE(w.form.state().text(FieldId::t1), u"11.1");
}

namespace {

// What a screen reader was told, in order: the kind of news and the object it is about.
QList<std::pair<QAccessible::Event, QObject *>> told;

void recordNews(QAccessibleEvent *event)
{
    told.append({event->type(), event->object()});
}

bool isTextNews(QAccessible::Event type)
{
    return type == QAccessible::TextCaretMoved || type == QAccessible::TextInserted || type == QAccessible::TextRemoved
        || type == QAccessible::TextUpdated || type == QAccessible::TextSelectionChanged;
}

// What a reader was told unasked, each as "announcement MESSAGE" (Qt 6.8) or as "notification NAME DESCRIPTION"
// for a notification of the application that shows.
QStringList unasked;

void recordNewsUnasked(QAccessibleEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement) {
        unasked.append(QStringLiteral("announcement ") + static_cast<QAccessibleAnnouncementEvent *>(event)->message());
        return;
    }
#endif
    QAccessibleInterface *node = event->accessibleInterface();
    if (event->type() == QAccessible::ObjectShow && node && node->role() == QAccessible::Notification) {
        const bool ofTheApplication = node->parent() && node->parent()->role() == QAccessible::Application;
        unasked.append(ofTheApplication ? QStringLiteral("notification ") + node->text(QAccessible::Name) + u' '
                               + node->text(QAccessible::Description)
                                        : QStringLiteral("notification in the window"));
    }
}

// How the GPA is told: Qt 6.8 announces it; Qt 6.4 has no announcement.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
const QString gpaNews = QStringLiteral("announcement ");
#else
const QString gpaNews = QStringLiteral("notification ");
#endif

} // namespace

void TstAccessibility::focusIsToldBeforeTheBoxChanges_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("changed"); // whether the box's text changes with the move
    QTest::newRow("Tab into a field the rule empties") << "Tab" << "c1" << true;
    QTest::newRow("Shift+Tab back into an emptied field") << "Shift+Tab" << "tbx1" << true;
    QTest::newRow("Tab into a field that keeps its grade") << "Tab to B+" << "tbx2" << false;
    QTest::newRow("click into a field") << "click" << "c3" << true;
    QTest::newRow("Reset back to grade 1") << "Reset" << "tbx1" << true;
}

// Qt tells of a new focus after the focus events, and so after what the rules and the box do to its text and
// caret; a reader hearing of those first moves to the box without a word. The focus goes first, the changes after.
void TstAccessibility::focusIsToldBeforeTheBoxChanges()
{
    QFETCH(QString, action);
    QFETCH(QString, box);
    QFETCH(bool, changed);
    Window w;
    QTRY_VERIFY(QAccessible::isActive()); // the desktop's accessibility bus is there (tools/desktop-session)
    if (action == u"Tab to B+") {
        w.fill("tbx2", "B+");
        w.click("c1");
    } else if (action == u"Shift+Tab") {
        w.key(Qt::Key_Tab);
    } else if (action == u"Reset") {
        w.fill("tbx1", "A");
        w.click("c2");
    }
    told.clear();
    QAccessible::installUpdateHandler(recordNews);
    if (action.startsWith(u"Tab")) {
        w.key(Qt::Key_Tab);
    } else if (action == u"Shift+Tab") {
        w.key(Qt::Key_Backtab);
    } else if (action == u"click") {
        w.click(box);
    } else {
        w.click("Command1");
    }
    QAccessible::installUpdateHandler(nullptr);
    QCOMPARE(w.focus(), box);

    QObject *target = w.box(box);
    const auto focus = std::find(told.cbegin(), told.cend(), std::pair(QAccessible::Focus, target));
    QVERIFY(focus != told.cend());
    const auto first = std::find_if(told.cbegin(), told.cend(),
                                    [&](const auto &news) { return news.second == target && isTextNews(news.first); });
    if (first < focus) {
        QFAIL(qPrintable(QStringLiteral("text news %1 of %2 came before its focus").arg(int(first->first)).arg(box)));
    }
    const bool textChanged = std::any_of(told.cbegin(), told.cend(), [&](const auto &news) {
        return news.second == target
            && (news.first == QAccessible::TextRemoved || news.first == QAccessible::TextInserted
                || news.first == QAccessible::TextUpdated);
    });
    QCOMPARE(textChanged, changed); // the rules still run: the "0" still goes
}

// Should Qt tell of no focus after a box gains it, the box's news held back meanwhile goes out all the same once
// control returns to the event loop, and later news is not held.
void TstAccessibility::heldNewsGoesOutWithoutAFocusEvent()
{
    Window w;
    QTRY_VERIFY(QAccessible::isActive());
    told.clear();
    QAccessible::installUpdateHandler(recordNews);
    holdTextNewsUntilFocus();
    QAccessibleTextInsertEvent inserted(w.box("tbx2"), 0, QStringLiteral("B"));
    QAccessible::updateAccessibility(&inserted);
    const QList<std::pair<QAccessible::Event, QObject *>> whileHeld = told;
    QCoreApplication::processEvents();
    QAccessibleTextInsertEvent later(w.box("tbx3"), 0, QStringLiteral("C"));
    QAccessible::updateAccessibility(&later);
    QAccessible::installUpdateHandler(nullptr);
    QVERIFY(whileHeld.isEmpty());
    QCOMPARE(told,
             (QList<std::pair<QAccessible::Event, QObject *>>{{QAccessible::TextInserted, w.box("tbx2")},
                                                              {QAccessible::TextInserted, w.box("tbx3")}}));
}

void TstAccessibility::gpaIsToldAfterOk_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("hours"); // typed into c1
    QTest::addColumn<QString>("told");  // what a reader is told, none for no news
    QTest::newRow("Enter in a field") << "Enter" << "3" << "GPA 3.7";
    QTest::newRow("Alt+O") << "Alt+O" << "3" << "GPA 3.7";
    QTest::newRow("a click on OK") << "click" << "3" << "GPA 3.7";
    QTest::newRow("OK again, the same GPA") << "twice" << "3" << "GPA 3.7";
    QTest::newRow("a message instead") << "Enter" << "0" << "";
    QTest::newRow("the hours message instead, the results shown") << "Enter" << "x" << "";
}

// After OK the GPA reaches the user wherever the focus is, once: announced (Qt 6.8), or as a notification that
// shows, of the application and not of the window (whose title and captions a reader would read first), named
// GPA and described by the GPA (Qt 6.4). A message is read out by itself.
void TstAccessibility::gpaIsToldAfterOk()
{
    QFETCH(QString, how);
    QFETCH(QString, hours);
    QFETCH(QString, told);
    Window w;
    QTRY_VERIFY(QAccessible::isActive());
    w.fill("tbx1", "A");
    w.fill("c1", hours);
    if (how == u"twice") {
        w.key(Qt::Key_Return);
    }
    unasked.clear();
    QAccessible::installUpdateHandler(recordNewsUnasked);
    if (how == u"Alt+O") {
        w.key(Qt::Key_O, Qt::AltModifier);
    } else if (how == u"click") {
        w.click("btn_ok");
    } else {
        w.key(Qt::Key_Return);
    }
    QAccessible::installUpdateHandler(nullptr);
    QCOMPARE(unasked, told.isEmpty() ? QStringList() : QStringList{gpaNews + told});
    QCOMPARE(w.messages.size(), told.isEmpty() ? 1 : 0);
}

void TstAccessibility::messageIsAnnouncedAsAnAlert()
{
    Window w;
    w.fill("tbx1", "A");
    w.click("btn_ok");
    QCOMPARE(w.messages.size(), 1);
    QCOMPARE(w.messages[0].role, QAccessible::AlertMessage);
    QCOMPARE(w.messages[0].name, w.form.windowTitle());
    QCOMPARE(w.messages[0].value, QStringLiteral("Enter Grade and Hours"));
}

void TstAccessibility::pictures_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("name");
    QTest::newRow("Picture1") << "Picture1" << "Grading System of Ostrevin";
    QTest::newRow("Picture2") << "Picture2" << "Ostrevin logo";
}

// A picture is announced as an image with its name, not as a window frame.
void TstAccessibility::pictures()
{
    QFETCH(QString, picture);
    QFETCH(QString, name);
    Window w;
    QAccessibleInterface *node = w.find(picture);
    QCOMPARE(node->text(QAccessible::Name), name);
    QVERIFY(!node->state().invisible);
    QCOMPARE(node->role(), QAccessible::Graphic);
}

void TstAccessibility::gradingScaleDescription_data()
{
    QTest::addColumn<QString>("row");
    QTest::newRow("heading") << "Marks in percentage, letter grade, numeric value of grade, category of performance";
    QTest::newRow("A+") << "85 and above, A+, 4.00, Exceptional;";
    QTest::newRow("A") << "80-84, A, 3.70, Outstanding;";
    QTest::newRow("B+") << "75-79, B+, 3.40, Excellent;";
    QTest::newRow("B") << "70-74, B, 3.00, Very Good;";
    QTest::newRow("B-") << "65-69, B-, 2.50, Good;";
    QTest::newRow("C+") << "60-64, C+, 2.00, Average;";
    QTest::newRow("C") << "55-59, C, 1.50, Satisfactory;";
    QTest::newRow("D") << "50-54, D, 1.00, Pass;";
    QTest::newRow("F") << "49 and below, F, 0.00, Fail;";
    QTest::newRow("W") << "W, Withdrawal;";
    QTest::newRow("I") << "I, Incomplete;";
    QTest::newRow("SA") << "SA, Short Attendance.";
}

void TstAccessibility::gradingScaleDescription()
{
    QFETCH(QString, row);
    Window w;
    const QString description = w.find("Picture1")->text(QAccessible::Description);
    QVERIFY2(description.contains(row, Qt::CaseInsensitive), qPrintable(description));
    QCOMPARE(w.find("Picture2")->text(QAccessible::Description), QString());
}

QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"

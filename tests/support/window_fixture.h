// A fresh Form1 for one test: shown and active, with the controls by name and a user's clicks and keys;
// every message box it opens is handed to the test's recorder and closed with its OK button once it is shown and
// holds the keyboard, as a user finds it.
#pragma once

#include "tests/support/message_box_wait.h"
#include "ui/application_set_up.h"
#include "ui/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

class WindowFixture {
public:
    using Recorder = std::function<void(QMessageBox &)>;

    // For a test that expects no message box: one fails it.
    static void failOnMessage(QMessageBox &box)
    {
        QFAIL(qPrintable(QStringLiteral("unexpected message: ") + box.text()));
    }

    explicit WindowFixture(Recorder record = failOnMessage)
        : ended(&form, &Form1::programEnded), m_record(std::move(record))
    {
        QObject::connect(&m_watch, &QTimer::timeout, &m_watch, [this] { closeMessage(); });
        m_watch.start(5);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    template <typename T = QWidget>
    T *control(const QString &name) const
    {
        T *widget = name == u"Form1" ? qobject_cast<T *>(const_cast<Form1 *>(&form)) : form.findChild<T *>(name);
        if (!widget) {
            qFatal("no control %s", qPrintable(name));
        }
        return widget;
    }
    QLineEdit *box(const QString &name) const { return control<QLineEdit>(name); }
    QString text(const QString &name) const { return box(name)->text(); }
    QString focus() const
    {
        const QWidget *widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QString();
    }
    bool resultsShown() const { return control(QStringLiteral("tc"))->isVisible(); }

    void click(const QString &name, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget *widget = control(name);
        QTest::mouseClick(widget, button, {}, widget->rect().center());
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }

    // Types into the field after giving it the focus by a click, as a user would.
    void fill(const QString &name, const QString &text)
    {
        click(name);
        type(text);
    }

    // The worked example: three courses typed, then OK clicked.
    void workedExample()
    {
        fill(QStringLiteral("tbx1"), QStringLiteral("A"));
        fill(QStringLiteral("c1"), QStringLiteral("3"));
        fill(QStringLiteral("tbx2"), QStringLiteral("B+"));
        fill(QStringLiteral("c2"), QStringLiteral("3"));
        fill(QStringLiteral("tbx3"), QStringLiteral("B"));
        fill(QStringLiteral("c3"), QStringLiteral("1"));
        click(QStringLiteral("btn_ok"));
    }

    ApplicationSetUp setUp; // as main makes it before its window
    Form1 form;
    QSignalSpy ended;

private:
    void closeMessage()
    {
        bool late = false;
        QMessageBox *box = m_message.ready(&late);
        if (!box) {
            return;
        }
        if (late) {
            QTest::qFail(qPrintable(MessageBoxWait::lateFault()), __FILE__, __LINE__);
        }
        m_record(*box);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    }

    Recorder m_record;
    QTimer m_watch;
    MessageBoxWait m_message;
};

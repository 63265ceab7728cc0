// A fresh Form1 that keeps each message box it showed as the user saw it, with what the window showed behind it.
#pragma once

#include "tests/support/window_fixture.h"

#include <QImage>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

// A message box as the user saw it, and what the window showed behind it.
struct SeenMessage {
    QString title, text;
    QMessageBox::Icon icon;
    int buttons;
    bool ownedByWindow;
    bool resultsShown;
    QString gpa;
    QImage picture;
    QFont font;
};

// The window with the message boxes it showed, as the user saw them.
class WindowWithMessages : public WindowFixture {
public:
    WindowWithMessages()
        : WindowFixture([this](QMessageBox &box) {
              if (whileOpen) {
                  whileOpen();
              }
              messages.append({box.windowTitle(), box.text(), box.icon(), static_cast<int>(box.buttons().size()),
                               box.parentWidget() == &form, resultsShown(), text(QStringLiteral("tbx_gpa")),
                               box.grab().toImage(),
                               box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->font()});
          })
    {
    }

    // A with 3 credit hours in row 1, typed where the focus is at start.
    void firstCourse()
    {
        type(QStringLiteral("A"));
        fill(QStringLiteral("c1"), QStringLiteral("3"));
    }

    QList<SeenMessage> messages;
    std::function<void()> whileOpen; // what a test does while a box is open, before it is closed
};

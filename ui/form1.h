// Form1: the calculator's window. It owns the sheet, shows it and forwards its controls' events to the logic.
#pragma once

#include "logic/calculator_state.h"
#include "logic/calculator_view.h"
#include "ui/form1_layout.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class QLineEdit;
class ResultNews;

class Form1 final : public QDialog, public CalculatorView, private CalculatorStateListener {
    Q_OBJECT

public:
    Form1();
    ~Form1() override;

    const CalculatorState &state() const { return m_state; }

    void focusField(FieldId field) override;
    void showMessage(std::u16string_view text) override;
    void endProgram() override;

signals:
    // The Exit command ran; whoever runs the event loop ends it.
    void programEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void fieldChanged(FieldId field) override;
    void resultsVisibleChanged() override;

    void buildControls(const QStringList &installedFamilies);
    QWidget *buildControl(const ControlDescriptor &c, QWidget *parent, const QStringList &installedFamilies);
    void run(Command command);
    void focusMovedTo(QWidget *control);
    void stopForwarding();

    CalculatorState m_state;
    std::array<QLineEdit *, fieldCount> m_boxes{};
    std::vector<QWidget *> m_resultGroup;
    QWidget *m_focusHolder = nullptr; // the control whose focus the rules last saw
    bool m_messageOpen = false;       // a command waits for its message box to be closed
    bool m_messageShown = false;      // the running command has shown a message
    ResultNews *m_resultNews = nullptr;
    QObject *m_pressed = nullptr; // where the left button went down, for a click on its release
};

// The field that a control of the window shows, if it is one of the 33 text boxes.
std::optional<FieldId> fieldOf(const QObject *control);

// Form1: the calculator's window. It owns the sheet, shows it and forwards its controls' events to the logic.
#pragma once

#include "logic/calculator_state.h"
#include "logic/calculator_view.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <optional>

class QLineEdit;
class QPushButton;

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
    void focusMovedTo(QWidget *control);
    std::optional<FieldId> fieldOf(const QObject *control) const;

    CalculatorState m_state;
    std::array<QLineEdit *, fieldCount> m_boxes{};
    std::array<QWidget *, 7> m_resultGroup{};
    QWidget *m_focusHolder = nullptr;  // the control whose focus the rules last saw
    QObject *m_pressed = nullptr;      // where the left button went down, for a click on its release
    bool m_ended = false;
};

#pragma once

// Asks for the cart's cash-out amount. The dialog changes nothing itself.

#include <QDialog>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace brelvo {

class NumberDialog : public QDialog {
    Q_OBJECT
public:
    NumberDialog(std::optional<double> current, QList<double> presets, QWidget* parent);

    // `current` until Save, a preset or "Remove and Close" closes the dialog.
    std::optional<double> answer() const { return m_answer; }

    QLineEdit* valueField() const { return m_field; }
    QList<QPushButton*> presetButtons() const { return m_presetButtons; }
    QToolButton* removeButton() const { return m_remove; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void finish(std::optional<double> amount);

    std::optional<double> m_answer;
    QLineEdit* m_field;
    QList<QPushButton*> m_presetButtons;
    QToolButton* m_remove;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

// The chosen amount; none to remove the value; `current` unchanged when cancelled or dismissed.
QCoro::Task<std::optional<double>> getDoubleValDialog(QWidget* context, std::optional<double> current,
                                                      QList<double> presets = {});

}  // namespace brelvo

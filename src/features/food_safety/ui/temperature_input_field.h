#pragma once

// The one entry box for temperatures: degrees Celsius typed on a signed decimal keypad, with up
// and down buttons beside it that nudge the value by a tenth, so a reading can be corrected with
// the pointer alone. The text is the caller's to read; the field keeps no number of its own and
// has no change action.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QValidator;

namespace brelvo {

struct TemperatureInputFieldInputs {
    QString label;       // none when empty
    QString hint;        // the placeholder
    QString errorText;   // none when empty
    bool autofocus = false;
    bool enabled = true;
};

class TemperatureInputField : public QWidget {
    Q_OBJECT
public:
    explicit TemperatureInputField(TemperatureInputFieldInputs inputs, QWidget* parent = nullptr);

    QLineEdit* box() const { return m_box; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }
    QLabel* errorLabel() const { return m_error; }
    void setErrorText(const QString& text);

    // The box's number (0 when it does not read) plus `step`, written with one decimal.
    static QString adjusted(const QString& text, double step);
    // Keeps of every edit only what "^-?\d*\.?\d*" matches from the start.
    static QValidator* filter(QObject* parent);
    // A muted unit ("°C", "kg") drawn at the end inside `box`, the text kept clear of it.
    static QLabel* placeUnitInside(QLineEdit* box, const QString& unit, const QString& key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void nudge(double step);

    bool m_autofocus = false;
    bool m_focused = false;
    QLineEdit* m_box = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QLabel* m_error = nullptr;
};

}  // namespace brelvo

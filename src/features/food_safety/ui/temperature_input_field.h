#pragma once

// The one entry box for temperatures: degrees Celsius typed on a signed decimal keypad, with up
// and down buttons beside it that nudge the value by a tenth, so a reading can be corrected with
// the pointer alone. The text is the caller's to read; the field keeps no number of its own and
// has no change action.

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QValidator;

namespace brelvo {

// A caller's own label, hint and unit for the box, in place of the built-in ones.
struct TemperatureDecoration {
    QString label;
    QString hint;
    QString suffix = QStringLiteral("°C");
};

struct TemperatureInputFieldInputs {
    QString label;       // none when empty
    QString hint;        // the placeholder
    QString errorText;   // none when empty
    bool autofocus = false;
    bool enabled = true;
    // The current text to its error, none when it is fine; `validate` shows what it says.
    std::function<std::optional<QString>(const QString&)> validator = {};
    std::optional<QFont> textFont = std::nullopt;   // the entered value's, else the theme's
    // Replaces the label, hint and unit above; the error text is then not shown.
    std::optional<TemperatureDecoration> decoration = std::nullopt;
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
    // Runs the validator over the text and shows its error (or none); true when there is none.
    bool validate();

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
    bool m_decorated = false;
    std::function<std::optional<QString>(const QString&)> m_validator;
    QLineEdit* m_box = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QLabel* m_error = nullptr;
};

}  // namespace brelvo

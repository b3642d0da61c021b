#pragma once

// What the till's amount dialogs share: the value field that takes digits with one "." or ","
// and two decimals, and the row of "Remove and Close", "Cancel" and "Save".

#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace brelvo {

// A field with a numeric keyboard and a clear button ("Remove").
QLineEdit* amountField(QWidget* parent);

// The typed number, none for empty text or text that is no number.
std::optional<double> typedAmount(const QLineEdit* field);

QLabel* dialogHeading(const QString& title);

struct AmountDialogActions {
    QToolButton* remove;   // "Remove and Close"
    QPushButton* cancel;
    QPushButton* save;
};

// Adds the row to `column`; "Cancel" rejects `dialog`.
AmountDialogActions addAmountDialogActions(QBoxLayout* column, QDialog* dialog, std::function<void()> onRemove,
                                           std::function<void()> onSave);

// A quick choice that answers the dialog at once.
QPushButton* presetButton(const QString& label);

}  // namespace brelvo

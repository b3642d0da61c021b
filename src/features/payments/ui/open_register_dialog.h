/*
 * A modal form with an amount, an optional note and the register's status; its accessors hand out
 * the live widgets, so whoever awaits the dialog reads the answer from them while it still exists.
 */
#pragma once

// Asks for a closed register's opening float and a note.

#include "features/payments/ui/open_register_hooks.h"
#include "features/settings/model/site.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class QLineEdit;
class QPushButton;

namespace brelvo {

class Clock;
class CollapsibleSection;

class OpenRegisterDialog : public QDialog {
    Q_OBJECT
public:
    OpenRegisterDialog(const Register& till, double defaultFloat, const Clock& clock, QWidget* parent);
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* noteField() const { return m_note; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* cancelButton() const { return m_cancel; }
    CollapsibleSection* statusSection() const { return m_status; }

private:
    QLineEdit* m_amount;
    QLineEdit* m_note;
    QPushButton* m_open;
    QPushButton* m_cancel;
    // Made in the constructor's body, once the register's look is worked out, unlike the other
    // widgets.
    CollapsibleSection* m_status;
};

}  // namespace brelvo

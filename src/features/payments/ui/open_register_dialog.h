#pragma once

// Asks for a closed register's opening float and a note.

#include "features/settings/model/site.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class QLineEdit;
class QPushButton;

namespace brelvo {

class OpenRegisterDialog : public QDialog {
    Q_OBJECT
public:
    OpenRegisterDialog(const Register& till, double defaultFloat, QWidget* parent);
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* noteField() const { return m_note; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLineEdit* m_amount;
    QLineEdit* m_note;
    QPushButton* m_open;
    QPushButton* m_cancel;
};

// The float and the note, or none when cancelled or when the register is switched off.
QCoro::Task<std::optional<std::pair<double, QString>>> openRegisterDialog(QWidget* context, Register till,
                                                                          double defaultFloat);

}  // namespace brelvo

#pragma once

// The address, subject and message of an e-mail that carries a printed document. It sends
// nothing itself: the caller renders and sends with what it answers.

#include "base/async/cancellation_token.h"

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace brelvo {

// Each field's text exactly as typed.
struct EmailDialogResult {
    QString email;
    QString subject;
    QString message;
};

// What is wrong with a typed address, empty when it will do. Nothing is trimmed; a blank, a
// control character, "," or ";" would make it a list or a second header, which the queue refuses.
QString emailAddressProblem(const QString& typed);

class EmailDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 440;

    EmailDialog(std::optional<QString> email, QString subject, QString message, QWidget* parent);

    QLineEdit* emailField() const { return m_email; }
    QLineEdit* subjectField() const { return m_subject; }
    QPlainTextEdit* messageField() const { return m_message; }
    QLabel* emailError() const { return m_error; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Set once Send found the address good.
    const std::optional<EmailDialogResult>& result() const { return m_result; }

private:
    void send();

    QLineEdit* m_email = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_cancel = nullptr;
    std::optional<EmailDialogResult> m_result;
};

// Over `context`'s window; none when cancelled, dismissed, `context` is gone or `cancel` fires.
QCoro::Task<std::optional<EmailDialogResult>> showEmailDialog(QWidget* context, std::optional<QString> email,
                                                              QString subject, QString message,
                                                              CancellationToken cancel = {});

}  // namespace brelvo

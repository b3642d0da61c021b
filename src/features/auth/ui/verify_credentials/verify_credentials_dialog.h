#pragma once

#include "base/async/task_scope.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class ProgressSpinner;
class ProviderContainer;

// The signed-in user proves who they are with the account's e-mail address and password before
// a forgotten staff PIN may be reset. It changes nothing itself: accepted() means the pair was
// the signed-in user's and the service took it.
class VerifyCredentialsDialog : public QDialog {
    Q_OBJECT
public:
    VerifyCredentialsDialog(ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* verifyButton() const { return m_verify; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* eyeButton() const { return m_eye; }
    QLabel* errorLabel() const { return m_error; }
    bool isBusy() const { return m_busy; }
    bool passwordShown() const { return m_passwordShown; }

    // Starts the check unless one is running.
    void verify();
    // A check runs to its end; only "Cancel" closes the dialog with false.
    void reject() override;

private:
    void setupFields(QVBoxLayout* layout);
    void setupActions(QVBoxLayout* layout);
    QCoro::Task<void> check();
    void setBusy(bool busy);
    void setError(const std::optional<QString>& error);
    void showPassword(bool shown);

    ProviderContainer& m_container;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QPushButton* m_eye;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_verify;
    ProgressSpinner* m_spinner;
    bool m_busy = false;
    bool m_passwordShown = false;
    TaskScope m_tasks;  // last: goes first
};

// True when the credentials were accepted; false for "Cancel"; none when it closed otherwise.
QCoro::Task<std::optional<bool>> showVerifyCredentialsDialog(ProviderContainer& container, QWidget* parent);

}  // namespace brelvo

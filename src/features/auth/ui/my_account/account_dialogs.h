#pragma once

// The account page's four dialogs, each laid over the window on a scrim, 400 wide; a tap outside
// closes one like its "Cancel".

#include "base/async/task_scope.h"

#include <QDialog>

#include <QCoro/QCoroTask>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;

// What the dialogs share: the card, its title, the column of fields and the two buttons.
class AccountDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* primaryButton() const { return m_primary; }
    // The message under `field`, empty when none.
    QString messageFor(const QLineEdit* field) const;

    // A tap outside, like "Cancel".
    void reject() override { done(0); }

protected:
    AccountDialog(const QString& title, const QString& primary, QWidget* parent);

    // A field with its label and the line for its message below it.
    QLineEdit* addField(const QString& label, const QString& text = {});
    QLabel* addNote(const QString& text);
    // Sets or clears the field's message; true when it was cleared.
    bool setMessage(QLineEdit* field, const QString& message);

    QVBoxLayout* m_column;

private:
    QPushButton* m_cancel;
    QPushButton* m_primary;

protected:
    TaskScope m_tasks;  // last: goes first
};

// "Edit Name". Closes with 1 after "Save" and 2 after Enter in "Last Name", both fields valid.
class EditNameDialog : public AccountDialog {
    Q_OBJECT
public:
    enum Result { savedByButton = 1, savedByEnter = 2 };
    EditNameDialog(const QString& firstName, const QString& lastName, QWidget* parent);

    QLineEdit* firstNameField() const { return m_first; }
    QLineEdit* lastNameField() const { return m_last; }

private:
    void save(Result how);

    QLineEdit* m_first;
    QLineEdit* m_last;
};

// A dialog that asks the service to send a code, then takes the 4-digit code: "Verification
// Code" (digits only) appears once the send succeeded, and the primary button becomes "Verify &
// Update". A failure leaves it at its step; the page shows the error.
class CodeStepDialog : public AccountDialog {
    Q_OBJECT
public:
    QLineEdit* codeField() const { return m_code; }
    bool codeSent() const { return m_codeSent; }
    bool isRunning() const { return m_running; }

protected:
    using AccountDialog::AccountDialog;

    // Adds the code field, hidden until the code is sent; after the address field.
    void addCodeField();
    // True when the code field holds exactly 4 digits; sets its message otherwise.
    bool validCode();
    // Runs an operation of the page's controller: true when it succeeded and the dialog is still
    // open, so the caller may go on with it.
    QCoro::Task<bool> attempt(QCoro::Task<void> operation);
    void showCodeStep(QLineEdit* address);

private:
    QLineEdit* m_code = nullptr;
    bool m_codeSent = false;
    bool m_running = false;
};

// "Change Email": closes with 1 once the address is changed.
class ChangeEmailDialog : public CodeStepDialog {
    Q_OBJECT
public:
    ChangeEmailDialog(ProviderContainer& container, const QString& currentEmail, QWidget* parent);

    QLineEdit* emailField() const { return m_email; }
    void submit();

private:
    QCoro::Task<void> run();

    ProviderContainer& m_container;
    QLineEdit* m_email;
};

// "Change Phone". Text-message codes are switched off, so the send always fails and the dialog
// stays at its first step.
class ChangePhoneDialog : public CodeStepDialog {
    Q_OBJECT
public:
    // 1: changed from the code field; 2: "Verify & Update", the page then runs the check itself.
    enum Result { verified = 1, verifyAfterClosing = 2 };
    ChangePhoneDialog(ProviderContainer& container, const QString& currentPhone, QWidget* parent);

    QLineEdit* phoneField() const { return m_phone; }
    void submit();

private:
    bool validPhone();
    QCoro::Task<void> send();
    QCoro::Task<void> verifyHere();

    ProviderContainer& m_container;
    QLineEdit* m_phone;
};

// "Change Password", or "Set Password" for a user without one. Closes with 1 once the service
// took the new password; a failure shows "Error" over it and it stays open.
class ChangePasswordDialog : public AccountDialog {
    Q_OBJECT
public:
    ChangePasswordDialog(ProviderContainer& container, bool hasPassword, QWidget* parent);

    QLineEdit* currentField() const { return m_current; }   // none when setting a first password
    QLineEdit* newField() const { return m_new; }
    QLineEdit* confirmField() const { return m_confirm; }
    bool passwordsShown() const { return m_shown; }
    bool isBusy() const { return m_busy; }
    void submit();

private:
    bool validate();
    QCoro::Task<void> change();
    void setBusy(bool busy);
    void showPasswords(bool shown);
    void moveOnTo(QLineEdit* next);

    ProviderContainer& m_container;
    QLineEdit* m_current = nullptr;
    QLineEdit* m_new;
    QLineEdit* m_confirm;
    QList<QAction*> m_eyes;
    bool m_hasPassword;
    bool m_shown = false;
    bool m_busy = false;
};

}  // namespace brelvo

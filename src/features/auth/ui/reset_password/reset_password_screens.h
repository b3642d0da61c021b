/*
 * Declares the two pages of a password reset, one that takes the e-mailed code and one that takes
 * the new password twice. Each page keeps the ProviderContainer by reference, so the container
 * must outlive it, and its getters hand out plain pointers to child widgets. The first page
 * receives its address through the constructor, while the second's constructor has no such
 * parameter.
 */
#pragma once

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_consumer.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class AuthPasswordField;
class AuthPrimaryButton;
class OtpInputWidget;
class ResetPasswordController;

// "/reset-password-otp?identifier=": the reset code e-mailed to the address. A proven code and its
// address go to the new-password page through the sign-in holders.
class ResetPasswordOtpScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int codeLength = 6;
    static constexpr int resendCountdownSeconds = 30;

    ResetPasswordOtpScreen(ProviderContainer& container, QString identifier, QWidget* parent = nullptr);

    QLabel* explanation() const { return m_explanation; }
    OtpInputWidget* codeBoxes() const { return m_boxes; }
    AuthPrimaryButton* continueButton() const { return m_continue; }
    QPushButton* resendButton() const { return m_resend; }
    QPushButton* cancelButton() const { return m_cancel; }
    std::optional<QString> message() const { return m_message; }
    bool isBusy() const { return m_busy; }

    void verify();
    void resend();

private:
    void refresh();
    void startCountdown();
    QCoro::Task<void> verifyCode();
    QCoro::Task<void> sendAgain();

    ProviderContainer& m_container;
    Clock& m_clock;
    QString m_identifier;
    QString m_code;
    bool m_busy = false;
    std::optional<QString> m_message;
    // Starts at the full 30 and not at 0, so a new screen begins with a wait still to run.
    int m_countdown = resendCountdownSeconds;
    TimerHandle m_ticks;

    // These pointers have no initial value, so the constructor must set each of them before
    // refresh() or a getter reads it.
    QLabel* m_explanation;
    OtpInputWidget* m_boxes;
    AuthPrimaryButton* m_continue;
    QPushButton* m_resend;
    QPushButton* m_cancel;
    // Members are destroyed in reverse order, so the scope ends while the widget pointers, the
    // code and the timer above still exist for work that uses them.
    TaskScope m_tasks;   // last: goes first
};

// "/reset-password": the new password twice for the address the code proved.
class ResetPasswordScreen : public QWidget {
    Q_OBJECT
public:
    // By this text "Abcdef12" fits with exactly 8 characters, while "abcdef12" lacks the uppercase
    // letter.
    static inline const QString ruleMessage =
        QStringLiteral("Must be at least 8 characters with 1 uppercase, 1 lowercase, and 1 digit");
    static inline const QString resetButSignedOut =
        QStringLiteral("Your password was reset. Sign in with the new password.");

    explicit ResetPasswordScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AuthPasswordField* newPasswordField() const { return m_new; }
    AuthPasswordField* confirmField() const { return m_confirm; }
    AuthPrimaryButton* resetButton() const { return m_reset; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* newMessage() const { return m_newMessage; }
    QLabel* confirmMessage() const { return m_confirmMessage; }
    QLabel* errorLine() const { return m_error; }

    void submit();

private:
    void setupPasswords(QVBoxLayout* column);
    void setupActions(QVBoxLayout* column);
    void refresh();
    bool mayReset() const;

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QString m_identifier;
    ProviderSubscription m_keep;
    // Not owned here: dropping or replacing m_keep while this pointer is in use would take away
    // what keeps the controller built.
    ResetPasswordController* m_controller = nullptr;   // kept built by m_keep
    QLineEdit* m_newText = nullptr;
    QLineEdit* m_confirmText = nullptr;
    AuthPasswordField* m_new = nullptr;
    AuthPasswordField* m_confirm = nullptr;
    QLabel* m_newMessage = nullptr;
    QLabel* m_confirmMessage = nullptr;
    QLabel* m_error = nullptr;
    AuthPrimaryButton* m_reset = nullptr;
    QPushButton* m_cancel = nullptr;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo

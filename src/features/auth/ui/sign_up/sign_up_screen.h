#pragma once

#include "base/async/task_scope.h"
#include "core/session/auth_api_session.h"
#include "base/di/provider_consumer.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brelvo {

class AuthPasswordField;
class AuthPrimaryButton;
class PhoneEmailInput;
class StatusBanner;

// The address and a chosen password. An address without an account has a code e-mailed and goes
// on to the code page with the password held for account creation; one that has an account is
// told so and offered sign-in (a code, or the password page) instead.
class SignUpScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumPasswordLength = 8;

    explicit SignUpScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* emailText() const { return m_emailText; }
    QLineEdit* passwordText() const { return m_passwordText; }
    PhoneEmailInput* emailInput() const { return m_emailInput; }
    AuthPasswordField* passwordField() const { return m_passwordField; }
    // "Continue", or in the second form "Email me a code to sign in" or "Sign in".
    AuthPrimaryButton* mainButton() const { return m_main; }
    QPushButton* signInLink() const { return m_signInLink; }   // first form
    StatusBanner* existingBanner() const { return m_banner; }   // second form
    QPushButton* forgotPassword() const { return m_forgot; }   // second form, password accounts
    // The method found for the checked address; none in the first form.
    std::optional<SigninMethod> foundMethod() const { return m_method; }

private:
    void refresh();
    bool busy() const;
    QString address() const;   // trimmed, lower-cased
    bool mayContinue() const;
    void pressMain();
    void continueSignUp();
    void emailCode();
    QCoro::Task<bool> sendCode(QString address, CancellationToken alive);
    void signIn();
    void forgot();
    void showControllerError();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    std::optional<SigninMethod> m_method;
    std::optional<QString> m_checked;

    QLineEdit* m_emailText;
    QLineEdit* m_passwordText;
    PhoneEmailInput* m_emailInput = nullptr;
    AuthPasswordField* m_passwordField = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_subheading = nullptr;
    StatusBanner* m_banner = nullptr;
    AuthPrimaryButton* m_main = nullptr;
    QWidget* m_signInRow = nullptr;
    QPushButton* m_signInLink = nullptr;
    QPushButton* m_forgot = nullptr;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo

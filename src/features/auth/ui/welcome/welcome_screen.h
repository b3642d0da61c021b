#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"

#include <QWidget>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class AuthPasswordField;
class AuthPrimaryButton;
class PhoneEmailInput;

// The start page without a session: a choice between signing up and signing in, then the
// address and the password together. A password that does not work asks how the address signs
// in: a wrong password is said so, an account without one gets a code, an unknown address goes
// to the no-account page. In password-reset mode it sends a reset code instead.
class WelcomeScreen : public QWidget {
    Q_OBJECT
public:
    enum class Step { doors, signIn };

    WelcomeScreen(ProviderContainer& container, bool passwordReset, QWidget* parent = nullptr);
    ~WelcomeScreen() override;

    bool passwordReset() const { return m_passwordReset; }
    Step step() const { return m_step; }
    QLineEdit* emailText() const { return m_emailText; }
    QLineEdit* passwordText() const { return m_passwordText; }
    PhoneEmailInput* emailInput() const { return m_emailInput; }
    AuthPasswordField* passwordField() const { return m_passwordField; }
    QLabel* errorLine() const { return m_error; }
    QCheckBox* keepSignedIn() const { return m_keep; }
    AuthPrimaryButton* mainButton() const { return m_main; }   // sign up, sign in or continue
    QPushButton* doorsSignIn() const { return m_doorsSignIn; }
    QPushButton* forgotPassword() const { return m_forgot; }
    QPushButton* emailMeACode() const { return m_emailCode; }
    QPushButton* signUpLink() const { return m_signUpLink; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDoors();
    void buildSignIn();
    void buildReset();
    void showStep(Step step);
    void refresh();
    void setError(std::optional<QString> text);
    bool busy() const;
    QString typedEmail() const;
    bool canSignIn() const;

    void handleSignIn();
    void handleEmailCode();
    QCoro::Task<void> sendCode(QString email, bool offerPassword, CancellationToken alive);
    void noAccount(const QString& email);
    void forgot();
    void signUp();
    void handleResetContinue();
    void showControllerError();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    bool m_passwordReset;
    Step m_step = Step::doors;
    bool m_prefilled = false;
    bool m_keepSignedIn = true;
    QVBoxLayout* m_column;
    QWidget* m_doors = nullptr;
    QWidget* m_signIn = nullptr;
    QLineEdit* m_emailText;
    QLineEdit* m_passwordText;
    PhoneEmailInput* m_emailInput = nullptr;
    AuthPasswordField* m_passwordField = nullptr;
    QLabel* m_error = nullptr;
    QCheckBox* m_keep = nullptr;
    AuthPrimaryButton* m_main = nullptr;
    QPushButton* m_doorsSignIn = nullptr;
    QPushButton* m_forgot = nullptr;
    QPushButton* m_emailCode = nullptr;
    QBoxLayout* m_links = nullptr;
    QPushButton* m_signUpLink = nullptr;
    TaskScope m_tasks;   // last: goes first
};

// The plain e-mail and password form, with its remember-me box.
class UsernamePasswordSignInScreen : public QWidget {
    Q_OBJECT
public:
    explicit UsernamePasswordSignInScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    QLabel* emailRequired() const { return m_emailRequired; }
    QLabel* passwordRequired() const { return m_passwordRequired; }
    QLabel* errorLine() const { return m_error; }
    QCheckBox* keepSignedIn() const { return m_keep; }
    AuthPrimaryButton* signInButton() const { return m_signIn; }
    QPushButton* forgotPassword() const { return m_forgot; }
    QPushButton* backButton() const { return m_back; }

private:
    void refresh();
    void submit(bool fromEnter);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QAction* m_eye;
    QLabel* m_emailRequired;
    QLabel* m_passwordRequired;
    QLabel* m_error;
    QCheckBox* m_keep;
    AuthPrimaryButton* m_signIn;
    QPushButton* m_forgot;
    QPushButton* m_back;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo

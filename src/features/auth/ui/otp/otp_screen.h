#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/auth/services/otp_controller.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brelvo {

class AuthBadge;
class AuthPasswordField;
class AuthPrimaryButton;
class OtpInputWidget;

// The e-mailed code page: takes the code for the pending code step and signs the user in with
// it, hands a proven address without an account to account creation, and offers a password to an
// account that has none. Everything it needs comes from the sign-in holders.
class OtpScreen : public QWidget {
    Q_OBJECT
public:
    explicit OtpScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~OtpScreen() override;

    OtpController* controller() const { return m_controller; }
    OtpInputWidget* codeBoxes() const { return m_boxes; }
    QLabel* heading() const { return m_heading; }
    QLabel* explanation() const { return m_explanation; }
    AuthBadge* badge() const { return m_badge; }
    AuthPrimaryButton* continueButton() const { return m_continue; }
    QPushButton* resendButton() const { return m_resend; }
    QPushButton* differentEmailButton() const { return m_differentEmail; }
    QWidget* passwordView() const { return m_passwordView; }
    AuthPasswordField* passwordField() const { return m_passwordField; }
    AuthPrimaryButton* saveButton() const { return m_save; }
    QPushButton* notNowButton() const { return m_notNow; }
    QLabel* passwordError() const { return m_passwordError; }

private:
    QWidget* buildCodeView();
    QWidget* buildPasswordView();
    void refresh();
    void setCode(const QString& text);
    void submit();
    void savePassword();
    void notNow();
    void useDifferentEmail();
    void leave();
    bool maySavePassword() const;

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    std::optional<OtpKey> m_key;
    ProviderSubscription m_keep;
    OtpController* m_controller = nullptr;   // kept built by m_keep
    bool m_left = false;                     // left by one of the page's own ways, not popped

    QWidget* m_codeView = nullptr;
    AuthBadge* m_badge = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_explanation = nullptr;
    OtpInputWidget* m_boxes = nullptr;
    AuthPrimaryButton* m_continue = nullptr;
    QPushButton* m_resend = nullptr;
    QPushButton* m_differentEmail = nullptr;

    QWidget* m_passwordView = nullptr;
    QLineEdit* m_passwordText = nullptr;
    AuthPasswordField* m_passwordField = nullptr;
    QLabel* m_passwordError = nullptr;
    AuthPrimaryButton* m_save = nullptr;
    QPushButton* m_notNow = nullptr;

    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo

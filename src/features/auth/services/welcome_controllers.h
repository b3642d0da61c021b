#pragma once

// The state behind the welcome page (and the sign-up pages, which share its status) and behind
// the plain e-mail and password form.

#include "core/session/auth_api_session.h"
#include "base/di/notifier_provider.h"
#include "features/auth/model/otp.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace brelvo {

// Idle (also after success), loading, or failed with the failure.
struct WelcomeStatus {
    enum class Kind { idle, loading, failed };
    Kind kind = Kind::idle;
    std::exception_ptr failure;

    bool isLoading() const { return kind == Kind::loading; }
    bool isFailed() const { return kind == Kind::failed; }
    // The failure's own sentence, or its text when it carries none.
    QString message() const;
    friend bool operator==(const WelcomeStatus&, const WelcomeStatus&) = default;
};

// How a password sign-in ended. `unanswered`: no answer came (cut, time-out, unreadable), which
// says nothing about the password.
enum class PasswordSignInResult { signedIn, refused, unanswered };

class WelcomeScreenController : public Notifier<WelcomeStatus> {
public:
    // How the address signs in; none when the check failed (the status holds why).
    QCoro::Task<std::optional<SigninMethod>> checkEmail(QString email);
    QCoro::Task<PasswordSignInResult> signInWithPassword(QString email, QString password, bool remember);
    // True when a code was sent: a reset code, or else a sign-in code.
    QCoro::Task<bool> signInWithEmailOrPhone(QString identifier, bool isEmail, bool isPasswordReset = false);

protected:
    WelcomeStatus build(Ref&) override { return {}; }

private:
    QCoro::Task<bool> sendCodeViaBroker(QString identifier, OtpPurpose purpose);
    void fail(std::exception_ptr failure);
};

// Made when a page first uses it, gone when none does.
inline const NotifierProvider<WelcomeScreenController> welcomeScreenControllerProvider{AutoDispose};

struct UsernamePasswordSignInState {
    QString username;
    QString password;
    bool isLoading = false;
    std::optional<QString> errorMessage;
    bool submitted = false;
    bool showPassword = false;
    bool rememberSession = true;

    bool canSubmit() const { return !isLoading && !username.trimmed().isEmpty() && !password.trimmed().isEmpty(); }
    friend bool operator==(const UsernamePasswordSignInState&, const UsernamePasswordSignInState&) = default;
};

class UsernamePasswordSignInController : public Notifier<UsernamePasswordSignInState> {
public:
    void updateUsername(const QString& text);
    void updatePassword(const QString& text);
    void toggleShowPassword();
    // Kept in the state only: the sign-in stores it when the session starts.
    void setRememberSession(bool value);
    // True once signed in.
    QCoro::Task<bool> submit();

protected:
    UsernamePasswordSignInState build(Ref& ref) override;

private:
    // Every change clears the message unless it sets one.
    template <typename F>
    void change(F&& edit);
};

inline const NotifierProvider<UsernamePasswordSignInController> usernamePasswordSignInControllerProvider{AutoDispose};

}  // namespace brelvo

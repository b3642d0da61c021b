#pragma once

// One code entry of the code page: the digits typed, the request running, the resend countdown
// and the sign-in a good code returned, kept until the session starts.

#include "base/async/cancellation_token.h"
#include "base/clock.h"
#include "base/di/provider_family.h"
#include "features/auth/model/app_user.h"
#include "features/auth/model/otp.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

class ProviderContainer;

struct OtpState {
    static constexpr int codeLength = 6;

    QString identifier;
    OtpChannel channel = OtpChannel::email;
    QString code;   // the digits so far, at most six
    bool isLoading = false;
    std::optional<QString> error;
    bool submitted = false;
    int resendSeconds = 0;   // 0: a new code may be asked for now
    bool verified = false;   // the session has started; the code is frozen
    bool askingForPassword = false;

    bool isComplete() const { return code.size() == codeLength; }
    bool canSubmit() const { return isComplete() && !isLoading && !verified; }
    bool operator==(const OtpState&) const = default;
};

struct OtpKey {
    QString identifier;
    OtpChannel channel = OtpChannel::email;

    friend bool operator==(const OtpKey&, const OtpKey&) = default;
};
size_t qHash(const OtpKey& key, size_t seed = 0);

class OtpController : public QObject {
    Q_OBJECT
public:
    static constexpr int resendCountdownSeconds = 30;

    OtpController(ProviderContainer& container, Clock& clock, OtpKey key);
    ~OtpController() override;

    const OtpState& state() const { return m_state; }

    // Ignored once verified. The first digit of `character` goes to `index`; without one, the
    // digit at `index` is removed.
    void setDigitAt(int index, const QString& character);
    void clearCode();
    // True once the user is signed in. False after a refusal, when the page is to offer a
    // password, or when the address has no account (`accountCreationNeeded` was emitted).
    QCoro::Task<bool> submit();
    // Starts the session for the sign-in a good code returned; nothing without one.
    QCoro::Task<void> finishSignIn();
    // True when the password was set and the session started.
    QCoro::Task<bool> savePassword(QString password);
    // Asks for a new code when no countdown runs and no request does.
    QCoro::Task<void> resend();
    void dispose() { m_countdown = TimerHandle(); }

signals:
    void changed();
    // The code was good but the address has no account: the page goes on to account creation.
    void accountCreationNeeded();

private:
    // Every change clears the error unless it sets one.
    void update(const std::function<void(OtpState&)>& change);
    void startResendCountdown();
    // The request ended, with the message to show when it failed.
    void endRequest(std::optional<QString> error = std::nullopt);

    ProviderContainer& m_container;
    Clock& m_clock;
    OtpState m_state;
    TimerHandle m_countdown;
    std::optional<std::pair<bool, AppUser>> m_pendingSignIn;   // the admin flag and the user
    CancellationSource m_alive;   // cancelled when the controller goes, so its coroutines stop
};

// One controller per (identifier, channel), dropped with the page that shows it.
extern const ProviderFamily<OtpController, OtpKey> otpControllerProvider;

// What the code page shows: the controller's state and why the code was sent.
struct OtpView {
    OtpState state;
    bool signup = false;   // the code step started from the sign-up form
    QString explanation;   // "We sent a 6-digit code to\n" and the address

    bool operator==(const OtpView&) const = default;
};

// `offerPassword`: the account has no password yet, so the code stands in for one.
OtpView otpViewOf(const OtpState& state, bool signup, bool offerPassword);

// Follows the controller's every change and the sign-in holders of the code step.
extern const ProviderFamily<OtpView, OtpKey> otpViewProvider;

}  // namespace brelvo

#pragma once

// The values the signed-out pages hand to each other, one holder each. They live for the whole
// application (never disposed when no page watches them); each page clears what it consumed
// once its step succeeded or was cancelled.

#include "core/session/current_session.h"
#include "base/di/notifier_provider.h"
#include "features/auth/model/otp.h"

#include <QString>

#include <optional>

namespace brelvo {

// The code step in progress: where the code went and how.
struct PendingOtp {
    OtpChannel channel = OtpChannel::email;
    QString identifier;

    friend bool operator==(const PendingOtp&, const PendingOtp&) = default;
};

// A holder anyone may set, starting empty (none, or false).
template <typename S>
class SignInHolder : public SessionStateNotifier<S> {
protected:
    S build(Ref&) override { return S{}; }
};

using OptionalTextHolder = SignInHolder<std::optional<QString>>;
using FlagHolder = SignInHolder<bool>;

inline const NotifierProvider<SignInHolder<std::optional<PendingOtp>>> pendingOtpProvider;
// Offer to set a password once a code has signed the user in.
inline const NotifierProvider<FlagHolder> offerPasswordAfterCodeProvider;
// The code step started from the sign-up form.
inline const NotifierProvider<FlagHolder> isNewUserSignupProvider;
// The password chosen on the sign-up form, waiting for the code step.
inline const NotifierProvider<OptionalTextHolder> signupPasswordProvider;
// Keep the coming session on this device.
inline const NotifierProvider<FlagHolder> rememberSessionProvider;
// An address proven by a code with no account behind it, or by a reset code.
inline const NotifierProvider<OptionalTextHolder> verifiedIdentifierProvider;
// The sign-in code that proved verifiedIdentifierProvider, for account creation.
inline const NotifierProvider<OptionalTextHolder> verifiedSigninCodeProvider;
// The reset code proven on the reset-code page.
inline const NotifierProvider<OptionalTextHolder> verifiedResetCodeProvider;
// The address the sign-up and no-account pages start from.
inline const NotifierProvider<OptionalTextHolder> signupCandidateEmailProvider;
// An address to put into the welcome page once.
inline const NotifierProvider<OptionalTextHolder> welcomePrefillProvider;

// Sets a holder: `setHeld(container, welcomePrefillProvider, address)`.
template <typename Holder, typename Value>
void setHeld(ProviderContainer& container, const NotifierProvider<Holder>& holder, Value&& value)
{
    container.read(holder.notifier()).set(typename Holder::State(std::forward<Value>(value)));
}

}  // namespace brelvo

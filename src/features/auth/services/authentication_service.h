#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "features/auth/model/app_user.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class DevicePreferences;
class ProviderContainer;

// What account creation hands back; the caller stores the first site, then starts the session.
struct BrokerSignupOutcome {
    AppUser user;
    QString accountId;
    QString siteId;   // reserved by the sign-up service for the first site
    bool admin = false;
};

struct CodeSignIn {
    bool admin = false;
    AppUser user;
};

// Signing in, signing up, account changes and signing out, all through the sign-in service. It
// keeps no state: the session goes to the credential provider, the signed-in state to the
// session's holders. A refusal fails with the sentence to show.
class AuthenticationService {
public:
    explicit AuthenticationService(ProviderContainer& container);

    // A refusal fails with SignInRefusedException; no answer fails as the client raised it.
    QCoro::Task<AppUser> signIn(QString identifier, QString password, bool remembered);
    // The remember flag, the user, the operator flag and the first background time, in that order.
    QCoro::Task<void> establishSession(bool admin, bool remembered, QString userId);
    // Seeds the session but does not start it; none when the identifier has no account.
    QCoro::Task<std::optional<CodeSignIn>> checkSigninCode(QString code, QString identifier, bool remembered);
    // Never remembered; selects the linked site when it is one of the user's. False, with nothing
    // changed, for every refusal.
    QCoro::Task<bool> signInWithLink(QString token);
    // Seeds the session but neither starts it nor writes a cloud record.
    QCoro::Task<BrokerSignupOutcome> createAccountViaBroker(QString code, QString firstName, QString identifier,
                                                            QString lastName, std::optional<QString> password,
                                                            bool remembered, QString siteName);
    // Forgets the cloud session, the cached site and the stored session keys, then clears the
    // staff member (no audit entry: the session ends, not a shift), the user and the operator
    // flag. Every step runs, so a failure never leaves the user signed in; one that fails goes to
    // the error log, and once the sign-in service's answer to the notice is in, the first failure
    // ends the call as SignOutIncompleteException.
    QCoro::Task<void> signOut();
    // Without `currentPassword` for a user who has none yet or has just proved the address.
    QCoro::Task<void> changePassword(QString newPassword, std::optional<QString> currentPassword = std::nullopt);
    QCoro::Task<void> addEmail(QString email);
    QCoro::Task<void> updateProfile(AppUser user);
    // Whether the pair signs in; nothing is seeded, stored or set. The answer comes as soon as the
    // service accepted the pair; the check's own login is logged out at the service afterwards,
    // in the background.
    QCoro::Task<bool> verifyCredentials(QString identifier, QString password);

private:
    QCoro::Task<void> changePasswordViaBroker(std::optional<QString> currentPassword, QString newPassword);
    QCoro::Task<void> setIdentityViaBroker(QString identifier);
    DevicePreferences* prefs() const;   // none when no preferences were bound

    ProviderContainer& m_container;
    TaskScope m_tasks;   // last: goes first
};

inline const Provider<AuthenticationService> authenticationServiceProvider{
    [](Ref& ref) { return std::make_unique<AuthenticationService>(ref.container()); }};

// The sign-up attribution someone outside the app left in the preferences ("signupSource"); the
// app only reads it for account creation and removes it afterwards.
struct SignupSource {
    static inline const QString key = QStringLiteral("signupSource");
    // Only the text values, in stored order; none when absent or not a JSON object.
    static std::optional<QJsonObject> read(const DevicePreferences& preferences);
    static void clear(DevicePreferences& preferences);
};

}  // namespace brelvo

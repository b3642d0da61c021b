#pragma once

// How far account creation got for one proven address. The service's answer spends the code, so
// once the account exists the rest (the first site, the starter products, the session) must be
// finished from what was kept, never by asking the service again.

#include "base/di/notifier_provider.h"
#include "features/auth/services/authentication_service.h"
#include "features/settings/model/site.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

class DevicePreferences;

struct SignupProgress {
    QString identifier;   // the proven address or number it belongs to
    // What was typed and handed to the service, so a later visit builds the same site.
    QString firstName;
    QString lastName;
    QString siteName;
    SiteFeature primaryFeature = SiteFeature::pos;
    bool remembered = false;
    BrokerSignupOutcome account;
    bool siteWritten = false;
    bool productsTried = false;   // tried once only: a second seeding would double the products

    // The device preference's form; none when it cannot be read.
    QJsonObject toJson() const;
    static std::optional<SignupProgress> fromJson(const QJsonObject& json);
};

// Lives for the whole application, beside the hand-over holders, and in the device preferences
// ("signup_progress"), so leaving "/create-account", a failed session start or a restart loses
// nothing. Account creation clears it once it completed or was cancelled.
class SignupProgressHolder : public Notifier<std::optional<SignupProgress>> {
public:
    static inline const QString key = QStringLiteral("signup_progress");

    void set(std::optional<SignupProgress> progress);
    // The progress kept for `identifier`; none for another address.
    std::optional<SignupProgress> of(const QString& identifier) const;

protected:
    std::optional<SignupProgress> build(Ref& ref) override;

private:
    DevicePreferences* m_preferences = nullptr;   // none where no preferences were bound
};

inline const NotifierProvider<SignupProgressHolder> signupProgressProvider;

}  // namespace brelvo

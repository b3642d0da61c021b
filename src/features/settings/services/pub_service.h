#pragma once

// The one writer of the storefront profile. Every change re-reads the item, applies itself and
// puts the whole item on the condition that nobody wrote it since the read, up to three
// attempts, so two devices editing at once both land.

#include "base/di/provider.h"
#include "features/settings/model/pub_profile.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

class ProviderContainer;

// A change the profile refuses before anything is read: the sentence is for the user.
class PubArgumentException : public AppException {
public:
    using AppException::AppException;
};

// What `updateProfile` changes: the fields that are given; an empty slug clears the address.
struct PubProfileChanges {
    std::optional<QString> tagline{};
    std::optional<QString> blurb{};
    std::optional<QString> phone{};
    std::optional<QString> hours{};
    std::optional<Address> addr{};
    std::optional<QString> slug{};
    std::optional<QString> terms{};
    std::optional<QString> notifyEmail{};
    std::optional<QString> notifyPhone{};
};

class PubService {
public:
    static constexpr int kAttempts = 3;
    using PubChange = std::function<PubProfile(PubProfile)>;

    explicit PubService(ProviderContainer& container) : m_container(container) {}

    // A new slug is claimed with the sign-in service first; the old one is released once the
    // profile no longer holds it.
    QCoro::Task<void> updateProfile(PubProfileChanges changes);
    QCoro::Task<void> setListed(bool listed);
    // Only "pickup" and "delivery", in that order; refuses a set with neither.
    QCoro::Task<void> setFulfilment(QSet<QString> ways);
    // An ARGB hex text (six or eight digits, "#" allowed) is stored as given; none clears it.
    QCoro::Task<void> setAccent(std::optional<QString> hex);
    QCoro::Task<void> setLayout(std::optional<QString> name);
    // The replaced image is deleted once the new key is stored.
    QCoro::Task<void> setLogoKey(QString key);
    QCoro::Task<void> setHeroKey(QString key);
    // Hours without schedules clear the stored ones.
    QCoro::Task<void> setServiceHours(ServiceHours hours);

    // The change protocol; gives the profile as read by the attempt that was stored (none: no
    // item). Throws NoCurrentSiteForPubException without a site and the conditional failure
    // after the last attempt.
    QCoro::Task<std::optional<PubProfile>> mutate(PubChange change);

    // Hands a web address back to the sign-in service; never fails, since the address is only
    // held a while longer when it does.
    QCoro::Task<void> releaseSlugQuietly(QString siteId, QString slug);

private:
    QCoro::Task<void> slugViaBroker(QString action, QString siteId, QString slug);
    QCoro::Task<void> setImageKey(std::optional<QString> PubProfile::*field, QString key);

    ProviderContainer& m_container;
};

inline const Provider<PubService> pubServiceProvider{
    [](Ref& ref) { return std::make_unique<PubService>(ref.container()); }};

}  // namespace brelvo

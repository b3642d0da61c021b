/*
 * Changes the storefront profile through one loop, mutate, which reads the profile, applies a
 * small function and writes the result only if the stored one is unchanged. The setters differ in
 * the function they pass. Web addresses are reserved separately through the broker: updateProfile
 * claims a new one, writes the profile, then frees the old address, or the new one if the profile
 * did not take it. A replaced image is likewise deleted only after the new key is stored.
 */
#include "features/settings/services/pub_service.h"

#include "core/session/auth_providers.h"
#include "base/clock_provider.h"
#include "core/session/current_user.h"
#include "core/theme/oklch.h"
#include "exceptions/session_exceptions.h"
#include "features/settings/data/pub_remote_repository.h"
#include "features/settings/services/pub_media_service.h"
#include "features/settings/services/pub_profile_provider.h"
#include "utils/date_extensions.h"

#include <memory>

namespace brelvo {

namespace {

const QString kSlugClaim = QStringLiteral("claim");
const QString kSlugRelease = QStringLiteral("release");

// An unset value means leave the field alone, so none cannot clear it; a value that is set but
// empty does overwrite.
template <typename T>
void assignProfileField(std::optional<T>& field, const std::optional<T>& given)
{
    if (given)
        field = given;
}

}  // namespace

QCoro::Task<std::optional<PubProfile>> PubService::mutate(PubChange change)
{
    const PubRemoteRepository repository = m_container.read(pubRemoteRepositoryProvider);
    if (!repository.siteId())
        throw NoCurrentSiteForPubException();
    // Attempts count from 1, so kAttempts is the total number of writes tried. Each one reads
    // again, and a failure other than a failed condition ends the loop at once.
    for (int attempt = 1;; ++attempt) {
        const std::optional<PubProfile> read = co_await repository.fetchPub();
        // Without a stored profile the change starts from a default one, while the write is still
        // given none as the state it expects.
        PubProfile next = change(read.value_or(PubProfile{}));
        next.updatedAt = toIso8601WithTz(m_container.read(clockProvider).now());
        const std::optional<AppUser>* held = m_container.read(currentUserProvider).latestValue();
        // The pointer may be null and the optional behind it empty; in both cases updatedBy is
        // cleared, not left naming the previous writer.
        next.updatedBy = held && *held ? std::optional<QString>((*held)->id + "#" + (*held)->name) : std::nullopt;
        try {
            co_await repository.putPubIfUnchanged(next, read);
        } catch (const DynamoException& failure) {
            if (!failure.isConditionalCheckFailed() || attempt >= kAttempts)
                throw;
            continue;  // another writer came between: apply the change to what it stored
        }
        // Only a write that landed drops the cached profile. The caller gets the profile as it was
        // before the change, which setImageKey needs to find the replaced key.
        m_container.invalidate(pubProfileFutureProvider);
        co_return read;
    }
}

QCoro::Task<void> PubService::slugViaBroker(QString action, QString siteId, QString slug)
{
    AwsCredentialProvider* credentials = boundCredentialProvider(m_container);
    if (!credentials || !credentials->session() || credentials->session()->refreshToken.isEmpty())
        throw PubServiceException(QStringLiteral("Not signed in"));
    // Copied before the call, so the request does not depend on the session staying in place while
    // it is awaited.
    const QString refreshToken = credentials->session()->refreshToken;
    const AuthApiOutcome<AuthApiClient::None> outcome =
        co_await m_container.read(authApiClientProvider).slug(refreshToken, action, siteId, slug);
    if (outcome.isOk())
        co_return;
    if (outcome.isSessionInvalid()) {
        // A refused session is ended before the exception leaves, so callers meet the signed-out
        // state when they handle it.
        const std::optional<QString> reason = outcome.sessionInvalid().reason;
        co_await credentials->endRefusedSession(reason);
        throw SessionInvalidException(reason);
    }
    if (outcome.failure().code == QLatin1String("SLUG_TAKEN"))
        throw PubServiceException(QStringLiteral("That web address is already taken"));
    throw PubServiceException(outcome.failure().message);
}

QCoro::Task<void> PubService::releaseSlugQuietly(QString siteId, QString slug)
{
    try {
        co_await slugViaBroker(kSlugRelease, std::move(siteId), std::move(slug));
    } catch (...) {
        // The address stays reserved a while longer; the profile no longer shows it.
    }
}

QCoro::Task<void> PubService::updateProfile(PubProfileChanges changes)
{
    const PubRemoteRepository repository = m_container.read(pubRemoteRepositoryProvider);
    const std::optional<QString> siteId = repository.siteId();
    const std::optional<QString> newSlug = changes.slug;
    // The claim comes before the profile is written, so an address that is already taken stops the
    // update with nothing stored. An empty slug removes the address and has nothing to claim.
    const bool claims = siteId && newSlug && !newSlug->isEmpty();
    if (claims)
        co_await slugViaBroker(kSlugClaim, *siteId, *newSlug);

    // The slug the profile held as the last attempt read it; unset until one read.
    auto slugBefore = std::make_shared<std::optional<std::optional<QString>>>();
    // mutate may call this once per attempt, so it works only on the profile passed in and
    // overwrites slugBefore each time; the last attempt's reading is the one that counts.
    PubChange apply = [changes, slugBefore](PubProfile profile) {
        *slugBefore = profile.slug;
        assignProfileField(profile.tagline, changes.tagline);
        assignProfileField(profile.blurb, changes.blurb);
        assignProfileField(profile.phone, changes.phone);
        assignProfileField(profile.hours, changes.hours);
        if (changes.addr) {
            // No screen edits the address's notes: a new address keeps the stored ones.
            Address next = *changes.addr;
            if (!next.notes && profile.addr)
                next.notes = profile.addr->notes;
            profile.addr = next;
        }
        assignProfileField(profile.slug, changes.slug);
        assignProfileField(profile.terms, changes.terms);
        assignProfileField(profile.notifyEmail, changes.notifyEmail);
        assignProfileField(profile.notifyPhone, changes.notifyPhone);
        return profile;
    };
    // C++ does not allow co_await inside a catch block, so the exception is kept here, the
    // clean-up runs after the block, and it is rethrown at the end.
    std::exception_ptr failed;
    try {
        co_await mutate(std::move(apply));
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        // A claim the profile never took would keep the address from every other shop; it is
        // released only when the profile is seen not to hold it, and was not ours before.
        if (claims) {
            // The outer optional tells whether the read worked, the inner one whether a profile
            // exists. If the read fails the claim is kept, because the profile may hold the new
            // address after all.
            std::optional<std::optional<PubProfile>> now;
            try {
                now = co_await repository.fetchPub();
            } catch (...) {
            }
            if (now) {
                const std::optional<QString> held = *now ? (**now).slug : std::nullopt;
                // When no attempt got as far as reading the profile, the slug it holds now stands
                // in for the earlier one.
                const std::optional<QString> before = *slugBefore ? **slugBefore : held;
                // With "a" stored and "b" claimed, a write that failed leaves "a" in both, so "b"
                // is released. If the write landed but its answer was lost, held is "b" and it
                // stays; if "b" was there before, it stays too.
                if (before != newSlug && held != newSlug)
                    co_await releaseSlugQuietly(*siteId, *newSlug);
            }
        }
        std::rethrow_exception(failed);
    }
    const std::optional<QString> oldSlug = *slugBefore ? **slugBefore : std::nullopt;
    // An empty new slug counts as a change and frees the old address, while an unset one leaves it
    // reserved. The same slug again must not be released, as the profile still shows it.
    if (siteId && newSlug && oldSlug && !oldSlug->isEmpty() && oldSlug != newSlug)
        co_await releaseSlugQuietly(*siteId, *oldSlug);
}

QCoro::Task<void> PubService::setListed(bool listed)
{
    PubChange apply = [listed](PubProfile profile) {
        profile.listed = listed;
        return profile;
    };
    co_await mutate(std::move(apply));
}

QCoro::Task<void> PubService::setFulfilment(QSet<QString> ways)
{
    // Walking the known ways gives a fixed order whatever the set's, and drops unknown names; a
    // set with nothing else is refused as empty.
    QStringList kept;
    for (const QString& way : {PubProfile::pickup, PubProfile::delivery})
        if (ways.contains(way))
            kept.append(way);
    if (kept.isEmpty())
        throw PubArgumentException(QStringLiteral("A store must offer at least one way to get an order"));
    PubChange apply = [kept](PubProfile profile) {
        profile.fulfilment = kept;
        return profile;
    };
    co_await mutate(std::move(apply));
}

QCoro::Task<void> PubService::setAccent(std::optional<QString> hex)
{
    // None skips the check and clears the stored accent, unlike in updateProfile, where none
    // leaves a field alone.
    if (hex && !parseArgbHex(hex))
        throw PubArgumentException(QStringLiteral("Invalid argument (hex): not an ARGB colour: %1").arg(*hex));
    PubChange apply = [hex](PubProfile profile) {
        profile.accent = hex;
        return profile;
    };
    co_await mutate(std::move(apply));
}

QCoro::Task<void> PubService::setLayout(std::optional<QString> name)
{
    PubChange apply = [name](PubProfile profile) {
        profile.layout = name;
        return profile;
    };
    co_await mutate(std::move(apply));
}

QCoro::Task<void> PubService::setImageKey(std::optional<QString> PubProfile::*field, QString key)
{
    // The member pointer picks the field, so logo and hero share the same write and clean-up.
    PubChange apply = [field, key](PubProfile profile) {
        profile.*field = key;
        return profile;
    };
    const std::optional<PubProfile> read = co_await mutate(std::move(apply));
    // The key this write replaced, as the attempt that landed read it.
    const std::optional<QString> replaced = read ? (*read).*field : std::nullopt;
    const std::optional<QString> siteId = m_container.read(pubRemoteRepositoryProvider).siteId();
    // Storing the same key again must not delete the image in use. deleteQuietly swallows its
    // failures, so the new key stands even if the old image remains.
    if (siteId && replaced && *replaced != key)
        co_await m_container.read(pubMediaServiceProvider).deleteQuietly(*replaced, *siteId);
}

QCoro::Task<void> PubService::setLogoKey(QString key)
{
    co_await setImageKey(&PubProfile::logoKey, std::move(key));
}

QCoro::Task<void> PubService::setHeroKey(QString key)
{
    co_await setImageKey(&PubProfile::heroKey, std::move(key));
}

QCoro::Task<void> PubService::setServiceHours(ServiceHours hours)
{
    if (const std::optional<QString> problem = hours.problem())
        throw PubArgumentException(*problem);
    PubChange apply = [hours](PubProfile profile) {
        // Hours without any schedule are stored as none, so an empty set of hours and no hours at
        // all look the same in the profile.
        profile.hoursCfg = hours.schedules.isEmpty() ? std::nullopt : std::optional<ServiceHours>(hours);
        return profile;
    };
    co_await mutate(std::move(apply));
}

}  // namespace brelvo

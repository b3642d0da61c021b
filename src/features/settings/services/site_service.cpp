/*
 * Changes the settings of the current site and writes them back. The setters wrap their edit in a
 * change function from one Site to the next and pass it to mutate, which fetches the stored site,
 * applies the function, writes the result and starts over when the write reports that the site
 * changed meanwhile. A change function can therefore run several times and has to work from the
 * site it is handed. After a successful write the saved copy is cached first and the site
 * providers are invalidated second. closeRegister and updateFeatureConfiguration keep loops of
 * their own, as one writes a cash-up along with the site and the other must not fall back on the
 * copy in memory.
 */
#include "features/settings/services/site_service.h"

#include "base/async/shared_result.h"
#include "base/clock_provider.h"
#include "core/audit/audit_service.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_site.h"
#include "core/storage/device_preferences.h"
#include "exceptions/provider_not_overridden_exception.h"
#include "features/settings/data/site_remote_repository.h"
#include "features/settings/model/mutable_site.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/services/cashup_service.h"
#include "features/settings/services/pub_media_service.h"
#include "features/settings/services/staff_level_gate.h"
#include "utils/log_categories.h"

#include <QSet>

#include <algorithm>
#include <memory>

namespace brelvo {

namespace {

QString featureNames(const QList<SiteFeature>& features)
{
    QStringList names;
    for (SiteFeature feature : features)
        names.append(siteFeatureName(feature));
    return names.join(QStringLiteral(", "));
}

QString staleFeaturesText(const QList<SiteFeature>& added)
{
    // Empty when the stored list lacks features the page expected but has no new ones, so there is
    // no name to give.
    if (added.isEmpty())
        return QStringLiteral("This site's features changed while this page was open. Reload and try again.");
    return QStringLiteral("This site's features changed while this page was open (%1 was switched on elsewhere). "
                          "Reload and try again.")
        .arg(featureNames(added));
}

// For comparing two lists without regard to order or duplicates.
QSet<SiteFeature> asSet(const QList<SiteFeature>& features) { return {features.begin(), features.end()}; }

// A change function that gives one field of the site a value.
template <typename T>
SiteChange settingField(T Site::*field, T value)
{
    // Captured by value, because the function runs after the setter that made it has returned, and
    // possibly more than once.
    return [=](const Site& site) {
        Site changed = site;
        changed.*field = value;
        return changed;
    };
}

SiteChange switchingFeature(SiteFeature feature, bool on)
{
    return [=](const Site& site) {
        Site changed = site;
        // Starts from the features of the site handed in, not from a list read earlier by the
        // caller.
        changed.enabledFeatures = MutableSite::switchedFeature(site.enabledFeatures, feature, on);
        return changed;
    };
}

// A change function that runs one of the site's operations with these arguments.
template <typename F, typename... Args>
SiteChange applying(F operation, Args... args)
{
    // The arguments are copied into the closure and passed on without being moved, so a repeated
    // run gets the same values as the first.
    return [=](const Site& site) { return operation(site, args...); };
}

}  // namespace

// The base class is initialised before the members, so the message is built from both lists before
// they are moved away.
StaleSiteFeaturesException::StaleSiteFeaturesException(QList<SiteFeature> storedFeatures,
                                                       QList<SiteFeature> expectedFeatures)
    : AppException(staleFeaturesText(addedSince(storedFeatures, expectedFeatures))),
      m_storedFeatures(std::move(storedFeatures)),
      m_expectedFeatures(std::move(expectedFeatures))
{
}

// Reports one direction only. With A, B and C stored and A and D expected, the result is B and C
// in stored order; the missing D is not mentioned.
QList<SiteFeature> StaleSiteFeaturesException::addedSince(const QList<SiteFeature>& stored,
                                                          const QList<SiteFeature>& expected)
{
    QList<SiteFeature> added;
    for (SiteFeature feature : stored)
        if (!expected.contains(feature))
            added.append(feature);
    return added;
}

// There are two ways to have no site: the provider has no value yet, which gives a null pointer,
// or its value is an empty optional. Callers see nullopt for both.
std::optional<Site> SiteService::currentSite() const
{
    const std::optional<Site>* site = m_container.read(currentSiteProvider).valueOrNull();
    return site ? *site : std::nullopt;
}

SiteService::SiteService(ProviderContainer& container)
    : m_container(container), m_tasks(logFailureTo(lcSettings(), "SiteService"))
{
}

// The methods here call it once a write is known to have landed, never before.
void SiteService::refreshSite()
{
    m_container.invalidate(currentSiteStreamProvider);
    m_container.invalidate(currentSiteProvider);
}

// Races a fetch against a timer; whichever sets the shared result first decides. An empty answer
// means too late, failed or not found, and the callers treat these alike by using the site they
// hold in memory.
QCoro::Task<std::optional<Site>> SiteService::fetchWithinLimit(QString accountId, QString siteId)
{
    // Shared by the timer, the fetch and this coroutine, since a slow fetch still sets its result
    // after this coroutine has returned.
    auto result = std::make_shared<SharedResult<std::optional<Site>>>();
    const TimerHandle deadline =
        m_container.read(clockProvider).singleShot(kFetchLimit, [result] { result->setValue(std::nullopt); });
    const SiteRemoteRepository& sites = m_container.read(siteRemoteRepositoryProvider);
    // An abandoned fetch runs on, and its answer is dropped.
    m_tasks.start([&sites, accountId, siteId, result]() -> QCoro::Task<void> {
        // Declared outside the try block, so that a failed fetch leaves it empty.
        std::optional<Site> fetched;
        try {
            fetched = co_await sites.fetchSite(accountId, siteId);
        } catch (...) {
            // Never reported: the copy in memory is used instead.
        }
        // Reached after a failure too, so the caller goes on at once instead of waiting for the
        // timer.
        result->setValue(std::move(fetched));
    });
    co_return co_await *result;
}

namespace {

QCoro::Task<void> logBarLevel(ProviderContainer& container, Capability capability, Permissions level)
{
    // The task gets a name before it is awaited, for the reason given in mutate.
    QCoro::Task<void> logging = container.read(auditServiceProvider)
                                    .logEvent(AuditAction::siteConfigured,
                                              QJsonObject{{"capability", memberName(capability)}, {"level", memberName(level)}});
    co_await std::move(logging);
}

}  // namespace

// The one path by which change functions reach the store. Suppose another device adds a printer
// between the fetch and the write: the write is refused with SiteChangedException, the next round
// fetches the site with that printer, and the change is applied on top of it, so both edits are
// kept.
QCoro::Task<Site> SiteService::mutate(SiteChange change)
{
    // Also settles which site is meant. The ids below stay the same for all rounds, even if
    // another site becomes current during a wait.
    const std::optional<Site> fallback = currentSite();
    if (!fallback)
        throw NoCurrentSiteException();
    const QString accountId = fallback->accountId;
    const QString siteId = fallback->id;
    for (int attempt = 1;; ++attempt) {
        const std::optional<Site> fetched = co_await fetchWithinLimit(accountId, siteId);
        bool conflict = false;
        try {
            // Anything the change function throws, such as a refused staff level, is not caught
            // below. It ends the loop with nothing written and reaches the caller as it is.
            Site changed = change(fetched ? *fetched : *fallback);
            // Made before it is awaited, so no temporary of the co_await is left for g++ 12 to
            // destroy twice when the write fails.
            QCoro::Task<Site> writing = setSite(std::move(changed));
            Site saved = co_await std::move(writing);
            co_return saved;
        } catch (const SiteChangedException&) {
            // Counting starts at 1, so at most kAttempts writes are made, and the last conflict is
            // passed on unchanged.
            if (attempt >= kAttempts)
                throw;
            conflict = true;
        }
        // Only a conflict leads here, since other outcomes have returned or thrown. The loop then
        // begins again with a new fetch.
        Q_ASSERT(conflict);
    }
}

// Follows the same rounds as mutate, but sends the closed register and the new cash-up in one
// write, so neither is sent without the other. Each round looks the register up again and checks
// its state, because another device may have closed or reopened it since.
QCoro::Task<Cashup> SiteService::closeRegister(Cashup cashup, double amount)
{
    const std::optional<Site> fallback = currentSite();
    if (!fallback)
        throw NoCurrentSiteException();
    const QString accountId = fallback->accountId;
    const QString siteId = fallback->id;
    const QString registerId = cashup.regId.value_or(QString());
    for (int attempt = 1;; ++attempt) {
        const std::optional<Site> fetched = co_await fetchWithinLimit(accountId, siteId);
        // A copy that found points into; closing the register below edits it in place before it is
        // moved into the write.
        Site changed = fetched ? *fetched : *fallback;
        const auto found = std::find_if(changed.registers.begin(), changed.registers.end(),
                                        [&](const Register& candidate) { return candidate.id == registerId; });
        if (found == changed.registers.end())
            throw RegisterNotFoundException(registerId);
        // An earlier attempt landed and only its answer was lost.
        if (found->isClosed() && found->state->cashupId == cashup.id) {
            // Only a fetched site shows what is stored, so only that one is cached. This test has
            // to come before the check for an open register: a closing that did land would
            // otherwise be reported as a register that is not open.
            if (fetched) {
                cacheSaved(*fetched);
                refreshSite();
            }
            co_return cashup;
        }
        // Being open is not enough. A register closed and opened again since the cash-up began has
        // another opening date, and this cash-up would then close a session it did not count.
        // isOpen is asked first, as the state is dereferenced right after it.
        if (!found->isOpen() || found->state->date != cashup.openDate)
            throw RegisterNotOpenException(found->name);
        *found = found->close(cashup.userId, cashup.username, cashup.id, cashup.note.value_or(QString()), amount,
                              m_container.read(clockProvider).now());
        // Made anew in each round, because put is moved into the write and cannot be used twice.
        // The closing time set above is likewise that of the round.
        auto [put, stored] = m_container.read(cashupRemoteRepositoryProvider).creation(cashup, cashup.userId);
        bool conflict = false;
        try {
            QCoro::Task<Site> writing =
                m_container.read(siteRemoteRepositoryProvider).upsertSiteWith(std::move(changed), std::move(put));
            const Site saved = co_await std::move(writing);
            cacheSaved(saved);
            refreshSite();
            // Returns the cash-up as creation gave it, not the one passed in.
            co_return stored;
        } catch (const SiteChangedException&) {
            if (attempt >= kAttempts)
                throw;
            conflict = true;
        }
        Q_ASSERT(conflict);
    }
}

QCoro::Task<Site> SiteService::setSite(Site site)
{
    // What is cached and returned is the site the repository hands back, not the one sent.
    const Site saved = co_await m_container.read(siteRemoteRepositoryProvider).upsertSite(std::move(site));
    // Before the readers restart, so the restarted stream serves the saved copy first.
    cacheSaved(saved);
    refreshSite();
    co_return saved;
}

void SiteService::cacheSaved(const Site& site)
{
    try {
        // Read only for its exception: it tells whether this container has preferences before the
        // cache provider is touched.
        m_container.read(devicePreferencesProvider);
    } catch (const ProviderNotOverriddenException&) {
        return;   // a container without the device's preferences keeps no cached copy
    }
    m_container.read(currentSiteCacheProvider).write(site);
}

// Takes the account and site as arguments, so it does not depend on the current site. Unlike
// mutate it waits for the fetch without a limit and has no fallback, because the expected features
// must be compared with what is really stored.
QCoro::Task<void> SiteService::updateFeatureConfiguration(QString accountId, QList<SiteFeature> expectedFeatures,
                                                          QList<SiteFeature> enabledFeatures,
                                                          SiteFeature primaryFeature, QString siteId,
                                                          std::optional<SiteType> siteType,
                                                          std::optional<qint64> voucherDefaultExpiryDays)
{
    const SiteRemoteRepository& sites = m_container.read(siteRemoteRepositoryProvider);
    for (int attempt = 1;; ++attempt) {
        std::optional<Site> stored = co_await sites.fetchSite(accountId, siteId);
        if (!stored)
            throw AppException(QStringLiteral("Site not found: ") + siteId);
        // Repeated in each round. If a write is refused because someone switched a feature, the
        // new fetch shows it and the caller gets the stale error instead of overwriting that
        // switch. The same features in another order pass.
        if (asSet(expectedFeatures) != asSet(stored->enabledFeatures))
            throw StaleSiteFeaturesException(stored->enabledFeatures, expectedFeatures);
        // Checked after the stale test, so a page that is out of date is told to reload before its
        // own choices are judged.
        if (enabledFeatures.isEmpty())
            throw AppException(QStringLiteral("At least one feature must be enabled"));
        if (!enabledFeatures.contains(primaryFeature))
            throw AppException(QStringLiteral("Primary feature must be in enabled features"));
        Site changed = std::move(*stored);
        changed.enabledFeatures = enabledFeatures;
        changed.primaryFeature = primaryFeature;
        // An absent type leaves the stored one alone, and the expiry days below work the same way.
        // Neither can be cleared through this method.
        if (siteType)
            changed.siteType = siteType;
        if (voucherDefaultExpiryDays)
            changed.voucherDefaultExpiryDays = voucherDefaultExpiryDays;
        bool conflict = false;
        try {
            co_await sites.upsertSite(std::move(changed));
        } catch (const SiteChangedException&) {
            if (attempt >= kAttempts)
                throw;
            conflict = true;
        }
        // A refused write goes round again with a new fetch, and a landed one leaves the loop.
        // Other exceptions have already left the method.
        if (!conflict)
            break;
    }
    refreshSite();
    // The listing screens watch only the member of the default options.
    m_container.invalidate(allSitesFutureProvider(AllSitesQuery{}));
}

// For callers that need no saved site; failures still pass through.
QCoro::Task<void> SiteService::change(SiteChange function)
{
    QCoro::Task<Site> changing = mutate(std::move(function));
    co_await std::move(changing);
}

// The edit works on a copy of the settings of the site handed in, so fields it does not touch keep
// that site's values. It may run once per round, so it should set values and not count calls.
QCoro::Task<void> SiteService::changeSettings(std::function<void(SiteSettings&)> edit)
{
    return change([edit = std::move(edit)](const Site& site) {
        Site changed = site;
        edit(changed.settings);
        return changed;
    });
}

QCoro::Task<void> SiteService::addCategory(QString name, std::optional<QString> swatch, std::optional<SwatchTone> tone,
                                           std::optional<double> taxRate)
{
    return change(applying(&MutableSite::addCategory, name, swatch, tone, taxRate));
}

// The tax rate comes before the tone here, the other way round from addCategory; the arguments
// follow the order of the MutableSite operation.
QCoro::Task<void> SiteService::updateCategory(QString id, QString name, std::optional<QString> swatch,
                                              std::optional<double> taxRate, std::optional<SwatchTone> tone)
{
    return change(applying(&MutableSite::updateCategory, id, name, swatch, taxRate, tone));
}

QCoro::Task<void> SiteService::removeCategory(QString id)
{
    return change(applying(&MutableSite::removeCategory, id));
}

// The positions are applied to the list of the site handed to the change, which can be newer than
// the list on screen.
QCoro::Task<void> SiteService::updateCategorySort(int from, int to)
{
    return change(applying(&MutableSite::updateCategorySort, from, to));
}

// Takes the categories themselves, not a pair of positions.
QCoro::Task<void> SiteService::saveCategorySortWeb(QList<Category> categories)
{
    return change(applying(&MutableSite::setCategorySortWeb, categories));
}

QCoro::Task<void> SiteService::setCategorySchedules(QMap<QString, std::optional<QString>> schedules)
{
    return change(applying(&MutableSite::setCategorySchedules, schedules));
}

QCoro::Task<void> SiteService::setCategorySchedule(QString categoryId, std::optional<QString> scheduleId)
{
    return change(applying(&MutableSite::updateCategorySchedule, categoryId, scheduleId));
}

// Sets or clears the image and deletes the old file afterwards. The order matters: if the write
// fails, the site still refers to the old key, and its file must still exist.
QCoro::Task<void> SiteService::setCategoryImage(QString categoryId, std::optional<QString> imageKey)
{
    const std::optional<Site> current = currentSite();
    if (!current)
        throw NoCurrentSiteException();
    // Kept from before the wait, so the delete names this site even if another one becomes current
    // meanwhile.
    const QString siteId = current->id;
    // What the last run of the change found: the key it replaced.
    auto replaced = std::make_shared<std::optional<QString>>();
    // Named, and its task made before it is awaited: g++ 12 destroys the temporaries of a
    // co_await expression twice when the awaited task fails.
    SiteChange noteAndSet = [=](const Site& site) {
        // Looked up in each run and overwritten, so after a conflict the key is the one actually
        // replaced by the saved change. An unknown category resets it to none.
        const auto found = std::find_if(site.categories.begin(), site.categories.end(),
                                        [&](const Category& category) { return category.id == categoryId; });
        *replaced = found != site.categories.end() ? found->imgKey : std::nullopt;
        return MutableSite::updateCategoryImage(site, categoryId, imageKey);
    };
    QCoro::Task<Site> changing = mutate(std::move(noteAndSet));
    co_await std::move(changing);
    // Replacing a.png by b.png, or clearing it, deletes a.png. Setting a.png again deletes
    // nothing, since the file is still in use, and neither does a category that had no image.
    if (*replaced && *replaced != imageKey)
        co_await m_container.read(pubMediaServiceProvider).deleteQuietly(**replaced, siteId);
}

QCoro::Task<void> SiteService::addFilter(SiteFilter filter)
{
    return change(applying(&MutableSite::addFilter, filter));
}

// Found by its old name, because the filter passed in may carry a new one.
QCoro::Task<void> SiteService::updateFilter(QString oldName, SiteFilter filter)
{
    return change(applying(&MutableSite::updateFilter, oldName, filter));
}

QCoro::Task<void> SiteService::removeFilter(QString name)
{
    return change(applying(&MutableSite::removeFilter, name));
}

QCoro::Task<void> SiteService::updateFiltersSort(int from, int to)
{
    return change(applying(&MutableSite::updateFilterSort, from, to));
}

QCoro::Task<void> SiteService::addAdjustment(Adjustment adjustment)
{
    return change(applying(&MutableSite::addAdjustment, adjustment));
}

// No id is passed beside the adjustment, so the adjustment itself has to say which one it
// replaces.
QCoro::Task<void> SiteService::updateAdjustment(Adjustment adjustment)
{
    return change(applying(&MutableSite::updateAdjustment, adjustment));
}

QCoro::Task<void> SiteService::removeAdjustment(QString id)
{
    return change(applying(&MutableSite::removeAdjustment, id));
}

QCoro::Task<void> SiteService::addPrinter(Printer printer)
{
    return change(applying(&MutableSite::addPrinter, printer));
}

// As with adjustments, the printer is passed alone and has to identify itself.
QCoro::Task<void> SiteService::updatePrinter(Printer printer)
{
    return change(applying(&MutableSite::updatePrinter, printer));
}

QCoro::Task<void> SiteService::removePrinter(QString id)
{
    return change(applying(&MutableSite::removePrinter, id));
}

QCoro::Task<void> SiteService::addRegister(QString name)
{
    return change(applying(&MutableSite::addRegister, name));
}

QCoro::Task<void> SiteService::removeRegister(QString id)
{
    return change(applying(&MutableSite::removeRegister, id));
}

QCoro::Task<void> SiteService::renameRegister(QString id, QString name)
{
    return change(applying(&MutableSite::renameRegister, id, name));
}

QCoro::Task<void> SiteService::setRegisterOn(QString id, bool on, bool exclusive)
{
    return change(applying(&MutableSite::setRegisterOn, id, on, exclusive));
}

QCoro::Task<void> SiteService::setRegisterReceiptPrinter(QString id, std::optional<QString> printerId)
{
    return change(applying(&MutableSite::setRegisterReceiptPrinter, id, printerId));
}

QCoro::Task<void> SiteService::setRegisterOpensOnTables(QString id, bool opensOnTables)
{
    return change(applying(&MutableSite::setRegisterOpensOnTables, id, opensOnTables));
}

// Four flags of the same type follow each other and are passed on in the same order; a swapped
// pair would compile unnoticed.
QCoro::Task<void> SiteService::setRegistersWhenPaid(QSet<QString> ids, bool docketsAsPaymentStarts, bool docketsWhenPaid,
                                                    bool receiptsWhenPaid, bool docketsPrePrint)
{
    return change([=](const Site& site) {
        return MutableSite::setRegistersWhenPaid(site, ids, docketsAsPaymentStarts, docketsWhenPaid, receiptsWhenPaid,
                                                 docketsPrePrint);
    });
}

// This setter and those after it each edit one field through changeSettings, so two settings
// changed one after the other do not carry old values of each other along.
QCoro::Task<void> SiteService::updateDocketsPrePrint(bool on)
{
    return changeSettings([on](SiteSettings& s) { s.docketsPrePrint = on; });
}
QCoro::Task<void> SiteService::updateFastAdd(bool on)
{
    return changeSettings([on](SiteSettings& s) { s.fastAdd = on; });
}
QCoro::Task<void> SiteService::updateNewOrderSoundAlert(bool on)
{
    return changeSettings([on](SiteSettings& s) { s.newOrderSoundAlert = on; });
}
QCoro::Task<void> SiteService::updateAutoPrintOnlineOrders(bool on)
{
    return changeSettings([on](SiteSettings& s) { s.autoPrintOnlineOrders = on; });
}
QCoro::Task<void> SiteService::updateStockPricesIncludeTax(bool on)
{
    return changeSettings([on](SiteSettings& s) { s.stockPricesIncludeTax = on; });
}
QCoro::Task<void> SiteService::updateExpiryWarnDays(double days)
{
    return changeSettings([days](SiteSettings& s) { s.expiryWarnDays = days; });
}
QCoro::Task<void> SiteService::updateCountEveryDays(double days)
{
    return changeSettings([days](SiteSettings& s) { s.countEveryDays = days; });
}
QCoro::Task<void> SiteService::updateLowCoverDays(double days)
{
    return changeSettings([days](SiteSettings& s) { s.lowCoverDays = days; });
}
QCoro::Task<void> SiteService::updateCountFlagValue(double value)
{
    return changeSettings([value](SiteSettings& s) { s.countFlagValue = value; });
}
QCoro::Task<void> SiteService::updateCountFlagPct(double percent)
{
    return changeSettings([percent](SiteSettings& s) { s.countFlagPct = percent; });
}
QCoro::Task<void> SiteService::updateCostChangeTolerancePct(double percent)
{
    return changeSettings([percent](SiteSettings& s) { s.costChangeTolerancePct = percent; });
}
QCoro::Task<void> SiteService::updateTaxLabel(QString label)
{
    return changeSettings([label](SiteSettings& s) { s.taxLabel = label; });
}
// Takes a function from the old list to the new one instead of a finished list, so it is applied
// to the locations of the site handed in, again in each round. The result is normalised before it
// is stored.
QCoro::Task<void> SiteService::updateStockLocations(std::function<QStringList(const QStringList&)> change)
{
    // Inside this method change means the parameter, which hides the method of the same name.
    return changeSettings([change](SiteSettings& s) {
        s.stockLocations = MutableSite::normalisedStockLocations(change(s.stockLocations));
    });
}
// Works like the stock locations: the caller's function sees the current lists, and its result is
// normalised.
QCoro::Task<void> SiteService::updateSizeLists(std::function<QList<SizeList>(const QList<SizeList>&)> change)
{
    return changeSettings([change](SiteSettings& s) { s.sizeLists = MutableSite::normalisedSizeLists(change(s.sizeLists)); });
}

QCoro::Task<void> SiteService::updateSiteName(QString name)
{
    return change(applying(&MutableSite::updateSiteName, name));
}

QCoro::Task<void> SiteService::updatePrimaryFeature(SiteFeature feature)
{
    return change(settingField(&Site::primaryFeature, feature));
}

QCoro::Task<void> SiteService::updateVoucherDefaultExpiryDays(qint64 days)
{
    // The field is an optional, and the template takes its type from both arguments, so a bare
    // number of days would not compile.
    return change(settingField(&Site::voucherDefaultExpiryDays, std::optional<qint64>(days)));
}

// Not a coroutine, so a refusal is thrown by the call itself, before there is a task to await. A
// wrong code, found inside the change, comes out through the task.
QCoro::Task<void> SiteService::updateAccountingMapping(AccountMapping mapping)
{
    // Checked here, where the codes are written, not only by the route to the page.
    if (!m_container.read(permissionGuardProvider).canNow(Capability::openSettings))
        throw AppException(QStringLiteral("Only staff who may change the settings can change account codes."));
    return change([mapping](const Site& site) {
        for (const AccountMapping::Field& field : AccountMapping::fields()) {
            const QString& code = mapping.*field.code;
            // Only codes that differ from the stored ones are checked. A stored code that breaks
            // the rule does not stop someone from changing another one. A single bad code throws
            // before the copy is made, so no part of the mapping is saved.
            if (code != site.accounting.*field.code && !AccountMapping::isValidCode(code))
                throw AppException(AccountMapping::codeRule + QStringLiteral(": \"") + code + QLatin1Char('"'));
        }
        Site changed = site;
        changed.accounting = mapping;
        return changed;
    });
}

QCoro::Task<void> SiteService::recordJournalExport(JournalExport made)
{
    // The export stays in the closure and is only read there, so a repeated round adds the same
    // export to the newly fetched list.
    return change([made = std::move(made)](const Site& site) {
        Site changed = site;
        changed.journalExports = withExport(changed.journalExports, made);
        return changed;
    });
}

// Saves the sign-in mode and records in the audit log when PINs were switched off. The permission
// is judged inside the change, against the site about to be overwritten, not against what the page
// showed.
QCoro::Task<void> SiteService::setStaffSignIn(bool pickStaff, bool requireStaffAuth)
{
    // Without PINs no level is checked: only an Admin, or the owner through the account
    // password, may switch them off, and the switch is audited.
    const StaffEditor editor = currentStaffEditor(m_container);
    // Shared, because the change captures by value: a plain bool would be set in the closure's
    // copy and never be seen here.
    auto switchedOff = std::make_shared<bool>(false);
    QCoro::Task<void> changing = change([=](const Site& site) {
        if (const std::optional<QString> refusal = pinSwitchRefusal(editor, site.requireStaffAuth, !requireStaffAuth))
            throw StaffLevelRefusedException(*refusal);
        *switchedOff = site.requireStaffAuth && !requireStaffAuth;
        Site changed = site;
        changed.requireStaffAuth = requireStaffAuth;
        // Picking a name applies only without PINs. Asking for both stores requireStaffAuth as
        // true and pickStaff as false.
        changed.pickStaff = pickStaff && !requireStaffAuth;
        return changed;
    });
    co_await std::move(changing);
    // Logged after the write, so a refused or failed change leaves no entry. The flag is set only
    // when PINs go from on to off; saving with PINs already off logs nothing.
    if (*switchedOff) {
        QCoro::Task<void> logging =
            m_container.read(auditServiceProvider)
                .logEvent(AuditAction::siteConfigured,
                          QJsonObject{{"staffSignIn", pickStaff ? QStringLiteral("pickStaff") : QStringLiteral("none")},
                                      {"requireStaffAuth", false}});
        co_await std::move(logging);
    }
}

// The level in force is taken from the site handed in, so in each round the refusal is decided
// against the newest known level.
QCoro::Task<void> SiteService::setCapabilityRequirement(Capability capability, Permissions level)
{
    const StaffEditor editor = currentStaffEditor(m_container);
    QCoro::Task<void> changing = change([=](const Site& site) {
        if (const std::optional<QString> refusal = barLevelRefusal(
                editor, site.requireStaffAuth, shownBarLevel(capability, site.capabilityRequirements), level))
            throw StaffLevelRefusedException(*refusal);
        Site changed = site;
        // The index operator adds an entry when the capability has none yet.
        changed.capabilityRequirements[capability] = level;
        return changed;
    });
    co_await std::move(changing);
    // Runs only after the change was saved, and also when the new level equals the old one.
    co_await logBarLevel(m_container, capability, level);
}

// Replaces all requirements by the recommended set, all or nothing: one refused level throws
// before anything is written. Entries the preset does not contain are gone afterwards, as the
// whole map is replaced.
QCoro::Task<void> SiteService::applyRecommendedPreset()
{
    const StaffEditor editor = currentStaffEditor(m_container);
    const CapabilityRequirements preset = MutableSite::recommendedRequirements();
    // Filled by the change and read after the wait, hence shared.
    auto moved = std::make_shared<QList<std::pair<Capability, Permissions>>>();
    QCoro::Task<void> changing = change([=](const Site& site) {
        // A second round starts from an empty list; otherwise levels moved in a refused round
        // would be logged twice.
        moved->clear();
        for (const auto& [capability, level] : preset) {
            const Permissions stored = shownBarLevel(capability, site.capabilityRequirements);
            if (const std::optional<QString> refusal = barLevelRefusal(editor, site.requireStaffAuth, stored, level))
                throw StaffLevelRefusedException(*refusal);
            // Levels that already match are not logged. If three of ten differ, three entries
            // follow.
            if (stored != level)
                moved->append({capability, level});
        }
        Site changed = site;
        changed.capabilityRequirements = preset;
        return changed;
    });
    co_await std::move(changing);
    // One audit entry per moved level, written one after the other once the preset is saved.
    for (const auto& [capability, level] : *moved)
        co_await logBarLevel(m_container, capability, level);
}

QCoro::Task<void> SiteService::updateOnlinePaymentsEnabled(bool on)
{
    return change(switchingFeature(SiteFeature::onlinePayments, on));
}

QCoro::Task<void> SiteService::updateOnlineCheckoutEnabled(bool on)
{
    return change(switchingFeature(SiteFeature::onlineCheckout, on));
}

// Self-ordering brings online checkout with it when switched on. Switching it off leaves checkout
// as it is.
QCoro::Task<void> SiteService::updateSelfOrderEnabled(bool on)
{
    return change([=](const Site& site) {
        Site changed = site;
        changed.enabledFeatures = MutableSite::switchedFeature(site.enabledFeatures, SiteFeature::selfOrder, on);
        // Builds on the list from the line above, not on the site's own, or the switch just made
        // would be lost.
        if (on)
            changed.enabledFeatures = MutableSite::switchedFeature(changed.enabledFeatures, SiteFeature::onlineCheckout, true);
        return changed;
    });
}

}  // namespace brelvo

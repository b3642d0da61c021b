#pragma once

// The one writer of the site record: every change re-reads the stored site, applies a pure change
// function, writes it on the condition that nobody wrote since, repeats a conflict, then refreshes
// the device's cached copy and every reader.

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "exceptions/app_exception.h"
#include "features/settings/model/cashup.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace brelvo {

// The operator console's feature write found another feature set stored than the one it read.
class StaleSiteFeaturesException : public AppException {
public:
    StaleSiteFeaturesException(QList<SiteFeature> storedFeatures, QList<SiteFeature> expectedFeatures);

    const QList<SiteFeature>& storedFeatures() const { return m_storedFeatures; }
    const QList<SiteFeature>& expectedFeatures() const { return m_expectedFeatures; }
    // The stored features the console did not read, in stored order.
    QList<SiteFeature> addedSince() const { return addedSince(m_storedFeatures, m_expectedFeatures); }
    static QList<SiteFeature> addedSince(const QList<SiteFeature>& stored, const QList<SiteFeature>& expected);

private:
    QList<SiteFeature> m_storedFeatures;
    QList<SiteFeature> m_expectedFeatures;
};

// A change operation was asked of a device with no current site.
class NoCurrentSiteException : public AppException {
public:
    NoCurrentSiteException() : AppException(QStringLiteral("No site is open on this device")) {}
};

// A pure function from a site to its changed copy. It may run up to three times, on different
// copies, so it changes nothing else; what its last run noted is what counts.
using SiteChange = std::function<Site(const Site&)>;

class SiteService {
public:
    static constexpr int kAttempts = 3;
    static constexpr std::chrono::seconds kFetchLimit{15};

    explicit SiteService(ProviderContainer& container);

    // The site `currentSiteProvider` holds now, read once; none while it holds none.
    std::optional<Site> currentSite() const;
    // Every reader gets the site afresh: the stream first, then the site.
    void refreshSite();

    // The change protocol; the site as saved. Throws NoCurrentSiteException before anything is
    // fetched, SiteChangedException after the third conflict, and any other failure at once.
    QCoro::Task<Site> mutate(SiteChange change);
    // The write step: the versioned write, the cached copy, then the readers.
    QCoro::Task<Site> setSite(Site site);
    // Skipped only when the device preferences were never bound.
    void cacheSaved(const Site& site);

    // The operator console's write of any site's modules; checks the stored features first.
    QCoro::Task<void> updateFeatureConfiguration(QString accountId, QList<SiteFeature> expectedFeatures,
                                                 QList<SiteFeature> enabledFeatures, SiteFeature primaryFeature,
                                                 QString siteId, std::optional<SiteType> siteType,
                                                 std::optional<qint64> voucherDefaultExpiryDays);

    // The change operations: one run of the protocol each.
    QCoro::Task<void> addCategory(QString name, std::optional<QString> swatch = {}, std::optional<SwatchTone> tone = {},
                                  std::optional<double> taxRate = {});
    QCoro::Task<void> updateCategory(QString id, QString name, std::optional<QString> swatch,
                                     std::optional<double> taxRate, std::optional<SwatchTone> tone);
    QCoro::Task<void> removeCategory(QString id);
    QCoro::Task<void> updateCategorySort(int from, int to);
    QCoro::Task<void> saveCategorySortWeb(QList<Category> categories);
    QCoro::Task<void> setCategorySchedules(QMap<QString, std::optional<QString>> schedules);
    QCoro::Task<void> setCategorySchedule(QString categoryId, std::optional<QString> scheduleId);
    // Removes the replaced image from storage once the change is stored.
    QCoro::Task<void> setCategoryImage(QString categoryId, std::optional<QString> imageKey);

    QCoro::Task<void> addFilter(SiteFilter filter);
    QCoro::Task<void> updateFilter(QString oldName, SiteFilter filter);
    QCoro::Task<void> removeFilter(QString name);
    QCoro::Task<void> updateFiltersSort(int from, int to);

    QCoro::Task<void> addAdjustment(Adjustment adjustment);
    QCoro::Task<void> updateAdjustment(Adjustment adjustment);
    QCoro::Task<void> removeAdjustment(QString id);

    QCoro::Task<void> addPrinter(Printer printer);
    QCoro::Task<void> updatePrinter(Printer printer);
    QCoro::Task<void> removePrinter(QString id);

    // Stores the cash-up (create-only) and closes its register in one transaction, so a close
    // lands whole or not at all. A conflict is read again and retried; a register already
    // closed by this very cash-up is done, and one whose counted session ended is refused
    // (RegisterNotOpenException), so no retry or resend stores a second cash-up.
    QCoro::Task<Cashup> closeRegister(Cashup cashup, double amount);

    QCoro::Task<void> addRegister(QString name);
    QCoro::Task<void> removeRegister(QString id);
    QCoro::Task<void> renameRegister(QString id, QString name);
    QCoro::Task<void> setRegisterOn(QString id, bool on, bool exclusive);
    QCoro::Task<void> setRegisterReceiptPrinter(QString id, std::optional<QString> printerId);
    QCoro::Task<void> setRegisterOpensOnTables(QString id, bool opensOnTables);
    QCoro::Task<void> setRegistersWhenPaid(QSet<QString> ids, bool docketsAsPaymentStarts, bool docketsWhenPaid,
                                           bool receiptsWhenPaid, bool docketsPrePrint);

    QCoro::Task<void> updateDocketsPrePrint(bool on);
    QCoro::Task<void> updateFastAdd(bool on);
    QCoro::Task<void> updateNewOrderSoundAlert(bool on);
    QCoro::Task<void> updateAutoPrintOnlineOrders(bool on);
    QCoro::Task<void> updateStockPricesIncludeTax(bool on);
    QCoro::Task<void> updateExpiryWarnDays(double days);
    QCoro::Task<void> updateCountEveryDays(double days);
    QCoro::Task<void> updateLowCoverDays(double days);
    QCoro::Task<void> updateCountFlagValue(double value);
    QCoro::Task<void> updateCountFlagPct(double percent);
    QCoro::Task<void> updateCostChangeTolerancePct(double percent);
    QCoro::Task<void> updateTaxLabel(QString label);
    QCoro::Task<void> updateStockLocations(std::function<QStringList(const QStringList&)> change);
    QCoro::Task<void> updateSizeLists(std::function<QList<SizeList>(const QList<SizeList>&)> change);

    QCoro::Task<void> updateSiteName(QString name);
    QCoro::Task<void> updatePrimaryFeature(SiteFeature feature);
    QCoro::Task<void> updateVoucherDefaultExpiryDays(qint64 days);
    // The day's journal as exported, in place of an earlier export of that day; the oldest
    // beyond `kKeptJournalExports` go.
    QCoro::Task<void> recordJournalExport(JournalExport made);
    QCoro::Task<void> updateAccountingMapping(AccountMapping mapping);
    QCoro::Task<void> setStaffSignIn(bool pickStaff, bool requireStaffAuth);
    QCoro::Task<void> setCapabilityRequirement(Capability capability, Permissions level);
    QCoro::Task<void> applyRecommendedPreset();
    QCoro::Task<void> updateOnlinePaymentsEnabled(bool on);
    QCoro::Task<void> updateOnlineCheckoutEnabled(bool on);
    QCoro::Task<void> updateSelfOrderEnabled(bool on);

private:
    QCoro::Task<void> change(SiteChange function);
    QCoro::Task<void> changeSettings(std::function<void(SiteSettings&)> edit);

    // The stored site within the limit; none on failure, time-out or no record.
    QCoro::Task<std::optional<Site>> fetchWithinLimit(QString accountId, QString siteId);

    ProviderContainer& m_container;
    TaskScope m_tasks;  // last: goes first
};

inline const Provider<SiteService> siteServiceProvider{
    [](Ref& ref) { return std::make_unique<SiteService>(ref.container()); }};

}  // namespace brelvo

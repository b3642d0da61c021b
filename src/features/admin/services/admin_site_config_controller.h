#pragma once

// The configure page of one site: its features' words, what the page shows of a read of the site,
// the edits as they stand, and the save behind its button (the site service's, audited in the
// site's own trail). Widget-free: the page renders `state()` whenever
// `AdminSiteConfigPort::redraw` is called.

#include "base/async/cancellation_token.h"
#include "base/di/async_value.h"
#include "base/di/provider_container.h"
#include "core/audit/audit_service.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_user.h"
#include "features/admin/model/admin_log.h"
#include "features/admin/model/admin_user_summary.h"
#include "features/admin/model/site_last_activity.h"
#include "features/settings/data/site_remote_repository.h"
#include "features/settings/model/site.h"
#include "features/settings/services/site_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace brelvo {

struct AdminFeatureText {
    SiteFeature feature;
    QString label;
    QString description;
    QString landing;
};

// Every feature in its stored order, with what the page says of it.
inline const QList<AdminFeatureText>& adminFeatureTexts()
{
    static const QList<AdminFeatureText> features{
        {SiteFeature::pos, "Point of Sale", "POS screen, products, sales, payments", "Lands on: /"},
        {SiteFeature::foodSafety, "Food Safety", "Temperature monitoring, compliance tracking",
         "Lands on: /food-safety"},
        {SiteFeature::inventory, "Inventory",
         "Stock on hand, counts, wastage, recipes and margins. Inert until a product has Track stock switched on.",
         "Lands on: /inventory"},
        {SiteFeature::customers, "Customers", "Customer management and transaction history", "Lands on: /customers"},
        {SiteFeature::reporting, "Reports", "Sales reports, analytics, dashboards", "Lands on: /reports"},
        {SiteFeature::payroll, "Payroll", "Staff time tracking and payroll (upsell feature)", "Lands on: /payroll"},
        {SiteFeature::vouchers, "Vouchers", "Gift voucher issuance and redemption", "Lands on: /vouchers"},
        {SiteFeature::laybys, "Laybys", "Layby/layaway payment plans", "Lands on: /laybys"},
        {SiteFeature::loyalty, "Loyalty", "Stamp programs: earning and redeeming rewards",
         "Lands on: /settings/loyalty-programs"},
        {SiteFeature::selfOrder, "Self-Ordering",
         QString::fromUtf8("Public customer ordering (PWA) — catalog + orders"),
         "Customer PWA (not a POS landing page)"},
        {SiteFeature::onlineCheckout, "Taking Orders",
         "Customers may actually place an order. Off leaves the storefront browsable but closed.",
         "Storefront checkout (not a POS landing page)"},
        {SiteFeature::onlinePayments, "Online Payments",
         "Card payment at online checkout, into the merchant's own Stripe account. Also needs their Stripe connection "
         "to be active.",
         "Storefront checkout (not a POS landing page)"},
        {SiteFeature::advisor, "Briefing",
         "A short ranked list of what needs attention, read from figures the shop already has. Off by default; also "
         "the per-site kill switch.",
         "Opens /advisor from the app bar (not a POS landing page)"},
        {SiteFeature::rostering, "Rostering",
         "Staff availability, the week grid, publish and share. Off by default; nothing changes for a site until it "
         "is on.",
         "Lands on: /roster"},
    };
    return features;
}

inline const AdminFeatureText& adminFeatureText(SiteFeature feature)
{
    return adminFeatureTexts().at(int(feature));
}

// The site types the page offers, "Not Set" first.
inline const QList<std::optional<SiteType>>& adminSiteTypes()
{
    static const QList<std::optional<SiteType>> types{std::nullopt, SiteType::restaurant, SiteType::coldStorage,
                                                      SiteType::retail, SiteType::custom};
    return types;
}

inline QString adminSiteTypeLabel(std::optional<SiteType> type)
{
    if (!type)
        return QStringLiteral("Not Set");
    switch (*type) {
    case SiteType::restaurant: return QStringLiteral("Restaurant");
    case SiteType::coldStorage: return QStringLiteral("Cold Storage");
    case SiteType::retail: return QStringLiteral("Retail");
    case SiteType::custom: return QStringLiteral("Custom");
    }
    return {};
}

// "Last used: ..." for the activity read (none: still loading), in the zone's calendar.
inline QString adminLastUsedText(const std::optional<SiteLastActivity>& activity, bool failed, const QDateTime& now)
{
    if (failed)
        return QStringLiteral("Last used: unavailable");
    if (!activity)
        return QStringLiteral("Last used: ...");
    if (activity->isEmpty())
        return QStringLiteral("Last used: no recorded transactions");
    const QTimeZone zone = now.timeZone();
    const QDateTime local = activity->time->toTimeZone(zone);
    const qint64 days = local.secsTo(now) / 86400;
    const QString age = days == 1  ? QStringLiteral("yesterday")
                        : days > 1 ? QString::number(days) + QStringLiteral(" days ago")
                                   : QStringLiteral("today");
    return QStringLiteral("Last used: ") + formatAdminDate(local, zone) + QStringLiteral(" (") + age
           + QStringLiteral(", ") + activity->domain.value_or(QString()).toLower() + QLatin1Char(')');
}

// What the page shows for a read of the site: the form once the site is in, a site gone as its
// own page, another failure in one sentence.
struct AdminSiteConfigBody {
    enum class Shows { loading, form, notFound, failed };
    Shows shows = Shows::loading;
    QString failure{};  // failed

    static AdminSiteConfigBody of(const AsyncValue<Site>& read)
    {
        if (read.latestValue())
            return {.shows = Shows::form};
        const std::exception_ptr error = read.latestError();
        if (!error)
            return {};
        try {
            std::rethrow_exception(error);
        } catch (const SiteNotFoundException&) {
            return {.shows = Shows::notFound};
        } catch (...) {
        }
        return {.shows = Shows::failed,
                .failure = staffSentence(error, QStringLiteral("Couldn't load the site."), lcAdmin())};
    }
};

// The configure page's edits: ticking adds at the end (and makes a first primary), unticking the
// primary moves it to the first feature left.
struct AdminSiteConfigState {
    std::optional<SiteType> siteType;
    QList<SiteFeature> enabled;
    QList<SiteFeature> expected;
    std::optional<SiteFeature> primary;
    std::optional<qint64> expiryDays;
    bool saving = false;
    std::optional<QString> error;

    static AdminSiteConfigState of(const Site& site)
    {
        AdminSiteConfigState state;
        state.siteType = site.siteType;
        state.enabled = site.enabledFeatures;
        state.expected = site.enabledFeatures;
        state.primary = site.primaryFeature;
        state.expiryDays = site.voucherDefaultExpiryDays;
        return state;
    }
    void tick(SiteFeature feature)
    {
        if (enabled.contains(feature))
            return;
        enabled.append(feature);
        if (!primary)
            primary = feature;
    }
    void untick(SiteFeature feature)
    {
        enabled.removeAll(feature);
        if (primary == feature)
            primary = enabled.isEmpty() ? std::nullopt : std::optional<SiteFeature>(enabled.first());
    }
    // After a stale save: the stored features, the primary kept only when among them.
    void takeStored(const QList<SiteFeature>& stored)
    {
        enabled = stored;
        expected = stored;
        if (!primary || !enabled.contains(*primary))
            primary = enabled.isEmpty() ? std::nullopt : std::optional<SiteFeature>(enabled.first());
    }
    bool canSave() const { return !enabled.isEmpty() && primary && !saving; }
    bool showsVouchers() const { return enabled.contains(SiteFeature::vouchers); }
    QString saveLabel() const { return saving ? QStringLiteral("Saving...") : QStringLiteral("Save Configuration"); }
};

// What the controller asks of the page it serves.
class AdminSiteConfigPort {
public:
    virtual ~AdminSiteConfigPort() = default;
    virtual void redraw() = 0;
    // The configuration is stored: the page says so and leaves.
    virtual void saved() = 0;
};

class AdminSiteConfigController {
public:
    AdminSiteConfigController(ProviderContainer& container, QString siteId, AdminSiteConfigPort& screen)
        : m_container(container), m_siteId(std::move(siteId)), m_screen(screen)
    {
    }

    const AdminSiteConfigState& state() const { return m_state; }
    const std::optional<Site>& site() const { return m_site; }

    // The site as read; the edits start from the first read and are kept across later ones.
    void showSite(const Site& site)
    {
        if (!m_site)
            m_state = AdminSiteConfigState::of(site);
        m_site = site;
    }
    void chooseType(std::optional<SiteType> type) { m_state.siteType = type; }
    void setFeature(SiteFeature feature, bool on)
    {
        if (on)
            m_state.tick(feature);
        else
            m_state.untick(feature);
        // An emptied set is filled again from the site as read.
        if (m_state.enabled.isEmpty() && m_site && !m_site->enabledFeatures.isEmpty()) {
            const std::optional<QString> error = m_state.error;
            m_state = AdminSiteConfigState::of(*m_site);
            m_state.error = error;
        }
    }
    void choosePrimary(SiteFeature feature) { m_state.primary = feature; }
    // Days as typed: none unless a whole number.
    void typeExpiry(const QString& text)
    {
        bool whole = false;
        const qint64 days = text.trimmed().toLongLong(&whole);
        m_state.expiryDays = whole ? std::optional<qint64>(days) : std::nullopt;
    }

    // Stores the edits over the features as read; a change made meanwhile elsewhere is taken in
    // and said, any other failure said in one sentence. After `alive` is cancelled (the page
    // went) nothing of the controller is touched; the audit line and the sites' list still are.
    QCoro::Task<void> save(CancellationToken alive)
    {
        if (!m_state.canSave() || !m_site)
            co_return;
        m_state.saving = true;
        m_state.error.reset();
        m_screen.redraw();
        ProviderContainer& container = m_container;
        const QString siteId = m_siteId;
        const AdminSiteConfigState sent = m_state;
        const Site site = *m_site;
        std::exception_ptr failure;
        try {
            co_await container.read(siteServiceProvider)
                .updateFeatureConfiguration(site.accountId, sent.expected, sent.enabled, *sent.primary, siteId,
                                            sent.siteType, sent.expiryDays);
        } catch (const StaleSiteFeaturesException& stale) {
            if (alive) {
                m_state.saving = false;
                m_state.error = stale.userMessage();
                m_state.takeStored(stale.storedFeatures());
                m_screen.redraw();
            }
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (alive) {
                m_state.saving = false;
                m_state.error = failureAfterLead(QStringLiteral("Failed to save: "), failure);
                m_screen.redraw();
            }
            co_return;
        }
        const std::optional<AppUser>* user = container.read(currentUserProvider).latestValue();
        if (user && *user) {
            QJsonArray features;
            for (SiteFeature feature : sent.enabled)
                features.append(siteFeatureName(feature));
            co_await container.read(auditServiceProvider)
                .logEventFor({siteId, site.accountId}, AuditAction::siteConfigured,
                             {{"siteName", site.name},
                              {"siteType", sent.siteType ? QJsonValue(siteTypeName(*sent.siteType)) : QJsonValue()},
                              {"enabledFeatures", features},
                              {"primaryFeature", siteFeatureName(*sent.primary)},
                              {"voucherDefaultExpiryDays",
                               sent.expiryDays ? QJsonValue(double(*sent.expiryDays)) : QJsonValue()},
                              {"adminUser", (*user)->email}},
                             QStringLiteral("SITE"), siteId);
        }
        allSitesFutureProvider.invalidateAll(container);
        if (!alive)
            co_return;
        m_state.saving = false;
        m_screen.saved();
    }

private:
    ProviderContainer& m_container;
    QString m_siteId;
    AdminSiteConfigPort& m_screen;
    std::optional<Site> m_site;
    AdminSiteConfigState m_state;
};

}  // namespace brelvo

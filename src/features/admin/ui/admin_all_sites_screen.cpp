/*
 * Shows the operators' list of sites with a search, a feature filter and a sort, and works out the
 * rows, the count and the filter options from one stored read. The constructor builds the widgets
 * first and then watches the sites' provider; a read that arrives goes through the data view's
 * sink to setSites(), which stores it and calls refresh(). Typing, sorting, filtering and clearing
 * change only their own piece of state and end in refresh() too, so it is the one place where the
 * page is brought in line. Nothing is fetched again until the refresh button invalidates the
 * provider.
 */
#include "features/admin/ui/admin_all_sites_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/async_data_view.h"
#include "utils/logging_providers.h"
#include "features/admin/model/admin_user_summary.h"
#include "features/admin/ui/widgets/admin_components.h"
#include "features/settings/data/site_remote_repository.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "utils/string_extensions.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kAdminSiteRowHeight = 56;

std::optional<QDateTime> adminSiteCreated(const Site& site)
{
    return parseAdminDate(site.created, QTimeZone::utc());
}

bool adminSiteOlder(const Site& a, const Site& b)
{
    const std::optional<QDateTime> first = adminSiteCreated(a);
    const std::optional<QDateTime> second = adminSiteCreated(b);
    if (!first || !second)
        return compareSiteNames(a, b);
    return *first < *second;
}

}  // namespace

// Filters into a new list and leaves `sites` as it was. The feature is compared with a site's
// primary one, so a site that merely has it enabled does not match; no feature lets every primary
// through.
QList<Site> adminVisibleSites(const QList<Site>& sites, const QString& query, std::optional<SiteFeature> feature,
                              AdminSiteSort sort)
{
    QList<Site> shown;
    for (const Site& site : sites) {
        if (matchSite(site, query) && (!feature || site.primaryFeature == *feature))
            shown.append(site);
    }
    switch (sort) {
    case AdminSiteSort::name: std::stable_sort(shown.begin(), shown.end(), &compareSiteNames); break;
    case AdminSiteSort::oldest: std::stable_sort(shown.begin(), shown.end(), &adminSiteOlder); break;
    // Swapping the arguments, rather than negating the result, keeps the comparison strict: of two
    // sites created at the same moment neither comes first, and the stable sort leaves them in
    // their incoming order.
    case AdminSiteSort::newest:
        std::stable_sort(shown.begin(), shown.end(), [](const Site& a, const Site& b) { return adminSiteOlder(b, a); });
        break;
    }
    return shown;
}

// `filtered` is passed in, not derived from the numbers: a filter that matches all 12 of 12 sites
// still gives the "12 of " lead. Unfiltered, `shown` is ignored.
QString adminSitesCountText(int shown, int total, bool filtered)
{
    if (filtered)
        return QStringLiteral("%1 of ").arg(shown) + countOf(total, QStringLiteral("site"));
    return countOf(total, QStringLiteral("site"));
}

AdminAllSitesScreen::AdminAllSitesScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container)
{
    setObjectName(QStringLiteral("AdminAllSitesScreen"));
    m_sort = new QComboBox;
    m_sort->setObjectName(QStringLiteral("siteSort"));
    // The order must match AdminSiteSort, because refresh() casts the index to it. The items go in
    // before the signal is connected: the first one moves the index from -1 to 0, which would
    // otherwise run refresh() before the page and search bar exist.
    m_sort->addItems({tr("Name"), tr("Newest"), tr("Oldest")});
    connect(m_sort, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    m_search = new AdminSearchBar(tr("Search by name, site id or account id"),
                                  [this](const QString& text) {
                                      m_query = text;
                                      refresh();
                                  },
                                  m_sort);

    auto* create = new QPushButton(posIcon(PosIcon::add, TextTone::onAccent), tr("Create site"));
    create->setObjectName(QStringLiteral("createSite"));
    create->setProperty("primary", true);
    connect(create, &QPushButton::clicked, this,
            [this] { m_container.read(appRouterProvider).goNamed(QStringLiteral("adminCreateSite")); });
    auto* reload = new QToolButton;
    reload->setObjectName(QStringLiteral("refresh"));
    reload->setIcon(posIcon(PosIcon::refresh));
    reload->setToolTip(tr("Refresh"));
    reload->setAutoRaise(true);
    connect(reload, &QToolButton::clicked, this, [this] { allSitesFutureProvider.invalidateAll(m_container); });

    m_content = new QStackedWidget;
    m_list = new AdminRowList<AdminSiteRowLook>(
        [](const AdminSiteRowLook& look) { return look.site.id; },
        [this](const AdminSiteRowLook& look) { return new AdminSiteRow(m_container, look.site); }, kAdminSiteRowHeight);
    m_list->setObjectName(QStringLiteral("siteRows"));
    m_content->addWidget(m_list);
    auto* view = new AsyncDataView<QList<Site>>(
        [this] { return new AdminDataSink<QList<Site>>([this](const QList<Site>& sites) { setSites(sites); }); },
        &m_container.read(debugLoggerProvider));
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(view, 1);
    bodyColumn->addWidget(m_content, 1);
    m_page = new AdminPageBody(tr("Sites"), {create, reload}, m_search, body, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    // The value is set first because shows() is asked about its outcome. Then exactly one of the
    // view and the content stack is visible, and that one gets the body's whole height.
    m_consumer.watch(allSitesFutureProvider(AllSitesQuery{}), [this, view](const AsyncValue<QList<Site>>& value) {
        view->setValue(value);
        const bool data = view->shows() == AsyncDataViewBase::Shows::data;
        view->setVisible(!data);
        m_content->setVisible(data);
    });
    refresh();
}

AdminAllSitesScreen::~AdminAllSitesScreen() = default;

void AdminAllSitesScreen::setSites(const QList<Site>& sites)
{
    m_sites = sites;
    refresh();
}

void AdminAllSitesScreen::clearFilters()
{
    // The query is also emptied directly, so the refresh below does not depend on whether the
    // field's own callback has run. The sort stays as chosen.
    m_search->field()->clear();
    m_query.clear();
    m_feature.reset();
    refresh();
}

void AdminAllSitesScreen::refresh()
{
    // A query of spaces alone does not count as a filter.
    const bool filtered = !m_query.trimmed().isEmpty() || m_feature;
    // No read yet is different from a read with no sites, which goes on to the empty state below.
    if (!m_sites) {
        m_page->setSubtitle(std::nullopt);
        m_search->setFilters({}, std::nullopt, {});
        return;
    }
    // Leaves out the chosen feature, so each option counts what the query matches under it,
    // whichever one is selected. The order is irrelevant here, as this list is only counted.
    const QList<Site> matched = adminVisibleSites(*m_sites, m_query, std::nullopt, AdminSiteSort::name);
    const QList<Site> shown =
        adminVisibleSites(*m_sites, m_query, m_feature, static_cast<AdminSiteSort>(m_sort->currentIndex()));
    m_page->setSubtitle(adminSitesCountText(int(shown.size()), int(m_sites->size()), filtered));

    QList<AdminFilterOption> options;
    // The bound takes `rostering` as the last feature; one declared after it would get no option.
    for (int value = 0; value <= int(SiteFeature::rostering); ++value) {
        const auto feature = static_cast<SiteFeature>(value);
        // Looks at all sites, not the matched ones: with 4 sites under a feature and a query
        // matching none of them, its option stays, with a count of 0.
        const bool present = std::any_of(m_sites->begin(), m_sites->end(),
                                         [&](const Site& site) { return site.primaryFeature == feature; });
        if (!present)
            continue;
        const int count = int(std::count_if(matched.begin(), matched.end(),
                                             [&](const Site& site) { return site.primaryFeature == feature; }));
        options.append({siteFeatureName(feature), adminFeatureLabel(feature), count});
    }
    m_search->setFilters(options, m_feature ? std::optional<QString>(siteFeatureName(*m_feature)) : std::nullopt,
                         [this](const std::optional<QString>& value) {
                             m_feature = value ? siteFeatureFromName(*value) : std::nullopt;
                             refresh();
                         });

    QList<AdminSiteRowLook> looks;
    for (const Site& site : shown)
        looks.append({site});
    m_list->setRecords(looks);
    if (m_empty) {
        m_content->removeWidget(m_empty);
        // Deferred deletion matters because the Clear button inside this widget can be what led
        // here, through clearFilters(), with its click still being handled. The widget is built
        // anew each time, since its text and button depend on `filtered`.
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    if (shown.isEmpty()) {
        m_empty = filtered ? adminEmptyState(PosIcon::storefront, tr("No sites match your search"), QString(),
                                             tr("Clear"), [this] { clearFilters(); })
                           : adminEmptyState(PosIcon::storefront, tr("No sites found"), QString(), QString(), {});
        m_content->addWidget(m_empty);
        m_content->setCurrentWidget(m_empty);
    } else {
        m_content->setCurrentWidget(m_list);
    }
}

}  // namespace brelvo

#include "features/admin/ui/admin_dashboard_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/clear_layout.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/status_banner.h"
#include "core/theme/text_role.h"
#include "features/admin/data/admin_users_repository.h"
#include "features/admin/ui/admin_site_row.h"
#include "features/admin/ui/admin_user_row.h"
#include "features/admin/ui/widgets/admin_components.h"
#include "features/settings/data/site_remote_repository.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "utils/logging_providers.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

using namespace std::chrono_literals;

constexpr auto kAdminThirtyDays = std::chrono::seconds(2592000);
constexpr auto kAdminSevenDays = std::chrono::seconds(604800);

QLabel* dashboardTitle(const QString& text)
{
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::titleMedium);
    label->setContentsMargins(0, 12, 0, 4);
    return label;
}

// A section of the search results: its header, the shared loading or failure view while its list
// has not loaded, then the no-match line or its rows. The rows stay between keystrokes: only the
// texts and records change.
template <typename Value>
bool showDashboardSection(QWidget* results, const char* name, const QString& title, const AsyncValue<Value>& value,
                          const std::function<int(const Value&)>& fill, const QString& noMatch)
{
    auto* header = results->findChild<QLabel*>(QLatin1String(name));
    auto* state = static_cast<AsyncDataView<Value>*>(
        results->findChild<AsyncDataViewBase*>(QLatin1String(name) + QStringLiteral("State")));
    auto* none = results->findChild<QLabel*>(QLatin1String(name) + QStringLiteral("None"));
    state->setValue(value);
    const bool loaded = state->shows() == AsyncDataViewBase::Shows::data;
    state->setVisible(!loaded);
    const int found = loaded ? fill(*value.latestValue()) : 0;
    header->setText(loaded ? title + QStringLiteral(" (") + QString::number(found) + QLatin1Char(')') : title);
    none->setText(noMatch);
    none->setVisible(loaded && found == 0);
    return loaded;
}

}  // namespace

int adminCountWithin(const QList<std::optional<QDateTime>>& times, std::chrono::seconds window, const QDateTime& now)
{
    const QDateTime cutOff = now.addSecs(-window.count());
    return int(std::count_if(times.begin(), times.end(),
                             [&](const std::optional<QDateTime>& time) { return time && *time > cutOff; }));
}

std::optional<QString> adminTopPrimaryFeature(const QList<Site>& sites)
{
    if (sites.isEmpty())
        return std::nullopt;
    QList<std::pair<SiteFeature, int>> counts;
    for (const Site& site : sites) {
        auto found = std::find_if(counts.begin(), counts.end(),
                                  [&](const auto& entry) { return entry.first == site.primaryFeature; });
        if (found == counts.end())
            counts.append({site.primaryFeature, 1});
        else
            ++found->second;
    }
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > best->second)
            best = it;
    return QStringLiteral("Mostly ") + siteFeatureName(best->first) + QStringLiteral(" (")
           + QString::number(best->second) + QLatin1Char(')');
}

AdminDashboardScreen::AdminDashboardScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container)
{
    setObjectName(QStringLiteral("AdminDashboardScreen"));
    m_search = new AdminSearchBar(tr("Find a site or user"),
                                  [this](const QString& text) {
                                      m_query = text;
                                      refresh();
                                  },
                                  nullptr, true);
    auto* reload = new QToolButton;
    reload->setObjectName(QStringLiteral("refresh"));
    reload->setIcon(posIcon(PosIcon::refresh));
    reload->setToolTip(tr("Refresh"));
    reload->setAutoRaise(true);
    connect(reload, &QToolButton::clicked, this, [this] {
        allSitesFutureProvider.invalidateAll(m_container);
        m_container.invalidate(adminAllUsersProvider);
    });

    m_body = new QStackedWidget;
    m_figures = new QWidget;
    m_figures->setObjectName(QStringLiteral("figures"));
    m_figuresColumn = new QVBoxLayout(m_figures);
    m_figuresColumn->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(adminScroll(m_figures));
    m_results = new QWidget;
    m_results->setObjectName(QStringLiteral("results"));
    m_resultsColumn = new QVBoxLayout(m_results);
    m_resultsColumn->setContentsMargins(0, 0, 0, 0);
    m_resultsColumn->setSpacing(0);
    m_body->addWidget(adminScroll(m_results));

    auto* page = new AdminPageBody(tr("Overview"), {reload}, m_search, m_body, this);
    page->setSubtitle(tr("Brelvo back office - all accounts"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    m_consumer.watch(allSitesFutureProvider(AllSitesQuery{}), [this](const AsyncValue<QList<Site>>& value) {
        m_sites = value;
        refresh();
    });
    m_consumer.watch(adminAllUsersProvider, [this](const AsyncValue<AdminUserDirectory>& value) {
        m_users = value;
        refresh();
    });
    refresh();
}

AdminDashboardScreen::~AdminDashboardScreen() = default;

bool AdminDashboardScreen::showsResults() const
{
    return m_body->currentIndex() == 1;
}

void AdminDashboardScreen::refresh()
{
    const bool searching = !m_query.trimmed().isEmpty();
    m_body->setCurrentIndex(searching ? 1 : 0);
    if (searching)
        fillResults();
    else
        fillFigures();
}

void AdminDashboardScreen::fillFigures()
{
    clearLayout(m_figuresColumn);
    DebugLoggerService* logger = &m_container.read(debugLoggerProvider);
    const Clock& clock = m_container.read(clockProvider);
    const QDateTime now = clock.now();
    const QTimeZone zone = clock.timeZone();
    const auto go = [this](const char* route) {
        return [this, route] { m_container.read(appRouterProvider).goNamed(QLatin1String(route)); };
    };
    const auto cardRow = [](QList<QWidget*> cards) {
        auto* box = new QWidget;
        auto* flow = new FlowLayout(12, 12, box);
        flow->setContentsMargins(0, 0, 0, 0);
        for (QWidget* card : cards)
            flow->addWidget(card);
        return box;
    };

    m_figuresColumn->addWidget(dashboardTitle(tr("Sites")));
    auto* sites = new AsyncDataView<QList<Site>>(
        [] { return new AdminDataSink<QList<Site>>([](const QList<Site>&) {}); },
        logger);
    sites->setValue(m_sites);
    if (const QList<Site>* list = m_sites.latestValue(); list && sites->shows() == AsyncDataViewBase::Shows::data) {
        QList<std::optional<QDateTime>> created;
        for (const Site& site : *list)
            created.append(parseAdminDate(site.created, zone));
        const QString total = QString::number(list->size());
        m_figuresColumn->addWidget(cardRow(
            {new AdminStatCard(tr("Total sites"), total, PosIcon::storefront, std::nullopt, go("adminSites")),
             new AdminStatCard(tr("New in last 30 days"),
                               QString::number(adminCountWithin(created, kAdminThirtyDays, now)), PosIcon::arrowUpward,
                               tr("Signed up recently"), go("adminSites")),
             new AdminStatCard(tr("New in last 7 days"), QString::number(adminCountWithin(created, kAdminSevenDays, now)),
                               PosIcon::arrowUpward, std::nullopt, go("adminSites")),
             new AdminStatCard(tr("With a primary feature set"), total, PosIcon::starOutline,
                               adminTopPrimaryFeature(*list), go("adminSites"))}));
        delete sites;
    } else {
        m_figuresColumn->addWidget(sites);
    }
    m_figuresColumn->addSpacing(24);

    m_figuresColumn->addWidget(dashboardTitle(tr("Users")));
    auto* users = new AsyncDataView<AdminUserDirectory>(
        [] { return new AdminDataSink<AdminUserDirectory>([](const AdminUserDirectory&) {}); }, logger);
    users->setValue(m_users);
    if (const AdminUserDirectory* directory = m_users.latestValue();
        directory && users->shows() == AsyncDataViewBase::Shows::data) {
        if (directory->truncated) {
            auto* notice = new StatusBanner(StatusTone::actionRequired, kAdminListIncomplete);
            notice->setObjectName(QStringLiteral("listIncomplete"));
            m_figuresColumn->addWidget(notice);
        }
        QList<std::optional<QDateTime>> created;
        int noSite = 0;
        int multiSite = 0;
        for (const AdminUserSummary& user : directory->users) {
            created.append(user.createdDate(zone));
            noSite += user.sites.isEmpty() ? 1 : 0;
            multiSite += user.siteCount() > 1 ? 1 : 0;
        }
        m_figuresColumn->addWidget(cardRow(
            {new AdminStatCard(tr("Total users"), QString::number(directory->users.size()), PosIcon::person,
                               std::nullopt, go("adminUsers")),
             new AdminStatCard(tr("New in last 30 days"),
                               QString::number(adminCountWithin(created, kAdminThirtyDays, now)), PosIcon::arrowUpward,
                               std::nullopt, go("adminUsers")),
             new AdminStatCard(tr("Users with no site"), QString::number(noSite), PosIcon::personOutline,
                               tr("Signed up, never provisioned"), go("adminUsers")),
             new AdminStatCard(tr("Multi-site users"), QString::number(multiSite), PosIcon::store, std::nullopt,
                               go("adminUsers"))}));
        delete users;
    } else {
        m_figuresColumn->addWidget(users);
    }
    m_figuresColumn->addSpacing(24);

    m_figuresColumn->addWidget(dashboardTitle(tr("Activity")));
    auto* note = new QLabel(tr("Last-active tracking is not recorded yet; these land with a later task."));
    note->setWordWrap(true);
    setTextRole(note, TextRole::bodySmall, TextTone::muted);
    m_figuresColumn->addWidget(note);
    m_figuresColumn->addSpacing(12);
    m_figuresColumn->addWidget(cardRow(
        {new AdminStatCard(tr("Active in last 7 days"), QStringLiteral("-"), PosIcon::lightbulb, tr("Coming soon"), {}, true),
         new AdminStatCard(tr("Active in last 30 days"), QStringLiteral("-"), PosIcon::history, tr("Coming soon"), {}, true),
         new AdminStatCard(tr("Highest volume sites"), QStringLiteral("-"), PosIcon::arrowUpward, tr("Coming soon"), {}, true),
         new AdminStatCard(tr("Dormant sites"), QStringLiteral("-"), PosIcon::hourglass, tr("Coming soon"), {}, true)}));
    m_figuresColumn->addSpacing(24);
    m_figuresColumn->addStretch(1);
}

void AdminDashboardScreen::fillResults()
{
    const char* kSitesKey = "sitesSection";
    const char* kUsersKey = "usersSection";
    if (!m_results->findChild<QLabel*>(QLatin1String(kSitesKey))) {
        DebugLoggerService* logger = &m_container.read(debugLoggerProvider);
        const auto section = [this](const char* name, QWidget* state, QWidget* rows) {
            auto* header = dashboardTitle(QString());
            header->setObjectName(QLatin1String(name));
            m_resultsColumn->addWidget(header);
            state->setObjectName(QLatin1String(name) + QStringLiteral("State"));
            m_resultsColumn->addWidget(state);
            auto* none = new QLabel;
            none->setObjectName(QLatin1String(name) + QStringLiteral("None"));
            setTextRole(none, TextRole::bodySmall, TextTone::muted);
            m_resultsColumn->addWidget(none);
            m_resultsColumn->addWidget(rows);
        };
        auto* siteRows = new AdminRowList<AdminSiteRowLook>(
            [](const AdminSiteRowLook& look) { return look.site.id; },
            [this](const AdminSiteRowLook& look) { return new AdminSiteRow(m_container, look.site); }, 56);
        siteRows->setObjectName(QStringLiteral("siteResults"));
        siteRows->setFitsRows(true);
        section(kSitesKey,
                new AsyncDataView<QList<Site>>(
                    [] { return new AdminDataSink<QList<Site>>([](const QList<Site>&) {}); }, logger),
                siteRows);
        auto* userRows = new AdminRowList<AdminUserSummary>(
            [](const AdminUserSummary& user) { return user.userId; },
            [this](const AdminUserSummary& user) { return new AdminUserRow(m_container, user); }, 60);
        userRows->setObjectName(QStringLiteral("userResults"));
        userRows->setFitsRows(true);
        section(kUsersKey,
                new AsyncDataView<AdminUserDirectory>(
                    [] { return new AdminDataSink<AdminUserDirectory>([](const AdminUserDirectory&) {}); }, logger),
                userRows);
        m_resultsColumn->addStretch(1);
    }
    auto* siteRows = static_cast<AdminRowList<AdminSiteRowLook>*>(m_results->findChild<RowListView*>(QStringLiteral("siteResults")));
    auto* userRows = static_cast<AdminRowList<AdminUserSummary>*>(m_results->findChild<RowListView*>(QStringLiteral("userResults")));
    if (!showDashboardSection<QList<Site>>(m_results, kSitesKey, tr("Sites"), m_sites,
        [&](const QList<Site>& sites) {
            QList<AdminSiteRowLook> looks;
            for (const Site& site : rankMatches<Site>(sites, m_query, &matchSite, &compareSiteNames))
                looks.append({site});
            siteRows->setRecords(looks);
            return int(looks.size());
        },
        tr("No sites match")))
        siteRows->setRecords({});
    if (!showDashboardSection<AdminUserDirectory>(m_results, kUsersKey, tr("Users"), m_users,
        [&](const AdminUserDirectory& directory) {
            const QList<AdminUserSummary> ranked =
                rankMatches<AdminUserSummary>(directory.users, m_query, &matchUser, &compareUserNames);
            userRows->setRecords(ranked);
            return int(ranked.size());
        },
        tr("No users match")))
        userRows->setRecords({});
}

}  // namespace brelvo

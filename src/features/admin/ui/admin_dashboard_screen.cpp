#include "features/admin/ui/admin_dashboard_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/keyed_widgets.h"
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

// One figure's card as it shows; a card whose look is unchanged stays.
struct AdminStatLook {
    QString label;
    QString value;
    PosIcon icon = PosIcon::storefront;
    std::optional<QString> hint;
    QString route;
    bool operator==(const AdminStatLook&) const = default;
};

// A run of figures' cards over one list: the loading or failure view until the list has loaded,
// then the cards, updated in place as the list is read again.
template <typename Value>
class AdminFigureRow {
public:
    AdminFigureRow(QVBoxLayout* column, DebugLoggerService* logger)
        : m_state(new AsyncDataView<Value>([] { return new AdminDataSink<Value>([](const Value&) {}); }, logger)),
          m_box(new QWidget)
    {
        column->addWidget(m_state);
        auto* flow = new FlowLayout(12, 12, m_box);
        flow->setContentsMargins(0, 0, 0, 0);
        m_cards = std::make_unique<KeyedLooks<AdminStatCard, AdminStatLook>>(flow);
        column->addWidget(m_box);
    }

    // The loaded value, none while the state view shows instead.
    const Value* show(const AsyncValue<Value>& value)
    {
        m_state->setValue(value);
        const Value* loaded = m_state->shows() == AsyncDataViewBase::Shows::data ? value.latestValue() : nullptr;
        m_state->setVisible(!loaded);
        m_box->setVisible(loaded != nullptr);
        return loaded;
    }

    void setCards(const QList<AdminStatLook>& looks, const std::function<void(const QString& route)>& go)
    {
        m_cards->set(looks, &AdminStatLook::label, [&](const AdminStatLook& look) {
            return new AdminStatCard(look.label, look.value, look.icon, look.hint,
                                     [go, route = look.route] { go(route); });
        });
    }

private:
    AsyncDataView<Value>* m_state;
    QWidget* m_box;
    std::unique_ptr<KeyedLooks<AdminStatCard, AdminStatLook>> m_cards;
};

struct AdminDashboardScreen::Figures {
    Figures(QVBoxLayout* column, DebugLoggerService* logger)
    {
        column->addWidget(dashboardTitle(tr("Sites")));
        sites = std::make_unique<AdminFigureRow<QList<Site>>>(column, logger);
        column->addSpacing(24);

        column->addWidget(dashboardTitle(tr("Users")));
        listIncomplete = new StatusBanner(StatusTone::actionRequired, kAdminListIncomplete);
        listIncomplete->setObjectName(QStringLiteral("listIncomplete"));
        column->addWidget(listIncomplete);
        users = std::make_unique<AdminFigureRow<AdminUserDirectory>>(column, logger);
        column->addSpacing(24);

        column->addWidget(dashboardTitle(tr("Activity")));
        auto* note = new QLabel(tr("Last-active tracking is not recorded yet; these land with a later task."));
        note->setWordWrap(true);
        setTextRole(note, TextRole::bodySmall, TextTone::muted);
        column->addWidget(note);
        column->addSpacing(12);
        auto* box = new QWidget;
        auto* flow = new FlowLayout(12, 12, box);
        flow->setContentsMargins(0, 0, 0, 0);
        for (QWidget* card : {new AdminStatCard(tr("Active in last 7 days"), QStringLiteral("-"), PosIcon::lightbulb,
                                                tr("Coming soon"), {}, true),
                              new AdminStatCard(tr("Active in last 30 days"), QStringLiteral("-"), PosIcon::history,
                                                tr("Coming soon"), {}, true),
                              new AdminStatCard(tr("Highest volume sites"), QStringLiteral("-"), PosIcon::arrowUpward,
                                                tr("Coming soon"), {}, true),
                              new AdminStatCard(tr("Dormant sites"), QStringLiteral("-"), PosIcon::hourglass,
                                                tr("Coming soon"), {}, true)})
            flow->addWidget(card);
        column->addWidget(box);
        column->addSpacing(24);
        column->addStretch(1);
    }
    static QString tr(const char* text) { return AdminDashboardScreen::tr(text); }

    std::unique_ptr<AdminFigureRow<QList<Site>>> sites;
    StatusBanner* listIncomplete;
    std::unique_ptr<AdminFigureRow<AdminUserDirectory>> users;
};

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
    if (!m_figureRows)
        m_figureRows = std::make_unique<Figures>(m_figuresColumn, &m_container.read(debugLoggerProvider));
    const Clock& clock = m_container.read(clockProvider);
    const QDateTime now = clock.now();
    const QTimeZone zone = clock.timeZone();
    const auto go = [this](const QString& route) { m_container.read(appRouterProvider).goNamed(route); };

    if (const QList<Site>* list = m_figureRows->sites->show(m_sites)) {
        QList<std::optional<QDateTime>> created;
        for (const Site& site : *list)
            created.append(parseAdminDate(site.created, zone));
        const QString total = QString::number(list->size());
        const QString route = QStringLiteral("adminSites");
        m_figureRows->sites->setCards(
            {{tr("Total sites"), total, PosIcon::storefront, std::nullopt, route},
             {tr("New in last 30 days"), QString::number(adminCountWithin(created, kAdminThirtyDays, now)),
              PosIcon::arrowUpward, tr("Signed up recently"), route},
             {tr("New in last 7 days"), QString::number(adminCountWithin(created, kAdminSevenDays, now)),
              PosIcon::arrowUpward, std::nullopt, route},
             {tr("With a primary feature set"), total, PosIcon::starOutline, adminTopPrimaryFeature(*list), route}},
            go);
    }

    const AdminUserDirectory* directory = m_figureRows->users->show(m_users);
    m_figureRows->listIncomplete->setVisible(directory && directory->truncated);
    if (directory) {
        QList<std::optional<QDateTime>> created;
        int noSite = 0;
        int multiSite = 0;
        for (const AdminUserSummary& user : directory->users) {
            created.append(user.createdDate(zone));
            noSite += user.sites.isEmpty() ? 1 : 0;
            multiSite += user.siteCount() > 1 ? 1 : 0;
        }
        const QString route = QStringLiteral("adminUsers");
        m_figureRows->users->setCards(
            {{tr("Total users"), QString::number(directory->users.size()), PosIcon::person, std::nullopt, route},
             {tr("New in last 30 days"), QString::number(adminCountWithin(created, kAdminThirtyDays, now)),
              PosIcon::arrowUpward, std::nullopt, route},
             {tr("Users with no site"), QString::number(noSite), PosIcon::personOutline,
              tr("Signed up, never provisioned"), route},
             {tr("Multi-site users"), QString::number(multiSite), PosIcon::store, std::nullopt, route}},
            go);
    }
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

#include "features/admin/ui/admin_users_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/status_banner.h"
#include "features/admin/data/admin_users_repository.h"
#include "features/admin/ui/admin_dashboard_screen.h"
#include "features/admin/ui/admin_user_row.h"
#include "features/admin/ui/widgets/admin_components.h"
#include "utils/logging_providers.h"
#include "utils/string_extensions.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

namespace {

const QList<std::pair<AdminUserFilter, QString>>& adminUserFilters()
{
    static const QList<std::pair<AdminUserFilter, QString>> filters{
        {AdminUserFilter::noSite, QStringLiteral("No site")},
        {AdminUserFilter::multiSite, QStringLiteral("Multi-site")},
        {AdminUserFilter::noLogin, QStringLiteral("No email or phone")},
        {AdminUserFilter::newThisMonth, QStringLiteral("New this month")},
    };
    return filters;
}

QString adminUserFilterKey(AdminUserFilter filter)
{
    return QString::number(int(filter));
}

}  // namespace

bool adminUserMatchesFilter(const AdminUserSummary& user, AdminUserFilter filter, const QDateTime& localNow)
{
    switch (filter) {
    case AdminUserFilter::noSite: return user.sites.isEmpty();
    case AdminUserFilter::multiSite: return user.siteCount() > 1;
    case AdminUserFilter::noLogin: return user.email.isEmpty() && user.phone.isEmpty();
    case AdminUserFilter::newThisMonth: {
        const std::optional<QDateTime> created = user.createdDate(localNow.timeZone());
        if (!created)
            return false;
        const QDate day = created->toTimeZone(localNow.timeZone()).date();
        return day.year() == localNow.date().year() && day.month() == localNow.date().month();
    }
    }
    return false;
}

QList<AdminUserSummary> adminSortUsers(QList<AdminUserSummary> users, AdminUserSort sort)
{
    const auto byCreated = [](bool newestFirst) {
        return [newestFirst](const AdminUserSummary& a, const AdminUserSummary& b) {
            if (a.created.isEmpty() != b.created.isEmpty())
                return newestFirst ? b.created.isEmpty() : a.created.isEmpty();
            return newestFirst ? a.created > b.created : a.created < b.created;
        };
    };
    switch (sort) {
    case AdminUserSort::name: std::stable_sort(users.begin(), users.end(), &compareUserNames); break;
    case AdminUserSort::newest: std::stable_sort(users.begin(), users.end(), byCreated(true)); break;
    case AdminUserSort::oldest: std::stable_sort(users.begin(), users.end(), byCreated(false)); break;
    case AdminUserSort::sites:
        std::stable_sort(users.begin(), users.end(), [](const AdminUserSummary& a, const AdminUserSummary& b) {
            if (a.siteCount() != b.siteCount())
                return a.siteCount() > b.siteCount();
            return compareUserNames(a, b);
        });
        break;
    }
    return users;
}

AdminUsersScreen::AdminUsersScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container)
{
    setObjectName(QStringLiteral("AdminUsersScreen"));
    m_sort = new QComboBox;
    m_sort->setObjectName(QStringLiteral("userSort"));
    m_sort->addItems({tr("Name"), tr("Newest"), tr("Oldest"), tr("Sites")});
    connect(m_sort, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    m_search = new AdminSearchBar(tr("Search name, email, phone, user id or site"),
                                  [this](const QString& text) {
                                      m_query = text;
                                      refresh();
                                  },
                                  m_sort);
    auto* reload = new QToolButton;
    reload->setObjectName(QStringLiteral("refresh"));
    reload->setIcon(posIcon(PosIcon::refresh));
    reload->setToolTip(tr("Refresh"));
    reload->setAutoRaise(true);
    connect(reload, &QToolButton::clicked, this, [this] { m_container.invalidate(adminAllUsersProvider); });

    m_incomplete = new StatusBanner(StatusTone::actionRequired, kAdminListIncomplete);
    m_incomplete->setObjectName(QStringLiteral("listIncomplete"));
    m_incomplete->hide();
    m_content = new QStackedWidget;
    m_list = new AdminRowList<AdminUserSummary>(
        [](const AdminUserSummary& user) { return user.userId; },
        [this](const AdminUserSummary& user) { return new AdminUserRow(m_container, user); }, 60);
    m_list->setObjectName(QStringLiteral("userRows"));
    m_content->addWidget(m_list);
    auto* view = new AsyncDataView<AdminUserDirectory>(
        [this] {
            return new AdminDataSink<AdminUserDirectory>(
                [this](const AdminUserDirectory& directory) { setDirectory(directory); });
        },
        &m_container.read(debugLoggerProvider));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_incomplete);
    column->addWidget(view, 1);
    column->addWidget(m_content, 1);
    m_page = new AdminPageBody(tr("Users"), {reload}, m_search, body, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    m_consumer.watch(adminAllUsersProvider, [this, view](const AsyncValue<AdminUserDirectory>& value) {
        view->setValue(value);
        const bool data = view->shows() == AsyncDataViewBase::Shows::data;
        view->setVisible(!data);
        m_content->setVisible(data);
    });
    refresh();
}

AdminUsersScreen::~AdminUsersScreen() = default;

void AdminUsersScreen::setDirectory(const AdminUserDirectory& directory)
{
    m_directory = directory;
    refresh();
}

void AdminUsersScreen::refresh()
{
    const QDateTime now = m_container.read(clockProvider).now();
    const QList<AdminUserSummary> all = m_directory ? m_directory->users : QList<AdminUserSummary>();
    QList<AdminUserSummary> searched;
    for (const AdminUserSummary& user : all)
        if (m_query.trimmed().isEmpty() || matchUser(user, m_query))
            searched.append(user);
    QList<AdminUserSummary> shown;
    for (const AdminUserSummary& user : searched)
        if (!m_filter || adminUserMatchesFilter(user, *m_filter, now))
            shown.append(user);

    QList<AdminFilterOption> options;
    for (const auto& [filter, label] : adminUserFilters()) {
        const int count = int(std::count_if(searched.begin(), searched.end(), [&](const AdminUserSummary& user) {
            return adminUserMatchesFilter(user, filter, now);
        }));
        options.append({adminUserFilterKey(filter), label, count});
    }
    m_search->setFilters(options, m_filter ? std::optional<QString>(adminUserFilterKey(*m_filter)) : std::nullopt,
                         [this](const std::optional<QString>& value) {
                             m_filter = value ? std::optional<AdminUserFilter>(AdminUserFilter(value->toInt()))
                                              : std::nullopt;
                             refresh();
                         });
    if (!m_directory) {
        m_page->setSubtitle(std::nullopt);
        return;
    }
    const bool filtered = !m_query.trimmed().isEmpty() || m_filter;
    m_page->setSubtitle(filtered
                            ? QStringLiteral("%1 of ").arg(shown.size()) + countOf(all.size(), QStringLiteral("user"))
                            : countOf(all.size(), QStringLiteral("user")));
    m_incomplete->setVisible(m_directory->truncated);
    m_list->setRecords(adminSortUsers(shown, static_cast<AdminUserSort>(m_sort->currentIndex())));
    if (m_empty) {
        m_content->removeWidget(m_empty);
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    if (all.isEmpty()) {
        m_empty = adminEmptyState(PosIcon::person, tr("No users found"), tr("No users have signed up yet."), QString(), {});
    } else if (shown.isEmpty()) {
        m_empty = adminEmptyState(PosIcon::person, tr("No users match your search or filter"),
                                  tr("Try a different search term or clear the filter."), tr("Clear"), [this] {
                                      m_search->field()->clear();
                                      m_query.clear();
                                      m_filter.reset();
                                      refresh();
                                  });
    }
    if (m_empty) {
        m_content->addWidget(m_empty);
        m_content->setCurrentWidget(m_empty);
    } else {
        m_content->setCurrentWidget(m_list);
    }
}

}  // namespace brelvo

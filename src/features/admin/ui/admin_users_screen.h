/*
 * Declares the admin page that lists users, and two free functions that filter and sort user
 * summaries without needing the widget. The matching function takes the current time as an
 * argument, so it does not depend on the clock. The screen holds the directory, the search text
 * and the chosen filter next to the widgets.
 */
#pragma once

#include "base/di/provider_consumer.h"
#include "features/admin/model/admin_user_summary.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class QComboBox;
class QStackedWidget;

namespace brelvo {

class AdminPageBody;
class AdminSearchBar;
class ProviderContainer;
class StatusBanner;
template <typename Record>
class AdminRowList;

enum class AdminUserFilter { noSite, multiSite, noLogin, newThisMonth };
enum class AdminUserSort { name, newest, oldest, sites };

// Whether the user is one the filter names; "New this month" counts in the local calendar.
bool adminUserMatchesFilter(const AdminUserSummary& user, AdminUserFilter filter, const QDateTime& localNow);
// Takes the list by value, so the caller's own list keeps its order.
QList<AdminUserSummary> adminSortUsers(QList<AdminUserSummary> users, AdminUserSort sort);

// "Users": every user, searched, filtered and sorted.
class AdminUsersScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminUsersScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AdminUsersScreen() override;

    AdminPageBody* page() const { return m_page; }
    AdminSearchBar* searchBar() const { return m_search; }
    QComboBox* sortBox() const { return m_sort; }
    AdminRowList<AdminUserSummary>* list() const { return m_list; }
    StatusBanner* incompleteNotice() const { return m_incomplete; }

    void setDirectory(const AdminUserDirectory& directory);

private:
    void refresh();

    // Held by reference, so the container must outlive the screen.
    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AdminPageBody* m_page;
    AdminSearchBar* m_search;
    QComboBox* m_sort;
    StatusBanner* m_incomplete;
    QStackedWidget* m_content;
    AdminRowList<AdminUserSummary>* m_list;
    QWidget* m_empty = nullptr;
    // An empty optional can be told apart from a directory without users.
    std::optional<AdminUserDirectory> m_directory;
    QString m_query;
    // Holds one filter at most; empty means none is chosen.
    std::optional<AdminUserFilter> m_filter;
};

}  // namespace brelvo

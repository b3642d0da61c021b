#pragma once

// "Who changed what": per person, the stock adjustments, wastage and finished counts of the
// last 28 days, pulled down to read again.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "features/auth/model/app_user.h"
#include "features/inventory/services/stock/stock_changes_report.h"
#include "features/settings/model/staff.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace brelvo {

class PullToRefresh;

// Who a movement's user id names: the site's staff member with that id, else the signed-in
// user, else the user record read for it; "Removed user" when none has it, "Not recorded"
// without an id.
QString stockChangeName(const std::optional<QString>& id, const QList<Staff>& staff, const std::optional<AppUser>& signedIn,
                        const QHash<QString, QString>& users);
// The staff card's lines: heading name and total, the counts, then one line per reason.
QStringList stockChangeCardLines(const StaffStockChanges& changes, const QString& name);

class StockChangesReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit StockChangesReportScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                                      QWidget* parent = nullptr);
    ~StockChangesReportScreen() override;

    // The visible texts of the list, top to bottom.
    QStringList texts() const;
    // As a pull past the top does.
    void refresh();
    QScrollArea* area() const { return m_scroll; }

private:
    void showReport();
    QCoro::Task<void> lookUpUsers(QStringList ids);

    ProviderContainer& m_container;
    ProviderConsumer m_reads;
    AsyncValue<QList<StaffStockChanges>> m_report = AsyncValue<QList<StaffStockChanges>>::loading();
    QList<Staff> m_staff;
    std::optional<AppUser> m_signedIn;
    QHash<QString, QString> m_users;   // names read for ids no staff member has
    QSet<QString> m_asked;
    QScrollArea* m_scroll;
    QWidget* m_list = nullptr;
    PullToRefresh* m_pull;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo

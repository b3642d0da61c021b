#pragma once

// "Staff": how staff identify themselves at the till, the way to the permission levels, and the
// site's staff users with their add and edit dialog. Records are written through the staff edit
// controller, pay through the pay repository; a change that would leave a guarded action with
// nobody able to approve it is confirmed first.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/settings/model/staff.h"
#include "features/settings/services/users_view.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace brelvo {

class UsersPage : public QWidget {
    Q_OBJECT
public:
    explicit UsersPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                       QWidget* parent = nullptr);
    ~UsersPage() override;

    // The row of a member ("staff-row-" and its id), none when not shown.
    QWidget* row(const QString& staffId) const;
    // Opens the add (none) or edit dialog and applies what it answers.
    QCoro::Task<void> userDialog(std::optional<Staff> member);

    // The staff as they would be after the change; yes when no bar becomes unmeetable or the
    // warning was confirmed over `over`.
    QCoro::Task<bool> confirmNoLockout(std::optional<Staff> after, QString changedId, QWidget* over,
                                       QString confirmText = QStringLiteral("Save anyway"));

private:
    void setupSignIn(QVBoxLayout* stack);
    void setupPermissionsTile(QVBoxLayout* stack);
    UsersView view() const;
    void redrawSignIn();
    QWidget* setupList();
    void redrawList();
    QWidget* userTile(const Staff& member);
    QCoro::Task<void> deleteMember(Staff member, QWidget* dialog);
    QCoro::Task<void> switchSignIn(bool pick, bool pin);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QRadioButton* m_none;
    QRadioButton* m_pick;
    QRadioButton* m_pin;
    QLabel* m_loading;
    QLabel* m_failed;
    QWidget* m_empty;
    std::optional<KeyedLooks<QWidget, Staff>> m_tiles;  // a staff member's tile, kept while they read the same
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo

#pragma once

#include "core/permissions/permission_guard.h"
#include "layout/app_menu_activation.h"

#include <QStringList>

namespace brelvo::test {

// Writes down what the menu asked of the shell, in order.
class RecordingNavigator : public MenuNavigator {
public:
    QString shown = "home";
    bool routerShown = true;
    QStringList calls;

    bool routerStillShown() const override { return routerShown; }
    QString shownRouteName() const override { return shown; }
    void closeMenu() override { calls << "close"; }
    void setHomeMenuOpen(bool open) override { calls << (open ? "homeMenu:open" : "homeMenu:closed"); }
    void goNamed(const QString& name) override { calls << "go:" + name; }
    void pushNamed(const QString& name) override { calls << "push:" + name; }
    QCoro::Task<void> runAction(MenuAction action) override
    {
        calls << (action == MenuAction::signOut ? "action:signOut" : "action:switchSite");
        co_return;
    }
};

// An override audit trail that keeps nothing, for tests that read no audit entries.
struct NoAudit : OverrideAuditLog {
    QCoro::Task<void> logPermissionOverride(QJsonObject) override { co_return; }
};

}  // namespace brelvo::test

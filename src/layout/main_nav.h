#pragma once

#include "base/di/provider_consumer.h"
#include "layout/app_menu_contents.h"

#include <QWidget>

#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace brelvo {

class MenuNavigator;
class PermissionGuard;

// The application menu: the site's areas as groups with their pages and badges, then Help and
// About. Rebuilt from its inputs whenever one changes. `navigator` and `guard` outlive the
// navigation an entry starts, which may replace the page this menu sits on.
class MainNav : public QWidget {
    Q_OBJECT
public:
    MainNav(ProviderContainer& container, MenuNavigator& navigator, PermissionGuard& guard, QString currentRouteName,
            QString locationPath, QWidget* parent = nullptr);
    // The menu of the application: the navigator lives on while an entry it started runs.
    MainNav(ProviderContainer& container, std::shared_ptr<MenuNavigator> navigator, PermissionGuard& guard,
            QString currentRouteName, QString locationPath, QWidget* parent = nullptr);

    static inline const QString scrollKey = QStringLiteral("app-menu");

private:
    void rebuild();
    void addGroup(const MenuGroup& group, bool expanded);
    void activate(const MenuItem& item, Subtree groupSubtree);
    void showAbout();

    ProviderConsumer m_consumer;
    std::shared_ptr<MenuNavigator> m_navigator;
    PermissionGuard& m_guard;
    QString m_currentRouteName;
    QString m_locationPath;
    MenuInputs m_inputs;
    std::optional<QString> m_chosenGroup;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

}  // namespace brelvo

#pragma once

// The reports screen: "Reports" with the menu button, and the tabs "Daily", "Summary",
// "Revenue" and "Ask AI", each page kept while another tab shows.

#include "base/di/provider_container.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedWidget;
class QTabBar;

namespace brelvo {

class AppBarFrame;
class DayReportsPage;

enum class ReportsTab { daily, summary, revenue, ask };

// "daily", "summary", "revenue" or "ask", as the routes name them; anything else is daily.
ReportsTab reportsTabNamed(const QString& name);

class SalesReportsScreen : public QWidget {
    Q_OBJECT
public:
    SalesReportsScreen(ProviderContainer& container, ReportsTab tab, std::function<QWidget*(QWidget*)> leading = {},
                       QWidget* parent = nullptr);

    ReportsTab currentTab() const;
    void showTab(ReportsTab tab);
    QTabBar* tabBar() const { return m_tabs; }
    // None until the Daily tab was first shown.
    DayReportsPage* dayReports() const { return m_daily; }
    QWidget* page(ReportsTab tab) const;

private:
    AppBarFrame* m_bar;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    DayReportsPage* m_daily = nullptr;
    std::function<QWidget*(int index)> m_build;
    QSet<int> m_built;
};

}  // namespace brelvo

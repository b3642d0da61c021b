/*
 * Shows four report tabs over a stack of pages, building each page only when its tab is first
 * shown. Clicks on the tab bar and the constructor's starting tab both go through showTab, which
 * swaps an empty placeholder for the real page and then lines up bar and stack. The enum values
 * serve as indexes into both, so their order must match the tab labels.
 */
#include "features/settings/ui/reports/sales_reports_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "features/ai/ui/reporting/reporting_chat_hooks.h"
#include "features/settings/ui/reports/day_reports_page.h"
#include "features/settings/ui/reports/month_reports_page.h"
#include "features/settings/ui/reports/summary_page.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace brelvo {

ReportsTab reportsTabNamed(const QString& name)
{
    if (name == QLatin1String("summary"))
        return ReportsTab::summary;
    if (name == QLatin1String("revenue"))
        return ReportsTab::revenue;
    if (name == QLatin1String("ask"))
        return ReportsTab::ask;
    // Any other name, the empty one included, opens the daily tab.
    return ReportsTab::daily;
}

SalesReportsScreen::SalesReportsScreen(ProviderContainer& container, ReportsTab tab,
                                       std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SalesReportsScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Reports"), this);
    column->addWidget(m_bar);

    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("reportsTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    for (const char* label : {"Daily", "Summary", "Revenue", "Ask AI"})
        m_tabs->addTab(QString::fromLatin1(label));
    column->addWidget(m_tabs);

    m_pages = new QStackedWidget;
    for (int index = 0; index < m_tabs->count(); ++index)
        m_pages->addWidget(new QWidget);   // built when its tab is first shown, kept from then on
    column->addWidget(m_pages, 1);
    // An index that matches none of the three named tabs gets the chat screen, which is how the
    // ask tab is served.
    m_build = [this, &container](int index) -> QWidget* {
        if (index == static_cast<int>(ReportsTab::daily))
            return m_daily = new DayReportsPage(container);
        if (index == static_cast<int>(ReportsTab::summary))
            return new SummaryPage(container);
        if (index == static_cast<int>(ReportsTab::revenue))
            return new MonthReportsPage(container);
        return makeReportingChatScreen(container);
    };
    // Connected only after the tabs are added: QTabBar makes the first one current by itself, and
    // that signal would build the daily page even when another tab was asked for.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { showTab(static_cast<ReportsTab>(index)); });
    showTab(tab);
}

ReportsTab SalesReportsScreen::currentTab() const
{
    return static_cast<ReportsTab>(m_tabs->currentIndex());
}

void SalesReportsScreen::showTab(ReportsTab tab)
{
    const int index = static_cast<int>(tab);
    if (!m_built.contains(index)) {
        // Marked before the tab bar is moved below, since that emits currentChanged and enters
        // this method again; the second pass finds the page built and does not build another.
        m_built.insert(index);
        QWidget* empty = m_pages->widget(index);
        // The new page takes the index and pushes the placeholder one place on; removing the
        // placeholder then brings the later pages back to their own indexes.
        m_pages->insertWidget(index, m_build(index));
        m_pages->removeWidget(empty);
        empty->deleteLater();
    }
    m_tabs->setCurrentIndex(index);
    m_pages->setCurrentIndex(index);
}

// Gives the empty placeholder for a tab that has not been shown yet.
QWidget* SalesReportsScreen::page(ReportsTab tab) const
{
    return m_pages->widget(static_cast<int>(tab));
}

}  // namespace brelvo

/*
 * Declares a widget that reads from a ProviderContainer into two item models, one for sources and
 * one for days, and shows one of three states at a time. The chosen number of days is kept in
 * m_days and starts at 7. What it shows arrives through m_period and m_consumer, so both belong to
 * the screen's own lifetime. The accessors hand out plain pointers to parts the screen keeps.
 */
#pragma once

// The online area's first screen: whether the store takes orders, and the visits and web orders
// of the last 7 or 30 days by source and by day, with the days campaigns started marked.

#include "base/di/provider_consumer.h"
#include "features/online/model/online_activity.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class StatusBanner;

class OnlineActivityScreen : public QWidget {
    Q_OBJECT
public:
    explicit OnlineActivityScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                                  QWidget* parent = nullptr);
    ~OnlineActivityScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    int days() const { return m_days; }
    void setDays(int days);
    // Null until a banner has been made, since m_banner starts as nullptr; callers have to check
    // it.
    StatusBanner* banner() const { return m_banner; }
    QToolButton* refreshButton() const { return m_refresh; }
    QAbstractButton* periodButton(int days) const;
    QPushButton* campaignsButton() const { return m_campaigns; }
    // "loading", "error" or "loaded".
    QString shownState() const;
    QLabel* headline() const { return m_headline; }
    QLabel* failure() const { return m_failure; }
    QStandardItemModel* sourceRows() const { return m_sources; }
    QStandardItemModel* dayRows() const { return m_dayModel; }

private:
    void setupBar(const std::function<QWidget*(QWidget*)>& leading, QVBoxLayout* outer);
    void setupControls();
    void setupStates();
    void setupLoaded();
    void watchPeriod();
    void showActivity();
    void showBanner(bool taking);

    // Held by reference, so the container has to outlive the screen.
    ProviderContainer& m_container;
    AppBarFrame* m_bar;
    QToolButton* m_refresh;
    QVBoxLayout* m_column;
    StatusBanner* m_banner = nullptr;
    bool m_bannerTaking = false;
    QAbstractButton* m_week;
    QAbstractButton* m_month;
    QPushButton* m_campaigns;
    QStackedWidget* m_states;
    QWidget* m_loading;
    QWidget* m_error;
    QLabel* m_failure;
    QWidget* m_loaded;
    QLabel* m_headline;
    QLabel* m_noVisits;
    QTableView* m_sourceTable;
    QStandardItemModel* m_sources;
    QTableView* m_dayTable;
    QStandardItemModel* m_dayModel;
    int m_days = 7;
    // The two subscriptions are destroyed with the members, before the QWidget base deletes the
    // child widgets, so they end while the labels and tables still exist.
    ProviderSubscription m_period;
    ProviderConsumer m_consumer;
};

}  // namespace brelvo

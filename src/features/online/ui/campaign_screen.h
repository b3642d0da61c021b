#pragma once

// One campaign: how it reaches people, where its link lands, its offer, and its results since it
// started. Renames it, changes its cost, archives or restores it, moves its link, adds a link to
// a code-only campaign and manages its offer.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/online/model/campaign.h"
#include "features/online/model/online_activity.h"
#include "features/online/services/campaign_view.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;

namespace brelvo {

class AppBarFrame;

// "Edit campaign": the name and the cost; Save refuses a cost that is not an amount.
class CampaignEditDialog : public QDialog {
    Q_OBJECT
public:
    CampaignEditDialog(const Campaign& campaign, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* costField() const { return m_cost; }
    QLabel* message() const { return m_message; }
    QPushButton* saveButton() const { return m_save; }
    QString name() const;
    std::optional<double> cost() const;

private:
    QLineEdit* m_name;
    QLineEdit* m_cost;
    QLabel* m_message;
    QPushButton* m_save;
};

class CampaignScreen : public QWidget {
    Q_OBJECT
public:
    CampaignScreen(ProviderContainer& container, QString tag, std::function<QWidget*(QWidget*)> leading = {},
                   QWidget* parent = nullptr);
    ~CampaignScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    // "loading", "error", "missing" or "shown".
    QString shownState() const;
    QLabel* notice() const { return m_notice; }
    std::optional<Campaign> campaign() const { return m_campaign; }
    // The figure shown under `label`, once the results are in.
    QString figure(const QString& label) const;
    QStandardItemModel* dayRows() const { return m_days; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* menuButton() const { return m_menu; }
    QWidget* view() const { return m_view; }

    QCoro::Task<void> save(Campaign read, Campaign changed, QString message);
    QCoro::Task<void> edit();
    QCoro::Task<void> changeDestination();

private:
    void showCampaigns();
    void showView(const Campaign& campaign);
    void showResults();
    QWidget* results(const CampaignResultsView& look);

    ProviderContainer& m_container;
    QString m_tag;
    AppBarFrame* m_bar;
    QToolButton* m_edit;
    QToolButton* m_menu;
    QStackedWidget* m_states;
    QWidget* m_loading;
    QLabel* m_notice;
    QWidget* m_noticePage;
    QWidget* m_view = nullptr;
    QWidget* m_results = nullptr;
    std::optional<KeyedLooks<QWidget, CampaignResultsView>> m_resultsShown;
    QHash<QString, QString> m_figures;
    QStandardItemModel* m_days;
    std::optional<Campaign> m_campaign;
    ProviderSubscription m_activity;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo

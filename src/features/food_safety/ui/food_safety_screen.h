#pragma once

// The food-safety home ("/food-safety"): on one page what is due today, what is done and what is
// coming, the setting-up checklist of a new site and the Walkthrough suggestion, the temperature
// card and the records card, with a way to every other food-safety screen. It owns no data: each
// card follows the food-safety providers; its own state is only whether a refresh runs.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/model/form_due_today.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/food_safety_home_view.h"
#include "features/food_safety/services/missed_yesterday.h"
#include "features/food_safety/services/schedule_views.h"
#include "features/food_safety/ui/orientation/getting_set_up_card.h"
#include "features/food_safety/ui/widgets/fs_controls.h"
#include "features/food_safety/ui/widgets/home_cards.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class WalkthroughSuggestionCard;

// What the shell lends the home: its menu button, and the account menu it shows while this is
// the site's home.
struct FoodSafetyHomeShell {
    std::function<QWidget*(QWidget* screen)> leading;
    std::function<QWidget*()> account;
};

class FoodSafetyScreen : public QWidget {
    Q_OBJECT
public:
    // Wider than this inside the margin, the cards are centred and the last two stand side by side.
    static constexpr int kWideFrom = 900;

    FoodSafetyScreen(ProviderContainer& container, FoodSafetyHomeShell shell, FsNav nav, PlaceSavedAction afterPlace,
                     QWidget* parent = nullptr);
    ~FoodSafetyScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    QString siteNameShown() const;
    QWidget* accountButton() const { return m_account; }
    QToolButton* refreshButton() const { return m_refresh; }
    bool refreshing() const { return m_refreshing; }
    // Reloads what the cards show and sends the records still waiting, once however often it is
    // asked while a send runs.
    void refresh();

    QString summaryText() const;
    ProgressRing* progressRing() const { return m_ring; }
    MissedYesterdayLine* missedYesterday() const { return m_missed; }
    GettingSetUpCard* setupCard() const { return m_setup; }
    HomeCard* todayCard() const { return m_today; }
    QString todayHeadlineText() const;
    QList<FormChip*> dueChips() const { return m_dueChips; }
    QList<FiledTodayChip*> doneChips() const { return m_doneChips; }
    QList<FormChip*> laterChips() const { return m_laterChips; }
    bool todayHintShown() const { return m_todayHint != nullptr; }
    QWidget* comingUpCard() const { return m_comingUp; }
    QList<ComingUpRow*> comingUpRows() const { return m_comingUpRows; }
    WalkthroughSuggestionCard* suggestion() const { return m_suggestion; }
    QWidget* temperatureCard() const { return m_temperatureShown; }
    QString recordsText() const;
    bool isWide() const { return m_wide; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Card { title = 1, today = 2, comingUp = 4, temperature = 8, records = 16 };
    void showLater(int card);
    void setupBar(QVBoxLayout* column);
    void setupDayCards(QVBoxLayout* cards);
    void setupTemperatureAndRecords(QVBoxLayout* cards);
    void watchCards();
    void showTitle();
    void showSummary();
    QWidget* summaryBody(const HomeSummaryLook& look);
    void showToday();
    QWidget* todayBody(const HomeTodayLook& look);
    void showComingUp();
    QWidget* comingUpBody(const HomeComingUpLook& look);
    void showTemperature();
    void showRecords();
    void showRefreshing();
    void placeCards();
    QCoro::Task<void> runRefresh();

    ProviderContainer& m_container;
    FoodSafetyHomeShell m_shell;
    FsNav m_nav;
    bool m_refreshing = false;
    bool m_wide = false;
    std::optional<QString> m_siteName;
    int m_stale = 0;  // the cards to build again

    AppBarFrame* m_bar;
    QLabel* m_siteLabel;
    QWidget* m_account = nullptr;
    QToolButton* m_refresh;
    QWidget* m_refreshRing;
    QScrollArea* m_area;
    QWidget* m_content;
    HomeCard* m_summary;
    QVBoxLayout* m_summaryBody;
    ProgressRing* m_ring = nullptr;
    QLabel* m_summaryLine = nullptr;
    MissedYesterdayLine* m_missed = nullptr;
    GettingSetUpCard* m_setup;
    HomeCard* m_today;
    QVBoxLayout* m_todayBody;
    CardBadge* m_todayBadge = nullptr;
    QLabel* m_todayHeadline = nullptr;
    QList<FormChip*> m_dueChips;
    QList<FiledTodayChip*> m_doneChips;
    QList<FormChip*> m_laterChips;
    QLabel* m_todayHint = nullptr;
    HomeCard* m_comingUp;
    QVBoxLayout* m_comingUpBody;
    QList<ComingUpRow*> m_comingUpRows;
    std::unique_ptr<KeyedLooks<QWidget, HomeSummaryLook>> m_summaryView;
    std::unique_ptr<KeyedLooks<QWidget, HomeTodayLook>> m_todayView;
    std::unique_ptr<KeyedLooks<QWidget, HomeComingUpLook>> m_comingUpView;
    WalkthroughSuggestionCard* m_suggestion;
    QBoxLayout* m_pair;
    QWidget* m_temperature;
    QWidget* m_temperatureShown = nullptr;
    HomeCard* m_records;
    QLabel* m_recordsLine;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo

#pragma once

// Where a manager plans one site's week of shifts, through one of two lenses: people (who works
// which day) and coverage (how the shifts cover the day against how busy the shop usually is).
// Every change goes through the roster controller and is saved at once; the week then reloads.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/roster/model/shift.h"
#include "features/roster/model/shift_edit.h"
#include "features/roster/services/roster_screen_state.h"
#include "features/roster/ui/coverage_sheets.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class RosterActionBar;
class RosterBusyTimesStrip;
class RosterCoverageDay;
class RosterCoverageGrid;
class RosterDayChips;
class RosterWeekGrid;
class ShiftCard;
template <typename T>
class AsyncDataView;

// What a card of the day list is drawn from.
struct DayCardLook {
    Shift shift;
    QString label;

    bool operator==(const DayCardLook&) const = default;
};

class RosterScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 760;

    RosterScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {}, QWidget* parent = nullptr);
    ~RosterScreen() override;

    // What is on screen, for tests and pictures.
    QString weekLabel() const;
    QString bannerText() const;
    QPushButton* openShiftsButton() const { return m_openShifts; }
    QPushButton* lensButton(RosterLens lens) const;
    QToolButton* actualsButton() const { return m_actuals; }
    QToolButton* peopleButton() const { return m_people; }
    QToolButton* refreshButton() const { return m_refresh; }
    QToolButton* previousWeekButton() const { return m_previous; }
    QToolButton* nextWeekButton() const { return m_next; }
    QPushButton* thisWeekButton() const { return m_thisWeek; }
    RosterWeekGrid* weekGrid() const { return m_grid; }
    RosterCoverageGrid* coverageGrid() const { return m_coverage; }
    RosterCoverageDay* coverageDay() const { return m_coverageDay; }
    RosterBusyTimesStrip* busyStrip() const { return m_busyStrip; }
    RosterActionBar* actionBar() const { return m_actionBar; }
    // The narrow people list.
    QWidget* dayList() const { return m_dayList; }
    QStringList dayListCards() const;
    QPushButton* addShiftButton() const { return m_addShift; }
    QDate selectedDay() const;
    const std::optional<RosterBody>& body() const { return m_body; }

    // The flows, as the layouts call them.
    QCoro::Task<void> editShift(Shift shift);
    QCoro::Task<void> addShift(QDate day, std::optional<QString> staffId);
    QCoro::Task<void> addAt(QDate day, int startMinute, std::optional<int> endMinute);
    QCoro::Task<void> duplicateShift(Shift shift);
    QCoro::Task<void> openShift(Shift shift);
    QCoro::Task<void> openCluster(QList<Shift> shifts);
    void revealFirstOpenShift();
    void revealFirstGap();
    void pickDay(const QDate& day);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupBar(QVBoxLayout* column, const std::function<QWidget*(QWidget*)>& leading);
    void setupWeekBar(QVBoxLayout* column);
    void setupBody(QVBoxLayout* column);
    void setupBanner(QVBoxLayout* body);
    void setupDayList();
    void setupCoverage();
    void showState(const RosterScreenState& state);
    void showBody(const RosterBody& body);
    void showDayList(const RosterBody& body);
    void reveal(int minute);
    // The shift dialog for `existing`, or for a new shift from `start`, and its outcome applied;
    // after the permission check unless the caller has passed it (`guarded` false).
    QCoro::Task<void> shiftDialog(std::optional<Shift> existing, ShiftEditStart start, bool guarded = true);
    QCoro::Task<void> apply(std::optional<ShiftDialogOutcome> outcome);
    QCoro::Task<void> applyWhoCanWork(Shift shift, std::optional<WhoCanWorkOutcome> outcome);
    void say(const QString& text);
    bool wide() const { return width() >= kWideFrom; }
    CoverageAxis axisFor(const RosterBody& body);

    ProviderContainer& m_container;
    std::optional<RosterScreenState> m_state;
    std::optional<RosterBody> m_body;
    std::optional<int> m_chosenWeekday;   // 1 = Monday; carries over to other weeks
    std::optional<CoverageAxis> m_axis;
    QDate m_axisWeek;
    std::optional<bool> m_wideShown;

    AppBarFrame* m_bar = nullptr;
    QPushButton* m_peopleLens = nullptr;
    QPushButton* m_coverageLens = nullptr;
    QToolButton* m_actuals = nullptr;
    QToolButton* m_people = nullptr;
    QToolButton* m_refresh = nullptr;
    QToolButton* m_previous = nullptr;
    QLabel* m_weekLabel = nullptr;
    QToolButton* m_next = nullptr;
    QPushButton* m_thisWeek = nullptr;
    QProgressBar* m_progress = nullptr;
    AsyncDataView<RosterBody>* m_view = nullptr;
    QWidget* m_bodyWidget = nullptr;
    QLabel* m_banner = nullptr;
    QPushButton* m_openShifts = nullptr;
    RosterBusyTimesStrip* m_busyStrip = nullptr;
    QStackedWidget* m_main = nullptr;
    RosterWeekGrid* m_grid = nullptr;
    QWidget* m_dayList = nullptr;
    RosterDayChips* m_dayChips = nullptr;
    QLabel* m_dayHeading = nullptr;
    QLabel* m_dayHours = nullptr;
    std::unique_ptr<KeyedLooks<ShiftCard, DayCardLook>> m_dayCards;
    QLabel* m_dayEmpty = nullptr;
    QPushButton* m_addShift = nullptr;
    RosterCoverageGrid* m_coverage = nullptr;
    RosterCoverageDay* m_coverageDay = nullptr;
    RosterActionBar* m_actionBar = nullptr;
    ProviderConsumer m_reads;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo

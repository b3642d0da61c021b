#pragma once

// The coverage lens: time running down the screen, one column per day with its shifts as bars,
// the night before's overnight shifts as tails at the top, busy hours shaded from past sales, a
// mark on busy hours nobody covers and a line at the current time. Tapping an empty time adds a
// shift there, pressing and dragging over a stretch adds one for that stretch, tapping a bar
// opens its shift. Nothing here writes: the screen supplies the handlers.

#include "base/clock.h"
#include "features/roster/model/coverage_layout.h"
#include "features/roster/model/roster_week_view.h"

#include <QDateTime>
#include <QHash>
#include <QPropertyAnimation>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QLabel;
class QPushButton;

namespace brelvo {

class PosSwitch;
class RosterDayChips;

struct CoverageActions {
    std::function<void(Shift)> openShift;
    std::function<void(QDate day, int startMinute, std::optional<int> endMinute)> addAt;
    std::function<void(QList<Shift>)> openCluster;
};

struct CoverageColumnInput {
    QDate day;
    QList<Shift> shifts;                  // the day's, by start
    std::optional<QList<Shift>> previous; // the day before's; none for the week's first day
    CoverageAxis axis;
    QSet<int> emptyRows;
    QHash<QString, QString> names;        // staff id to display name, of those on the roster
    std::optional<DemandCurve> curve;     // only while busy times show
    QSet<int> gapHours;
    QDateTime now;
};

// "?" for no name; the first letters of the first two words, upper-cased.
QString coverageInitials(const std::optional<QString>& name);

class CoverageColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 28;

    CoverageColumn(CoverageColumnInput input, CoverageActions actions, QWidget* parent = nullptr);

    void setNow(const QDateTime& now);
    const CoverageColumnInput& input() const { return m_input; }
    int rowCount() const { return m_input.axis.rowCount(); }
    int rowAt(double y) const;

    struct BarPlace {
        CoverageBar bar;
        QRectF box;
        double laneWidth = 0;
        double unclampedHeight = 0;
    };
    struct TailPlace {
        Shift shift;
        QRectF box;
    };
    QList<BarPlace> bars() const;
    QList<TailPlace> tails() const;
    // The range being pressed out, as first and current row; none while idle.
    std::optional<std::pair<int, int>> range() const { return m_range; }
    // Where the now line is drawn; none when it is not.
    std::optional<double> nowLineY() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {24, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override { update(); }
    void hideEvent(QHideEvent*) override { cancelRange(); }

private:
    enum class Hit { none, bar, tail };
    void tapAt(const QPointF& point);
    void release();
    void cancelRange();

    CoverageColumnInput m_input;
    CoverageActions m_actions;
    QTimer m_hold;
    std::optional<std::pair<int, int>> m_range;
    std::optional<QPointF> m_pressAt;
    bool m_pressOnShift = false;
};

class CoverageDayHeader : public QWidget {
public:
    CoverageDayHeader(QList<QDate> days, QDate today, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<QDate> m_days;
    QDate m_today;
};

class CoverageGutter : public QWidget {
public:
    static constexpr int kWidth = 52;
    CoverageGutter(CoverageAxis axis, QWidget* parent = nullptr);
    // A row's label: "07:00" on the hour, "·" between.
    QString labelOf(int row) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CoverageAxis m_axis;
};

struct CoverageWeekInput {
    RosterWeekView week;
    CoverageAxis axis;
    std::optional<DemandCurve> curve;
    bool busyShown = false;
    QList<BusyGap> gaps;
};

// Seven days side by side under one gutter; now moves once a minute on the clock.
class RosterCoverageGrid : public QWidget {
    Q_OBJECT
public:
    RosterCoverageGrid(Clock& clock, CoverageActions actions, QWidget* parent = nullptr);

    void setWeek(CoverageWeekInput input);
    // Scrolls so the minute's row sits two rows below the top, unless it was the last one asked.
    void reveal(std::optional<int> minute);
    QList<CoverageColumn*> columns() const { return m_columns; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // Where the scroll is heading (the end of a running animation).
    int scrollTarget() const;
    QDateTime now() const { return m_now; }

private:
    void rebuild();

    Clock& m_clock;
    CoverageActions m_actions;
    CoverageWeekInput m_input;
    QDateTime m_now;
    std::optional<int> m_revealed;
    QWidget* m_header = nullptr;
    QScrollArea* m_scroll;
    QList<CoverageColumn*> m_columns;
    QPropertyAnimation* m_scrolling;
    TimerHandle m_minute;   // last: stops first
};

// One day at a time, with the day chips above it to pick the day.
class RosterCoverageDay : public QWidget {
    Q_OBJECT
public:
    RosterCoverageDay(CoverageActions actions, std::function<void(QDate)> onPickDay, QWidget* parent = nullptr);

    void setDay(const CoverageWeekInput& input, const QDate& day, const QDateTime& now);
    CoverageColumn* column() const { return m_column; }
    RosterDayChips* chips() const { return m_chips; }

private:
    CoverageActions m_actions;
    RosterDayChips* m_chips;
    QScrollArea* m_scroll;
    CoverageColumn* m_column = nullptr;
};

struct BusyStripInput {
    bool on = false;
    bool currentOrFuture = true;
    bool loading = false;
    bool hasData = false;
    int gaps = 0;
};

// The explanation under the "Busy times" switch, as it reads for the state.
QString busyStripText(const BusyStripInput& input);
// "1 busy hour with nothing rostered", "3 busy hours ...", or "Every busy hour has a shift.".
QString busyGapsText(int gaps);

class RosterBusyTimesStrip : public QWidget {
    Q_OBJECT
public:
    RosterBusyTimesStrip(std::function<void(bool)> onSwitch, std::function<void()> onGaps, QWidget* parent = nullptr);

    void setInput(const BusyStripInput& input);
    PosSwitch* toggle() const { return m_switch; }
    QString explanation() const;
    bool showsLegend() const;
    QPushButton* gapsButton() const { return m_gaps; }
    QString noGapsText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void(bool)> m_onSwitch;
    PosSwitch* m_switch;
    QLabel* m_text;
    QWidget* m_legend;
    QPushButton* m_gaps;
    QLabel* m_noGaps;
};

}  // namespace brelvo

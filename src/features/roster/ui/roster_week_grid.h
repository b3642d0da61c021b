#pragma once

// The people lens on a wide window: a row per person on the roster under a row of open shifts,
// a column per day, each cell's shifts as cards; the rostered hours per day under it and, for
// someone who may see pay rates, the labour cost per day. Header and footers stay put while the
// rows scroll; all of it moves together sideways.

#include "features/roster/model/roster_actuals.h"
#include "features/roster/model/roster_week_view.h"

#include <QColor>
#include <QDate>
#include <QMap>
#include <QScrollArea>

#include <functional>
#include <optional>

class QLabel;
class QPainter;
class QVBoxLayout;

namespace brelvo {

class ShiftCard;

// Parallel lines rising at 45 degrees, over the days a person is not available.
struct HatchPainter {
    static constexpr int gap = 7;
    QColor colour;

    void paint(QPainter& painter, const QSize& size) const;
};

struct RosterWeekGridActions {
    std::function<void(QDate day, std::optional<QString> staffId)> add;   // no id: the open row
    std::function<void(Shift)> edit;
    std::function<void(Shift)> duplicate;
};

// One day of one row: its cards, the clock line, a hatching when the person is off.
class RosterDayCell : public QWidget {
    Q_OBJECT
public:
    RosterDayCell(QDate day, std::optional<QString> staffId, bool hatched, std::function<void()> onTap,
                  QWidget* parent = nullptr);

    QDate day() const { return m_day; }
    const std::optional<QString>& staffId() const { return m_staffId; }
    bool hatched() const { return m_hatched; }
    QList<ShiftCard*> cards() const;
    // The clock records line, empty without one.
    QString actualsText() const { return m_actuals; }
    void setActualsText(const QString& text) { m_actuals = text; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QDate m_day;
    std::optional<QString> m_staffId;
    bool m_hatched;
    std::function<void()> m_onTap;
    QString m_actuals;
};

class RosterWeekGrid : public QScrollArea {
    Q_OBJECT
public:
    explicit RosterWeekGrid(RosterWeekGridActions actions, QWidget* parent = nullptr);

    // `actuals` none when clocked hours are not shown; `rates` empty for someone who may not see pay.
    void setWeek(const RosterWeekView& view, const std::optional<RosterActuals>& actuals,
                 const QMap<QString, StaffPay>& rates, const QDate& today);

    QWidget* table() const { return m_table; }
    // Per row: its label and second line ("Open shifts", "2 to fill"; "Ana", "8 / 38 h").
    QList<QStringList> rowTexts() const;
    RosterDayCell* cellOf(int row, int day) const;
    QStringList hoursTexts() const;
    // Empty when the "Labour cost" footer is not shown.
    QStringList costTexts() const;
    bool showsCost() const;
    // Whether a row's second line warns that the person is over their cap.
    bool overCap(int row) const;
    QScrollArea* rowsArea() const { return m_rowsArea; }

private:
    QWidget* makeRow(const RosterWeekView& view, const std::optional<Staff>& member,
                     const std::optional<RosterActuals>& actuals, int index);
    QWidget* makeFooter(const QString& label, const QStringList& texts, const QString& name);

    RosterWeekGridActions m_actions;
    QWidget* m_table;
    QVBoxLayout* m_tableLayout;
    QWidget* m_header = nullptr;
    QScrollArea* m_rowsArea;
    QWidget* m_rows = nullptr;
    QWidget* m_hoursFooter = nullptr;
    QWidget* m_costFooter = nullptr;
    QList<QStringList> m_rowTexts;
    QList<bool> m_overCap;
    QList<QList<RosterDayCell*>> m_cells;
    QStringList m_hours;
    QStringList m_costs;
};

}  // namespace brelvo

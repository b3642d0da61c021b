#pragma once

// The "Adherence" band's picture of a report: one row per form, one square per day (or week),
// coloured by what was filed, a red dot where a record failed its checks; the legend under it
// says plainly that a blank is not proof of a missed check. The grid draws what the report
// builder computed; a tap on a square with records hands it back to the page.

#include "features/food_safety/model/food_safety_report.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace brelvo {

// "Tue 4 Mar".
QString dayLabel(const QDateTime& day);
// The two lines of a square's tooltip.
QString adherenceTooltip(const AdherenceRow& row, const AdherenceCell& cell, ReportBucket bucket);

// Consecutive columns of one month, and the name shown over them (none over a lone column).
struct MonthSpan {
    int columns = 0;
    QString label;

    bool operator==(const MonthSpan&) const = default;
};
QList<MonthSpan> monthSpans(const QList<QDateTime>& columns);

// The width of the names column for the widest name and total at the available width.
int adherenceLabelWidth(double widestName, double widestTotal, int available);

class AdherenceGrid : public QWidget {
public:
    static constexpr int kCell = 18;
    static constexpr int kGap = 2;
    static constexpr int kPitch = kCell + kGap;
    static constexpr int kBand = 22;

    using OnTap = std::function<void(const AdherenceRow&, const AdherenceCell&)>;

    AdherenceGrid(FoodSafetyReport report, OnTap onTap, QWidget* parent = nullptr);

    const FoodSafetyReport& report() const { return m_report; }
    int labelWidth() const;
    int columnCount() const { return int(m_report.columns.size()); }
    // The square of a row and column, in the cells' own coordinates.
    QRect cellRect(int row, int column) const;
    QWidget* cellsView() const { return m_cells; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // What a tap on the square does: nothing on an empty one.
    void tapCell(int row, int column);
    QString tooltipAt(int row, int column) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void measure();

    FoodSafetyReport m_report;
    OnTap m_onTap;
    QWidget* m_labels;
    QWidget* m_cells;
    QScrollArea* m_scroll;
};

// The four keys (Recorded, Incomplete, No record filed, Exception) and the note on blanks.
class AdherenceLegend : public QWidget {
public:
    static inline const QString kNote = QStringLiteral(
        "A blank means no record was filed. It does not mean a check was missed — what is required on a given day "
        "comes from the schedule, so days the site was closed show as blanks.");

    explicit AdherenceLegend(QWidget* parent = nullptr);
    QStringList keyLabels() const;
};

}  // namespace brelvo

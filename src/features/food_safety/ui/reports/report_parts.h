#pragma once

// The pieces of the reports page: the period chooser, the headline figures, the titled bands
// (foldable when they hold exceptions), the exceptions list that shows five first, the note on
// forms with no records, the reassurance when nothing failed and the guide of an empty period.

#include "features/food_safety/model/food_safety_report.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class ExceptionCard;
class PosChip;

// The period choice, in the chooser's order.
enum class ReportRange { month, quarter, halfYear, custom };
inline constexpr ReportRange kReportRanges[] = {ReportRange::month, ReportRange::quarter, ReportRange::halfYear,
                                                ReportRange::custom};
int reportRangeDays(ReportRange range);   // 0 for custom
QString reportRangeLabel(ReportRange range);

// The first and last day: the custom dates when chosen and known, else the range's days ending
// `today`, both included.
struct ReportDays {
    QDate from;
    QDate to;

    bool operator==(const ReportDays&) const = default;
};
ReportDays reportDays(ReportRange range, const std::optional<std::pair<QDate, QDate>>& custom, const QDate& today);

// "1 Mar 2026 – 14 Mar 2026 · 14 days".
QString reportPeriodText(const QDate& from, const QDate& to, int days);
// "2 active forms had no records in this period: A, B."
QString dormantFormsText(const QList<DormantForm>& forms);

// One headline box.
struct ReportStat {
    QString value;
    QString caption;
    std::optional<QString> note;
    bool alert = false;

    bool operator==(const ReportStat&) const = default;
};
QList<ReportStat> reportHeadlineStats(const FoodSafetyReport& report);

class PeriodSelector : public QWidget {
public:
    PeriodSelector(ReportRange chosen, const QDate& from, const QDate& to, int days,
                   std::function<void(ReportRange)> onRange, std::function<void()> onCustom, QWidget* parent = nullptr);
    void setPeriod(ReportRange chosen, const QDate& from, const QDate& to, int days);
    PosChip* chip(ReportRange range) const;
    QString summaryText() const;

private:
    ReportRange m_chosen;
    QList<PosChip*> m_chips;
    QLabel* m_summary;
};

class ReportHeadlines : public QWidget {
public:
    explicit ReportHeadlines(const FoodSafetyReport& report, QWidget* parent = nullptr);
    // Value, caption and note of each box, joined by " | ".
    QStringList boxTexts() const;
};

// A titled section; a foldable one opens and closes on its header and starts open.
class ReportBand : public QWidget {
public:
    // `open` and `onToggled` let the page keep a folded band folded when it draws again.
    ReportBand(const QString& title, const std::optional<QString>& subtitle, QWidget* content, bool foldable,
               bool open = true, std::function<void(bool)> onToggled = {}, QWidget* parent = nullptr);
    QString title() const;
    QString subtitle() const;
    bool foldable() const { return m_toggle != nullptr; }
    bool isOpen() const { return m_open; }
    QAbstractButton* toggle() const { return m_toggle; }
    QWidget* content() const { return m_content; }

private:
    void setOpen(bool open);

    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    QWidget* m_content;
    QAbstractButton* m_toggle = nullptr;
    QWidget* m_arrow = nullptr;
    bool m_open = true;
};

// The exception cards: the first five, then all once "Show N more" is pressed.
class ExceptionsList : public QWidget {
public:
    static constexpr int kFirst = 5;

    // Once opened the list stays whole for the page's life: `showAll` and `onShowAll` carry it.
    ExceptionsList(const QList<ReportException>& exceptions, const QHash<QString, FormEntry>& entriesById, FsNav nav,
                   bool showAll = false, std::function<void()> onShowAll = {}, QWidget* parent = nullptr);
    QList<ExceptionCard*> cards() const;
    QPushButton* moreButton() const { return m_more; }

private:
    QList<ExceptionCard*> m_cards;
    QPushButton* m_more = nullptr;
};

// The box in the pass tone's fill with its icon and the text.
QWidget* makeReportReassurance(const QString& text);
// The info icon and the dormant forms' sentence.
QWidget* makeDormantFormsNote(const QList<DormantForm>& forms);
// The guide of a period without records; its button opens the forms list.
FsEmptyGuide* makeEmptyReportGuide(int days, std::function<void()> fillForm);
// Its title: "No records in these 90 days".
QString emptyReportTitle(int days);

}  // namespace brelvo

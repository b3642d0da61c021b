#pragma once

// The "Summary" tab: a chosen period's sales against the period before and the same period last
// year, as headline cards and bar lists, and its export as a PDF or a spreadsheet.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "features/settings/services/sales_summary.h"
#include "features/settings/services/summary_view.h"

#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

// One measure of the summary: its number for the period, then its two comparisons, the change
// in the success colour when not below, the danger colour when below.
QWidget* summaryKpiCard(const SummaryMeasure& measure, const SalesSummary& summary);

class SummaryBar;

// One row of a breakdown: label, a bar of the fraction (clamped to 0 to 1), value and detail;
// one line from 520 wide, else two.
class SummaryBarRow : public QWidget {
    Q_OBJECT
public:
    SummaryBarRow(const QString& label, std::optional<QColor> colour, double fraction, const QString& value,
                  const QString& caption, QWidget* parent = nullptr);

    bool isOneLine() const { return m_placed.value_or(true); }
    double fraction() const;
    QWidget* bar() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(bool wide);

    QLabel* m_label;
    SummaryBar* m_bar;
    QLabel* m_value;
    QLabel* m_caption;
    QGridLayout* m_grid;
    std::optional<bool> m_placed;
};

class PosChip;
class ReportLoadError;

class SummaryPage : public QWidget {
    Q_OBJECT
public:
    using Shows = SummaryView::Shows;

    explicit SummaryPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~SummaryPage() override;

    const SummaryPeriod& period() const { return m_choice.period(); }
    void choose(SummaryRange range);
    void custom(QDate from, QDate to);
    Shows shows() const { return m_shows; }
    const std::optional<SalesSummary>& summary() const { return m_summary; }
    ReportLoadError* loadError() const;
    QPushButton* pdfButton() const { return m_pdf; }
    QPushButton* csvButton() const { return m_csv; }
    QString labelText() const;
    // The visible texts of the result area, top to bottom.
    QStringList texts() const;
    QWidget* body() const { return m_body; }
    // Builds the file as the buttons do and hands it to the share sheet.
    QCoro::Task<void> exportSummary(bool pdf);

private:
    void watchPeriod();
    void showSummary(const AsyncValue<SalesSummary>& value);
    void showBody(QWidget* body, Shows shows);
    QCoro::Task<void> pickDates();

    ProviderContainer& m_container;
    SummaryPeriodChoice m_choice;
    std::unique_ptr<ProviderConsumer> m_reads;
    QList<PosChip*> m_chips;
    QLabel* m_label;
    QPushButton* m_pdf;
    QPushButton* m_csv;
    QVBoxLayout* m_area;
    QWidget* m_body = nullptr;
    Shows m_shows = Shows::loading;
    std::optional<SalesSummary> m_summary;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo

#pragma once

// What the summary tab shows of a period's read: loading, failed, the empty period's sentence, or
// a card per headline measure with its two comparisons and the breakdowns as bars, each a
// fraction with its value and caption. Exported only when the period has sales.

#include "base/di/async_value.h"
#include "features/settings/services/sales_summary.h"
#include "utils/string_extensions.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

namespace brelvo {

// "Last year: $95.00" or "...: no sales", and the change against it, up when not below.
struct SummaryComparisonLook {
    QString text;
    std::optional<QString> change;
    bool up = true;
    bool operator==(const SummaryComparisonLook&) const = default;
};

struct SummaryCardLook {
    QString label;
    QString value;
    QList<SummaryComparisonLook> comparisons;  // the period before, then last year
    bool operator==(const SummaryCardLook&) const = default;
};

inline SummaryCardLook summaryCardLook(const SummaryMeasure& measure, const SalesSummary& summary)
{
    const double current = measure.value(summary.current);
    SummaryCardLook look{measure.label, measure.format(current), {}};
    const auto compare = [&](const QString& label, const SummaryTotals& totals) {
        const double other = measure.value(totals);
        look.comparisons.append(
            {label + QStringLiteral(": ") + (other == 0 ? QStringLiteral("no sales") : measure.format(other)),
             changeText(current, other), current >= other});
    };
    compare(previousLabel(summary.period), summary.previous);
    compare(QStringLiteral("Last year"), summary.lastYear);
    return look;
}

// A bar's colour: the accent, cash's own, or its category's.
enum class SummaryBarColour { accent, cash, category };

struct SummaryBarLook {
    QString label;
    SummaryBarColour colour = SummaryBarColour::accent;
    std::optional<QString> categoryId;
    double fraction = 0;  // of the section's whole or of its largest row
    QString value;
    QString caption;
    bool operator==(const SummaryBarLook&) const = default;
};

struct SummarySectionLook {
    QString title;
    QList<SummaryBarLook> bars;
    bool operator==(const SummarySectionLook&) const = default;
};

// The breakdowns that have rows: payments as shares of their sum, the others against their
// largest row.
inline QList<SummarySectionLook> summarySections(const SalesSummary& summary)
{
    QList<SummarySectionLook> sections;
    if (!summary.payments.isEmpty()) {
        double sum = 0;
        for (const SummaryRow& row : summary.payments)
            sum += row.sales;
        SummarySectionLook section{QStringLiteral("How customers paid"), {}};
        for (const SummaryRow& row : summary.payments) {
            const double share = sum == 0 ? 0 : row.sales / sum;
            section.bars.append({row.name,
                                 row.name == QLatin1String("Cash") ? SummaryBarColour::cash : SummaryBarColour::accent,
                                 std::nullopt, share, summaryMoney(row.sales),
                                 sum == 0 ? QString() : QString::number(std::llround(share * 100)) + QLatin1Char('%')});
        }
        sections.append(section);
    }
    // A bar per row against the largest row; categories colour the ranked ones.
    const auto againstLargest = [&](const QString& title, const QList<SummaryRow>& rows, bool ranked,
                                    const auto& caption) {
        if (rows.isEmpty())
            return;
        double largest = 0;
        for (const SummaryRow& row : rows)
            largest = std::max(largest, row.sales);
        if (largest == 0)
            largest = 1;
        SummarySectionLook section{title, {}};
        for (const SummaryRow& row : rows)
            section.bars.append({row.name, ranked ? SummaryBarColour::category : SummaryBarColour::accent,
                                 ranked ? row.categoryId : std::nullopt, row.sales / largest, summaryMoney(row.sales),
                                 caption(row)});
        sections.append(section);
    };
    againstLargest(QStringLiteral("Busiest days"), summary.weekdays, false, [](const SummaryRow& row) {
        return row.days < 2 ? countOf(row.orders, QStringLiteral("sale"))
                            : summaryMoney(row.sales / row.days) + QStringLiteral(" a day");
    });
    againstLargest(QStringLiteral("Busiest hours"), summary.hours, false,
                   [](const SummaryRow& row) { return QString::number(row.orders) + QStringLiteral(" sales"); });
    const auto sold = [](const SummaryRow& row) { return summaryQuantity(row.qty) + QStringLiteral(" sold"); };
    againstLargest(QStringLiteral("Best sellers"), summary.products, true, sold);
    againstLargest(QStringLiteral("Categories"), summary.categories, true, sold);
    return sections;
}

struct SummaryView {
    enum class Shows { loading, failed, empty, summary };

    Shows shows = Shows::loading;
    std::optional<SalesSummary> summary;  // the period read, empty or not
    QString emptyText;
    QList<SummaryCardLook> cards;
    QList<SummarySectionLook> sections;

    bool exportable() const { return summary && !summary->isEmpty(); }

    static SummaryView of(const AsyncValue<SalesSummary>& read)
    {
        SummaryView view;
        if (read.isLoading())
            return view;
        if (read.hasError()) {
            view.shows = Shows::failed;
            return view;
        }
        view.summary = read.value();
        if (read.value().isEmpty()) {
            view.shows = Shows::empty;
            view.emptyText = QStringLiteral("No sales recorded for ") + read.value().period.label() + QLatin1Char('.');
            return view;
        }
        view.shows = Shows::summary;
        for (const SummaryMeasure& measure : summaryMeasures())
            view.cards.append(summaryCardLook(measure, read.value()));
        view.sections = summarySections(read.value());
        return view;
    }
};

}  // namespace brelvo

/*
 * Turns a revenue series into a scrolling page: headline cards, a chart with the year before as a
 * ghost line, and a table with week and month totals. The chosen span is kept in the container;
 * picking a chip stores it and starts a new watch, and each value from that watch builds a whole
 * new body for loading, failure, no sales or the series. showBody swaps the body in and records
 * its kind. The lookup methods then read the cards and chart back from the widgets by object name,
 * so those names must stay in step.
 */
#include "features/settings/ui/reports/month_reports_page.h"

#include "base/clock_provider.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "core/theme/text_role.h"
#include "features/settings/ui/reports/day_report_charts.h"
#include "features/settings/ui/reports/report_load_error.h"
#include "features/settings/ui/reports/report_parts.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace brelvo {

namespace {

QString revenueMoney(double amount)
{
    return CurrencyFormatter().format(amount);
}

QWidget* revenueKpiCard(PosIcon icon, const QString& title, const QString& figure, const QString& line, TextTone tone)
{
    auto* card = new ReportCard;
    // cards() finds the card by this object name and keys it by the title property, so both have
    // to survive a change to the card.
    card->setObjectName(QStringLiteral("revenueCard"));
    card->setProperty("title", title);
    card->setFixedWidth(180);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconView(posIcon(icon, tone), 18));
    head->addWidget(reportLabel(title, TextRole::labelMedium, TextTone::muted, QFont::DemiBold), 1);
    // The title row goes in before the figure, which makes the title the card's first label;
    // cards() drops the first text on that ground.
    column->addLayout(head);
    column->addWidget(reportLabel(figure, TextRole::titleLarge, tone, QFont::Bold));
    QLabel* under = reportLabel(line, TextRole::bodySmall, TextTone::muted);
    under->setWordWrap(true);
    column->addWidget(under);
    return card;
}

// Whole-number percentage with halves rounded away from zero: 1 of 8 is 12.5 and gives 13. A zero
// total gives 0 instead of dividing by zero.
int revenueShare(double part, double total)
{
    return total == 0 ? 0 : static_cast<int>(std::round(part / total * 100));
}

// Qt counts Monday as 1 and Sunday as 7, so a Wednesday moves back 2 days and a Sunday 6. Two
// dates share a week exactly when they give the same Monday, across a month or year end too.
QDate revenueMondayOf(QDate day)
{
    return day.addDays(1 - day.dayOfWeek());
}

}  // namespace

// Keeps two running sums and writes each on the last row of its week or month, found by looking at
// the next day's date, so the days must come in date order. With Fri 30 Jan 2026 at 100, Sat 31 at
// 50, Sun 1 Feb at 20 and Mon 2 Feb at 10, the 31 Jan row closes the month at 150, the 1 Feb row
// closes the week at 170, and the last row shows 10 and 30, each with a plus. An empty list gives
// no rows.
QList<QStringList> revenueTableRows(const QList<RevenueDay>& days)
{
    QList<QStringList> rows;
    double week = 0;
    double month = 0;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const RevenueDay& day = days[i];
        week += day.total();
        month += day.total();
        const bool last = i + 1 == days.size();
        QString weekText;
        QString monthText;
        // The plus marks a sum that is still open: no later day is there to show that the week or
        // month has ended.
        if (last) {
            weekText = revenueMoney(week) + QStringLiteral(" +");
            monthText = revenueMoney(month) + QStringLiteral(" +");
        } else {
            const QDate next = days[i + 1].date;
            if (revenueMondayOf(next) != revenueMondayOf(day.date)) {
                weekText = revenueMoney(week);
                week = 0;
            }
            // The year is compared as well, so a day in May followed directly by one in the next
            // year's May still closes the month.
            if (next.month() != day.date.month() || next.year() != day.date.year()) {
                monthText = revenueMoney(month);
                month = 0;
            }
        }
        rows.push_back({formatDate(QDateTime(day.date, QTime(0, 0)), QStringLiteral("EEE, dd MMM y")), revenueMoney(day.cash),
                        revenueMoney(day.card), revenueMoney(day.total()), weekText, monthText});
    }
    return rows;
}

MonthReportsPage::MonthReportsPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("MonthReportsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(8);
    auto* chips = new QHBoxLayout;
    for (const int months : {3, 6, 12}) {
        auto* chip = new PosChip(QStringLiteral("%1 months").arg(months));
        chip->setObjectName(QStringLiteral("lookback%1").arg(months));
        chip->setCheckable(true);
        connect(chip, &PosChip::clicked, this, [this, months] { chooseMonths(months); });
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);
    m_area = new QVBoxLayout;
    m_area->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_area, 1);
    // Comes last so that a value delivered during the call finds m_area and the chips in place.
    watchSeries();
}

MonthReportsPage::~MonthReportsPage() = default;

int MonthReportsPage::months() const
{
    return m_container.read(lookbackMonthsProvider).months;
}

void MonthReportsPage::chooseMonths(int months)
{
    // Stored first, because watchSeries takes the length from months() and not from an argument.
    m_container.read(lookbackMonthsProvider).months = months;
    watchSeries();
}

void MonthReportsPage::watchSeries()
{
    const int chosen = months();
    // Same lengths in the same order as the constructor's chips, since the two are matched by
    // position.
    const int choices[] = {3, 6, 12};
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(choices[i] == chosen);
    // The new consumer is already watching when the move below destroys the one for the previous
    // length.
    auto reads = std::make_unique<ProviderConsumer>(m_container);
    reads->watch(revenueSeriesProvider(chosen), [this](const AsyncValue<RevenueSeries>& value) { showSeries(value); });
    m_reads = std::move(reads);
}

void MonthReportsPage::showSeries(const AsyncValue<RevenueSeries>& value)
{
    const int chosen = months();
    if (value.isLoading()) {
        showBody(new ProgressSpinner(36, m_container.read(clockProvider)), Shows::loading);
        return;
    }
    if (value.hasError()) {
        // Retry invalidates the series of the length captured here by value, not of whichever
        // length is chosen at the time of the click.
        showBody(new ReportLoadError(value.error(), [this, chosen] { m_container.invalidate(revenueSeriesProvider(chosen)); }),
                 Shows::failed);
        return;
    }
    const RevenueSeries& series = value.value();
    if (series.days.isEmpty()) {
        QLabel* none = reportLabel(QStringLiteral("No sales in the last %1 months.").arg(chosen), TextRole::bodyLarge,
                                    TextTone::muted);
        none->setAlignment(Qt::AlignCenter);
        showBody(none, Shows::empty);
        return;
    }
    const PosTokens& tokens = PosTokensContext::of(this);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("revenueBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 12, 24);
    column->setSpacing(16);

    double cash = 0;
    double card = 0;
    double prior = 0;
    // The sums take the full lists, before revenueChartDays thins them, so the cards and the table
    // can count takings that the chart does not draw.
    for (const RevenueDay& day : series.days) {
        cash += day.cash;
        card += day.card;
    }
    for (const RevenueDay& day : series.lastYear)
        prior += day.total();
    const double total = cash + card;
    auto* cards = new QWidget;
    auto* flow = new FlowLayout(12, 12, cards);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(revenueKpiCard(PosIcon::payments, QStringLiteral("Total Revenue"), revenueMoney(total),
                                   QStringLiteral("Last year: ") + revenueMoney(prior), TextTone::statusPass));
    flow->addWidget(revenueKpiCard(PosIcon::wallet, QStringLiteral("Cash"), revenueMoney(cash),
                                   QString::number(revenueShare(cash, total)) + QStringLiteral("% of total"), TextTone::statusPass));
    flow->addWidget(revenueKpiCard(PosIcon::creditCard, QStringLiteral("Card"), revenueMoney(card),
                                   QString::number(revenueShare(card, total)) + QStringLiteral("% of total"), TextTone::accent));
    column->addWidget(cards);

    // The chart: outliers left out, last year's days moved onto this year's dates.
    const QList<RevenueDay> drawn = revenueChartDays(series.days);
    const QList<RevenueDay> ghost = revenueChartDays(series.lastYear);
    RevenueChartPlan plan;
    plan.from = series.from;
    plan.to = series.to;
    double top = 0;
    for (const RevenueDay& day : drawn) {
        plan.current.push_back({day.date, day.cash, day.card});
        top = std::max(top, day.total());
    }
    for (const RevenueDay& day : ghost) {
        // Adds one to the year rather than 365 days, so a date keeps its day and month: 14 May
        // 2024 is drawn at 14 May 2025. 29 February 2024 has no match in 2025, which the validity
        // check catches.
        QDate moved(day.date.year() + 1, day.date.month(), day.date.day());
        if (!moved.isValid())
            moved = QDate(day.date.year() + 1, 3, 1);   // 29 February falls on 1 March
        plan.prior.push_back({moved, day.cash, day.card});
        top = std::max(top, day.total());
    }
    // The highest day of either year sets the scale, with a tenth of headroom rounded up: a top of
    // 455 gives 500.5 and so 501. When no drawn day is above zero the plan keeps its own default.
    if (top > 0)
        plan.top = std::ceil(top * 1.1);
    plan.money = &revenueMoney;
    auto* heading = new QHBoxLayout;
    heading->addWidget(reportLabel(QStringLiteral("REVENUE — LAST %1 MONTHS").arg(chosen), TextRole::labelLarge,
                                    TextTone::accent, QFont::Bold),
                       1);
    // Made before the Reset button, whose handler captures it, though it joins the column further
    // down. It is also the connection's context, so the handler cannot run once the chart is gone.
    QWidget* chartView = makeRevenueChart(plan, tokens);
    auto* reset = new QPushButton(posIcon(PosIcon::zoomOut, TextTone::accent), QStringLiteral("Reset"));
    reset->setObjectName(QStringLiteral("resetZoom"));
    reset->setProperty("variant", "text");
    reset->setMinimumHeight(48);
    connect(reset, &QPushButton::clicked, chartView, [chartView] { resetRevenueChartZoom(chartView); });
    heading->addWidget(reset);
    column->addLayout(heading);
    if (!ghost.isEmpty())
        column->addWidget(reportLabel(QStringLiteral("Ghost line shows same period prior year"), TextRole::bodySmall,
                                       TextTone::muted));
    column->addWidget(chartView);
    column->addWidget(reportLabel(QStringLiteral("Pinch, or Ctrl + scroll, to zoom · drag to move · Reset to see it all"),
                                   TextRole::bodySmall, TextTone::muted));

    // The daily breakdown, sideways scrolling on a narrow window.
    auto* table = new ReportCard;
    table->setObjectName(QStringLiteral("dailyBreakdown"));
    auto* tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(14, 12, 14, 12);
    tableColumn->addWidget(reportLabel(QStringLiteral("DAILY BREAKDOWN"), TextRole::labelLarge, TextTone::accent, QFont::Bold));
    auto* sideways = clearScrollArea(QStringLiteral("breakdownScroll"), Qt::Horizontal);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* grid = new QWidget;
    auto* cells = new QGridLayout(grid);
    cells->setHorizontalSpacing(20);
    cells->setVerticalSpacing(6);
    const QStringList headings{"Date", "Cash", "Card", "Day Total", "Week Total", "Month Total"};
    for (int c = 0; c < headings.size(); ++c) {
        QLabel* label = reportLabel(headings[c], TextRole::labelMedium, TextTone::muted, QFont::DemiBold);
        QFont italic = label->font();
        italic.setItalic(true);
        label->setFont(italic);
        label->setAlignment(c == 0 ? Qt::AlignLeft : Qt::AlignRight);
        cells->addWidget(label, 0, c);
    }
    const QList<QStringList> rows = revenueTableRows(series.days);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            // Day totals are semi-bold and week and month totals bold; the date, cash and card
            // columns pass no weight and keep that of their text role.
            const std::optional<QFont::Weight> weight =
                c == 3 ? std::optional(QFont::DemiBold) : (c >= 4 ? std::optional(QFont::Bold) : std::nullopt);
            QLabel* label = reportLabel(rows[r][c], TextRole::bodySmall, TextTone::ink, weight);
            label->setAlignment(c == 0 ? Qt::AlignLeft : Qt::AlignRight);
            // Row 0 holds the headings, so the data starts one row down.
            cells->addWidget(label, r + 1, c);
        }
    }
    sideways->setWidget(grid);
    // Measured once the grid is filled. The table's own vertical bar is off, so it must be tall
    // enough for all its rows, and moving up and down is left to the outer scroll area.
    sideways->setMinimumHeight(grid->sizeHint().height() + 16);
    tableColumn->addWidget(sideways);
    column->addWidget(table);
    column->addStretch(1);

    auto* scroll = clearScrollArea(QStringLiteral("revenueScroll"), Qt::Vertical);
    scroll->setWidget(body);
    showBody(scroll, Shows::series);
}

void MonthReportsPage::showBody(QWidget* body, Shows shows)
{
    m_shows = shows;
    // m_body is passed by reference and is updated there along with the state set above. Only the
    // spinner is centred; the other bodies fill the area.
    replaceReportBody(m_area, m_body, body, shows == Shows::loading);
}

ReportLoadError* MonthReportsPage::loadError() const
{
    // The state and the body change together in showBody, so the failed state means the body is
    // the error widget; in other states the result is null.
    return m_shows == Shows::failed ? qobject_cast<ReportLoadError*>(m_body) : nullptr;
}

QMap<QString, QStringList> MonthReportsPage::cards() const
{
    QMap<QString, QStringList> out;
    if (!m_body)
        return out;
    for (QWidget* card : m_body->findChildren<QWidget*>(QStringLiteral("revenueCard"))) {
        QStringList texts;
        for (QLabel* label : card->findChildren<QLabel*>())
            texts << label->text();
        // Leaves out the title, which is already the key, so the value is the figure followed by
        // the line under it.
        out.insert(card->property("title").toString(), texts.mid(1));
    }
    return out;
}

QStringList MonthReportsPage::texts() const
{
    return reportTexts(m_body);
}

// Null before the first body, and also while the body is a spinner, an error or the no-sales
// label.
QWidget* MonthReportsPage::chart() const
{
    return m_body ? m_body->findChild<QWidget*>(QStringLiteral("revenueChart")) : nullptr;
}

}  // namespace brelvo

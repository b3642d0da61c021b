/*
 * Builds the day report page: a day selector above one body that is a spinner, a load error or the
 * report. Choosing a day starts a numbered read; when it ends, only the newest number may put its
 * result on screen. The report view turns the fetched rows into one set of figures, and the
 * section builders read these through a shared bundle that lives only while the view is
 * constructed. Wastage has its own read, so its card and its section start as placeholders and are
 * filled in later. Builders return widgets without a parent, and the layout each one is added to
 * gives it an owner. Object names and dynamic properties set during building are what the lookup
 * methods at the end search for.
 */
#include "features/settings/ui/reports/day_reports_page.h"

#include "base/clock_provider.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/day_selector_widget.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "core/session/current_site.h"
#include "core/theme/category_paint.h"
#include "core/theme/oklch.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/stock/wastage_service.h"
#include "features/settings/ui/reports/day_report_charts.h"
#include "features/settings/ui/reports/day_report_look.h"
#include "features/settings/ui/reports/report_load_error.h"
#include "utils/currency_formatter.h"
#include "utils/error_handlers.h"
#include "utils/string_extensions.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace brelvo {

namespace {

// One tone drives two mappings, the raw palette colour for painted washes and outlines and the
// text tone for labels and icons. A new tone needs a case in both.
enum class DayTone { accent, success, warning, danger };

// Gives the unadjusted palette colour, meant for fills and edges. Words and icons go through
// dayToneText() instead.
QColor dayToneColour(DayTone tone, const PosTokens& tokens)
{
    switch (tone) {
    case DayTone::accent: return tokens.accent;
    case DayTone::success: return tokens.success;
    case DayTone::warning: return tokens.warn;
    case DayTone::danger: return tokens.danger;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can still warn when a new tone lacks its case.
    return tokens.accent;
}

// Text in a tone, solved to read on the card.
TextTone dayToneText(DayTone tone)
{
    switch (tone) {
    case DayTone::accent: return TextTone::accent;
    case DayTone::success: return TextTone::statusPass;
    case DayTone::warning: return TextTone::statusActionRequired;
    case DayTone::danger: return TextTone::statusFail;
    }
    return TextTone::ink;
}

// The label has no parent yet. Adding it to a layout hands it to the widget that layout serves, so
// a label that is created and not added would leak.
QLabel* dayLabel(const QString& text, TextRole role, TextTone tone, std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text);
    setTextRole(label, role, tone, weight);
    return label;
}

// A raised card: the surface with a rule outline; tinted, a wash of its tone.
class DayReportCard : public QWidget {
public:
    // Without a tint the card is the plain surface used for whole sections. With one it is the
    // small key figure card.
    explicit DayReportCard(std::optional<DayTone> tint = std::nullopt) : m_tint(tint) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The tokens are looked up on each paint and not kept, so a repaint after a theme change
        // picks up the new colours.
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = tokens.surface;
        QColor edge = tokens.rule;
        // The tone is laid on at 8% and its edge at 35%. The surface is painted underneath first,
        // because so thin a wash alone would take on whatever colour lies behind the card.
        if (m_tint) {
            const QColor tone = dayToneColour(*m_tint, tokens);
            fill = tone;
            fill.setAlphaF(0.08);
            edge = tone;
            edge.setAlphaF(0.35);
            painter.setBrush(tokens.surface);
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        }
        // The half pixel inset lets the 1 pixel outline fall on whole pixels: in a card 140 wide
        // the path runs from 0.5 to 139.5, so the stroke covers 0 to 1 and 139 to 140. Drawn on
        // the bare rectangle, half of the line would be clipped away.
        painter.setPen(QPen(edge, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    std::optional<DayTone> m_tint;
};

// The summary panel beside the chart, and the chart below it once the two do not fit side by side.
class DayReportSectionBody : public QWidget {
public:
    // Takes over both widgets through the layout. The panel keeps its 180 pixels in either
    // direction, and the chart's stretch of 1 gives it the remaining room.
    DayReportSectionBody(QWidget* panel, QWidget* chart)
    {
        m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_row->setContentsMargins(0, 0, 0, 0);
        m_row->setSpacing(16);
        panel->setFixedWidth(180);
        m_row->addWidget(panel, 0, Qt::AlignTop);
        m_row->addWidget(chart, 1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The sum is the panel, the gap and the least width for a chart, 616 in all: at 616 the
        // two stand side by side, at 615 the chart goes below. 180 and 16 repeat the values set in
        // the constructor and must change with them.
        const QBoxLayout::Direction wanted = width() >= 180 + 16 + 420 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // The direction is set only when it really changes, so a resize that stays on one side of
        // the limit does not cause another layout pass.
        if (m_row->direction() != wanted)
            m_row->setDirection(wanted);
        QWidget::resizeEvent(event);
    }

private:
    QBoxLayout* m_row;
};

// The tone colours the icon, the title and the large figure of the panel alike.
struct DaySummaryHeader {
    PosIcon icon;
    QString title;
    DayTone tone;
};

// A summary panel: the header row in the tone, the large figure when there is one, then rows.
QWidget* daySummaryPanel(const DaySummaryHeader& header, const std::optional<QString>& figure,
                         const QList<QWidget*>& rows)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("summary"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new IconView(posIcon(header.icon, dayToneText(header.tone)), 20));
    head->addWidget(dayLabel(header.title, TextRole::labelLarge, dayToneText(header.tone), QFont::Bold), 1);
    column->addLayout(head);
    // Without a figure the row is left out altogether, with no empty space kept for it. The top
    // items panel uses this.
    if (figure) {
        QLabel* large = dayLabel(*figure, TextRole::headlineSmall, dayToneText(header.tone), QFont::Bold);
        large->setObjectName(QStringLiteral("figure"));
        column->addWidget(large);
    }
    // The panel becomes the owner of the rows, so a list of rows can be given to one panel only.
    for (QWidget* row : rows)
        column->addWidget(row);
    column->addStretch(1);
    return panel;
}

// An icon in the tone, a small muted label and the value in bold in the tone.
QWidget* dayMetricRow(PosIcon icon, const QString& label, const QString& value, DayTone tone)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new IconView(posIcon(icon, dayToneText(tone)), 18), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    words->addWidget(dayLabel(label, TextRole::labelSmall, TextTone::muted));
    QLabel* shown = dayLabel(value, TextRole::bodyMedium, dayToneText(tone), QFont::Bold);
    // The panel is 180 wide and the icon with its gap takes 26, which leaves 154 pixels for the
    // words. A long amount with its share would not fit on one line, so it may wrap.
    shown->setWordWrap(true);
    words->addWidget(shown);
    line->addLayout(words, 1);
    return row;
}

// A ranking row: "1." in a narrow column, the name small and muted, the detail below.
QWidget* dayRankRow(int rank, const QString& name, const QString& detail, DayTone tone, int nameLines)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    QLabel* place = dayLabel(QString::number(rank) + QLatin1Char('.'), TextRole::bodyMedium, dayToneText(tone), QFont::Bold);
    // These 22 pixels and the spacing of 6 are the 28 taken off the panel's 180 below, which
    // leaves 152 for the name. A change to the column, the spacing or the panel width must be
    // carried into those sums.
    place->setFixedWidth(22);
    line->addWidget(place, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    // Created with no text, so that the label's own font can be measured before it is decided how
    // much of the name to show.
    QLabel* title = dayLabel(QString(), TextRole::labelSmall, TextTone::muted);
    const QFontMetrics metrics(title->font());
    // Cut with an ellipsis to the lines the row allows.
    QString shown = name;
    // One line allows 152 pixels. With two lines a name up to 304 pixels wide stays whole and
    // wraps, while a wider one is elided to 296. The 8 pixels held back allow for part of the room
    // that is lost where a line breaks between words.
    if (nameLines <= 1) {
        shown = metrics.elidedText(name, Qt::ElideRight, 180 - 28);
    } else if (metrics.horizontalAdvance(name) > (180 - 28) * nameLines) {
        shown = metrics.elidedText(name, Qt::ElideRight, (180 - 28) * nameLines - 8);
    }
    title->setText(shown);
    title->setWordWrap(nameLines > 1);
    // Holds the full name, which is otherwise lost once the label has been cut.
    title->setToolTip(name);
    words->addWidget(title);
    QLabel* below = dayLabel(detail, TextRole::bodySmall, dayToneText(tone), QFont::DemiBold);
    below->setWordWrap(true);
    words->addWidget(below);
    line->addLayout(words, 1);
    return row;
}

// Stands in for the rows of a ranking that has no entries, so the panel says so and does not stay
// blank.
QWidget* dayEmptyRow(const QString& text)
{
    return dayLabel(text, TextRole::bodySmall, TextTone::muted);
}

// A section: its title centred and bold, then the summary panel beside the chart.
QWidget* daySection(const QString& title, QWidget* panel, QWidget* chart)
{
    auto* card = new DayReportCard;
    // sectionTitles() and sectionTexts() find a section by this object name and by the property
    // set next. Changing either here without changing those methods makes them return nothing.
    card->setObjectName(QStringLiteral("section"));
    card->setProperty("sectionTitle", title);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    QLabel* heading = dayLabel(title, TextRole::titleMedium, TextTone::accent, QFont::Bold);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addWidget(new DayReportSectionBody(panel, chart));
    return card;
}

// Pads the hour to two digits: 9 becomes "09:00" and 14 becomes "14:00".
QString dayHourLabel(int hour)
{
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

// The categories of an hourly chart and each hour's slot among them.
QStringList dayHourCategories(const DayReportAxis& axis)
{
    // Both ends are included, so an axis from 9 to 18 gives ten labels. dayHourValues() makes as
    // many slots for the same axis, and the chart pairs the two by position.
    QStringList labels;
    for (int hour = axis.first; hour <= axis.last; ++hour)
        labels << dayHourLabel(hour);
    return labels;
}

// Places each point in the slot of its hour: on an axis from 9 to 18, hour 11 goes to slot 2.
// Slots without a point stay empty, which is different from a value of 0. Points outside the axis
// are dropped, and of two points for one hour the later one stays.
QList<std::optional<double>> dayHourValues(const DayReportAxis& axis, const QList<QPair<int, double>>& points)
{
    QList<std::optional<double>> values(axis.last - axis.first + 1);
    for (const auto& [hour, value] : points)
        if (hour >= axis.first && hour <= axis.last)
            values[hour - axis.first] = value;
    return values;
}

// Keeps the order of the entries, so slot n here, label n from dayRankLabels() and colour n of the
// ranking chart all belong to the same entry.
QList<std::optional<double>> dayRankValues(const QList<DayReportRank>& entries, bool quantity)
{
    QList<std::optional<double>> values;
    for (const DayReportRank& entry : entries)
        values << (quantity ? entry.quantity : entry.value);
    return values;
}

// The labels are shortened for the axis, so two long names can look alike there. Entries are told
// apart by position and not by label.
QStringList dayRankLabels(const QList<DayReportRank>& entries)
{
    QStringList labels;
    for (const DayReportRank& entry : entries)
        labels << dayReportAxisLabel(entry.name);
    return labels;
}

// The match is exact, case included, and the first one wins. The pointer leads into the list that
// was passed in, so that list must outlive it and stay unchanged. Null is an ordinary answer,
// which callers hand on to chartColorFor() to get the colour for no category.
const Category* dayCategoryNamed(const QList<Category>& categories, const QString& name)
{
    for (const Category& category : categories)
        if (category.name == name)
            return &category;
    return nullptr;
}


// A centred small progress ring, while a read runs.
QWidget* dayWaitingBody(Clock& clock)
{
    // Serves both waits: the page's while the day is read, and the wastage slot's while its logs
    // are read.
    auto* waiting = new QWidget;
    auto* centre = new QVBoxLayout(waiting);
    centre->addWidget(new ProgressSpinner(24, clock), 0, Qt::AlignCenter);
    return waiting;
}

// The chart of a ranking's first ten: each column in its entry's colour, the quantity as a line.
QWidget* dayRankingChart(const QString& objectName, const QList<DayReportRank>& ten, const QList<QColor>& colours,
                         const QString& valueName, const QString& quantityName, const QColor& neutral,
                         const QColor& quantityColour, const PosTokens& tokens, std::function<QString(double)> money)
{
    // Expects one colour for each entry, in the same order. The quantities are drawn against the
    // count axis because they have another scale than the money in the columns. With one entry, or
    // none, the column width drops from 0.7 to 0.055 of the slot, so a lone column does not fill
    // the whole chart.
    return makeDayReportChart(
        DayChartPlan{.objectName = objectName,
                     .categories = dayRankLabels(ten),
                     .series = {DayChartSeries{.kind = DayChartSeries::Kind::columns, .name = valueName,
                                               .values = dayRankValues(ten, false), .colour = neutral,
                                               .columnColours = colours},
                                DayChartSeries{.kind = DayChartSeries::Kind::line, .name = quantityName,
                                               .values = dayRankValues(ten, true), .colour = quantityColour,
                                               .onCountAxis = true}},
                     .columnWidth = ten.size() < 2 ? 0.055 : 0.7,
                     .height = 320,
                     .money = std::move(money)},
        tokens);
}

// The first three of a ranking with their value, share and item count, else `none`.
QList<QWidget*> dayShareRows(const QList<DayReportRank>& entries, DayTone tone, const std::function<QString(double)>& money,
                             const std::function<qint64(double)>& items, const QString& none)
{
    // Ranks are positions in the list counted from 1, so the entries must arrive already sorted.
    // How a fractional quantity becomes a whole number is left to the caller's `items`: for 2.6
    // the categories show 2 and wastage shows 3.
    QList<QWidget*> rows;
    for (qsizetype index = 0; index < std::min<qsizetype>(3, entries.size()); ++index) {
        const DayReportRank& entry = entries[index];
        rows << dayRankRow(static_cast<int>(index + 1), entry.name,
                           QStringLiteral("%1 \u2022 %2% \u2022 ").arg(money(entry.value)).arg(entry.share)
                               + countOf(items(entry.summaryQuantity), QStringLiteral("item")),
                           tone, 1);
    }
    if (rows.isEmpty())
        rows << dayEmptyRow(none);
    return rows;
}

// Returns an empty list both while the site has no value yet and when there is no current site.
// The report then still builds, with each column in the colour for no category. The list is
// returned by value, so pointers into the caller's copy do not depend on the provider.
QList<Category> daySiteCategories(ProviderContainer& container)
{
    const std::optional<Site>* site = container.read(currentSiteProvider).valueOrNull();
    return site && *site ? (*site)->categories : QList<Category>{};
}
}  // namespace

// ---- the page ----

DayReportsPage::DayReportsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_day(container.read(clockProvider).now().date()),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "DayReportsPage"); })
{
    setObjectName(QStringLiteral("DayReportsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    auto* selector = new DaySelectorWidget(container, [this](const QDateTime& chosen) { selectDay(chosen.date()); });
    column->addWidget(selector, 0, Qt::AlignHCenter);
    // The body's place below the selector. It must exist before reload() runs, since showBody()
    // adds to it at once.
    m_area = new QVBoxLayout;
    m_area->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_area, 1);
    reload();
}

DayReportsPage::~DayReportsPage() = default;

// Choosing the day already shown reads it again, as there is no comparison with the old value.
void DayReportsPage::selectDay(QDate day)
{
    m_day = day;
    reload();
}

void DayReportsPage::reload()
{
    // Raising the number makes every read still running out of date. If day A is read as 1 and day
    // B as 2, the answer for A finds 2 in m_generation and is dropped, whichever arrives first.
    const int generation = ++m_generation;
    m_shows = Shows::loading;
    // Must come before the read is started. The coroutine runs at once up to its first suspension,
    // so a read that ends without waiting would show its report first, and the spinner would then
    // replace it.
    showBody(dayWaitingBody(m_container.read(clockProvider)));
    m_tasks.start(load(m_day, generation));
}

// Both arguments are taken by value, so they live in the coroutine's frame and still hold after
// the wait, whatever the page's members have become by then.
QCoro::Task<void> DayReportsPage::load(QDate day, int generation)
{
    // Fetched before the wait and kept in the frame, because the page may be gone when the
    // coroutine goes on, and m_tasks with it.
    const CancellationToken alive = m_tasks.token();
    std::optional<DayReportData> data;
    std::exception_ptr failure;
    // The exception is kept for later and not shown here, so that a failure goes through the same
    // check as a result: an error for a day no longer chosen is dropped as well.
    try {
        data = co_await m_container.read(dayReportsControllerProvider).fetchData(day);
    } catch (...) {
        failure = std::current_exception();
    }
    // The token is asked first, and the order matters: m_generation belongs to the page and may be
    // read only while the page still exists.
    if (alive.isCancelled() || generation != m_generation)
        co_return;   // another day was chosen meanwhile: its own read shows
    if (failure) {
        m_shows = Shows::failed;
        // Trying again goes through reload(), so it gets a new number and reads the day chosen at
        // that time.
        showBody(new ReportLoadError(failure, [this] { reload(); }));
        co_return;
    }
    m_shows = Shows::report;
    auto* scroll = clearScrollArea(QStringLiteral("dayReport"), Qt::Vertical);
    // `data` has a value here, since the only way past the fetch without one is an exception, and
    // that has returned above. The scroll area takes ownership of the view.
    auto* report = new DayReportView(m_container, *data, day);
    scroll->setWidget(report);
    showBody(scroll);
    // Set after showBody(), which clears m_report. The other way round the pointer would be lost.
    m_report = report;
}

void DayReportsPage::showBody(QWidget* body)
{
    // The old body is hidden at once because deleteLater() waits for the event loop, and until
    // then both bodies would share the area. It is not deleted directly, since the call may come
    // from inside it: the error body holds the callback that leads here through reload().
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // The report goes away with the old body, so the pointer is cleared here for every kind of new
    // body. load() sets it again when a report is shown.
    m_report = nullptr;
    m_body = body;
    m_area->addWidget(body, 1);
}

// Null unless the last read failed. The state is checked before the cast, so a spinner or a report
// is not taken for an error.
ReportLoadError* DayReportsPage::loadError() const
{
    return m_shows == Shows::failed ? qobject_cast<ReportLoadError*>(m_body) : nullptr;
}

// ---- the report ----

namespace {

// What every section of one day's report reads: the report, its hours and how money reads.
struct DaySections {
    // The tokens and the report are held by reference. The bundle is meant for the time of
    // construction only and must not be stored or captured by anything that runs later.
    const PosTokens& tokens;
    // Copied into the chart plans, so it can be called long after this bundle is gone. Whatever it
    // captures must last as long as the charts do.
    std::function<QString(double)> money;
    QList<Category> categories;
    const DayReport& report;
    DayReportAxis axis;
    QStringList hourLabels;
    // Pairs of hour and value, filled by the view's constructor. The first three have points only
    // for hours with orders, the two for items have one for every hour of the report.
    QList<QPair<int, double>> revenue, counts, averages, itemValues, itemQuantities;

    // Each hourly chart takes its labels from the one axis, so the series passed in must be laid
    // out with dayHourValues() on that same axis or they would stand under the wrong hours.
    QWidget* hourChart(const QString& name, QList<DayChartSeries> series) const
    {
        return makeDayReportChart(DayChartPlan{.objectName = name,
                                               .categories = hourLabels,
                                               .series = std::move(series),
                                               .columnWidth = report.columnWidth(),
                                               .height = 240,
                                               .money = money},
                                  tokens);
    }
};

// The key figures, with the wastage card that fills in when its read arrives.
QWidget* keyFiguresSection(const DaySections& at, QLabel*& wastageCard)
{
    // `wastageCard` is an output: it receives the label with the figure, not the card around it,
    // so that showWastage() can change the text later.
    const DayReport& report = at.report;
    const std::function<QString(double)>& money = at.money;
    auto* dashboard = new DayReportCard;
    dashboard->setObjectName(QStringLiteral("keyFigures"));
    auto* dashColumn = new QVBoxLayout(dashboard);
    dashColumn->setContentsMargins(16, 16, 16, 16);
    dashColumn->setSpacing(12);
    QLabel* dashTitle = dayLabel(QStringLiteral("TODAY'S PERFORMANCE"), TextRole::titleMedium, TextTone::accent, QFont::Bold);
    dashTitle->setAlignment(Qt::AlignCenter);
    dashColumn->addWidget(dashTitle);
    auto* cards = new QWidget;
    auto* flow = new FlowLayout(20, 16, cards);
    flow->setAlignment(Qt::AlignHCenter);
    flow->setContentsMargins(0, 0, 0, 0);
    // Builds one card, adds it to the flow and returns its value label. Only the wastage card's
    // label is kept, as the other figures are final when they are built.
    const auto kpiCard = [&](PosIcon icon, const QString& label, const QString& value, DayTone tone) {
        auto* card = new DayReportCard(tone);
        card->setObjectName(QStringLiteral("kpi"));
        // The label becomes the key in keyFigures(), character for character, and "kpi" and
        // "kpiValue" are the names it searches for. Rewording a label changes that key too.
        card->setProperty("kpiLabel", label);
        card->setFixedWidth(140);
        auto* inside = new QVBoxLayout(card);
        inside->setContentsMargins(12, 12, 12, 12);
        inside->setSpacing(4);
        inside->addWidget(new IconView(posIcon(icon, dayToneText(tone)), 22));
        inside->addWidget(dayLabel(label, TextRole::labelSmall, TextTone::muted));
        // The wash under it takes the toned text below 4.5:1: the tone is the card's, the figure ink.
        QLabel* shown = dayLabel(value, TextRole::titleMedium, TextTone::ink, QFont::Bold);
        shown->setObjectName(QStringLiteral("kpiValue"));
        inside->addWidget(shown);
        flow->addWidget(card);
        return shown;
    };
    kpiCard(PosIcon::pointOfSale, QStringLiteral("Total Revenue"), money(report.totalRevenue()), DayTone::success);
    kpiCard(PosIcon::wallet, QStringLiteral(" Orders value"), money(report.ordersValue), DayTone::accent);
    kpiCard(PosIcon::shoppingCart, QStringLiteral("Orders count"), QString::number(report.orderCount), DayTone::accent);
    kpiCard(PosIcon::basket, QStringLiteral("Items Sold"), dayReportItemsLabel(report.itemsSold), DayTone::warning);
    kpiCard(PosIcon::creditCard, QStringLiteral("Avg Order"), money(report.averageOrder()), DayTone::accent);
    // One decimal: 7 items in 3 orders show as 2.3.
    kpiCard(PosIcon::shoppingBasket, QStringLiteral("Items/Order"), QString::number(report.itemsPerOrder(), 'f', 1),
            DayTone::success);
    // The same text that showWastage() sets while loading, so the card does not change when the
    // read first reports that it is running.
    wastageCard = kpiCard(PosIcon::trash, QStringLiteral("Wastage"), QStringLiteral("..."), DayTone::danger);
    dashColumn->addWidget(cards);
    return dashboard;
}

// Hourly performance.
QWidget* hourlySection(const DaySections& at)
{
    const DayReport& report = at.report;
    const PosTokens& tokens = at.tokens;
    const std::function<QString(double)>& money = at.money;
    using Kind = DayChartSeries::Kind;
    QList<QWidget*> rows;
    // There is no peak without hours, and no row when the day has no orders. The panel then holds
    // only the row for active hours.
    if (const std::optional<DayReportHour> peak = report.peakHour(); peak && report.orderCount > 0) {
        rows << dayMetricRow(PosIcon::star, QStringLiteral("Peak Revenue"),
                             QStringLiteral("%1:00 \u2022 %2").arg(peak->hour).arg(money(peak->revenue)),
                             DayTone::accent);
        // Taken without a check, which counts on busiestHour() having a value whenever peakHour()
        // has one. A change to either must keep that.
        const DayReportHour busiest = *report.busiestHour();
        rows << dayMetricRow(PosIcon::timeClock, QStringLiteral("Busiest Hour"),
                             QStringLiteral("%1:00 \u2022 ").arg(busiest.hour)
                                 + countOf(busiest.orders, QStringLiteral("order")),
                             DayTone::accent);
    }
    int activeHours = 0;
    double hoursRevenue = 0;
    // An hour can be in the list through its items alone. It then adds nothing to the active
    // hours: with 2, 0 and 1 orders in three hours, two are active. The revenue is summed over all
    // of them.
    for (const DayReportHour& hour : report.hours) {
        activeHours += hour.orders > 0 ? 1 : 0;
        hoursRevenue += hour.revenue;
    }
    rows << dayMetricRow(PosIcon::hourglass, QStringLiteral("Active Hours"),
                         countOf(activeHours, QStringLiteral("hour")) + QStringLiteral(" \u2022 ")
                             + countOf(report.orderCount, QStringLiteral("order")),
                         DayTone::accent);
    // The three series show the same hours on one axis. Hours without orders have no point in any
    // of them and stay gaps, not zeros.
    return daySection(QStringLiteral("HOURLY PERFORMANCE TRENDS"),
                      daySummaryPanel({PosIcon::timeClock, QStringLiteral("HOURLY INSIGHTS"), DayTone::accent},
                                      money(hoursRevenue), rows),
                      at.hourChart(QStringLiteral("hourlyChart"),
                                   {DayChartSeries{.kind = Kind::columns,
                                                   .name = QStringLiteral("Hourly Order Value"),
                                                   .values = dayHourValues(at.axis, at.revenue),
                                                   .colour = tokens.success},
                                    DayChartSeries{.kind = Kind::line,
                                                   .name = QStringLiteral("Order Count"),
                                                   .values = dayHourValues(at.axis, at.counts),
                                                   .colour = tokens.accent,
                                                   .onCountAxis = true},
                                    DayChartSeries{.kind = Kind::dashedLine,
                                                   .name = QStringLiteral("Avg Order Value"),
                                                   .values = dayHourValues(at.axis, at.averages),
                                                   .colour = tokens.accent,
                                                   .onCountAxis = true,
                                                   .diamonds = true}}));
}

// Payment methods.
QWidget* paymentsSection(const DaySections& at)
{
    const DayReport& report = at.report;
    const PosTokens& tokens = at.tokens;
    const std::function<QString(double)>& money = at.money;
    // Only amounts above zero become slices, so a day paid wholly by card has a single slice and a
    // day without takings has none. The rows below list both methods in either case.
    QList<DayDoughnutSlice> slices;
    if (report.cash > 0)
        slices << DayDoughnutSlice{QStringLiteral("Cash"), report.cash, tokens.success, money(report.cash)};
    if (report.card > 0)
        slices << DayDoughnutSlice{QStringLiteral("Card"), report.card, tokens.accent, money(report.card)};
    // Shares have one decimal: 30 in cash and 90 by card read 25.0% and 75.0%. With nothing taken
    // both are 0.0%.
    const QList<QWidget*> rows{
        dayMetricRow(PosIcon::wallet, QStringLiteral("Cash"),
                     QStringLiteral("%1 (%2%)").arg(money(report.cash), QString::number(report.cashShare(), 'f', 1)),
                     DayTone::success),
        dayMetricRow(PosIcon::creditCard, QStringLiteral("Card + fees"),
                     QStringLiteral("%1 (%2%)").arg(money(report.card), QString::number(report.cardShare(), 'f', 1)),
                     DayTone::accent)};
    return daySection(QStringLiteral("PAYMENT METHODS"),
                      daySummaryPanel({PosIcon::creditCard, QStringLiteral("SALES TOTAL"), DayTone::success},
                                      money(report.totalRevenue()), rows),
                      makeDayReportDoughnut(QStringLiteral("paymentsChart"), slices, tokens, 240));
}

// Top items.
QWidget* topItemsSection(const DaySections& at)
{
    const DayReport& report = at.report;
    const PosTokens& tokens = at.tokens;
    const std::function<QString(double)>& money = at.money;
    // A shorter list is taken whole. The rows and the chart both start from the head of the same
    // ranking, so ranks 1 to 3 are also the first three columns.
    const QList<DayReportRank> topTen = report.topItems.mid(0, 10);
    {
        QList<QWidget*> rows;
        for (qsizetype index = 0; index < std::min<qsizetype>(3, report.topItems.size()); ++index) {
            const DayReportRank& entry = report.topItems[index];
            // The quantity is rounded to the nearest whole number, halves away from zero, so 2.5
            // reads as 3. The name may take two lines here, while the rows from dayShareRows()
            // allow one.
            rows << dayRankRow(static_cast<int>(index + 1), entry.name,
                               QStringLiteral("%1 \u2022 %2 sold").arg(money(entry.value)).arg(std::llround(entry.summaryQuantity)),
                               DayTone::accent, 2);
        }
        if (rows.isEmpty())
            rows << dayEmptyRow(QStringLiteral("No items found"));
        // An item is coloured by its category, looked up by name. A name the site does not have
        // gives null and so the colour for no category, but the item still gets an entry, which
        // keeps the colours in step with the columns.
        QList<QColor> colours;
        for (const DayReportRank& entry : topTen)
            colours << chartColorFor(tokens, dayCategoryNamed(at.categories, entry.category));
        return daySection(QStringLiteral("TOP PERFORMING ITEMS"),
                          daySummaryPanel({PosIcon::star, QStringLiteral("TOP ITEMS"), DayTone::accent}, std::nullopt,
                                          rows),
                          dayRankingChart(QStringLiteral("topItemsChart"), topTen, colours,
                                          QStringLiteral("Items Value"), QStringLiteral("Items Quantity"),
                                          chartColorFor(tokens, nullptr), tokens.accent, tokens, money));
    }
}

// Orders.
QWidget* ordersSection(const DaySections& at)
{
    const DayReport& report = at.report;
    const PosTokens& tokens = at.tokens;
    const std::function<QString(double)>& money = at.money;
    using Kind = DayChartSeries::Kind;
    // These are the same points as at.counts, by the same rule that an hour without orders has
    // none. If that rule changes, it must change here and in the view's constructor.
    QList<QPair<int, double>> orderCounts;
    for (const DayReportHour& hour : report.hours)
        if (hour.orders > 0)
            orderCounts << qMakePair(hour.hour, static_cast<double>(hour.orders));
    // The columns come from report.orderSeries and not from the hourly grouping behind at.revenue,
    // so the two hourly charts have separate sources for their money.
    return daySection(QStringLiteral("ORDERS ANALYSIS"),
                      daySummaryPanel({PosIcon::shoppingCart, QStringLiteral("ORDERS"), DayTone::accent},
                                      money(report.ordersValue),
                                      {dayMetricRow(PosIcon::tag, QStringLiteral("Total Orders"),
                                                    QString::number(report.orderCount), DayTone::accent),
                                       dayMetricRow(PosIcon::wallet, QStringLiteral("Average Value"),
                                                    money(report.averageOrder()), DayTone::accent)}),
                      at.hourChart(QStringLiteral("ordersChart"),
                                   {DayChartSeries{.kind = Kind::columns,
                                                   .name = QStringLiteral("Orders Value"),
                                                   .values = dayHourValues(at.axis, report.orderSeries),
                                                   .colour = tokens.accent},
                                    DayChartSeries{.kind = Kind::line,
                                                   .name = QStringLiteral("Orders Quantity"),
                                                   .values = dayHourValues(at.axis, orderCounts),
                                                   .colour = tokens.accent,
                                                   .onCountAxis = true}}));
}

// Items.
QWidget* itemsSection(const DaySections& at)
{
    const DayReport& report = at.report;
    const PosTokens& tokens = at.tokens;
    const std::function<QString(double)>& money = at.money;
    using Kind = DayChartSeries::Kind;
    // Unlike the order series, the item series have a point for every hour of the report, so an
    // hour without item value stands at 0 and not as a gap. The average is the value divided by
    // the items sold, and 0 when nothing was sold.
    return daySection(QStringLiteral("ITEMS BREAKDOWN"),
                      daySummaryPanel({PosIcon::basket, QStringLiteral("ITEMS"), DayTone::warning},
                                      money(report.itemsValue),
                                      {dayMetricRow(PosIcon::tag, QStringLiteral("Total Items"),
                                                    dayReportItemsLabel(report.itemsSold), DayTone::warning),
                                       dayMetricRow(PosIcon::wallet, QStringLiteral("Average Value"),
                                                    money(report.averageItem()), DayTone::warning)}),
                      at.hourChart(QStringLiteral("itemsChart"),
                                   {DayChartSeries{.kind = Kind::columns,
                                                   .name = QStringLiteral("Items Value"),
                                                   .values = dayHourValues(at.axis, at.itemValues),
                                                   .colour = tokens.accent},
                                    DayChartSeries{.kind = Kind::line,
                                                   .name = QStringLiteral("Items Quantity"),
                                                   .values = dayHourValues(at.axis, at.itemQuantities),
                                                   .colour = tokens.accent,
                                                   .onCountAxis = true}}));
}

// Category performance.
QWidget* categoriesSection(const DaySections& at)
{
    const DayReport& report = at.report;
    const PosTokens& tokens = at.tokens;
    const std::function<QString(double)>& money = at.money;
    // The cast cuts toward zero, so 3.9 items count as 3. Wastage rounds instead.
    const QList<QWidget*> rows = dayShareRows(
        report.categories, DayTone::success, money, [](double items) { return static_cast<qint64>(items); },
        QStringLiteral("No categories found"));
    const QList<DayReportRank> ten = report.categories.mid(0, 10);
    QList<QColor> colours;
    // In this ranking the entry's own name is the category, so the lookup uses `name`, where the
    // items' ranking uses `category`.
    for (const DayReportRank& entry : ten)
        colours << chartColorFor(tokens, dayCategoryNamed(at.categories, entry.name));
    return daySection(QStringLiteral("CATEGORY PERFORMANCE"),
                      daySummaryPanel({PosIcon::filterList, QStringLiteral("CATEGORIES"), DayTone::success},
                                      money(report.categoriesTotal), rows),
                      dayRankingChart(QStringLiteral("categoriesChart"), ten, colours, QStringLiteral("Items Value"),
                                      QStringLiteral("Items Quantity"), chartColorFor(tokens, nullptr), tokens.accent,
                                      tokens, money));
}

}  // namespace

DayReportView::DayReportView(ProviderContainer& container, const DayReportData& data, QDate day, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("DayReportView"));
    const CurrencyFormatter& formatter = container.read(currencyFormatterProvider);
    // One zone serves both the grouping into hours and the wastage window below, so both mean the
    // same local day.
    const QTimeZone zone = container.read(clockProvider).timeZone();
    // A local that the sections read while they are built. Widgets must take values from it and
    // not keep a reference, since it ends with the constructor.
    const DayReport report = dayReportOf(data, zone);
    DaySections at{.tokens = PosTokensContext::of(this),
                   .money = [&formatter](double amount) { return formatter.format(amount); },
                   .categories = daySiteCategories(container),
                   .report = report,
                   .axis = report.axis()};
    at.hourLabels = dayHourCategories(at.axis);
    // Splits the hours into chart points. Figures for orders are added only where there were
    // orders, so the average is not drawn as 0 for an hour that had none.
    for (const DayReportHour& hour : report.hours) {
        if (hour.orders > 0) {
            at.revenue << qMakePair(hour.hour, hour.revenue);
            at.counts << qMakePair(hour.hour, static_cast<double>(hour.orders));
            at.averages << qMakePair(hour.hour, hour.average());
        }
        at.itemValues << qMakePair(hour.hour, hour.itemsValue);
        at.itemQuantities << qMakePair(hour.hour, hour.itemsQuantity);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(12);
    // Also sets m_wastageCard, which showWastage() writes to without a check, so this must run
    // before the wastage read is watched.
    column->addWidget(keyFiguresSection(at, m_wastageCard));
    // The order in the braces is the order on the page, and a braced list is also evaluated from
    // left to right.
    for (QWidget* section : {hourlySection(at), paymentsSection(at), topItemsSection(at), ordersSection(at),
                             itemsSection(at), categoriesSection(at)})
        column->addWidget(section);

    // Wastage: its own read, shown when it arrives; the card and the section share it.
    auto* wastage = new QWidget;
    // The slot holds the place of the wastage section below the others, so its content can be
    // exchanged later without finding its position in the column again.
    m_wastageSlot = new QVBoxLayout(wastage);
    m_wastageSlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(wastage);
    column->addStretch(1);

    const QPair<QDateTime, QDateTime> window = dayReportWastageWindow(day, zone);
    // The callback captures the view, so the consumer must not outlive it. Holding it as a member
    // ties the two together.
    m_wastageReads = std::make_unique<ProviderConsumer>(container);
    // Stays the last step: should the callback run during this call, the card's label and the slot
    // it fills are already there.
    m_wastageReads->watch(wastageLogsFutureProvider(WastageWindow{window.first, window.second}),
                          [this](const AsyncValue<QList<WastageLog>>& logs) { showWastage(logs); });
}

DayReportView::~DayReportView() = default;

void DayReportView::showWastage(const AsyncValue<QList<WastageLog>>& logs)
{
    // Runs for every state the read passes through. Deleting the old content directly also takes
    // it out of the layout, so the slot holds one widget at a time and lookups do not find an old
    // section beside the new one. The first time the pointer is expected to be null, and deleting
    // null does nothing.
    delete m_wastageShown;
    m_wastageShown = nullptr;
    const PosTokens& tokens = PosTokensContext::of(this);
    // The spinner is only for a read that has nothing to show yet. During a later reload the value
    // already held goes to the branches below, so the figures stay. An error is tested before the
    // value, so it is shown even if an older value is still there.
    if (logs.isLoading() && !logs.hasValue()) {
        m_wastageCard->setText(QStringLiteral("..."));
        m_wastageShown = dayWaitingBody(m_container.read(clockProvider));
    } else if (logs.hasError()) {
        m_wastageCard->setText(QStringLiteral("Failed"));
        auto* failed = new DayReportCard;
        // Named and titled like a section with data, so sectionTitles() and sectionTexts() find
        // the failure under the same title.
        failed->setObjectName(QStringLiteral("section"));
        failed->setProperty("sectionTitle", QStringLiteral("WASTAGE BY CATEGORY"));
        auto* inside = new QVBoxLayout(failed);
        inside->setContentsMargins(16, 16, 16, 16);
        QLabel* text = dayLabel(QStringLiteral("Failed to load wastage data"), TextRole::bodyMedium, TextTone::danger);
        text->setAlignment(Qt::AlignCenter);
        inside->addWidget(text);
        m_wastageShown = failed;
    } else {
        // Without a value the list is empty, and the section then shows "No wastage found" with a
        // total of zero logs.
        const QList<WastageLog> shown = logs.hasValue() ? logs.value() : QList<WastageLog>{};
        const CurrencyFormatter& formatter = m_container.read(currencyFormatterProvider);
        const auto money = [&formatter](double amount) { return formatter.format(amount); };
        // Read again on each call, so categories that arrive after the view was built are used the
        // next time. The list must stay in scope while the pointers from dayCategoryNamed() are in
        // use.
        const QList<Category> categories = daySiteCategories(m_container);
        const WastageReport report = wastageReportOf(shown, categories);
        // The card and the section's large figure come from the same total, so they agree.
        m_wastageCard->setText(money(report.totalCost));
        const QList<QWidget*> rows = dayShareRows(report.entries, DayTone::danger, money,
                                                  [](double items) { return static_cast<qint64>(std::llround(items)); },
                                                  QStringLiteral("No wastage found"));
        const QList<DayReportRank> ten = report.entries.mid(0, 10);
        QList<QColor> colours;
        // Asks for the wastage shade. An entry whose name matches no category of the site passes
        // null and gets the shade for none.
        for (const DayReportRank& entry : ten) {
            const Category* category = dayCategoryNamed(categories, entry.name);
            colours << chartColorFor(tokens, category, true);
        }
        m_wastageShown = daySection(
            QStringLiteral("WASTAGE BY CATEGORY"),
            daySummaryPanel({PosIcon::trash, QStringLiteral("WASTAGE"), DayTone::danger}, money(report.totalCost), rows),
            dayRankingChart(QStringLiteral("wastageChart"), ten, colours, QStringLiteral("Wastage Value"),
                            QStringLiteral("Wastage Quantity"), chartColorFor(tokens, nullptr, true), tokens.danger,
                            tokens, money));
    }
    // Each branch above has set m_wastageShown, so it is not null here. A new branch must do the
    // same.
    m_wastageSlot->addWidget(m_wastageShown);
}

// The map is sorted by label and not in the order on the page, and two cards with one label would
// leave a single entry. For wastage the text can also be "..." or "Failed" in place of an amount.
QMap<QString, QString> DayReportView::keyFigures() const
{
    QMap<QString, QString> figures;
    for (const QWidget* card : findChildren<QWidget*>(QStringLiteral("kpi")))
        if (const QLabel* value = card->findChild<QLabel*>(QStringLiteral("kpiValue")))
            figures.insert(card->property("kpiLabel").toString(), value->text());
    return figures;
}

// The key figures card has another object name and is not listed. The wastage title is missing
// while its read waits, because the spinner that fills the slot is not a section.
QStringList DayReportView::sectionTitles() const
{
    QStringList titles;
    for (const QWidget* section : findChildren<QWidget*>(QStringLiteral("section")))
        titles << section->property("sectionTitle").toString();
    return titles;
}

// Collects the text of every label in the section at any depth, the heading included. A title that
// is not found gives an empty list.
QStringList DayReportView::sectionTexts(const QString& title) const
{
    QStringList texts;
    for (const QWidget* section : findChildren<QWidget*>(QStringLiteral("section"))) {
        if (section->property("sectionTitle").toString() != title)
            continue;
        for (const QLabel* label : section->findChildren<QLabel*>())
            texts << label->text();
    }
    return texts;
}

// Null when no widget below the view has the name. "wastageChart" can be found only after the logs
// have arrived, and a later call of showWastage() deletes it, so the pointer should not be kept.
QWidget* DayReportView::chart(const QString& objectName) const
{
    return findChild<QWidget*>(objectName);
}

}  // namespace brelvo

/*
 * Shows the sales of a chosen period as cards and bar rows and exports them as a PDF or CSV. A
 * chip or a picked date range changes m_choice, and watchPeriod then updates the chips and label
 * and watches the provider for that period. Its values pass through showSummary, which derives a
 * SummaryView, keeps its summary in m_summary for the export, and has showBody swap the result
 * area. Exports and the date picker run as coroutines in m_tasks and check for cancellation or
 * missing data before they go on.
 */
#include "features/settings/ui/reports/summary_page.h"

#include "base/clock_provider.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "exceptions/app_exception.h"
#include "features/settings/services/summary_export.h"
#include "features/settings/services/summary_view.h"
#include "features/settings/ui/reports/day_report_look.h"
#include "features/settings/ui/reports/report_load_error.h"
#include "features/settings/ui/reports/report_parts.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"
#include "utils/string_extensions.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// The fixed width lets the flow layout wrap whole cards: two of 260 with its gap of 12 need 532,
// and below that the second moves to the next line.
QWidget* summaryCard(const SummaryCardLook& look)
{
    auto* card = new ReportCard;
    card->setObjectName(QStringLiteral("kpiCard"));
    card->setFixedWidth(260);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    column->addWidget(reportLabel(look.label, TextRole::labelMedium, TextTone::muted, QFont::DemiBold));
    column->addWidget(reportLabel(look.value, TextRole::headlineSmall, TextTone::ink, QFont::Bold));
    for (const SummaryComparisonLook& comparison : look.comparisons) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        QLabel* text = reportLabel(comparison.text, TextRole::bodySmall, TextTone::muted);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        // A comparison without a change keeps its text and gets no coloured figure beside it.
        if (comparison.change)
            line->addWidget(reportLabel(*comparison.change, TextRole::bodySmall,
                                        comparison.up ? TextTone::statusPass : TextTone::statusFail, QFont::Bold));
        column->addLayout(line);
    }
    return card;
}

}  // namespace

QWidget* summaryKpiCard(const SummaryMeasure& measure, const SalesSummary& summary)
{
    return summaryCard(summaryCardLook(measure, summary));
}

// The track and the filled part of one breakdown row.
class SummaryBar : public QWidget {
public:
    // Clamped here so that painting never runs past the track: 1.3 is stored as 1.0 and -0.2 as
    // 0.0, and fraction() returns the clamped number.
    SummaryBar(double fraction, std::optional<QColor> colour) : m_fraction(std::clamp(fraction, 0.0, 1.0)), m_colour(colour)
    {
        setFixedHeight(10);
        setMinimumWidth(60);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The tokens are looked up at each paint, so the track, and the fill when no colour was
        // given, follow the tokens in force then. A colour passed in stays as it was.
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.well);
        painter.drawRoundedRect(rect(), 5, 5);
        // A fraction of 0 leaves the bare track. Otherwise the fill is a share of the current
        // width: 0.25 of a bar 300 wide is 75. The radius of 5 is half the fixed height, which
        // makes the ends round.
        if (m_fraction > 0) {
            painter.setBrush(m_colour.value_or(tokens.accent));
            painter.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 5, 5);
        }
    }

private:
    double m_fraction;
    std::optional<QColor> m_colour;
};

SummaryBarRow::SummaryBarRow(const QString& label, std::optional<QColor> colour, double fraction, const QString& value,
                             const QString& caption, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("barRow"));
    m_label = reportLabel(label, TextRole::bodyMedium);
    // The label does not wrap and may get less room than its text needs, so the tooltip holds it
    // in full.
    m_label->setToolTip(label);
    m_label->setMinimumWidth(40);
    m_bar = new SummaryBar(fraction, colour);
    m_value = reportLabel(value, TextRole::bodyMedium, TextTone::ink, QFont::DemiBold);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_caption = reportLabel(caption, TextRole::bodySmall, TextTone::muted);
    m_caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 4, 0, 4);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(2);
    // The parts get their parent from the grid here. m_placed is still empty, so this first call
    // does lay them out; resizeEvent corrects the choice once the real width is known.
    place(true);
}

double SummaryBarRow::fraction() const
{
    return m_bar->fraction();
}

QWidget* SummaryBarRow::bar() const
{
    return m_bar;
}

void SummaryBarRow::resizeEvent(QResizeEvent* event)
{
    // 520 gives one line and 519 two. Resizes that stay on one side of the limit end at the check
    // in place.
    place(width() >= 520);
    QWidget::resizeEvent(event);
}

void SummaryBarRow::place(bool wide)
{
    if (m_placed && *m_placed == wide)
        return;
    m_placed = wide;
    // Taken out of the grid but not deleted: the same four widgets go back in at other cells. On
    // the first call they are not in the grid yet and this does nothing.
    for (QWidget* part : {static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_bar), static_cast<QWidget*>(m_value),
                          static_cast<QWidget*>(m_caption)})
        m_grid->removeWidget(part);
    // Column stretches outlast the widgets in them. Without the reset, column 1 would keep its
    // stretch from the wide form and the value would share the spare width with the label in the
    // narrow one.
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, 0);
    // Fixed label and caption widths make the bars of all wide rows start at the same place. At
    // 520 the label's 160, the caption's 110 and three gaps of 12 leave 214 for bar and value.
    if (wide) {
        m_label->setFixedWidth(160);
        m_grid->addWidget(m_label, 0, 0);
        m_grid->addWidget(m_bar, 0, 1, Qt::AlignVCenter);
        m_grid->addWidget(m_value, 0, 2);
        m_grid->addWidget(m_caption, 0, 3);
        m_caption->setFixedWidth(110);
        m_grid->setColumnStretch(1, 1);
    } else {
        // setFixedWidth in the wide form set both the minimum and the maximum, so both have to be
        // released here, or label and caption would keep 160 and 110 on two lines.
        m_label->setMinimumWidth(40);
        m_label->setMaximumWidth(QWIDGETSIZE_MAX);
        m_caption->setMinimumWidth(0);
        m_caption->setMaximumWidth(QWIDGETSIZE_MAX);
        m_grid->addWidget(m_label, 0, 0);
        m_grid->addWidget(m_value, 0, 1);
        m_grid->addWidget(m_bar, 1, 0, Qt::AlignVCenter);
        m_grid->addWidget(m_caption, 1, 1);
        m_grid->setColumnStretch(0, 1);
    }
}

namespace {

// Builds the whole body anew from the view. Bar colours are worked out from the tokens and the
// site's categories at this moment and then stay with the rows.
QWidget* summaryBody(ProviderContainer& container, const SummaryView& view, const PosTokens& tokens)
{
    // Two things can be missing: the pointer is null without a value, and the optional it points
    // to is empty without a site. Either way the categories are empty and category bars take the
    // colour chartColorFor gives for none.
    const std::optional<Site>* site = container.read(currentSiteProvider).valueOrNull();
    const QList<Category> categories = site && *site ? (*site)->categories : QList<Category>{};
    const auto colourOf = [&](const SummaryBarLook& bar) -> std::optional<QColor> {
        switch (bar.colour) {
        case SummaryBarColour::cash: return tokens.success;
        case SummaryBarColour::category:
            // Matched by id, not by name. A bar without an id, or with one the site does not have,
            // falls through to the colour for no category.
            for (const Category& category : categories)
                if (bar.categoryId && category.id == *bar.categoryId)
                    return chartColorFor(tokens, &category);
            return chartColorFor(tokens, nullptr);
        case SummaryBarColour::accent: break;
        }
        return tokens.accent;
    };

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("SummaryBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(0);
    auto* cards = new QWidget;
    auto* flow = new FlowLayout(12, 12, cards);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const SummaryCardLook& card : view.cards)
        flow->addWidget(summaryCard(card));
    column->addWidget(cards);

    for (const SummarySectionLook& look : view.sections) {
        auto* section = new QWidget;
        section->setObjectName(QStringLiteral("section"));
        section->setProperty("sectionTitle", look.title);
        auto* rows = new QVBoxLayout(section);
        rows->setContentsMargins(0, 16, 0, 0);
        rows->setSpacing(4);
        rows->addWidget(reportLabel(look.title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold));
        for (const SummaryBarLook& bar : look.bars)
            rows->addWidget(new SummaryBarRow(bar.label, colourOf(bar), bar.fraction, bar.value, bar.caption));
        column->addWidget(section);
    }
    column->addSpacing(16);
    column->addWidget(reportLabel(QStringLiteral("Sales from the last 15 minutes may not be in yet."), TextRole::bodySmall,
                                   TextTone::muted));
    column->addStretch(1);
    return body;
}

}  // namespace

SummaryPage::SummaryPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_choice(container.read(clockProvider)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "SummaryPage"); })
{
    setObjectName(QStringLiteral("SummaryPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("periodBar"));
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(16, 12, 16, 4);
    barColumn->setSpacing(8);
    auto* chips = new QWidget;
    auto* chipFlow = new FlowLayout(8, 8, chips);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    // The order must match the values of SummaryRange: watchPeriod checks the chip whose index
    // equals the range cast to int.
    const std::pair<SummaryRange, const char*> ranges[] = {{SummaryRange::thisWeek, "This week"},
                                                           {SummaryRange::lastWeek, "Last week"},
                                                           {SummaryRange::thisMonth, "This month"},
                                                           {SummaryRange::lastMonth, "Last month"},
                                                           {SummaryRange::custom, "Pick dates"}};
    for (const auto& [range, text] : ranges) {
        auto* chip = new PosChip(QString::fromLatin1(text));
        chip->setObjectName(QString::fromLatin1(text));
        chip->setCheckable(true);
        // A plain copy, because a structured binding cannot be captured by a lambda in C++17.
        const SummaryRange chosen = range;
        connect(chip, &PosChip::clicked, this, [this, chosen] {
            // "Pick dates" does not change the period by itself; that happens in pickDates once a
            // range comes back.
            if (chosen == SummaryRange::custom)
                m_tasks.start(pickDates());
            else
                choose(chosen);
        });
        chipFlow->addWidget(chip);
        m_chips << chip;
    }
    barColumn->addWidget(chips);
    auto* second = new QWidget;
    auto* secondFlow = new FlowLayout(12, 8, second);
    secondFlow->setContentsMargins(0, 0, 0, 0);
    m_label = reportLabel(QString(), TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    m_label->setObjectName(QStringLiteral("periodLabel"));
    m_label->setMinimumHeight(48);
    secondFlow->addWidget(m_label);
    m_pdf = new QPushButton(posIcon(PosIcon::share, TextTone::ink), QStringLiteral("Share or print"));
    m_pdf->setObjectName(QStringLiteral("sharePdf"));
    m_csv = new QPushButton(posIcon(PosIcon::gridOn, TextTone::ink), QStringLiteral("Spreadsheet"));
    m_csv->setObjectName(QStringLiteral("shareCsv"));
    for (QPushButton* button : {m_pdf, m_csv}) {
        button->setProperty("variant", "outlined");
        button->setMinimumHeight(48);
        secondFlow->addWidget(button);
    }
    // The same coroutine serves both buttons, with true for the PDF and false for the spreadsheet.
    // Starting it in m_tasks ties it to the life of the page.
    connect(m_pdf, &QPushButton::clicked, this, [this] { m_tasks.start(exportSummary(true)); });
    connect(m_csv, &QPushButton::clicked, this, [this] { m_tasks.start(exportSummary(false)); });
    barColumn->addWidget(second);
    column->addWidget(bar);
    m_area = new QVBoxLayout;
    m_area->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_area, 1);
    // Has to come last: it sets the chips and the label, and a summary that is delivered at once
    // also needs m_area and both buttons.
    watchPeriod();
}

SummaryPage::~SummaryPage() = default;

void SummaryPage::choose(SummaryRange range)
{
    m_choice.choose(range);
    watchPeriod();
}

void SummaryPage::custom(QDate from, QDate to)
{
    m_choice.custom(from, to);
    watchPeriod();
}

// Brings the page in line with m_choice, so each change of the period must be followed by this
// call.
void SummaryPage::watchPeriod()
{
    const SummaryPeriod& period = m_choice.period();
    // Sets all the chips, since a click on a checkable chip has already toggled it. Clicking the
    // chosen one again would otherwise leave it unchecked.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(i == static_cast<int>(period.range));
    m_label->setText(period.label());
    // The new consumer watches before the assignment below destroys the old one. When the period
    // is the same, as when pickDates calls this, its provider is thus watched without a break.
    auto reads = std::make_unique<ProviderConsumer>(m_container);
    reads->watch(salesSummaryProvider(period), [this](const AsyncValue<SalesSummary>& value) { showSummary(value); });
    m_reads = std::move(reads);   // the period left is dropped once nothing watches it
}

void SummaryPage::showSummary(const AsyncValue<SalesSummary>& value)
{
    const SummaryView view = SummaryView::of(value);
    // Replaced with each value, including by nothing, so an export takes its numbers from the same
    // view as the body on screen.
    m_summary = view.summary;
    switch (view.shows) {
    case Shows::loading: showBody(new ProgressSpinner(36, m_container.read(clockProvider)), Shows::loading); break;
    case Shows::failed: {
        // The period is copied into the retry, which then reads again the one that failed and
        // holds no reference into m_choice.
        const SummaryPeriod period = m_choice.period();
        showBody(new ReportLoadError(value.error(), [this, period] { m_container.invalidate(salesSummaryProvider(period)); }),
                 Shows::failed);
        break;
    }
    case Shows::empty: {
        QLabel* none = reportLabel(view.emptyText, TextRole::bodyLarge, TextTone::muted);
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        showBody(none, Shows::empty);
        break;
    }
    case Shows::summary: {
        auto* scroll = clearScrollArea(QStringLiteral("summaryScroll"), Qt::Vertical);
        scroll->setWidget(summaryBody(m_container, view, PosTokensContext::of(this)));
        showBody(scroll, Shows::summary);
        break;
    }
    }
    // Set after each value, whichever body is shown, so the buttons cannot keep the state of an
    // earlier period.
    m_pdf->setEnabled(view.exportable());
    m_csv->setEnabled(view.exportable());
}

void SummaryPage::showBody(QWidget* body, Shows shows)
{
    m_shows = shows;
    replaceReportBody(m_area, m_body, body, shows == Shows::loading);
}

ReportLoadError* SummaryPage::loadError() const
{
    // The state is checked before the cast, so the result is null for a spinner, an empty text or
    // a summary.
    return m_shows == Shows::failed ? qobject_cast<ReportLoadError*>(m_body) : nullptr;
}

QString SummaryPage::labelText() const
{
    return m_label->text();
}

QStringList SummaryPage::texts() const
{
    return reportTexts(m_body);
}

QCoro::Task<void> SummaryPage::pickDates()
{
    const CancellationToken alive = m_tasks.token();
    watchPeriod();   // the chip shows the period still chosen until a range is picked
    const QDate today = m_container.read(clockProvider).now().date();
    // The picker reaches back to 1 January five years ago: on 14 March 2025 that is 1 January
    // 2020. The last day on offer is today.
    const QDate first(today.year() - 5, 1, 1);
    const SummaryPeriod shown = m_choice.period();
    // Both ends are clamped because a period may reach outside the picker's limits: one that ends
    // on Sunday the 16th starts out as ending on Wednesday the 12th if that is today.
    const std::optional<DayRange> picked = co_await pickDayRange(
        this, {std::clamp(shown.from, first, today), std::clamp(shown.to, first, today)}, first, today,
        QStringLiteral("summaryRangePicker"));
    // Cancellation is tested before anything touches the page, which may be gone after the wait.
    // Closing the picker without a range leaves the period as it was.
    if (alive.isCancelled() || !picked)
        co_return;
    custom(picked->first, picked->second);
}

QCoro::Task<void> SummaryPage::exportSummary(bool pdf)
{
    // The method is public and can be called without the buttons, so it returns quietly when there
    // is no summary yet.
    if (!m_summary)
        co_return;
    // The copy keeps the file, its name and the share text on one summary, whatever the page shows
    // later.
    const SalesSummary summary = *m_summary;
    const std::optional<Site>* site = m_container.read(currentSiteProvider).valueOrNull();
    const QString shop = site && *site ? (*site)->name : QString();
    const QString failureLead = QStringLiteral("Could not share the summary: ");
    QByteArray bytes;
    // Covers building the file. A missing font is thrown so that it ends in the same snack bar as
    // any other failure here, and nothing is shared after that. Failures while sharing go with
    // failureLead to shareTelling instead.
    try {
        if (pdf) {
            QFile font(QStringLiteral(":/fonts/Roboto-Regular.ttf"));
            if (!font.open(QIODevice::ReadOnly))
                throw AppException(QStringLiteral("The report font is missing"));
            bytes = summaryPdf(summary, shop, font.readAll());
        } else {
            bytes = summaryCsvBytes(summary, shop);
        }
    } catch (...) {
        SnackBar::showOn(this,
                         staffSentence(std::current_exception(), QStringLiteral("Could not share the summary."),
                                       lcSettings()),
                         SnackBar::Tone::danger);
        co_return;
    }
    // The name is made from the copied summary's period, not from m_choice, so it fits the numbers
    // inside the file.
    const QString name = summaryFileName(shop, summary.period, pdf ? QStringLiteral("pdf") : QStringLiteral("csv"));
    // The bytes, the name and failureLead are locals of the coroutine and stay alive until the
    // share is done.
    co_await shareTelling(m_container.read(shareSheetProvider), this, bytes, name,
                          pdf ? QStringLiteral("application/pdf") : QStringLiteral("text/csv"),
                          shop + QStringLiteral(" sales summary, ") + summary.period.label(), failureLead);
}

}  // namespace brelvo

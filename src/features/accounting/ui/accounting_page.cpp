/*
 * Builds the bookkeeping screen and runs its export. The selected-date provider drives it: the
 * arrows and the day picker change that date, and the page's watch answers in showDay, which
 * replaces the JournalDayView that watches the new day's journal. JournalView::setData turns a
 * journal into badges, balance box, table and export row. The export button hands the journal back
 * to the page, where a coroutine makes the CSV, offers it for sharing and then records the export
 * on the site. Work that outlasts a click runs in m_tasks, whose token tells a resumed coroutine
 * whether the page still exists.
 */
#include "features/accounting/ui/accounting_page.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/window_overlay.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/accounting/services/daily_journal.h"
#include "features/accounting/services/journal_presentation.h"
#include "features/accounting/services/xero_csv_exporter.h"
#include "features/accounting/ui/accounting_widgets.h"
#include "features/settings/services/site_service.h"
#include "routing/area_go_from.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

const QString kHowItWorks = QStringLiteral(
    "How this works: income is posted ex-GST with GST collected shown as its own explicit line, so every CSV row "
    "carries \"No GST\" \u2014 Xero must not recompute tax on top of these amounts. Account codes are editable (see "
    "the settings icon above); confirm the chart of accounts with your accountant before your first import. Tap the ? "
    "icon for the full guide.");

// Plain char pointers, so the table needs no QString set up at start; openHelp decodes both as
// UTF-8, which the dashes in the bodies depend on.
struct AccountingHelpText {
    const char* title;
    const char* body;
};

// The help dialog loops over this array, so the order here is the order on screen and a new entry
// needs no other change.
const AccountingHelpText kHelp[] = {
    {"What this shows",
     "One balanced journal per day: every settled order (paid in full, not cancelled) plus the day's cashups, all "
     "registers combined. Read-only \u2014 nothing here changes your sales data. Export it as a CSV that Xero imports "
     "under Accounting > Manual journals > Import."},
    {"Before first use",
     "Open settings (gear icon) and check the account codes. Sales (200) and GST (820) match Xero's standard NZ "
     "chart; the clearing codes are suggestions you need to create in Xero first, or change to accounts you already "
     "use. Confirm the mapping with your accountant, and do a trial import into a Xero demo organisation."},
    {"Reading the journal",
     "Sales income is ex-GST and shown gross, with discounts and loyalty rewards as their own debit lines \u2014 the "
     "cost of doing business stays visible instead of being netted off sales. GST is posted explicitly, which is why "
     "every CSV row carries \"No GST\" (Xero must not calculate tax again). Cash and card clearing are what you "
     "reconcile against the bank feed: cash clearing is the day's bankable cash, card clearing the terminal "
     "settlement. Cash over/short is the till variance vs the cashup count."},
    {"Accounts and vouchers",
     "These lines are net movements. An on-account sale is income on the day of the sale; paying the account off "
     "later just clears the balance (not income again). Gift vouchers are the mirror image: selling one is not "
     "income \u2014 redeeming one is."},
    {"Wastage and discounts (cost of business)",
     "Both included. Discounts and loyalty rewards are their own debit lines. Wastage logged in the app is posted at "
     "cost, one line per reason (staff meals separate from spoilage, for deductibility), offset against "
     "COGS/purchases so the cost is not double-counted \u2014 it reclassifies spend you already made into a visible "
     "wastage line."},
    {"If a day looks off",
     "Check the badges: unsettled orders are excluded until fully paid (a part-paid tab shows as a small cash-over "
     "until it settles), and a day without a cashup gets no over/short line. An unbalanced journal blocks export "
     "\u2014 that means the underlying data needs a look. Trading past midnight splits a session across two days; a "
     "per-cashup journal is the planned improvement for that."},
};

// The button is made without a parent, so the caller must add it to a bar or layout that takes it
// over. The 24 px icon sits in a target of at least 48 px.
QToolButton* iconButton(PosIcon icon, const QString& tip, const QString& name, TextTone tone)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(posIcon(icon, tone));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setMinimumSize(48, 48);
    button->setIconSize(QSize(24, 24));
    return button;
}

}  // namespace

// The journal's state in a bordered box: the success colour and a tick when it balances, the
// error colour and a warning when it does not.
class BalanceIndicator : public QWidget {
public:
    // The fixed vertical policy keeps a layout from stretching the box; its height follows from
    // the wrapped text through heightForWidth.
    BalanceIndicator() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

    void setState(bool balanced, const QString& text)
    {
        m_balanced = balanced;
        m_text = text;
        // New text may wrap to another number of lines, so the layout has to ask for the height
        // again. The repaint is requested separately, because a change of colour alone leaves the
        // size as it was.
        updateGeometry();
        update();
    }
    bool balanced() const { return m_balanced; }
    QString text() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QRect text = fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - textLeft() - kPad), 10000),
                                                      Qt::TextWordWrap, m_text);
        return std::max(kIcon, text.height()) + 2 * kPad;
    }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    // The text rectangle must keep the same left edge and padding as heightForWidth, or the text
    // would wrap differently from what was measured and be cut off.
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        const QColor state = m_balanced ? tokens.success : tokens.danger;
        QColor wash = state;
        wash.setAlphaF(0.10);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(state, 1));
        painter.setBrush(wash);
        // A 1 px pen is centred on its path, so the half-pixel inset keeps the border inside the
        // widget and sharp.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        paintPosIcon(painter, m_balanced ? PosIcon::checkCircle : PosIcon::warning, QRectF(kPad, kPad, kIcon, kIcon),
                     state);
        painter.setPen(state);
        painter.setFont(font());
        painter.drawText(QRect(textLeft(), kPad, width() - textLeft() - kPad, height() - 2 * kPad),
                         Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }
    // The height is measured with the current font, and the text role is applied after
    // construction, so a font change has to trigger a new layout.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            updateGeometry();
        QWidget::changeEvent(event);
    }

private:
    static constexpr int kPad = 12;
    static constexpr int kIcon = 22;
    // 12 + 22 + 10 = 44: padding, icon, then the gap before the text.
    static int textLeft() { return kPad + kIcon + 10; }

    bool m_balanced = true;
    QString m_text;
};

// The lines as a table, the shaded totals row last; a cell keeps its label and takes the new
// text, so a journal read again updates the table in place (a day has a dozen lines at most).
class JournalTable : public QWidget {
public:
    // The headings go through cell() like the data, which makes them row 0 of both the grid and
    // m_cells. The description column takes the spare width.
    JournalTable()
    {
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(20);
        m_grid->setVerticalSpacing(0);
        const QStringList headings{"Code", "Account", "Description", "Debit", "Credit"};
        for (int column = 0; column < headings.size(); ++column)
            setTextRole(cell(0, column, headings[column]), TextRole::labelLarge, TextTone::muted);
        m_grid->setColumnStretch(2, 1);
    }

    // Expects the totals as the last entry. Data row n lands in grid row n + 1, below the
    // headings. An empty list leaves the headings alone.
    void setRows(const QList<QStringList>& rows)
    {
        for (int row = 0; row < rows.size(); ++row) {
            const bool totals = row == rows.size() - 1;
            // The text role is set again on each call and not just for new labels, because the
            // bold totals row moves when the number of lines changes.
            for (int column = 0; column < rows[row].size(); ++column)
                setTextRole(cell(row + 1, column, rows[row][column]), TextRole::bodyMedium, TextTone::ink,
                            totals ? std::optional(QFont::Bold) : std::nullopt);
        }
        // Drops labels left from a longer journal: going from 12 rows to 9, m_cells shrinks from
        // 13 entries to 10. The headings survive, since the size never falls below one.
        while (m_cells.size() > rows.size() + 1) {
            for (QLabel* gone : m_cells.takeLast()) {
                m_grid->removeWidget(gone);
                discardWidget(gone);
            }
        }
        m_rows = rows.size() + 1;
        update();
    }

protected:
    // Shading and rules are painted behind the labels across the full width, so the gaps between
    // columns are covered too. The cell of column 0 supplies just the top and height of each row.
    // The loop starts at 1, so there is no rule above the headings.
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        for (int row = 1; row < m_rows; ++row) {
            const QRect cell = m_grid->cellRect(row, 0);
            // The shading comes before the rule, which would otherwise be painted over on the
            // totals row.
            if (row == m_rows - 1)
                painter.fillRect(QRect(0, cell.top(), width(), cell.height()), tokens.well);
            painter.fillRect(QRect(0, cell.top(), width(), 1), tokens.rule);
        }
    }

private:
    // The label at `row` and `column` showing `text`, made the first time the table has one there.
    QLabel* cell(int row, int column, const QString& text)
    {
        while (m_cells.size() <= row)
            m_cells.append(QList<QLabel*>{});
        // The reference is taken once m_cells has grown far enough, because appending to the outer
        // list may move its elements.
        QList<QLabel*>& cells = m_cells[row];
        // Missing columns are filled from the left, so the position in the list is also the grid
        // column. Columns 3 and 4 hold the amounts and align right; the outer columns get 8 px so
        // text does not touch the edge of the shading.
        while (cells.size() <= column) {
            const int at = int(cells.size());
            auto* label = new QLabel;
            label->setMinimumHeight(40);
            label->setContentsMargins(at == 0 ? 8 : 0, 0, at == 4 ? 8 : 0, 0);
            label->setAlignment(Qt::AlignVCenter | (at >= 3 ? Qt::AlignRight : Qt::AlignLeft));
            m_grid->addWidget(label, row, at);
            cells.append(label);
        }
        cells[column]->setText(text);
        return cells[column];
    }

    QGridLayout* m_grid;
    QList<QList<QLabel*>> m_cells;  // the headings first
    // Counts the headings as well: 9 data rows give 10, and 0 means setRows has not run yet.
    int m_rows = 0;
};

// The small print's shaded box.
class ShadedNote : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PosTokensContext::of(this).well);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// One day's journal, read while it is shown: its subscription goes with it.
class JournalDayView : public QWidget {
public:
    // `build` must return a JournalView, as the static_cast below does not check it. The watch
    // starts last, when m_view exists and can receive a result.
    JournalDayView(ProviderContainer& container, const QDate& day, std::function<QWidget*()> build)
        : m_consumer(container)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new AsyncDataView<std::optional<DailySummaryJournal>>(
            [build = std::move(build)] { return static_cast<JournalView*>(build()); },
            &container.read(debugLoggerProvider));
        layout->addWidget(m_view);
        m_view->watch(m_consumer, dailyJournalProvider(day));
    }
    // The content may be something other than a journal, such as a loading or error display;
    // qobject_cast then gives null.
    JournalView* journal() const { return qobject_cast<JournalView*>(m_view->content()); }

private:
    AsyncDataView<std::optional<DailySummaryJournal>>* m_view;
    // Declared after m_view so that it is destroyed first among the members. The subscription has
    // ended by the time the QWidget base deletes the child view it feeds.
    ProviderConsumer m_consumer;
};

// ---- the journal area ----

JournalView::JournalView(ProviderContainer& container, std::function<void(const DailySummaryJournal&)> onExport,
                         QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_onExport(std::move(onExport)),
      m_noSite(new QLabel(QStringLiteral("No site selected"))),
      m_body(new QWidget),
      m_badges(new QWidget),
      m_balance(new BalanceIndicator),
      m_table(new JournalTable),
      m_noLines(new QLabel(QStringLiteral("No settled sales on this day."))),
      m_export(new QPushButton(posIcon(PosIcon::share, TextTone::onAccent), QStringLiteral("Export Xero CSV"))),
      m_note(new QLabel)
{
    setObjectName(QStringLiteral("JournalView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_noSite->setAlignment(Qt::AlignCenter);
    setTextRole(m_noSite, TextRole::bodyLarge, TextTone::muted);
    // The message and the body share one layout; setData shows exactly one of them.
    outer->addWidget(m_noSite);
    outer->addWidget(m_body);

    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_badgePills = std::make_unique<KeyedLooks<StatusPill, JournalBadge>>(new FlowLayout(8, 8, m_badges));
    column->addWidget(m_badges);
    m_balance->setObjectName(QStringLiteral("balanceIndicator"));
    // The tone is inherited because paintEvent picks the text colour from the balanced state.
    // Setting the role also changes the font, which BalanceIndicator answers with a new height.
    setTextRole(m_balance, TextRole::bodyMedium, TextTone::inherit, QFont::Bold);
    column->addWidget(m_balance);

    QScrollArea* sideways = accounting::clearScrollArea(QStringLiteral("journalLines"), Qt::Horizontal);
    sideways->setWidget(m_table);
    // The height is fixed by fitLines, so the layout may change the width but not the height.
    sideways->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_lines = sideways;
    column->addWidget(sideways);
    m_noLines->setAlignment(Qt::AlignCenter);
    setTextRole(m_noLines, TextRole::bodyLarge, TextTone::muted);
    column->addWidget(m_noLines);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_export->setObjectName(QStringLiteral("exportCsv"));
    m_export->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    actions->addWidget(m_export, 0, Qt::AlignTop);
    m_note->setWordWrap(true);
    setTextRole(m_note, TextRole::bodyMedium, TextTone::danger);
    actions->addWidget(m_note, 1);
    actions->addStretch(0);   // the button stays at the start while there is no note
    column->addLayout(actions);

    auto* note = new ShadedNote;
    note->setObjectName(QStringLiteral("howItWorks"));
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 12, 12, 12);
    noteRow->setSpacing(10);
    noteRow->addWidget(new IconView(posIcon(PosIcon::infoOutline, TextTone::muted), 20), 0, Qt::AlignTop);
    noteRow->addWidget(accounting::wrappedLabel(kHowItWorks, TextRole::bodySmall, TextTone::muted), 1);
    column->addWidget(note);

    // The journal is looked up at the click, so the export uses the one last given to setData.
    // Before that, or without a site, there is nothing to hand over.
    connect(m_export, &QPushButton::clicked, this, [this] {
        if (m_journal)
            m_onExport(*m_journal);
    });
    // Resizing the page can make the sideways bar appear or vanish, and the height has to follow.
    // Setting the height does not alter the horizontal range, so this does not feed itself.
    connect(sideways->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &JournalView::fitLines);
}

void JournalView::fitLines()
{
    // The table's whole height, so the page scrolls and not the table; a bar below when it is
    // wider than the page.
    QScrollBar* bar = m_lines->horizontalScrollBar();
    // A maximum above 0 means the table is wider than the viewport. With a table 360 px high and a
    // bar of 14 px, the area gets 374 px, or 360 px when the table fits.
    m_lines->setFixedHeight(m_table->sizeHint().height() + (bar->maximum() > 0 ? bar->sizeHint().height() : 0));
}

// An empty optional stands for "no site selected" and hides the whole body. A journal without
// lines is a different case: the body stays and m_noLines replaces the table.
void JournalView::setData(const std::optional<DailySummaryJournal>& journal)
{
    // There are two levels of absence: a null pointer when the provider holds no value, and an
    // empty optional when it holds no site. Either way the journal is compared with an empty list
    // of exports.
    const std::optional<Site>* site = m_container.read(currentSiteProvider).valueOrNull();
    const QList<JournalExport> exports = site && *site ? (*site)->journalExports : QList<JournalExport>();
    const bool changed = journal && changedSinceExport(*journal, exports);
    // Skips the refill when nothing shown would differ. m_filled is needed for the first call:
    // m_journal starts empty, so an empty journal would look unchanged and both the message and
    // the body would stay in place.
    if (m_filled && journal == m_journal && changed == m_changedSinceExport)
        return;
    m_filled = true;
    // Stored before the early return, so that a journal from before cannot be exported once there
    // is none.
    m_journal = journal;
    m_changedSinceExport = changed;
    m_noSite->setVisible(!journal);
    m_body->setVisible(journal.has_value());
    if (!journal)
        return;
    // The texts, the rows and the decision whether export is allowed are worked out by
    // JournalPageView; the lines below copy them into the widgets.
    const JournalPageView view = JournalPageView::of(*journal, exports, m_container.read(currencyFormatterProvider));
    // Pills are keyed by badge text. A warning badge gets the triangle, an attention badge has the
    // same tone without an icon, and the rest are neutral. The warning is tested first, so it wins
    // when both flags are set.
    m_badgePills->set(view.badges, &JournalBadge::text, [](const JournalBadge& badge) {
        return badge.warning
                   ? new StatusPill(StatusTone::actionRequired, badge.text, StatusIcon::warningTriangle)
                   : new StatusPill(badge.attention ? StatusTone::actionRequired : StatusTone::neutral, badge.text);
    });
    m_balance->setState(view.balanced, view.balanceText);
    m_rows = view.rows;
    m_table->setRows(m_rows);
    m_lines->setVisible(!m_rows.isEmpty());
    // Has to follow setRows, since the height is taken from the table's new size hint.
    fitLines();
    m_noLines->setVisible(m_rows.isEmpty());
    m_export->setEnabled(view.canExport);
    m_note->setText(view.exportNote.value_or(QString()));
    m_note->setVisible(view.exportNote.has_value());
}

// Read back from the pills themselves, so the result is what is on screen and not a second copy of
// the badges.
QStringList JournalView::badgeTexts() const
{
    QStringList texts;
    for (const StatusPill* pill : m_badgePills->widgets())
        texts << pill->label();
    return texts;
}

QString JournalView::balanceText() const
{
    return m_balance->text();
}

QWidget* JournalView::balanceIndicator() const
{
    return m_balance;
}

bool JournalView::balanced() const
{
    return m_balance->balanced();
}

// isHidden looks at the note's own flag. isVisible would also be false while the page around it is
// not shown, and the note would then seem to be missing.
QString JournalView::exportNote() const
{
    return m_note->isHidden() ? QString() : m_note->text();
}

QList<QStringList> JournalView::rows() const
{
    // The same cells that were given to the table, kept by setData; without a journal they are
    // still those of the last one shown.
    return m_rows;
}

// ---- the page ----

AccountingPage::AccountingPage(ProviderContainer& container, ShellLinks links, std::optional<QDateTime> date,
                               QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_links(std::move(links)),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "AccountingPage"); })
{
    setObjectName(QStringLiteral("AccountingPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The leading widget is optional: the `leading` hook may be unset, and the bar then gets a
    // null pointer.
    m_bar = new AppBarFrame(m_links.leading ? m_links.leading(this) : nullptr, QStringLiteral("Bookkeeping"), this);
    m_help = iconButton(PosIcon::help, QStringLiteral("Help"), QStringLiteral("help"), TextTone::barInk);
    m_settings = iconButton(PosIcon::settings, QStringLiteral("Chart of accounts"), QStringLiteral("chartOfAccounts"),
                            TextTone::barInk);
    m_bar->addTrailing(m_help);
    m_bar->addTrailing(m_settings);
    layout->addWidget(m_bar);

    auto* dayRow = new QHBoxLayout;
    dayRow->setContentsMargins(8, 8, 8, 8);
    dayRow->addStretch(1);
    m_previous = iconButton(PosIcon::chevronLeft, QStringLiteral("Previous day"), QStringLiteral("previousDay"),
                            TextTone::ink);
    m_day = new QPushButton;
    m_day->setObjectName(QStringLiteral("day"));
    m_day->setProperty("variant", "text");
    m_day->setFixedWidth(160);
    setTextRole(m_day, TextRole::labelMedium);
    m_next = iconButton(PosIcon::chevronRight, QStringLiteral("Next day"), QStringLiteral("nextDay"), TextTone::ink);
    dayRow->addWidget(m_previous);
    dayRow->addWidget(m_day);
    dayRow->addWidget(m_next);
    dayRow->addStretch(1);
    layout->addLayout(dayRow);

    QScrollArea* scroll = accounting::clearScrollArea(QStringLiteral("journalArea"), Qt::Vertical);
    auto* holder = new QWidget;
    m_area = new QVBoxLayout(holder);
    m_area->setContentsMargins(16, 8, 16, 24);
    // The stretch stays behind the journal view, which showDay inserts in front of it, so a short
    // journal sits at the top.
    m_area->addStretch(1);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);

    connect(m_help, &QToolButton::clicked, this, &AccountingPage::openHelp);
    connect(m_settings, &QToolButton::clicked, this, [this] {
        m_container.read(areaGoFromProvider)(this, QStringLiteral("accountingSettings"), {}, {});
    });
    AccountingSelectedDate& selected = m_container.read(accountingSelectedDateProvider.notifier());
    // The arrows and the picker change just the selected date. The watch at the end brings the
    // change to showDay, so a date set elsewhere is shown in the same way.
    connect(m_previous, &QToolButton::clicked, this, [&selected] { selected.step(-1); });
    connect(m_next, &QToolButton::clicked, this, [&selected] { selected.step(1); });
    connect(m_day, &QPushButton::clicked, this, [this] { m_tasks.start(chooseDay()); });

    // Done before the watch starts, so no view is built and no journal read for the day that was
    // selected earlier.
    if (date)
        selected.select(*date);
    // Comes last because showDay uses the day button, the next button and m_area, which must exist
    // by then.
    m_consumer.watch(accountingSelectedDateProvider, [this](const QDateTime& day) { showDay(day); });
}

AccountingPage::~AccountingPage() = default;

// Null in two cases: no day view has been made yet, or the day view has no journal as its content.
JournalView* AccountingPage::journalView() const
{
    return m_journal ? m_journal->journal() : nullptr;
}

// The label and the next button are refreshed on each call, even when the day is the same. With
// today as 14 December, the 13th allows a step forward and the 14th does not.
void AccountingPage::showDay(const QDateTime& day)
{
    const QDate today = m_container.read(clockProvider).now().date();
    m_day->setText(formatDate(day, QStringLiteral("E, dd MMM y")));
    m_next->setEnabled(day.date() < today);
    // Compares dates without the time, so the same day at another hour keeps its view and does not
    // load again.
    if (m_shownDay == day.date())
        return;
    m_shownDay = day.date();
    // Each day is its own journal: a new view, so the spinner shows until that day is read.
    delete m_journal;
    // The builder runs when the day view needs its content, and its callback starts the export in
    // m_tasks. The export therefore belongs to the page and is not tied to a view that a change of
    // day deletes.
    m_journal = new JournalDayView(m_container, day.date(), [this]() -> QWidget* {
        return new JournalView(m_container,
                               [this](const DailySummaryJournal& journal) { m_tasks.start(exportJournal(journal)); });
    });
    // Index 0 is ahead of the stretch; appending would put the view below it and push the journal
    // down.
    m_area->insertWidget(0, m_journal);
}

// Suspended while the picker is open, during which the page may be destroyed. What is needed
// afterwards is therefore taken first: the token, and the selected date as a copy.
QCoro::Task<void> AccountingPage::chooseDay()
{
    const CancellationToken alive = m_tasks.token();
    const QDateTime selected = m_container.read(accountingSelectedDateProvider);
    const QDate today = m_container.read(clockProvider).now().date();
    // Days from 1 January 2023 up to today can be picked, so the picker, like the next button,
    // does not lead into the future.
    QCoro::Task<std::optional<QDate>> picking =
        pickDay(this, selected.date(), QDate(2023, 1, 1), today, QStringLiteral("accounting-day-picker"));
    const std::optional<QDate> chosen = co_await std::move(picking);
    // The token is tested before any member is touched. An empty result means no day was picked,
    // and the selection stays.
    if (!alive || !chosen)
        co_return;
    // The picker returns a bare date, so it becomes midnight in the time zone of the previous
    // selection: picking 3 March while 14 December 09:30 is selected gives 3 March 00:00 in that
    // zone.
    m_container.read(accountingSelectedDateProvider.notifier())
        .select(QDateTime(*chosen, QTime(0, 0), selected.timeZone()));
}

// Takes the journal by value, so the coroutine holds its own copy. The view's journal can be
// replaced or deleted while the share sheet is open, yet the file, its name and the recorded
// figures must describe the same one.
QCoro::Task<void> AccountingPage::exportJournal(DailySummaryJournal journal)
{
    const QString failureLead = QStringLiteral("Export failed: ");
    QByteArray bytes;
    try {
        const AsyncValue<std::optional<Site>>& site = m_container.read(currentSiteProvider);
        const std::optional<Site>* held = site.valueOrNull();
        // Without a loaded site the name stays empty, and the exporter then leaves it out of the
        // narration.
        const QString siteName = held && *held ? (*held)->name : QString();
        bytes = XeroCsvExporter::exportJournal(journal, siteName).toUtf8();
    } catch (...) {
        // An unbalanced journal ends here as well: its exception becomes a message, and nothing is
        // shared or recorded.
        SnackBar::showOn(this,
                         staffSentence(std::current_exception(), QStringLiteral("Export failed."), lcAccounting()),
                         SnackBar::Tone::danger);
        co_return;
    }
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;  // outlives the page, which may go meanwhile
    QCoro::Task<std::optional<ShareResult>> sharing =
        shareTelling(m_container.read(shareSheetProvider), this, bytes, XeroCsvExporter::fileName(journal),
                     QStringLiteral("text/csv"), QString(), failureLead);
    const std::optional<ShareResult> shared = co_await std::move(sharing);
    // Only a completed share counts as an export. If the sheet is dismissed or sharing fails, no
    // export is recorded, and later changes are not measured against a file that was never handed
    // over.
    if (!shared || shared->outcome != ShareOutcome::shared)
        co_return;
    // Recorded on the site, so every device can tell when the day's figures move after it.
    std::exception_ptr unrecorded;
    // From here on the page may be gone, so the recording goes through the local `container` and
    // the coroutine's own journal and uses no member.
    try {
        QCoro::Task<void> recording =
            container.read(siteServiceProvider).recordJournalExport(JournalExport::of(journal));
        co_await std::move(recording);
    } catch (...) {
        // Kept until after the try block, where the token decides whether there is still a page to
        // show the message on.
        unrecorded = std::current_exception();
    }
    // The file has already been shared at this point, so the message says so first, instead of
    // reporting a failed export. Trimming removes the trailing space should staffSentence return
    // no text.
    if (unrecorded && alive)
        SnackBar::showOn(this,
                         (QStringLiteral("Exported, but the export was not recorded. ")
                          + staffSentence(unrecorded, QString(), lcAccounting()))
                             .trimmed(),
                         SnackBar::Tone::danger);
}

// open() returns at once, so the dialog outlives this method. It is a child of the page and also
// deletes itself on closing, so no pointer to it is kept.
void AccountingPage::openHelp()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("accountingHelp"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QFrame* card = inWindowCard(dialog);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->addWidget(accounting::wrappedLabel(QStringLiteral("Accounting \u2014 how to use"), TextRole::dialogTitle));
    QScrollArea* scroll = accounting::clearScrollArea(QStringLiteral("accountingHelpText"), Qt::Vertical);
    auto* content = new QWidget;
    content->setMaximumWidth(520);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(6);
    for (const AccountingHelpText& section : kHelp) {
        sections->addWidget(accounting::wrappedLabel(QString::fromUtf8(section.title), TextRole::titleMedium));
        sections->addWidget(accounting::wrappedLabel(QString::fromUtf8(section.body), TextRole::dialogBody));
        sections->addSpacing(8);
    }
    // The guide link appears only if the hook is set and returns an address; the dialog is
    // complete without it.
    if (const std::optional<QString> guide = m_links.helpUrl ? m_links.helpUrl(QStringLiteral("accountingSettings"))
                                                             : std::nullopt) {
        auto* link = new QPushButton(QStringLiteral("Full guide: ") + *guide);
        link->setObjectName(QStringLiteral("fullGuide"));
        link->setProperty("variant", "text");
        QFont underlined = link->font();
        underlined.setUnderline(true);
        link->setFont(underlined);
        setTextTone(link, TextTone::accent);
        // The address is copied into the handler, because `guide` ends with this if block, long
        // before a click.
        connect(link, &QPushButton::clicked, this, [this, address = *guide] {
            if (m_links.openLink)
                m_links.openLink(this, address);
        });
        sections->addWidget(link, 0, Qt::AlignLeft);
    }
    scroll->setWidget(content);
    // Leaves 96 px beside the text but stays between 240 and 520: a window 500 px wide gives 404,
    // one of 1200 gives 520 and one of 300 gives 240.
    scroll->setMinimumWidth(std::min(520, std::max(240, window()->width() - 96)));
    column->addWidget(scroll, 1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("close"));
    close->setProperty("variant", "text");
    // accept() closes the dialog, and with WA_DeleteOnClose set that also frees it and its
    // contents.
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    layInWindow(dialog, card);
    dialog->open();
}

}  // namespace brelvo

/*
 * Shows the batches at the current site that are past their best-before day or will reach it soon.
 * The free functions turn a window into a last day and batches into rows without reading a
 * provider; the screen builds its chips and pages once and leaves what changes to redraw(). A new
 * window, a closed day picker and a change in the items, summaries or site all lead there: it
 * reads the providers again, works out the batches and picks one of four pages. The batches last
 * worked out stay in m_batches, so a pressed row can be traced back to its stock item.
 */
#include "features/inventory/ui/stock/expiring_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/small_controls.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/inventory/model/stock_list_preset.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "utils/error_handlers.h"
#include "utils/string_extensions.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QStackedWidget>

namespace brelvo {

namespace {

// Joined with the batch id to make a row's key. expiringRows() writes it and the list's callback
// in setupStates() compares against it, so both have to use the same prefix.
const QString kExpiringRowPrefix = QStringLiteral("expiring-row-");

// At the edges, -1 is danger, 0 (today) to 7 is warn, and 8 and up is muted.
RowTone expiringTone(int days)
{
    if (days < 0)
        return RowTone::danger;
    return days <= 7 ? RowTone::warn : RowTone::muted;
}

// The year is added when it differs from today's: with today in December 2025, a day in January
// reads "5 Jan 2026". The locale is fixed, so month names do not follow the device's language.
QString shortDay(QDate day, QDate today)
{
    const QLocale english(QLocale::English);
    return english.toString(day, day.year() == today.year() ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy"));
}

// Lets redraw() choose between its two empty notes. Batches of an item that is archived or not
// tracked at this site do not count, and an item without settings here is passed over.
bool anyBatchAtSite(const QList<StockItem>& items, const QString& siteId)
{
    return std::any_of(items.begin(), items.end(), [&siteId](const StockItem& item) {
        const StockSiteSettings* here = item.settingsFor(siteId);
        return here && here->track && !here->archived && !here->batches.isEmpty();
    });
}

}  // namespace

QDate expiringUntil(ExpiringWindow window, QDate today, std::optional<QDate> picked)
{
    switch (window) {
    case ExpiringWindow::d7: return today.addDays(7);
    case ExpiringWindow::d30: return today.addDays(30);
    case ExpiringWindow::d90: {
        // The same day number three months on, a day past the month's end rolling into the next.
        const int months = today.month() - 1 + 3;
        // From 30 November 2025, months is 13, which gives 1 February 2026, and 29 days more make
        // 2 March. Building from the 1st avoids asking for a day that does not exist, such as 30
        // February.
        return QDate(today.year() + months / 12, months % 12 + 1, 1).addDays(today.day() - 1);
    }
    case ExpiringWindow::pick: return picked.value_or(today.addDays(30));
    }
    return today.addDays(30);
}

QString expiringDueLabel(int days)
{
    // The order of the tests matters: -1 goes first for its singular, then all below -7, which
    // leaves -7 to -2 for the counted wording. So -7 is still counted, while -8 reads "Past best
    // before".
    if (days == -1)
        return QStringLiteral("1 day ago");
    if (days < -7)
        return QStringLiteral("Past best before");
    if (days < 0)
        return countOf(-days, QStringLiteral("day")) + QStringLiteral(" ago");
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Tomorrow");
    return QString::number(days) + QStringLiteral(" days");
}

QList<StockRowLook> expiringRows(const QList<ExpiringBatch>& batches, const QString& siteId, QDate today)
{
    QList<StockRowLook> rows;
    bool pastShown = false;
    bool comingShown = false;
    // Nothing is sorted here, so the list has to arrive with past batches ahead of coming ones.
    // Neither heading is repeated, so in a mixed list some rows would stand under the wrong one.
    for (const ExpiringBatch& expiring : batches) {
        const QDate day = expiring.bestBefore();
        const int days = int(today.daysTo(day));
        if (days < 0 && !pastShown) {
            pastShown = true;
            rows.append(StockRowLook{.key = QStringLiteral("expiring-heading-past"), .heading = QStringLiteral("Past best before")});
        } else if (days >= 0 && !comingShown) {
            comingShown = true;
            rows.append(StockRowLook{.key = QStringLiteral("expiring-heading-coming"), .heading = QStringLiteral("Coming up")});
        }
        QStringList subtitle;
        const QString code = expiring.batch.lot.code.value_or(QString()).trimmed();
        // A missing or blank code drops this part, as a missing location does below, so the
        // shortest subtitle is "about" and the amount left.
        if (!code.isEmpty())
            subtitle.append(QStringLiteral("Batch ") + code);
        subtitle.append(QStringLiteral("about ")
                        + Units::format(expiring.item.baseUnit, expiring.left, expiring.item.displayUnit));
        const StockSiteSettings* here = expiring.item.settingsFor(siteId);
        const QString location = here ? here->location.value_or(QString()) : QString();
        if (!location.isEmpty())
            subtitle.append(location);
        const RowTone tone = expiringTone(days);
        rows.append(StockRowLook{.key = kExpiringRowPrefix + expiring.batch.id,
                                 .title = expiring.item.name,
                                 .subtitle = subtitle.join(QStringLiteral(" · ")),
                                 .figures = {RowText{shortDay(day, today), tone, true}},
                                 .figuresBelow = {RowText{expiringDueLabel(days), tone}}});
    }
    return rows;
}

ExpiringScreen::ExpiringScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "ExpiringScreen"); })
{
    setObjectName(screens::expiringScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Expiring"), this));
    setupWindows(outer);
    setupStates(outer);
    // The chips and pages must be built by now: redraw() uses them without checking for null.
    watchStock();
    redraw();
}

// The chips of how far ahead to look, and how it is worked out.
void ExpiringScreen::setupWindows(QVBoxLayout* outer)
{
    auto* top = new QWidget;
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(8);
    auto* chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setProperty("clear", true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFixedHeight(52);
    auto* chipRow = new QWidget;
    auto* chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    const auto chip = [&](const QString& text, const QString& key, ExpiringWindow window) {
        auto* button = new PosChip(text);
        button->setObjectName(key);
        button->setCheckable(true);
        button->setShowsTick(false);
        // A press flips a checkable button by itself, so pressing the selected chip would untick
        // it. redraw() sets the ticks again from m_window.
        connect(button, &QAbstractButton::clicked, this, [this, window] {
            if (window == ExpiringWindow::pick)
                pickDate();
            else
                setWindow(window);
        });
        chips->addWidget(button);
        m_chips.append(button);
    };
    // Add the chips in the order of ExpiringWindow, with pick last: chip() and redraw() use the
    // enum's number as the index, and redraw() writes the picked day on the last chip.
    chip(QStringLiteral("7 days"), QStringLiteral("expiring-window-7"), ExpiringWindow::d7);
    chip(QStringLiteral("30 days"), QStringLiteral("expiring-window-30"), ExpiringWindow::d30);
    chip(QStringLiteral("3 months"), QStringLiteral("expiring-window-90"), ExpiringWindow::d90);
    chip(QStringLiteral("Pick a date"), QStringLiteral("expiring-window-date"), ExpiringWindow::pick);
    chips->addStretch(1);
    chipScroll->setWidget(chipRow);
    topColumn->addWidget(chipScroll);
    topColumn->addWidget(noteLabel(QStringLiteral(
        "Worked out from what is on hand, taking the soonest-dated as sold first. Nothing at the till picks a batch.")));
    outer->addWidget(new ResponsiveCenter(top, 900, QMargins(16, 8, 16, 8)));
}

// One page each: not read yet, nothing, the list, and the empty note.
void ExpiringScreen::setupStates(QVBoxLayout* outer)
{
    // The order of adding fixes the page numbers: 0 not read yet, 1 blank, 2 list, 3 empty note.
    // redraw() picks the last two by number, because the list and the note sit inside wrappers
    // that are the real pages. A page added before them would shift those numbers.
    m_states = new QStackedWidget;
    m_notReadYet = new QWidget;
    m_notReadYet->setObjectName(QStringLiteral("expiring-not-read-yet"));
    auto* notRead = new QVBoxLayout(m_notReadYet);
    m_spinner = new ProgressSpinner;
    notRead->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_notReadText = new QLabel(QStringLiteral("Couldn't load your stock."));
    setTextRole(m_notReadText, TextRole::bodyMedium, TextTone::muted);
    notRead->addWidget(m_notReadText, 0, Qt::AlignCenter);
    m_states->addWidget(m_notReadYet);
    m_nothing = new QWidget;
    m_states->addWidget(m_nothing);
    // Finds the pressed row's batch among those last worked out and opens the stock list with that
    // item's name and id as the preset. Heading keys start differently, so they match no batch and
    // nothing happens.
    m_list = new StockRowList([this](const QString& key) {
        for (const ExpiringBatch& expiring : std::as_const(m_batches)) {
            if (kExpiringRowPrefix + expiring.batch.id != key)
                continue;
            m_container.read(appRouterProvider)
                .pushNamed(routeName(AppRoute::inventoryStock), {}, {},
                           StockListPreset{expiring.item.name, {expiring.item.id}});
            return;
        }
    });
    m_list->setObjectName(QStringLiteral("expiring-list"));
    m_states->addWidget(new ResponsiveCenter(m_list, 900, QMargins(0, 0, 0, 0)));
    m_empty = new QLabel;
    m_empty->setObjectName(QStringLiteral("expiring-empty"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    setTextRole(m_empty, TextRole::bodyMedium, TextTone::muted);
    auto* emptyPage = new QWidget;
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->setContentsMargins(24, 24, 24, 24);
    emptyColumn->addWidget(m_empty, 0, Qt::AlignCenter);
    m_states->addWidget(emptyPage);
    outer->addWidget(m_states, 1);
}

void ExpiringScreen::watchStock()
{
    // The new value is ignored in all three callbacks, since redraw() needs the three together and
    // reads them itself.
    m_consumer.watch(stockItemsListFutureProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(stockSummariesListFutureProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(currentSiteIdProvider, [this](const auto&) { redraw(); });
}

QAbstractButton* ExpiringScreen::chip(ExpiringWindow window) const
{
    // value() gives null for an index outside the list instead of failing.
    return m_chips.value(static_cast<int>(window));
}

QDate ExpiringScreen::today() const
{
    return m_container.read(clockProvider).now().date();
}

void ExpiringScreen::setWindow(ExpiringWindow window)
{
    m_window = window;
    redraw();
}

void ExpiringScreen::pickDate()
{
    m_tasks.start(runPickDate());
}

QCoro::Task<void> ExpiringScreen::runPickDate()
{
    // The screen can go away while the picker is open, so the token is taken before the wait and
    // checked before a member is touched again.
    const CancellationToken alive = m_tasks.token();
    const QDate first = today();
    const std::optional<QDate> chosen =
        co_await pickDay(this, m_picked.value_or(first), first, first.addYears(5), QStringLiteral("expiring-date-picker"));
    if (!alive)
        co_return;
    if (chosen) {
        m_picked = *chosen;
        m_window = ExpiringWindow::pick;
    }
    // Needed after a cancel too: the press has already flipped the date chip, and this puts the
    // tick back on the window still in force.
    redraw();
}

void ExpiringScreen::redraw()
{
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(static_cast<int>(m_window) == i);
    // m_picked is kept when another window is chosen, so the chip goes on showing the last picked
    // day even while it is not ticked.
    m_chips.back()->setText(m_picked ? QStringLiteral("By ") + QLocale(QLocale::English).toString(*m_picked, QStringLiteral("d MMM"))
                                     : QStringLiteral("Pick a date"));
    m_chips.back()->updateGeometry();

    const AsyncValue<QList<StockItem>>& items = m_container.read(stockItemsListFutureProvider);
    const AsyncValue<QList<StockSummary>>& summaries = m_container.read(stockSummariesListFutureProvider);
    if (!items.hasValue() || !summaries.hasValue()) {
        // Failed means that either list has an error and no earlier value. While that is not so,
        // the spinner shows instead of the text.
        const bool failed = (items.hasError() && !items.latestValue()) || (summaries.hasError() && !summaries.latestValue());
        m_spinner->setVisible(!failed);
        m_notReadText->setVisible(failed);
        m_states->setCurrentWidget(m_notReadYet);
        return;
    }
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId) {
        m_states->setCurrentWidget(m_nothing);
        return;
    }
    // Read once, so that the window's end and the rows' day counts start from the same day.
    const QDate now = today();
    const QDate until = expiringUntil(m_window, now, m_picked);
    // The limit is midnight at the start of the last day, in the clock's own time zone. m_batches
    // is replaced before the rows are, because the row callback searches it.
    m_batches = BatchesOnShelf::expiring(*items.valueOrNull(), *siteId, *summaries.valueOrNull(),
                                         QDateTime(until, QTime(0, 0), m_container.read(clockProvider).timeZone()));
    if (m_batches.isEmpty()) {
        m_empty->setText(anyBatchAtSite(*items.valueOrNull(), *siteId)
                             ? QStringLiteral("Nothing with a best-before date runs out in this window.")
                             : QStringLiteral("No batches recorded yet. Add them on an item under Stock, or on a delivery line."));
        m_states->setCurrentIndex(3);
        return;
    }
    m_list->setRows(expiringRows(m_batches, *siteId, now));
    m_states->setCurrentIndex(2);
}

}  // namespace brelvo

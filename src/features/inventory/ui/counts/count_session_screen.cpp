/*
 * Runs one stocktake from counting through review to finished or voided. Free functions turn a
 * CountSession and a CountingInputs snapshot into item lists, rows and sentences without touching
 * widgets, and redraw() puts their results on the page that fits the session's state. The screen
 * works on its own copy, m_session: an edit goes through change(), which shows it first and saves
 * it in the background. Reads from the store come back through watchStocktake(), where m_saving
 * and m_lastSaved keep an older read from undoing a newer edit. Longer work runs as coroutines in
 * m_tasks, which check a cancellation token after waiting before they touch the page again.
 */
#include "features/inventory/ui/counts/count_session_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/barcode_scanner_widget.h"
#include "common_widgets/busy_ring.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/unknown_barcode_sheet.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/counts/count_providers.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/ui/counts/count_line_sheet.h"
#include "features/inventory/ui/counts/counts_screen.h"
#include "features/inventory/ui/widgets/discard_dialogs.h"
#include "features/inventory/ui/widgets/say_stock_sheet.h"
#include "features/inventory/ui/widgets/size_grid.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/products/data/products_cached_repository.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QFrame>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// A row's key is one of these prefixes followed by an item or product id, and the tap handlers cut
// the prefix off to get the id back: "count-sizes-p7" leads to product "p7". No prefix may be the
// beginning of another, or startsWith() would mistake one kind of row for the other.
const QString kCountLinePrefix = QStringLiteral("count-line-");
const QString kCountSizesPrefix = QStringLiteral("count-sizes-");
const QString kConfirmPrefix = QStringLiteral("count-confirm-");
const QString kVariancePrefix = QStringLiteral("count-variance-");
const QString kFlagPrefix = QStringLiteral("count-flag-");
const QString kFinishedPrefix = QStringLiteral("count-finished-");

// A line can outlive its item in the list read; its quantity is then written as a plain number of
// pieces.
QString format(const std::optional<StockItem>& item, double qty)
{
    return item ? Units::format(item->baseUnit, qty, item->displayUnit) : Units::format(BaseUnit::each, qty);
}

// An item without a summary counts as holding 0, so it is not among the negatives, and a size with
// neither stock nor a line stays off the counting list.
double onHandOf(const CountingInputs& inputs, const QString& itemId)
{
    const auto found = inputs.summaries.constFind(itemId);
    return found == inputs.summaries.constEnd() ? 0 : found->held();
}

// Locations are kept per site, so without a site, or without settings for it, the answer is an
// empty string.
QString locationOf(const StockItem& item, const std::optional<QString>& siteId)
{
    if (!siteId)
        return {};
    const StockSiteSettings* settings = item.settingsFor(*siteId);
    return settings && settings->location ? *settings->location : QString();
}

// Items with no location sort after every item with one.
QString walkKey(const StockItem& item, const std::optional<QString>& siteId)
{
    // 0xFFFF is the highest value a QChar can hold, so the key compares above ordinary location
    // text. Lower-casing the others puts "Bar" and "bar" at the same stop of the walk.
    const QString location = locationOf(item, siteId);
    return location.isEmpty() ? QString(QChar(0xFFFF)) : location.toLower();
}

// Orders by location, then by name, both without regard to case. Two items equal in both are
// before neither, which leaves their order to the stable sort.
bool walksBefore(const StockItem& a, const StockItem& b, const std::optional<QString>& siteId)
{
    const QString ka = walkKey(a, siteId);
    const QString kb = walkKey(b, siteId);
    if (ka != kb)
        return ka < kb;
    return a.name.toLower() < b.name.toLower();
}

bool hasLine(const CountSession& stocktake, const QString& itemId)
{
    return stocktake.lineFor(itemId).has_value();
}

// Each size-group row just before the first of its sizes.
QList<StockRowLook> withGroups(const QList<StockItem>& listed, const CountSession& stocktake, const CountingInputs& inputs,
                               const std::function<StockRowLook(const StockItem&)>& rowOf)
{
    // The order of the listed items is kept; group rows are only slipped in between, and the sizes
    // keep rows of their own after them.
    QList<StockRowLook> rows;
    // Remembers the products already given a group row, because walk order can put other items
    // between two sizes of one product and the row must appear once.
    QSet<QString> grouped;
    for (const StockItem& item : listed) {
        const auto product = inputs.groups.productOfSize.constFind(item.id);
        if (product != inputs.groups.productOfSize.constEnd() && !grouped.contains(product->id)) {
            grouped.insert(product->id);
            const auto group = inputs.groups.byProduct.constFind(product->id);
            if (group != inputs.groups.byProduct.constEnd()) {
                // The tally runs over all sizes of the group, not just the listed ones: if a
                // search shows 2 of 5 sizes and 3 of the 5 have lines, the row says "3 of 5
                // counted".
                int counted = 0;
                for (const StockItem& size : group->items)
                    counted += hasLine(stocktake, size.id) ? 1 : 0;
                rows.append(StockRowLook{.key = kCountSizesPrefix + product->id,
                                         .title = product->name + QStringLiteral(", all sizes"),
                                         .subtitle = QString::number(counted) + QStringLiteral(" of ")
                                                     + QString::number(group->items.size()) + QStringLiteral(" counted"),
                                         .icon = PosIcon::gridOn});
            }
        }
        rows.append(rowOf(item));
    }
    return rows;
}

// Missing and unreadable stamps both give none. The stale scope takes that as never counted, and
// localText() as nothing to show.
std::optional<QDateTime> parsedUtc(const std::optional<QString>& stamp)
{
    if (!stamp)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*stamp, Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional(parsed.toUTC()) : std::nullopt;
}

QString localText(const std::optional<QString>& stamp, const QTimeZone& zone)
{
    const std::optional<QDateTime> parsed = parsedUtc(stamp);
    return parsed ? formatDateTime(parsed->toTimeZone(zone)) : QString();
}

// The menu is made as a child of the button because QToolButton::setMenu() does not take
// ownership. InstantPopup opens it on the press itself, with no separate action for the button.
QToolButton* menuButton(const QString& key)
{
    auto* button = new QToolButton;
    button->setObjectName(key);
    button->setIcon(posIcon(PosIcon::moreVert));
    button->setToolTip(QStringLiteral("More"));
    button->setFixedSize(48, 48);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    return button;
}

StockRowList* rowList(const QString& key, std::function<void(const QString&)> onTap)
{
    auto* list = new StockRowList(std::move(onTap));
    list->setObjectName(key);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setProperty("card", true);
    return list;
}

}  // namespace

// ---- what the page works out ----

QList<StockItem> countItemsInScope(const CountSession& stocktake, const CountingInputs& inputs)
{
    // Tracking, archiving and locations are all per site, so with no site chosen every item is
    // returned and the scope is not applied.
    if (!inputs.siteId)
        return inputs.items;
    const QString& siteId = *inputs.siteId;
    // Whole hours, halves away from zero: 0.5 days is 12 hours.
    const qint64 hours = std::llround(inputs.countEveryDays * 24);
    // An interval of 1.5 days gives 36 hours, so on Wednesday at 14:00 the cut-off is Tuesday at
    // 02:00.
    const QDateTime cutOff = inputs.nowUtc.toUTC().addSecs(-hours * 3600);
    QList<StockItem> scoped;
    for (const StockItem& item : inputs.items) {
        // Applies to every kind of scope. An item archived here after it was counted is dropped
        // too; countScopeList() brings it back by its line.
        if (!item.trackedAt(siteId) || item.archivedAt(siteId))
            continue;
        // Items start as included, so a case that breaks early keeps the item.
        bool in = true;
        switch (stocktake.scope.kind) {
        case CountScopeKind::site:
        case CountScopeKind::adhoc: break;
        case CountScopeKind::location: {
            const StockSiteSettings* settings = item.settingsFor(siteId);
            in = settings && settings->location == stocktake.scope.value;
            // The location must match the scope's exactly, capitals included, although the walk
            // order ignores them.
            break;
        }
        case CountScopeKind::category: in = item.category == stocktake.scope.value; break;
        // A counted item stays in this scope even if its figure is no longer below zero, so the
        // list does not shrink behind the person counting.
        case CountScopeKind::negatives: in = hasLine(stocktake, item.id) || onHandOf(inputs, item.id) < 0; break;
        case CountScopeKind::stale: {
            const auto summary = inputs.summaries.constFind(item.id);
            // Counted items stay listed, and so does an item with no summary, as nothing shows
            // that it was ever counted.
            if (hasLine(stocktake, item.id) || summary == inputs.summaries.constEnd())
                break;
            // An item whose last count has no readable time is due. Otherwise the count must be
            // strictly older than the cut-off: one made exactly at it is not yet stale.
            const std::optional<QDateTime> last = parsedUtc(summary->lastCountAt);
            in = !last || *last < cutOff;
            break;
        }
        }
        if (in)
            scoped.append(item);
    }
    return scoped;
}

// The sort is stable, so items with the same location and name keep their incoming order and do
// not swap places between redraws.
void sortInWalkOrder(QList<StockItem>& items, const std::optional<QString>& siteId)
{
    std::stable_sort(items.begin(), items.end(),
                     [&siteId](const StockItem& a, const StockItem& b) { return walksBefore(a, b, siteId); });
}

// Decides whether an item gets a row of its own. Ordinary items do; a size does only once it has a
// line or a non-zero figure, negative ones included. A product with 12 sizes, of which 3 are held
// and 1 more was counted as 0, therefore shows 4 size rows, and its group row opens the grid for
// the rest.
bool countCountable(const StockItem& item, const CountSession& stocktake, const CountingInputs& inputs)
{
    if (!inputs.groups.productOfSize.contains(item.id))
        return true;
    return hasLine(stocktake, item.id) || onHandOf(inputs, item.id) != 0;
}

QList<StockItem> countScopeList(const CountSession& stocktake, const CountingInputs& inputs)
{
    QList<StockItem> listed;
    // An ad hoc stocktake has no list to work through: it shows only what has been counted so far,
    // so it starts empty and grows with each line.
    if (stocktake.scope.kind == CountScopeKind::adhoc) {
        for (const StockItem& item : inputs.items)
            if (hasLine(stocktake, item.id))
                listed.append(item);
    } else {
        // Holds what the scope already listed, so the second pass adds only counted items that are
        // missing. An item counted in "Bar" and then moved to "Cellar" is no longer in the scope,
        // but its line is still on the stocktake and needs a row where it can be seen and removed.
        QSet<QString> ids;
        for (const StockItem& item : countItemsInScope(stocktake, inputs))
            if (countCountable(item, stocktake, inputs)) {
                listed.append(item);
                ids.insert(item.id);
            }
        for (const StockItem& item : inputs.items)
            if (hasLine(stocktake, item.id) && !ids.contains(item.id))
                listed.append(item);
    }
    sortInWalkOrder(listed, inputs.siteId);
    return listed;
}

// Searches all items by name, whatever the scope, so something found outside it can still be
// counted. An empty search would match everything; countingViewOf() only calls this with text
// other than blanks.
QList<StockItem> countSearchList(const CountSession& stocktake, const CountingInputs& inputs, const QString& search)
{
    const QString q = search.trimmed().toLower();
    QList<StockItem> found;
    for (const StockItem& item : inputs.items) {
        if (!item.name.toLower().contains(q))
            continue;
        // Items archived at the site are left out unless they already have a line, which must stay
        // within reach.
        if (hasLine(stocktake, item.id) || !inputs.siteId || !item.archivedAt(*inputs.siteId))
            found.append(item);
    }
    sortInWalkOrder(found, inputs.siteId);
    // The rule for sizes holds in a search too: one that is neither held nor counted is reached
    // through the grid, not through a row here.
    found.removeIf([&](const StockItem& item) { return !countCountable(item, stocktake, inputs); });
    return found;
}

// Works out everything the counting page shows from its arguments alone, so the same session,
// inputs, search and zone give the same view.
CountingView countingViewOf(const CountSession& stocktake, const CountingInputs& inputs, const QString& search,
                            const QTimeZone& zone)
{
    CountingView view;
    view.scopeLabel = countScopeLabel(stocktake.scope);
    const bool adhoc = stocktake.scope.kind == CountScopeKind::adhoc;
    const QList<StockItem> scopeList = countScopeList(stocktake, inputs);
    // The second number is the length of the scope's list, also during a search: with 3 lines and
    // 20 items listed it reads "3 of 20 counted" however few match. An ad hoc stocktake has no
    // target, so only the lines are counted.
    const QString counted = adhoc ? QString::number(stocktake.lines.size()) + QStringLiteral(" counted")
                                  : QString::number(stocktake.lines.size()) + QStringLiteral(" of ")
                                        + QString::number(scopeList.size()) + QStringLiteral(" counted");
    view.subtitle = QStringLiteral("Started ") + countStartedText(stocktake.startedAt, zone) + QStringLiteral(" · ") + counted;
    view.canReview = !stocktake.lines.isEmpty();
    const bool searching = !search.trimmed().isEmpty();
    // The scope's list was already built for the subtitle and is used again when nothing is
    // searched.
    const QList<StockItem> listed = searching ? countSearchList(stocktake, inputs, search) : scopeList;
    view.rows = withGroups(listed, stocktake, inputs, [&](const StockItem& item) {
        const std::optional<CountLine> line = stocktake.lineFor(item.id);
        const auto summary = inputs.summaries.constFind(item.id);
        const bool summarised = summary != inputs.summaries.constEnd();
        QStringList parts;
        if (const QString location = locationOf(item, inputs.siteId); !location.isEmpty())
            parts.append(location);
        // Once an item is counted its own figure replaces the on-hand one; an item with neither a
        // line nor a summary shows no quantity.
        if (line)
            parts.append(QStringLiteral("Counted ") + format(item, line->qty));
        else if (summarised)
            parts.append(QStringLiteral("On hand ") + format(item, summary->held()));
        StockRowLook row{.key = kCountLinePrefix + item.id, .title = item.name, .subtitle = parts.join(QStringLiteral(" · "))};
        if (line) {
            row.icon = PosIcon::checkCircle;
            row.iconTone = RowTone::success;
            row.figuresBelow = {RowText{localText(line->at, zone), RowTone::muted}};
        } else {
            row.icon = PosIcon::emptyCircle;
            row.iconTone = RowTone::muted;
            // Ticking takes the records' word for it, so only a figure that has moved and is not negative.
            if (summarised && summary->lastMoveAt && summary->held() >= 0) {
                // The icon has a key of its own, so a tap on it goes to confirm() while a tap on
                // the rest of the row opens the entry sheet. The tip names the figure that a tap
                // would record.
                row.iconKey = kConfirmPrefix + item.id;
                row.iconTip = QStringLiteral("Tick if you have ") + format(item, summary->held());
            }
        }
        return row;
    });
    // This sentence is also the switch: redrawCounting() shows it in place of the rows whenever it
    // is not empty, so it must stay empty while there are rows.
    if (listed.isEmpty())
        view.emptySentence = searching ? QStringLiteral("Nothing matches that")
                             : adhoc   ? QStringLiteral("Scan or search for the first thing to count")
                                       : QStringLiteral("Nothing to count here - this site tracks no stock in this scope");
    return view;
}

// Sorts by the size of the money difference whatever its sign: -40 comes before 15, and 15 before
// -3. Equal sizes keep their order.
QList<CountVariance> sortedByValue(QList<CountVariance> variances)
{
    std::stable_sort(variances.begin(), variances.end(), [](const CountVariance& a, const CountVariance& b) {
        return std::abs(a.value()) > std::abs(b.value());
    });
    return variances;
}

// Words the reason for a variance that has been flagged. The percentage is tried before the money,
// so one beyond both limits is told as a percentage: at a limit of 10, a variance of 12.4 reads
// "Out by 12% of what was expected." Below that limit the money is the reason left to give.
QString countFlagSentence(const CountVariance& variance, const CountThresholds& thresholds, const CurrencyFormatter& money)
{
    // No percentage exists where nothing was expected, as there is nothing to divide by.
    const std::optional<double> pct = variance.variancePct();
    if (!pct)
        return QStringLiteral("Nothing was expected here.");
    if (*pct >= thresholds.pct)
        return QStringLiteral("Out by ") + QString::number(std::llround(*pct)) + QStringLiteral("% of what was expected.");
    return QStringLiteral("Out by ") + money.format(std::abs(variance.value())) + QStringLiteral(".");
}

// Builds the review from top to bottom: each variance with its flag row directly beneath it, then
// the total, then the items not counted. The recounting argument only affects whether "Count
// again" can be tapped.
QList<StockRowLook> reviewRowsOf(const QList<CountVariance>& variances, const QList<StockItem>& uncounted,
                                 const CountThresholds& thresholds, const CurrencyFormatter& money, bool recounting)
{
    QList<StockRowLook> rows;
    double total = 0;
    for (const CountVariance& variance : sortedByValue(variances)) {
        const QString id = variance.line.itemId;
        const double difference = variance.difference();
        // hasDifference() decides the tone, the plus sign and the figure together, so a rounding
        // remainder is shown as a muted zero and not as a green "+0". A minus sign comes with the
        // formatted number; only the plus has to be added.
        const bool some = variance.hasDifference();
        const RowTone tone = !some ? RowTone::muted : difference > 0 ? RowTone::success : RowTone::danger;
        // Rounding leaves a hair of a difference that is none.
        const QString shown = (some && difference > 0 ? QStringLiteral("+") : QString())
                              + format(variance.item, some ? difference : 0);
        rows.append(StockRowLook{.key = kVariancePrefix + id,
                                 .title = variance.item ? variance.item->name : id,
                                 .subtitle = QStringLiteral("Counted ") + format(variance.item, variance.counted())
                                             + QStringLiteral(" · Expected ") + format(variance.item, variance.expected()),
                                 .figures = {RowText{shown, tone, true}},
                                 .figuresBelow = {RowText{money.format(variance.value()), RowTone::muted}},
                                 .tappable = false});
        // "Count again" needs the item, since recount() looks it up by id, and it is switched off
        // while another recount runs. The row itself stays, so the reason for the flag can still
        // be read.
        if (variance.flagged(thresholds.pct, thresholds.value))
            rows.append(StockRowLook{.key = kFlagPrefix + id,
                                     .title = countFlagSentence(variance, thresholds, money),
                                     .titleTone = RowTone::warn,
                                     .figures = {RowText{QStringLiteral("Count again"),
                                                         recounting || !variance.item ? RowTone::muted : RowTone::accent, true}},
                                     .icon = PosIcon::errorOutline,
                                     .iconTone = RowTone::warn,
                                     .tappable = !recounting && variance.item.has_value()});
        // Signed values are added, so surpluses and shortages offset each other: +10 and -25 make
        // a total of -15.
        total += variance.value();
    }
    // Without variances there is no total and no list of uncounted items either; redrawReview()
    // then shows the "Nothing counted yet" text instead of the rows.
    if (variances.isEmpty())
        return rows;
    rows.append(StockRowLook{.key = QStringLiteral("count-total"), .title = QStringLiteral("Total"),
                             .figures = {RowText{money.format(total), RowTone::ink, true}}, .tappable = false});
    if (!uncounted.isEmpty()) {
        rows.append(StockRowLook{.key = QStringLiteral("count-uncounted-section"),
                                 .heading = QStringLiteral("Not counted (") + QString::number(uncounted.size())
                                            + QStringLiteral(")")});
        rows.append(StockRowLook{.key = QStringLiteral("count-uncounted-note"),
                                 .title = QStringLiteral("These keep their current on-hand."),
                                 .titleTone = RowTone::muted,
                                 .tappable = false});
        for (const StockItem& item : uncounted)
            rows.append(StockRowLook{.key = QStringLiteral("count-uncounted-") + item.id, .title = item.name,
                                     .titleTone = RowTone::muted, .tappable = false});
    }
    return rows;
}

// Lists what the scope expected and nobody counted. It starts from countItemsInScope() and not
// from the counting list, so sizes that had no row there, being neither held nor counted, are
// named here as well. An ad hoc stocktake expects nothing, so nothing can be left over.
QList<StockItem> countUncounted(const CountSession& stocktake, const CountingInputs& inputs)
{
    if (stocktake.scope.kind == CountScopeKind::adhoc)
        return {};
    QList<StockItem> left = countItemsInScope(stocktake, inputs);
    left.removeIf([&stocktake](const StockItem& item) { return hasLine(stocktake, item.id); });
    sortInWalkOrder(left, inputs.siteId);
    return left;
}

// Only exactly 1 takes the singular, so 0 reads "0 changes put back."
QString countVoidedMessage(int reversed)
{
    return QStringLiteral("Stocktake voided. ") + QString::number(reversed)
           + (reversed == 1 ? QStringLiteral(" change put back.") : QStringLiteral(" changes put back."));
}

// ---- the page ----

CountSessionScreen::CountSessionScreen(ProviderContainer& container, QString stocktakeId,
                                       std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent), m_container(container), m_id(std::move(stocktakeId)), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "CountSessionScreen"); })
{
    // The order of the calls below matters. redraw() touches widgets of the bar and of all the
    // pages, so the watches that call it are set up last, when none of those pointers is null any
    // more.
    setObjectName(screens::countSessionScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setupBar(outer, leading);
    setupPages(outer);
    setupCounting();
    setupReview();
    setupFinished();
    watchStocktake();
}

// The bar: back from the review, and the menus of a stocktake being counted and of a finished one.
void CountSessionScreen::setupBar(QVBoxLayout* outer, const std::function<QWidget*(QWidget*)>& leading)
{
    // Both the function and the widget it returns may be missing, so m_leading is checked before
    // each use.
    m_leading = leading ? leading(this) : nullptr;
    // The caller's leading widget and the back button share one holder, and redraw() shows one or
    // the other.
    auto* leadings = new QWidget;
    auto* leadingRow = new QHBoxLayout(leadings);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    if (m_leading)
        leadingRow->addWidget(m_leading);
    m_back = new QToolButton;
    m_back->setObjectName(QStringLiteral("count-review-back"));
    m_back->setIcon(posIcon(PosIcon::arrowBack));
    m_back->setToolTip(QStringLiteral("Back"));
    m_back->setFixedSize(48, 48);
    m_back->setAutoRaise(true);
    // Hidden, like both menus below, until redraw() knows what state the stocktake is in.
    m_back->hide();
    leadingRow->addWidget(m_back);
    connect(m_back, &QToolButton::clicked, this, [this] { closeReview(); });
    m_bar = new AppBarFrame(leadings, QStringLiteral("Stocktake"), this);
    m_countingMenu = menuButton(QStringLiteral("count-session-menu"));
    QAction* discardAction = m_countingMenu->menu()->addAction(QStringLiteral("Discard stocktake"));
    discardAction->setObjectName(QStringLiteral("count-discard"));
    discardAction->setData(QStringLiteral("discard"));
    connect(discardAction, &QAction::triggered, this, [this] { discard(); });
    m_countingMenu->hide();
    m_finishedMenu = menuButton(QStringLiteral("count-finished-menu"));
    QAction* voidAction = m_finishedMenu->menu()->addAction(QStringLiteral("Void this stocktake"));
    voidAction->setObjectName(QStringLiteral("count-void"));
    voidAction->setData(QStringLiteral("void"));
    connect(voidAction, &QAction::triggered, this, [this] { voidCount(); });
    m_finishedMenu->hide();
    // One holder in the bar: a widget the bar holds directly only hides through its action.
    auto* menus = new QWidget;
    auto* menusRow = new QHBoxLayout(menus);
    menusRow->setContentsMargins(0, 0, 0, 0);
    menusRow->setSpacing(0);
    menusRow->addWidget(m_countingMenu);
    menusRow->addWidget(m_finishedMenu);
    m_bar->addTrailing(menus);
    outer->addWidget(m_bar);
}

// One page at a time: loading, not found, counting, review, finished.
void CountSessionScreen::setupPages(QVBoxLayout* outer)
{
    Clock& clock = m_container.read(clockProvider);
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages, 1);
    m_loading = new QWidget;
    auto* loading = new QVBoxLayout(m_loading);
    loading->addStretch(1);
    loading->addWidget(new ProgressSpinner(36, clock), 0, Qt::AlignCenter);
    loading->addStretch(1);
    // The first widget added to an empty QStackedWidget becomes the current one, so the spinner is
    // what shows before the first redraw().
    m_pages->addWidget(m_loading);
    m_notFound = stockScreenText(QStringLiteral("Stocktake not found"), TextRole::bodyLarge, TextTone::muted,
                                 QStringLiteral("count-not-found"));
    m_notFound->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_notFound);
}

void CountSessionScreen::setupCounting()
{
    Clock& clock = m_container.read(clockProvider);
    // Counting.
    auto* counting = new QWidget;
    auto* countingColumn = new QVBoxLayout(counting);
    countingColumn->setContentsMargins(0, 0, 0, 0);
    countingColumn->setSpacing(8);
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("count-header"));
    header->setProperty("card", true);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 12, 12);
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(4);
    m_scope = stockScreenText({}, TextRole::titleLarge, TextTone::ink, QStringLiteral("count-scope-label"));
    m_headerLine = stockScreenText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("count-header-line"));
    headerTexts->addWidget(m_scope);
    headerTexts->addWidget(m_headerLine);
    headerRow->addLayout(headerTexts, 1);
    m_review = new QPushButton(QStringLiteral("Review"));
    m_review->setObjectName(QStringLiteral("count-review-button"));
    m_review->setProperty("variant", "filled");
    m_review->setMinimumHeight(48);
    addBusyRing(m_review, BusyRingPlace::label, clock);
    headerRow->addWidget(m_review, 0, Qt::AlignVCenter);
    connect(m_review, &QPushButton::clicked, this, [this] { openReview(); });
    countingColumn->addWidget(header);

    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("count-search-field"));
    m_search->setPlaceholderText(QStringLiteral("Scan or search"));
    m_search->addAction(posIcon(PosIcon::search), QLineEdit::LeadingPosition);
    // The magnifier only marks the box: a tap on it goes to the box.
    for (QToolButton* mark : m_search->findChildren<QToolButton*>())
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_search->setMinimumHeight(48);
    searchRow->addWidget(m_search, 1);
    auto* say = new QToolButton;
    say->setObjectName(QStringLiteral("count-say"));
    say->setIcon(posIcon(PosIcon::mic, TextTone::accent));
    say->setToolTip(QStringLiteral("Say what you counted"));
    say->setFixedSize(48, 48);
    say->setAutoRaise(true);
    searchRow->addWidget(say);
    countingColumn->addLayout(searchRow);
    // textEdited fires for typing but not when code sets the text. That is why setSearch() and
    // saveLine() have to update m_query themselves, and why they do not set off a second redraw
    // here.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_query = text;
        redraw();
    });
    // Enter treats the text as a code and sends it down the same path as the scanner widget below,
    // so a code can also be typed by hand.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { resolveCode(m_search->text()); });
    connect(say, &QToolButton::clicked, this, [this] { sayCounts(); });
    countingColumn->addWidget(new BarcodeScannerWidget([this](const QString& code) { resolveCode(code); }, this, clock));

    // Holds the spinner, the rows and the empty sentence; redrawCounting() picks one of them.
    m_listArea = new QStackedWidget;
    m_listLoading = new QWidget;
    auto* listLoading = new QVBoxLayout(m_listLoading);
    listLoading->addStretch(1);
    listLoading->addWidget(new ProgressSpinner(28, clock), 0, Qt::AlignCenter);
    listLoading->addStretch(1);
    m_listArea->addWidget(m_listLoading);
    m_rows = rowList(QStringLiteral("count-rows"), [this](const QString& key) {
        // This list holds only size-group rows and item rows, so a key without the sizes prefix
        // belongs to an item. If the item is no longer in the list read, the tap does nothing.
        if (key.startsWith(kCountSizesPrefix))
            return countSizes(key.mid(kCountSizesPrefix.size()));
        if (const std::optional<StockItem> item = itemById(key.mid(kCountLinePrefix.size())))
            openLineEntry(*item);
    });
    // No check of the prefix is needed: the only icon key countingViewOf() sets is the one for
    // ticking.
    m_rows->setOnIconTap([this](const QString& key) { confirm(key.mid(kConfirmPrefix.size())); });
    m_rows->setOnSwiped([this](const QString& key) {
        // Group rows are in the same list but have no line of their own to remove, so a swipe on
        // them is ignored.
        if (key.startsWith(kCountLinePrefix))
            removeLine(key.mid(kCountLinePrefix.size()));
    });
    m_listArea->addWidget(m_rows);
    m_empty = stockScreenText({}, TextRole::bodyMedium, TextTone::muted, QStringLiteral("count-empty"));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setContentsMargins(0, 32, 0, 32);
    m_listArea->addWidget(m_empty);
    countingColumn->addWidget(m_listArea, 1);
    m_counting = new ResponsiveCenter(counting, 640, QMargins(16, 8, 16, 8));
    m_pages->addWidget(m_counting);
}

void CountSessionScreen::setupReview()
{
    Clock& clock = m_container.read(clockProvider);
    // Review.
    auto* review = new QWidget;
    auto* reviewColumn = new QVBoxLayout(review);
    reviewColumn->setContentsMargins(0, 0, 0, 0);
    reviewColumn->setSpacing(8);
    m_reviewRows = rowList(QStringLiteral("count-review-rows"), [this](const QString& key) {
        // Only the "Count again" rows lead anywhere.
        if (key.startsWith(kFlagPrefix))
            recount(key.mid(kFlagPrefix.size()));
    });
    reviewColumn->addWidget(m_reviewRows, 1);
    // Shares the stretch with the rows above; redrawReview() shows exactly one of the two, so the
    // note and the button stay at the bottom.
    m_nothingCounted = stockScreenText(QStringLiteral("Nothing counted yet"), TextRole::bodyMedium, TextTone::muted,
                                       QStringLiteral("count-review-empty"));
    m_nothingCounted->setAlignment(Qt::AlignCenter);
    reviewColumn->addWidget(m_nothingCounted, 1);
    QLabel* finishNote =
        stockScreenText(QStringLiteral(
                            "Finishing puts every difference above onto your stock. Nothing changes until you do."),
                        TextRole::bodySmall, TextTone::muted, QStringLiteral("post-count-note"));
    finishNote->setAlignment(Qt::AlignCenter);
    reviewColumn->addWidget(finishNote);
    m_finish = new QPushButton(QStringLiteral("Finish stocktake"));
    m_finish->setObjectName(QStringLiteral("post-count-button"));
    m_finish->setProperty("variant", "filled");
    m_finish->setMinimumHeight(48);
    addBusyRing(m_finish, BusyRingPlace::label, clock);
    reviewColumn->addWidget(m_finish);
    connect(m_finish, &QPushButton::clicked, this, [this] { postCount(); });
    m_reviewPage = new ResponsiveCenter(review, 640, QMargins(16, 8, 16, 16));
    m_pages->addWidget(m_reviewPage);
}

void CountSessionScreen::setupFinished()
{
    // Finished or voided.
    auto* finished = new QWidget;
    auto* finishedColumn = new QVBoxLayout(finished);
    finishedColumn->setContentsMargins(0, 0, 0, 0);
    finishedColumn->setSpacing(8);
    auto* finishedCard = new QFrame;
    finishedCard->setObjectName(QStringLiteral("count-finished-card"));
    finishedCard->setProperty("card", true);
    auto* finishedTexts = new QVBoxLayout(finishedCard);
    finishedTexts->setContentsMargins(16, 12, 16, 12);
    finishedTexts->setSpacing(4);
    m_finishedTitle = stockScreenText({}, TextRole::titleLarge, TextTone::ink, QStringLiteral("count-finished-title"));
    m_finishedLine = stockScreenText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("count-finished-line"));
    finishedTexts->addWidget(m_finishedTitle);
    finishedTexts->addWidget(m_finishedLine);
    finishedColumn->addWidget(finishedCard);
    m_finishedRows = rowList(QStringLiteral("count-finished-rows"), {});
    finishedColumn->addWidget(m_finishedRows, 1);
    m_finishedEmpty = stockScreenText(QStringLiteral("Nothing was counted on this stocktake"), TextRole::bodyMedium,
                                      TextTone::muted, QStringLiteral("count-finished-empty"));
    m_finishedEmpty->setAlignment(Qt::AlignCenter);
    finishedColumn->addWidget(m_finishedEmpty, 1);
    m_finishedNote = stockScreenText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("count-finished-note"));
    m_finishedNote->setAlignment(Qt::AlignCenter);
    finishedColumn->addWidget(m_finishedNote);
    m_finishedPage = new ResponsiveCenter(finished, 640, QMargins(16, 8, 16, 16));
    m_pages->addWidget(m_finishedPage);
}

void CountSessionScreen::watchStocktake()
{
    // Decides whether a value from the store may replace the page's copy. The first one is taken
    // even if it is only the kept copy, as the page has nothing to lose yet. After that it must be
    // a fresh read that arrives with no save under way. A read that finds no stocktake leaves the
    // page's copy as it is.
    m_consumer.watch(countSessionFutureProvider(m_id), [this](const AsyncValue<std::optional<CountSession>>& value) {
        // A fresh re-read of the store, or another device's lines merged in; an edit still on its
        // way to the store is newer than either, and so is the copy kept while a re-read runs.
        const std::optional<CountSession>* fresh = value.valueOrNull();
        const std::optional<CountSession>* kept = value.latestValue();
        if (!m_session && kept && *kept) {
            m_session = **kept;
        } else if (m_session && fresh && *fresh && m_saving == 0) {
            // Sessions are compared by their JSON text, which covers whatever toJson() writes and
            // needs no list of fields here.
            const QByteArray read = QJsonDocument((*fresh)->toJson()).toJson();
            // A read made before the last save reached the store is older still.
            if (m_lastSaved && read != *m_lastSaved)
                return redraw();
            // The store has now shown the saved copy, so a later read that differs is a change
            // from elsewhere and may be taken.
            m_lastSaved.reset();
            if (read != QJsonDocument(m_session->toJson()).toJson())
                m_session = **fresh;
        }
        redraw();
    });
    // These feeds change only what is shown around the stocktake, such as names, figures and
    // groups, so they redraw and leave m_session alone.
    m_consumer.watch(stockItemsListFutureProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(stockSummariesListFutureProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(productsListFutureProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(currentSiteProvider, [this](const auto&) { redraw(); });
}

// Gathers the latest values known at this moment. Lists not read yet are left empty, so callers
// get a usable if thinner picture and never have to wait. It is built anew on each call, so a
// coroutine that needs current data should call it after its waits.
CountingInputs CountSessionScreen::inputs() const
{
    CountingInputs made;
    made.siteId = m_container.read(currentSiteIdProvider);
    if (const QList<StockItem>* items = m_container.read(stockItemsListFutureProvider).latestValue())
        made.items = *items;
    if (const QList<StockSummary>* summaries = m_container.read(stockSummariesListFutureProvider).latestValue())
        for (const StockSummary& summary : *summaries)
            made.summaries.insert(summary.itemId, summary);
    const QList<Product>* products = m_container.read(productsListFutureProvider).latestValue();
    // Must come after made.items is filled, because the groups are made by matching products to
    // those items.
    made.groups = SizeGroups::of(products ? *products : QList<Product>{}, made.items);
    // Without a site the struct's own default interval stays.
    if (const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue(); site && *site)
        made.countEveryDays = (*site)->settings.countEveryDays;
    made.nowUtc = m_container.read(clockProvider).nowUtc();
    return made;
}

// Falls back to the default limits of CountThresholds while no site is known.
CountThresholds CountSessionScreen::thresholds() const
{
    if (const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue(); site && *site)
        return {(*site)->settings.countFlagPct, (*site)->settings.countFlagValue};
    return {};
}

// Returns a copy, so the caller can keep it across a wait while the list is replaced.
std::optional<StockItem> CountSessionScreen::itemById(const QString& id) const
{
    if (const QList<StockItem>* items = m_container.read(stockItemsListFutureProvider).latestValue())
        for (const StockItem& item : *items)
            if (item.id == id)
                return item;
    return std::nullopt;
}

// The one place that matches bar, menus and page to m_session, m_reviewing and m_busy. Code that
// changes one of these calls it afterwards; it can be called at any time, also before a stocktake
// has been read.
void CountSessionScreen::redraw()
{
    const bool finished = m_session && m_session->isFinished();
    m_back->setVisible(m_session && !finished && m_reviewing);
    // isVisibleTo() tells whether the button would show if the bar did. isVisible() would be false
    // as long as the window itself is not on screen, and both leading widgets could then end up
    // shown.
    if (m_leading)
        m_leading->setVisible(!m_back->isVisibleTo(m_bar));
    m_countingMenu->setVisible(m_session && !finished && !m_reviewing);
    m_countingMenu->setEnabled(!m_busy);
    // Only a posted stocktake can be voided, so one that is already voided has no menu.
    m_finishedMenu->setVisible(m_session && m_session->status == CountStatus::posted);
    m_finishedMenu->setEnabled(!m_busy);
    if (!m_session) {
        m_bar->setTitle(QStringLiteral("Stocktake"));
        // No copy yet means either that the read is still running or that it ended without a
        // stocktake, and only the provider can tell which.
        const bool loading = m_container.read(countSessionFutureProvider(m_id)).isLoading();
        m_pages->setCurrentWidget(loading ? m_loading : static_cast<QWidget*>(m_notFound));
        return;
    }
    // Finished is tested before m_reviewing because that flag is still set right after a stocktake
    // is finished from the review.
    if (finished) {
        m_bar->setTitle(QStringLiteral("Stocktake"));
        m_pages->setCurrentWidget(m_finishedPage);
        redrawFinished();
    } else if (m_reviewing) {
        m_bar->setTitle(QStringLiteral("Review"));
        m_pages->setCurrentWidget(m_reviewPage);
        redrawReview();
    } else {
        m_bar->setTitle(QStringLiteral("Stocktake"));
        m_pages->setCurrentWidget(m_counting);
        redrawCounting();
    }
}

void CountSessionScreen::redrawCounting()
{
    // Relies on redraw() having checked that there is a session, as do the two functions after it.
    const CountingView view = countingViewOf(*m_session, inputs(), m_query, m_container.read(clockProvider).timeZone());
    m_scope->setText(view.scopeLabel);
    m_headerLine->setText(view.subtitle);
    m_review->setEnabled(view.canReview && !m_checking);
    setButtonBusy(m_review, m_checking);
    // Until items and summaries are in, an empty list proves nothing, so the spinner is shown and
    // not the sentence that there is nothing to count. Products are not waited for; the group rows
    // appear when they arrive.
    const bool ready = !m_container.read(stockItemsListFutureProvider).isLoading()
                       && !m_container.read(stockSummariesListFutureProvider).isLoading();
    m_rows->setRows(view.rows);
    m_empty->setText(view.emptySentence);
    m_listArea->setCurrentWidget(!ready                         ? m_listLoading
                                 : view.emptySentence.isEmpty() ? static_cast<QWidget*>(m_rows)
                                                                : static_cast<QWidget*>(m_empty));
}

void CountSessionScreen::redrawReview()
{
    // The variances are those of the last runReview() or runRecount() and are not computed again
    // here, whereas the uncounted items are worked out afresh on every redraw.
    const QList<CountVariance> variances = m_variances.value_or(QList<CountVariance>{});
    const QList<StockRowLook> rows = reviewRowsOf(variances, countUncounted(*m_session, inputs()), thresholds(),
                                                  m_container.read(currencyFormatterProvider), m_recounting);
    m_reviewRows->setRows(rows);
    m_reviewRows->setVisible(!variances.isEmpty());
    m_nothingCounted->setVisible(variances.isEmpty());
    m_finish->setEnabled(!m_busy);
    setButtonBusy(m_finish, m_busy);
}

void CountSessionScreen::redrawFinished()
{
    const CountSession& stocktake = *m_session;
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    const bool voided = stocktake.status == CountStatus::voided;
    m_finishedTitle->setText(countScopeLabel(stocktake.scope));
    const QString when = localText(voided ? stocktake.voidedAt : stocktake.postedAt, zone);
    // A stamp that is missing or unreadable is simply left out, which gives "Finished · 12
    // counted".
    m_finishedLine->setText((voided ? QStringLiteral("Voided") : QStringLiteral("Finished"))
                            + (when.isEmpty() ? QString() : QStringLiteral(" ") + when) + QStringLiteral(" · ")
                            + QString::number(stocktake.lines.size()) + QStringLiteral(" counted"));
    const CountingInputs made = inputs();
    QHash<QString, StockItem> byId;
    for (const StockItem& item : made.items)
        byId.insert(item.id, item);
    QList<CountLine> lines = stocktake.lines;
    std::stable_sort(lines.begin(), lines.end(), [&](const CountLine& a, const CountLine& b) {
        const auto ia = byId.constFind(a.itemId);
        const auto ib = byId.constFind(b.itemId);
        if (ia != byId.constEnd() && ib != byId.constEnd())
            return walksBefore(*ia, *ib, made.siteId);
        return a.itemId < b.itemId;
    });
    QList<StockRowLook> rows;
    for (const CountLine& line : lines) {
        const auto found = byId.constFind(line.itemId);
        // A line whose item is gone from the list still gets a row, with the item id as its title.
        const std::optional<StockItem> item = found == byId.constEnd() ? std::nullopt : std::optional(*found);
        rows.append(StockRowLook{.key = kFinishedPrefix + line.itemId, .title = item ? item->name : line.itemId,
                                 .figures = {RowText{format(item, line.qty), RowTone::ink, true}}, .tappable = false});
    }
    m_finishedRows->setRows(rows);
    m_finishedRows->setVisible(!rows.isEmpty());
    m_finishedEmpty->setVisible(rows.isEmpty());
    m_finishedNote->setText(voided ? QStringLiteral("This stocktake was voided. Everything it put onto your stock has been put "
                                                    "back, and both are in the history.")
                                   : QStringLiteral("A finished stocktake is not edited. Put a mistake right with an adjustment "
                                                    "on the item, the next stocktake, or by voiding this one."));
}

// ---- counting ----

void CountSessionScreen::change(CountSession next, QSet<QString> removed)
{
    // The page takes the edit before the store does, so counting goes on without waiting for the
    // connection. The copy into m_session has to come before the move into save().
    m_session = next;
    redraw();
    // A QCoro task runs at once up to its first suspension, so m_saving has already been raised
    // when this call returns and no read can slip in between.
    m_tasks.start(save(std::move(next), std::move(removed)));
}

QCoro::Task<void> CountSessionScreen::save(CountSession next, QSet<QString> removed)
{
    // The token is fetched before the wait because the page may be gone afterwards, and its
    // members with it.
    const CancellationToken alive = m_tasks.token();
    QCoro::Task<CountSession> saving = saveCounted(std::move(next), std::move(removed));
    co_await saving;
    // Answers may come back in any order; once all are in, the store holds the newest edit,
    // which is the page's copy.
    if (!alive || m_saving > 0 || !m_session)
        co_return;
    m_lastSaved = QJsonDocument(m_session->toJson()).toJson();
    redraw();
}

// Wraps every save of the session made here so that m_saving counts the ones still out. While it
// is above 0, watchStocktake() takes no read in place of the page's copy. runReview() uses it
// directly because it needs the stored session back.
QCoro::Task<CountSession> CountSessionScreen::saveCounted(CountSession next, QSet<QString> removed)
{
    const CancellationToken alive = m_tasks.token();
    ++m_saving;
    CountSessionsRepository& stocktakes = m_container.read(countSessionsRepositoryProvider);
    try {
        QCoro::Task<CountSession> saving = stocktakes.save(std::move(next), std::move(removed));
        CountSession stored = co_await saving;
        // The count goes down on success and on failure alike; one missed decrement would shut out
        // reads from the store for as long as the page is open. If the page has gone, there is no
        // counter left to touch.
        if (alive)
            --m_saving;
        co_return stored;
    } catch (...) {
        if (alive)
            --m_saving;
        throw;
    }
}

// Puts the current user on a line and stores it. The sheet's path clears the search, so the next
// item can be scanned or typed at once; ticking leaves it, so several matches can be ticked in a
// row.
void CountSessionScreen::saveLine(CountLine line, bool clearSearch)
{
    if (!m_session || m_session->isFinished())
        return;
    const std::optional<QString> user = m_container.read(currentUserIdProvider);
    line = line.copyWith([user] { return user; });
    if (clearSearch) {
        m_search->clear();
        // Clearing the box does not emit textEdited, so the query is cleared by hand, and before
        // change(), whose redraw then shows the full list again.
        m_query.clear();
    }
    change(m_session->withLine(line));
}

void CountSessionScreen::setSearch(const QString& text)
{
    m_search->setText(text);
    m_query = text;
    redraw();
}

// Records the held figure as the count: an item held at 12 gets a line of 12. The figure is read
// at the moment of the tap, not taken from the row, and without a summary there is nothing to
// confirm. saveLine() turns away a finished stocktake.
void CountSessionScreen::confirm(const QString& itemId)
{
    if (!m_session)
        return;
    const CountingInputs made = inputs();
    const auto summary = made.summaries.constFind(itemId);
    if (summary == made.summaries.constEnd())
        return;
    saveLine(CountLine{.itemId = itemId,
                       .qty = summary->held(),
                       .at = m_container.read(clockProvider).nowUtc().toString(Qt::ISODateWithMs)},
             false);
}

// Drops the line and leaves the rest of the session unchanged. The id is also handed to the store
// as removed, so the save says outright that this line was taken out and is not merely absent.
void CountSessionScreen::removeLine(const QString& itemId)
{
    if (!m_session || m_session->isFinished() || !m_session->lineFor(itemId))
        return;
    QList<CountLine> kept = m_session->lines;
    kept.removeIf([&itemId](const CountLine& line) { return line.itemId == itemId; });
    change(m_session->copyWith({.lines = kept}), {itemId});
}

void CountSessionScreen::openLineEntry(const StockItem& item, std::optional<StockPack> pack)
{
    if (!m_session || m_session->isFinished())
        return;
    // The lambda captures nothing and gets what it needs as parameters, which a coroutine copies
    // into its own frame. Captures would live in the lambda object, which is destroyed at the end
    // of this statement while the coroutine is still waiting. The wrapper also drops the bool that
    // only runRecount() needs.
    m_tasks.start([](CountSessionScreen* self, StockItem item, std::optional<StockPack> pack) -> QCoro::Task<void> {
        QCoro::Task<bool> entering = self->runLineEntry(std::move(item), std::move(pack));
        co_await entering;
    }(this, item, std::move(pack)));
}

// Shows the entry sheet and saves what it returns. True means a line was handed to saveLine(),
// false that the sheet was closed without one or the page has gone; runRecount() uses this to
// decide whether to compute again.
QCoro::Task<bool> CountSessionScreen::runLineEntry(StockItem item, std::optional<StockPack> pack)
{
    if (!m_session)
        co_return false;
    const CancellationToken alive = m_tasks.token();
    // The on-hand figure is read from the repository for this one item and not taken from the list
    // on the page.
    QCoro::Task<std::optional<StockSummary>> reading = m_container.read(stockSummariesRepositoryProvider).fetchOne(item.id);
    const std::optional<StockSummary> summary = co_await reading;
    if (!alive || !m_session)
        co_return false;
    // The existing line is looked up after the wait, so the sheet opens with the newest count. No
    // summary leaves the on-hand figure unset.
    CountLineSheetInputs given{.item = item, .scannedPack = std::move(pack), .line = m_session->lineFor(item.id),
                               .onHand = summary ? std::optional(summary->onHand) : std::nullopt};
    QCoro::Task<std::optional<CountLine>> sheet = showCountLineSheet(this, std::move(given), m_container.read(clockProvider));
    const std::optional<CountLine> line = co_await sheet;
    if (!alive || !line)
        co_return false;
    saveLine(*line, true);
    co_return true;
}

void CountSessionScreen::resolveCode(const QString& code)
{
    if (!m_session || m_session->isFinished())
        return;
    // Trimming removes blanks around a typed code; an empty one is dropped at the start of
    // runResolve().
    m_tasks.start(runResolve(code.trimmed()));
}

QCoro::Task<void> CountSessionScreen::runResolve(QString code)
{
    if (code.isEmpty())
        co_return;
    const CancellationToken alive = m_tasks.token();
    QCoro::Task<ScanResult> resolving =
        m_container.read(scanResolverProvider).resolve(code, m_container.read(currentSiteIdProvider));
    const ScanResult result = co_await resolving;
    if (!alive)
        co_return;
    // Read after the wait, so products or items that changed while the code was looked up are
    // taken into account.
    const SizeGroups groups = inputs().groups;
    if (const auto* found = std::get_if<ScanItem>(&result)) {
        // byProduct is keyed by product id. A scanned item whose id is that of a product with
        // sizes opens the grid for all of them; any other opens the sheet, together with the pack
        // whose code was scanned.
        if (const auto group = groups.byProduct.constFind(found->item.id); group != groups.byProduct.constEnd())
            m_tasks.start(runSizes(*group));
        else
            openLineEntry(found->item, found->pack);
    } else if (const auto* recipe = std::get_if<ScanRecipeProduct>(&result)) {
        // A product made from a recipe holds no stock of its own here, so the message points to
        // its ingredients and no sheet opens.
        SnackBar::showOn(this, recipe->product.name + QStringLiteral(" is made from ")
                                   + QString::number(recipe->product.consumes.size())
                                   + QStringLiteral(" ingredients; count those instead."));
    } else if (const auto* unknown = std::get_if<ScanUnknown>(&result)) {
        QCoro::Task<void> sheet = showUnknownBarcodeSheet(this, unknown->code, &m_container.read(appRouterProvider));
        co_await sheet;
    }
}

void CountSessionScreen::countSizes(const QString& productId)
{
    if (!m_session || m_session->isFinished())
        return;
    const SizeGroups groups = inputs().groups;
    // The group is passed on by value: the local groups are gone once this function returns, while
    // runSizes() still waits on its grid.
    if (const auto group = groups.byProduct.constFind(productId); group != groups.byProduct.constEnd())
        m_tasks.start(runSizes(*group));
}

QCoro::Task<void> CountSessionScreen::runSizes(SizeGroup group)
{
    if (!m_session)
        co_return;
    const CancellationToken alive = m_tasks.token();
    QSet<QString> ids;
    QMap<QString, double> initial;
    for (const StockItem& item : group.items) {
        ids.insert(item.id);
        // Only counted sizes start with a figure, so the grid can tell a count of 0 from no count
        // at all.
        if (const std::optional<CountLine> line = m_session->lineFor(item.id))
            initial.insert(item.id, line->qty);
    }
    QCoro::Task<std::optional<SizeGridResult>> grid =
        showSizeGrid(this, QStringLiteral("Save counts"), group.product, ids, QStringLiteral("Count ") + group.product.name,
                     SizeGridOptions{.initial = initial});
    const std::optional<SizeGridResult> result = co_await grid;
    // All of this may have changed while the grid was open: the page closed, nothing entered, or
    // the stocktake finished elsewhere.
    if (!alive || !result || result->qty.isEmpty() || !m_session || m_session->isFinished())
        co_return;
    const std::optional<QString> user = m_container.read(currentUserIdProvider);
    const QString at = m_container.read(clockProvider).nowUtc().toString(Qt::ISODateWithMs);
    // Starts from the session as it is now, not as it was when the grid opened, so lines added
    // meanwhile are kept. All sizes go into one copy and one save, with the same time.
    CountSession next = *m_session;
    for (auto it = result->qty.constBegin(); it != result->qty.constEnd(); ++it) {
        // With S at 4 and M at 6 before, a grid that returns S 4 and M 7 writes a new line for M
        // only.
        const std::optional<CountLine> before = next.lineFor(it.key());
        // The same figure again keeps who counted it and when.
        if (before && before->qty == it.value())
            continue;
        next = next.withLine(CountLine{.itemId = it.key(), .qty = it.value(), .at = at, .user = user});
    }
    change(std::move(next));
}

void CountSessionScreen::sayCounts()
{
    if (!m_session || m_session->isFinished())
        return;
    m_tasks.start(runSay());
}

QCoro::Task<void> CountSessionScreen::runSay()
{
    const CancellationToken alive = m_tasks.token();
    // m_session is used without a check up to the first wait because sayCounts() has just made it
    // and the task starts at once.
    const CountingInputs made = inputs();
    QList<StockItem> offered;
    // Offers every item not archived at the site, whatever the scope, and an archived one only if
    // it already has a line that might need correcting.
    for (const StockItem& item : made.items)
        if (!made.siteId || !item.archivedAt(*made.siteId) || hasLine(*m_session, item.id))
            offered.append(item);
    QHash<QString, double> counted;
    for (const CountLine& line : m_session->lines)
        counted.insert(line.itemId, line.qty);
    QCoro::Task<std::optional<QList<SpokenStock>>> listening = showSayStockSheet(m_container, this, offered, false, counted);
    const std::optional<QList<SpokenStock>> spoken = co_await listening;
    if (!alive || !spoken || spoken->isEmpty() || !m_session || m_session->isFinished())
        co_return;
    const std::optional<QString> user = m_container.read(currentUserIdProvider);
    const QString at = m_container.read(clockProvider).nowUtc().toString(Qt::ISODateWithMs);
    // Taken from the current session for the same reason as in runSizes(). Unlike there, a spoken
    // figure equal to the earlier one is written again, with the new time and user.
    CountSession next = *m_session;
    for (const SpokenStock& line : *spoken)
        next = next.withLine(CountLine{.itemId = line.item.id, .qty = line.qty, .at = at, .user = user});
    change(std::move(next));
}

// ---- review, finishing, voiding and discarding ----

void CountSessionScreen::openReview()
{
    // m_checking turns away a second press while the first check is still running.
    if (!m_session || m_session->lines.isEmpty() || m_checking || m_session->isFinished())
        return;
    m_tasks.start(runReview());
}

// Computes the variances, marks an open stocktake as in review and then turns the page. If either
// step fails, m_reviewing is not set, so the counting page stays with its message and the button
// can be pressed again.
QCoro::Task<void> CountSessionScreen::runReview()
{
    const CancellationToken alive = m_tasks.token();
    m_checking = true;
    redraw();
    // A copy, because m_session may be edited during the waits below.
    const CountSession stocktake = *m_session;
    try {
        QCoro::Task<QList<CountVariance>> computing = m_container.read(countVarianceServiceProvider).compute(stocktake);
        QList<CountVariance> variances = co_await computing;
        if (!alive)
            co_return;
        std::optional<CountSession> saved;
        // Opening the review a second time finds the status already changed and saves nothing.
        if (stocktake.status == CountStatus::open) {
            QCoro::Task<CountSession> saving = saveCounted(stocktake.copyWith({.status = CountStatus::review}));
            saved = co_await saving;
            if (!alive)
                co_return;
        }
        // Edits made while this ran stay: they only miss the status.
        if (saved && m_saving == 0)
            m_session = *saved;
        else if (m_session->status == CountStatus::open)
            m_session->status = CountStatus::review;
        // Set together with m_reviewing, so the review page does not appear before it has its
        // figures.
        m_variances = std::move(variances);
        m_reviewing = true;
    } catch (...) {
        if (!alive)
            co_return;
        SnackBar::showOn(this, QStringLiteral("Could not check this stocktake - check your connection"), SnackBar::Tone::danger);
    }
    // Reached after success and after a failure, so the button comes back to life in both cases.
    m_checking = false;
    redraw();
}

// Only the page turns back. The stocktake keeps its review status, and counting goes on as before,
// since edits are refused only once it is finished.
void CountSessionScreen::closeReview()
{
    m_reviewing = false;
    redraw();
}

void CountSessionScreen::recount(const QString& itemId)
{
    if (!m_session || m_recounting || !m_reviewing)
        return;
    if (const std::optional<StockItem> item = itemById(itemId))
        m_tasks.start(runRecount(*item));
}

// Runs the entry sheet from the review and, if a line was saved, computes all variances again so
// that the flag, the order and the total follow. The catch also covers the on-hand read inside
// runLineEntry().
QCoro::Task<void> CountSessionScreen::runRecount(StockItem item)
{
    const CancellationToken alive = m_tasks.token();
    m_recounting = true;
    redraw();
    try {
        QCoro::Task<bool> entering = runLineEntry(std::move(item), std::nullopt);
        const bool saved = co_await entering;
        if (!alive)
            co_return;
        // A sheet closed without a number leaves the figures as they are.
        if (saved && m_session) {
            QCoro::Task<QList<CountVariance>> computing = m_container.read(countVarianceServiceProvider).compute(*m_session);
            QList<CountVariance> variances = co_await computing;
            if (!alive)
                co_return;
            m_variances = std::move(variances);
        }
    } catch (...) {
        if (!alive)
            co_return;
        SnackBar::showOn(this, QStringLiteral("Could not check this stocktake - check your connection"), SnackBar::Tone::danger);
    }
    m_recounting = false;
    redraw();
}

// Asks whether the user may adjust stock. The guard expects an action to run when allowed; it gets
// an empty one, because only its answer is needed and the work follows in runFinishing().
QCoro::Task<bool> CountSessionScreen::allowed()
{
    QCoro::Task<bool> guarded =
        m_container.read(permissionGuardProvider).guard(Capability::adjustStock, []() -> QCoro::Task<void> { co_return; });
    co_return co_await guarded;
}

void CountSessionScreen::postCount()
{
    if (!m_session || m_busy || m_session->isFinished())
        return;
    // The task raises m_busy before its first wait, so the check above already holds for the next
    // press.
    m_tasks.start(runFinishing(false));
}

void CountSessionScreen::voidCount()
{
    // Stricter than the other checks: voiding needs a posted stocktake, so one still being counted
    // or already voided is refused.
    if (!m_session || m_busy || m_session->status != CountStatus::posted)
        return;
    m_tasks.start(runFinishing(true));
}

QCoro::Task<bool> CountSessionScreen::confirmVoid()
{
    const std::optional<bool> sure = co_await showAlertDialog(
        this, QStringLiteral("Void this stocktake?"),
        QStringLiteral(
            "Everything it put onto your stock goes back the way it was. The stocktake stays in your history, "
            "marked voided, and so does the correction -- nothing is erased."),
        QStringLiteral("Keep it"), QStringLiteral("Void it"), [](AlertDialog& dialog) {
            dialog.setObjectName(QStringLiteral("void-count-dialog"));
            dialog.defaultButton()->setObjectName(QStringLiteral("void-count-confirm"));
        });
    // Dismissing the dialog gives no answer at all, which counts as "Keep it".
    co_return sure == true;
}

// Finishes or voids the stocktake: the question first when voiding, then the permission, then the
// service. Each way out with the page still open lowers m_busy again; otherwise the menus and the
// finish button would stay disabled.
QCoro::Task<void> CountSessionScreen::runFinishing(bool voiding)
{
    const CancellationToken alive = m_tasks.token();
    // Held from the press: a second press while the question or the PIN is up does nothing.
    m_busy = true;
    redraw();
    bool going = true;
    // Asked before the permission, so someone who changes their mind is not put through the guard
    // first.
    if (voiding) {
        QCoro::Task<bool> asking = confirmVoid();
        going = co_await asking;
        if (!alive)
            co_return;
    }
    if (going) {
        QCoro::Task<bool> guarding = allowed();
        going = co_await guarding;
        if (!alive)
            co_return;
    }
    // Declined or not permitted: nothing has been sent, so the page is simply released, with no
    // message.
    if (!going || !m_session) {
        m_busy = false;
        redraw();
        co_return;
    }
    // The service gets a copy, so a read that replaces m_session during the wait does not change
    // what is being posted.
    const CountSession stocktake = *m_session;
    CountVarianceService& counts = m_container.read(countVarianceServiceProvider);
    // The service stores what it finished or voided: a page closed meanwhile changes nothing of it.
    std::optional<QString> done;
    // With the page still open, exactly one of the two texts is set when the try block is done:
    // done after success, refused after an exception.
    std::optional<QString> refused;
    try {
        if (voiding) {
            QCoro::Task<VoidedCount> voidingTask = counts.voidCount(stocktake);
            VoidedCount voided = co_await voidingTask;
            if (!alive)
                co_return;
            // Taking the returned session changes its status on the page, so the redraw() below
            // already shows the finished page.
            m_session = std::move(voided.session);
            // How many went back tells a full reversal from one that found little in the cloud.
            done = countVoidedMessage(voided.reversed);
        } else {
            QCoro::Task<CountSession> posting = counts.post(stocktake);
            CountSession posted = co_await posting;
            if (!alive)
                co_return;
            m_session = std::move(posted);
            done = QStringLiteral("Stocktake finished");
        }
    } catch (const CountsInTransitException& waiting) {
        // Caught ahead of the general case because this exception brings its own text for the
        // user, which says more than the advice about the connection.
        refused = waiting.userMessage();
    } catch (...) {
        refused = voiding ? QStringLiteral("Voiding a stocktake needs a connection")
                          : QStringLiteral("Finishing a stocktake needs a connection");
    }
    if (!alive)
        co_return;
    m_busy = false;
    redraw();
    if (refused) {
        SnackBar::showOn(this, *refused, SnackBar::Tone::danger);
        co_return;
    }
    // Voiding stays on the page, which now shows the stocktake as voided; finishing leaves it, so
    // that message is shown before leave() takes the page away.
    if (voiding) {
        SnackBar::showOn(this, *done, SnackBar::Tone::success);
        co_return;
    }
    SnackBar::showLeaving(this, *done, SnackBar::Tone::success);
    leave();
}

void CountSessionScreen::discard()
{
    if (!m_session || m_session->isFinished() || m_busy)
        return;
    m_tasks.start(runDiscard());
}

// Asks, discards in the store and leaves the page. The store is called first, so a refusal or a
// lost connection keeps the page and its lines where they are.
QCoro::Task<void> CountSessionScreen::runDiscard()
{
    const CancellationToken alive = m_tasks.token();
    const CountSession stocktake = *m_session;
    QCoro::Task<std::optional<bool>> asking = showDiscardCountDialog(this, stocktake);
    const std::optional<bool> sure = co_await asking;
    // Closing the dialog without an answer counts as no.
    if (!alive || sure != true)
        co_return;
    std::optional<QString> refused;
    try {
        QCoro::Task<void> discarding = m_container.read(countSessionsRepositoryProvider).discard(stocktake);
        co_await discarding;
    } catch (const CountAlreadyMovedException& moved) {
        // This exception carries its own sentence for the user; any other failure is put down to
        // the connection.
        refused = moved.userMessage();
    } catch (...) {
        refused = QStringLiteral("Discarding a stocktake needs a connection");
    }
    if (refused) {
        // The discard runs on once it has been sent; if the page was closed meanwhile, there is
        // nowhere to show a message and nothing to leave.
        if (alive)
            SnackBar::showOn(this, *refused, SnackBar::Tone::danger);
        co_return;
    }
    if (alive)
        leave();
}

// Does nothing when there is no page to go back to, for instance if this one is the first on the
// stack.
void CountSessionScreen::leave()
{
    Router& router = m_container.read(appRouterProvider);
    if (router.canPop())
        router.pop();
}

}  // namespace brelvo

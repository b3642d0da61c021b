/*
 * Draws the landing page of the stock area from a set of watched providers: a change in one of
 * them runs a full redraw, which builds a view of the inputs, keeps its work list and fills
 * widgets made once in the constructor. Free functions turn work items, steps and summaries into
 * texts, rows and routes, and a tap leads back from a row's key to the item behind it. Two
 * coroutines run in the screen's task scope: one looks up the oldest receipts of dated stock and
 * draws again, the other refreshes the repositories and lets that lookup run once more.
 */
#include "features/inventory/ui/inventory_dashboard_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/pull_to_refresh.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/small_controls.h"
#include "core/session/current_site.h"
#include "core/tax_providers.h"
#include "core/theme/text_role.h"
#include "features/inventory/data/stock_receipts_memory.h"
#include "features/inventory/model/count_session.h"
#include "features/inventory/model/stock_list_preset.h"
#include "features/inventory/services/counts/count_providers.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "features/inventory/services/stock/inventory_dashboard_view.h"
#include "features/inventory/services/stock/ledger_gap.h"
#include "features/inventory/services/stock/scan_resolver.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "features/products/data/products_cached_repository.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>

#include <cmath>

namespace brelvo {

namespace {

// Spelled out because the name becomes part of a row's key in workRowLook: two kinds with one name
// could share a key, and a tap would open whichever item comes first. There is no default case, so
// a compiler that warns about unhandled enum values points out a new kind.
QString workKindName(WorkKind kind)
{
    switch (kind) {
    case WorkKind::finishDelivery: return QStringLiteral("finishDelivery");
    case WorkKind::finishStocktake: return QStringLiteral("finishStocktake");
    case WorkKind::negatives: return QStringLiteral("negatives");
    case WorkKind::atMinimum: return QStringLiteral("atMinimum");
    case WorkKind::ledgerGap: return QStringLiteral("ledgerGap");
    case WorkKind::useFirst: return QStringLiteral("useFirst");
    case WorkKind::runningOut: return QStringLiteral("runningOut");
    case WorkKind::priceMoved: return QStringLiteral("priceMoved");
    case WorkKind::notCounted: return QStringLiteral("notCounted");
    case WorkKind::notSelling: return QStringLiteral("notSelling");
    }
    return {};
}

QString startStepName(StartStep step)
{
    switch (step) {
    case StartStep::trackAProduct: return QStringLiteral("trackAProduct");
    case StartStep::countSomething: return QStringLiteral("countSomething");
    case StartStep::receiveADelivery: return QStringLiteral("receiveADelivery");
    case StartStep::writeARecipe: return QStringLiteral("writeARecipe");
    }
    return {};
}

QString startStepText(StartStep step)
{
    switch (step) {
    case StartStep::trackAProduct: return QStringLiteral("Track one thing you sell");
    case StartStep::countSomething: return QStringLiteral("Count what you have");
    case StartStep::receiveADelivery: return QStringLiteral("Save a delivery");
    case StartStep::writeARecipe: return QStringLiteral("If you make things: say what they are made of");
    }
    return {};
}

AppRoute startStepRoute(StartStep step)
{
    switch (step) {
    case StartStep::trackAProduct: return AppRoute::products;
    case StartStep::countSomething: return AppRoute::inventoryCounts;
    case StartStep::receiveADelivery: return AppRoute::inventoryReceive;
    case StartStep::writeARecipe: return AppRoute::inventoryMargins;
    }
    return AppRoute::inventory;
}

// The label of the stock list a grouped row opens; none for rows that open another screen.
std::optional<QString> presetLabel(WorkKind kind)
{
    switch (kind) {
    case WorkKind::atMinimum: return QStringLiteral("At minimum");
    case WorkKind::ledgerGap: return QStringLiteral("Stock never came off");
    case WorkKind::useFirst: return QStringLiteral("Use first");
    case WorkKind::runningOut: return QStringLiteral("Running out");
    case WorkKind::priceMoved: return QStringLiteral("Changed price");
    case WorkKind::notSelling: return QStringLiteral("Not sold in a week");
    // The default also takes in a kind added later: without a label here and without its own case
    // in openWork, tapping its row does nothing.
    default: return std::nullopt;
    }
}

QFrame* dashboardCard(const QString& key)
{
    auto* card = new QFrame;
    card->setObjectName(key);
    card->setProperty("card", true);
    return card;
}

}  // namespace

// Spells out at most three names: three read "A, B, C", while five read "A, B, C and 2 more". An
// empty list gives an empty text.
QString workNamesText(const QStringList& names)
{
    if (names.size() <= 3)
        return names.join(QStringLiteral(", "));
    return names.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(names.size() - 3);
}

// neverCounted is a part of count(), so the rest are the items counted too long ago. With 7 items,
// 3 of them never counted, and 14 days it reads "4 not counted in 14 days, 3 never"; with 0 never
// counted, "7 not counted in 14 days"; with all 7, "7 never counted".
QString notCountedTitle(const WorkItem& item, double countEveryDays)
{
    // The setting is a double; llround gives whole days with halves going up, so 7.5 reads as 8.
    const QString days = QString::number(std::llround(countEveryDays));
    const int total = item.count();
    const int never = item.neverCounted;
    if (never == 0)
        return QStringLiteral("%1 not counted in %2 days").arg(total).arg(days);
    if (never == total)
        return QStringLiteral("%1 never counted").arg(never);
    return QStringLiteral("%1 not counted in %2 days, %3 never").arg(total - never).arg(days).arg(never);
}

// The key is made of the kind and the id alone, not of the settings or counts: the tap handler in
// setupWork rebuilds it with empty settings and must get the same text. The id keeps two open
// deliveries apart; an item without an id has the kind alone.
StockRowLook workRowLook(const WorkItem& item, const SiteSettings& settings)
{
    const int n = item.count();
    const QString name = item.names.value(0);
    StockRowLook row{.key = QStringLiteral("work-row-") + workKindName(item.kind) + item.id.value_or(QString()),
                     .subtitleLines = 2,
                     .chevron = true};
    // The names are the usual second line; the two kinds that finish something replace it, since a
    // name they have is already in the title.
    row.subtitle = workNamesText(item.names);
    switch (item.kind) {
    case WorkKind::finishDelivery:
        row.title = name.isEmpty() ? QStringLiteral("Finish a delivery") : QStringLiteral("Finish the delivery from ") + name;
        row.subtitle = QStringLiteral("Nothing is on your stock until you save it.");
        row.icon = PosIcon::localShipping;
        row.iconTone = RowTone::accent;
        break;
    case WorkKind::finishStocktake:
        row.title = name.isEmpty() ? QStringLiteral("Finish a stocktake") : QStringLiteral("Finish the ") + name + QStringLiteral(" stocktake");
        row.subtitle = QStringLiteral("Nothing moves until you finish it.");
        row.icon = PosIcon::doneAll;
        row.iconTone = RowTone::accent;
        break;
    case WorkKind::negatives:
        row.title = QStringLiteral("%1 below zero").arg(n);
        row.icon = PosIcon::errorOutline;
        row.iconTone = RowTone::danger;
        break;
    case WorkKind::atMinimum:
        row.title = QStringLiteral("%1 at their minimum").arg(n);
        row.icon = PosIcon::warning;
        row.iconTone = RowTone::warn;
        break;
    case WorkKind::ledgerGap:
        row.title = QString::number(item.sales) + (item.sales == 1 ? QStringLiteral(" sale") : QStringLiteral(" sales"))
                    + QStringLiteral(" the stock never came off for");
        row.icon = PosIcon::horizontalRule;
        row.iconTone = RowTone::danger;
        break;
    case WorkKind::useFirst:
        row.title = QStringLiteral("%1 to use first").arg(n);
        row.icon = PosIcon::timeClock;
        row.iconTone = RowTone::warn;
        break;
    case WorkKind::runningOut:
        row.title = QStringLiteral("%1 running out").arg(n);
        row.icon = PosIcon::arrowDownward;
        row.iconTone = RowTone::accent;
        break;
    case WorkKind::priceMoved:
        row.title = QStringLiteral("%1 changed price this week").arg(n);
        row.icon = PosIcon::sell;
        row.iconTone = RowTone::accent;
        break;
    case WorkKind::notCounted:
        row.title = notCountedTitle(item, settings.countEveryDays);
        row.icon = PosIcon::calendarToday;
        row.iconTone = RowTone::accent;
        break;
    case WorkKind::notSelling:
        row.title = QStringLiteral("%1 not sold in a week").arg(n);
        row.icon = PosIcon::hourglass;
        row.iconTone = RowTone::accent;
        break;
    }
    return row;
}

// Counts the items tracked and not archived at this site, and adds up only stock that is there: a
// summary with nothing held, or less than nothing, is left out, so it cannot lower the total.
// Holdings of 4 worth 20 and of -2 worth -10 give 20, not 10. The figure and its suffix come from
// the same money object, so the two stay in step.
QString inventoryFooting(const QList<StockItem>& items, const QList<StockSummary>& summaries, const QString& siteId,
                         const StockMoney& money, const CurrencyFormatter& currency)
{
    const auto tracked = std::count_if(items.begin(), items.end(), [&siteId](const StockItem& item) {
        return item.trackedAt(siteId) && !item.archivedAt(siteId);
    });
    double value = 0;
    for (const StockSummary& summary : summaries)
        if (summary.held() > 0 && isAboveZero(summary.costValue))
            value += summary.costValue;
    return QStringLiteral("%1 tracked · worth ").arg(tracked) + currency.format(money.show(value)) + QLatin1Char(' ')
           + money.suffix();
}

// Looks back twice the longest shelf life plus two days: with items of 5 and 30 days the window
// starts 62 days before now. Items without a shelf life, or with one below a day, do not count;
// when no others are left there is no window.
std::optional<std::pair<QDateTime, QDateTime>> oldestReceiptsWindow(const QList<StockItem>& items, const QDateTime& nowUtc)
{
    int longest = 0;
    for (const StockItem& item : items)
        if (item.shelfLifeDays && *item.shelfLifeDays >= 1)
            longest = std::max(longest, *item.shelfLifeDays);
    if (longest == 0)
        return std::nullopt;
    const QDateTime now = nowUtc.toUTC();
    // Widened to qint64 before doubling, so a huge shelf life does not overflow an int.
    return std::pair{now.addDays(-(2 * qint64(longest) + 2)), now};
}

// Widgets come first: redraw writes to the cards, the work rows and the doors without checking
// that they exist, so the watches that call it and the first draw both follow the two setup steps.
// Failures of tasks run in m_tasks go to reportInterfaceError.
InventoryDashboardScreen::InventoryDashboardScreen(ProviderContainer& container, ShellLinks links, QWidget* parent)
    : QWidget(parent), m_container(container), m_links(std::move(links)), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "InventoryDashboardScreen"); })
{
    setObjectName(screens::inventoryDashboardScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setupBar(outer);
    setupBody(outer);
    watchStock();
    redraw();
}

// The title, and refresh with its spinner.
void InventoryDashboardScreen::setupBar(QVBoxLayout* outer)
{
    auto* bar = new AppBarFrame(m_links.leading ? m_links.leading(this) : nullptr, QStringLiteral("Inventory"), this);
    m_refresh = iconButton(PosIcon::refresh, QStringLiteral("Refresh"), QStringLiteral("inventory-refresh"), TextTone::barInk);
    connect(m_refresh, &QToolButton::clicked, this, [this] { refresh(); });
    bar->addTrailing(m_refresh);
    m_refreshSpinner = new ProgressSpinner(20);
    m_refreshSpinner->hide();
    bar->addTrailing(m_refreshSpinner);
    outer->addWidget(bar);
}

// The page that scrolls: why it is worth it, getting started, the work to do, what is not read
// yet, the doors to each room, and the footing.
void InventoryDashboardScreen::setupBody(QVBoxLayout* outer)
{
    auto* scroll = clearScrollArea(QString(), Qt::Vertical);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    m_why = buildWhyCard();
    column->addWidget(m_why);
    setupStart(column);
    setupWork(column);
    setupNotReadYet(column);
    column->addWidget(buildDoors());
    m_footing = noteLabel(QString());
    m_footing->setObjectName(QStringLiteral("inventory-footing"));
    column->addWidget(m_footing);
    column->addStretch(1);
    // The wrapped lines grow taller as the page narrows: the scroll area asks the height for
    // the width only when the policy says so.
    auto* center = new ResponsiveCenter(body, 900, QMargins(16, 16, 16, 16));
    QSizePolicy policy = center->sizePolicy();
    policy.setHeightForWidth(true);
    center->setSizePolicy(policy);
    scroll->setWidget(center);
    outer->addWidget(scroll, 1);
    new PullToRefresh(scroll, [this] { refresh(); });
}

void InventoryDashboardScreen::setupStart(QVBoxLayout* column)
{
    m_start = dashboardCard(QStringLiteral("inventory-get-started"));
    auto* startColumn = new QVBoxLayout(m_start);
    startColumn->setContentsMargins(16, 16, 16, 8);
    startColumn->setSpacing(4);
    auto* startTitle = new QLabel(QStringLiteral("Getting started"));
    setTextRole(startTitle, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    startColumn->addWidget(startTitle);
    m_startRows = new QVBoxLayout;
    m_startRows->setSpacing(0);
    m_startSteps = std::make_unique<KeyedWidgets<QPushButton>>(m_startRows);
    startColumn->addLayout(m_startRows);
    column->addWidget(m_start);
}

void InventoryDashboardScreen::setupWork(QVBoxLayout* column)
{
    m_work = new QWidget;
    auto* workColumn = new QVBoxLayout(m_work);
    workColumn->setContentsMargins(0, 0, 0, 0);
    workColumn->setSpacing(4);
    m_nothingToDo = new QLabel;
    m_nothingToDo->setObjectName(QStringLiteral("inventory-nothing-to-do"));
    setTextRole(m_nothingToDo, TextRole::bodyLarge, TextTone::statusPass);
    workColumn->addWidget(m_nothingToDo);
    // Only the key comes back from a tap. It is compared with keys rebuilt from m_shownItems, the
    // items behind the rows on screen, so redrawWork has to keep that list and the rows in step. A
    // key that matches none of them opens nothing.
    m_workRows = new StockRowList([this](const QString& key) {
        for (const WorkItem& item : std::as_const(m_shownItems))
            if (workRowLook(item, {}).key == key)
                return openWork(item);
    });
    m_workRows->setObjectName(QStringLiteral("inventory-work"));
    m_workRows->setFitsRows(true);
    workColumn->addWidget(m_workRows);
    m_showAll = new QPushButton;
    m_showAll->setObjectName(QStringLiteral("work-show-all"));
    m_showAll->setProperty("variant", "text");
    m_showAll->setMinimumHeight(48);
    connect(m_showAll, &QPushButton::clicked, this, [this] {
        // A redraw does not reset this switch, so a list opened in full stays open when stock
        // changes. Only the rows need drawing again here, not the whole view.
        m_showingAll = !m_showingAll;
        redrawWork();
    });
    workColumn->addWidget(m_showAll, 0, Qt::AlignLeft);
    column->addWidget(m_work);
}

// Stands in for the work section until the view is loaded; redraw shows one or the other. After a
// failed read the spinner goes and the text stays.
void InventoryDashboardScreen::setupNotReadYet(QVBoxLayout* column)
{
    m_notReadYet = dashboardCard(QStringLiteral("inventory-not-read-yet"));
    auto* notRead = new QHBoxLayout(m_notReadYet);
    notRead->setContentsMargins(16, 16, 16, 16);
    m_notReadSpinner = new ProgressSpinner(20);
    notRead->addWidget(m_notReadSpinner);
    m_notReadText = new QLabel;
    m_notReadText->setWordWrap(true);
    setTextRole(m_notReadText, TextRole::bodyMedium, TextTone::muted);
    notRead->addWidget(m_notReadText, 1);
    column->addWidget(m_notReadYet);
}

// Every list the page reads from draws it again.
void InventoryDashboardScreen::watchStock()
{
    // The new value is ignored because redraw reads the providers itself; the generic lambda fits
    // whatever value type each one has. A further provider whose change must show at once needs
    // its own watch here.
    const auto redrawn = [this](const auto&) { redraw(); };
    m_consumer.watch(stockItemsListFutureProvider, redrawn);
    m_consumer.watch(stockSummariesListFutureProvider, redrawn);
    m_consumer.watch(openCountSessionsFutureProvider, redrawn);
    m_consumer.watch(recentCountSessionsFutureProvider, redrawn);
    m_consumer.watch(openPurchasesFutureProvider, redrawn);
    m_consumer.watch(recentPurchasesFutureProvider, redrawn);
    m_consumer.watch(productsListFutureProvider, redrawn);
    m_consumer.watch(currentSiteIdProvider, redrawn);
    m_consumer.watch(currentSiteProvider, redrawn);
    m_consumer.watch(ledgerGapProvider, redrawn);
    m_consumer.watch(shopUsesBatchesProvider, redrawn);
    m_consumer.watch(stockMoneyProvider, redrawn);
}

QWidget* InventoryDashboardScreen::buildWhyCard()
{
    QFrame* card = dashboardCard(QStringLiteral("inventory-why"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("What you get out of this"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    column->addWidget(title);
    const QList<std::pair<QString, QString>> lines{
        {QStringLiteral("What you have"), QStringLiteral(", without walking the shelf.")},
        {QStringLiteral("What you really make"), QStringLiteral(" on a thing, once you take off what it cost you.")},
        {QStringLiteral("What is about to run out"), QStringLiteral(", before a customer finds out first.")},
        {QStringLiteral("What went missing"), QStringLiteral(", when what you count does not match what you sold.")}};
    for (const auto& [lead, rest] : lines) {
        // The label shows rich text, so both parts are escaped before they go in beside the tags;
        // a "&" or "<" in a line would otherwise be read as markup.
        auto* line = new QLabel(QStringLiteral("<b>%1</b>%2").arg(lead.toHtmlEscaped(), rest.toHtmlEscaped()));
        line->setTextFormat(Qt::RichText);
        line->setWordWrap(true);
        setTextRole(line, TextRole::bodyMedium, TextTone::ink);
        column->addWidget(line);
    }
    QLabel* advice = noteLabel(QStringLiteral("You do not have to do the whole shop. Start with ten things you sell a lot of, "
                                              "or the ones that cost you the most, and add to it as you go."));
    setTextRole(advice, TextRole::bodyMedium, TextTone::muted);
    column->addWidget(advice);
    auto* help = new QPushButton(QStringLiteral("How it works"));
    help->setObjectName(QStringLiteral("inventory-why-help"));
    help->setProperty("variant", "text");
    help->setIcon(posIcon(PosIcon::openInNew, TextTone::accent));
    help->setMinimumHeight(48);
    connect(help, &QPushButton::clicked, this, [this] {
        // Both links are optional: without helpUrl, without an address for this topic, or without
        // openLink, the click does nothing.
        const std::optional<QString> address = m_links.helpUrl ? m_links.helpUrl(QStringLiteral("inventory")) : std::nullopt;
        if (address && m_links.openLink)
            m_links.openLink(this, *address);
    });
    column->addWidget(help, 0, Qt::AlignLeft);
    return card;
}

// Each door is filed in m_doors under its route name, for door() and for redraw. The latter relies
// on the Expiring door being there, so taking that entry out of the list means changing redraw
// too.
QWidget* InventoryDashboardScreen::buildDoors()
{
    auto* doors = new QWidget;
    doors->setObjectName(QStringLiteral("inventory-doors"));
    auto* flow = new FlowLayout(8, 8, doors);
    flow->setContentsMargins(0, 0, 0, 0);
    const QList<std::tuple<QString, PosIcon, AppRoute>> entries{
        {QStringLiteral("Stock"), PosIcon::inventory, AppRoute::inventoryStock},
        {QStringLiteral("Receive"), PosIcon::localShipping, AppRoute::inventoryReceive},
        {QStringLiteral("Stocktake"), PosIcon::doneAll, AppRoute::inventoryCounts},
        {QStringLiteral("Expiring"), PosIcon::timeClock, AppRoute::inventoryExpiring},
        {QStringLiteral("Margins"), PosIcon::percent, AppRoute::inventoryMargins},
        {QStringLiteral("Setup"), PosIcon::settings, AppRoute::inventorySetup},
        {QStringLiteral("Who changed what"), PosIcon::history, AppRoute::reportsStockChanges}};
    for (const auto& [text, icon, route] : entries) {
        const QString name = routeName(route);
        auto* door = new QPushButton(text);
        door->setObjectName(QStringLiteral("inventory-door-") + name);
        door->setIcon(posIcon(icon, TextTone::accent));
        door->setProperty("variant", "outlined");
        door->setMinimumHeight(48);
        connect(door, &QPushButton::clicked, this, [this, name] { openRoute(name); });
        flow->addWidget(door);
        m_doors.insert(name, door);
    }
    return doors;
}

QPushButton* InventoryDashboardScreen::door(const QString& routeName) const
{
    return m_doors.value(routeName);
}

// Sets the changing parts of the page from the present state of its inputs, so it can run as often
// as wanted once the widgets exist. It can also run inside itself, when the receipts lookup it
// starts finishes at once; the lookup sets m_oldestRequested before it draws, which stops a second
// start.
void InventoryDashboardScreen::redraw()
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    const AsyncValue<QList<StockItem>>& items = m_container.read(stockItemsListFutureProvider);
    const AsyncValue<QList<StockSummary>>& summaries = m_container.read(stockSummariesListFutureProvider);
    // A list that has no value yet counts as empty here; the view gets the whole AsyncValue, so it
    // can still tell unread from empty.
    const QList<StockItem> itemList = items.latestValue() ? *items.latestValue() : QList<StockItem>{};
    const QList<StockSummary> summaryList = summaries.latestValue() ? *summaries.latestValue() : QList<StockSummary>{};
    // Before the view: a read that answers at once has its oldest receipts in this draw.
    if (siteId && !m_oldestRequested && !itemList.isEmpty())
        m_tasks.start(loadOldestReceipts(itemList, summaryList, *siteId));

    // There are two levels to unwrap: the pointer is null without a value, and the optional it
    // points to can be empty. Either way the default settings apply, and in the same way there is
    // no gap.
    const std::optional<Site>* site = m_container.read(currentSiteProvider).valueOrNull();
    const std::optional<LedgerGap>* gap = m_container.read(ledgerGapProvider).valueOrNull();
    const InventoryDashboardInputs inputs{.items = items,
                                          .summaries = summaries,
                                          .openCounts = m_container.read(openCountSessionsFutureProvider),
                                          .recentCounts = m_container.read(recentCountSessionsFutureProvider),
                                          .openDeliveries = m_container.read(openPurchasesFutureProvider),
                                          .recentDeliveries = m_container.read(recentPurchasesFutureProvider),
                                          .products = m_container.read(productsListFutureProvider),
                                          .siteId = siteId,
                                          .settings = site && *site ? (*site)->settings : SiteSettings{},
                                          .gap = gap ? *gap : std::nullopt,
                                          .nowUtc = m_container.read(clockProvider).nowUtc(),
                                          .oldest = m_oldest};
    const InventoryDashboardView view = inventoryDashboardOf(inputs, m_container.read(workListServiceProvider));
    m_workList = view.work;
    m_why->setVisible(view.showWhy);
    m_start->setVisible(view.showStart);
    QStringList stepNames;
    QHash<QString, StartStep> steps;
    for (auto step = m_workList.steps.begin(); step != m_workList.steps.end(); ++step) {
        stepNames.append(startStepName(step.key()));
        steps.insert(stepNames.last(), step.key());
    }
    // The builder sets only what stays the same for a step: text, height and target. What changes,
    // the tick and whether the row can be tapped, is set in the loop below, so a row kept from an
    // earlier draw is brought up to date too.
    const QList<QPushButton*> rows = m_startSteps->set(stepNames, [&](const QString& key) {
        const StartStep which = steps.value(key);
        auto* row = new QPushButton(startStepText(which));
        row->setObjectName(QStringLiteral("start-step-") + key);
        row->setProperty("variant", "text");
        row->setMinimumHeight(48);
        const QString name = routeName(startStepRoute(which));
        connect(row, &QPushButton::clicked, this, [this, name] { openRoute(name); });
        return row;
    });
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QPushButton* row = rows[i];
        // The rows answer stepNames position by position, so the name at i leads back to the step
        // and to its done flag.
        const bool done = m_workList.steps.value(steps.value(stepNames[i]));
        m_startRows->setAlignment(row, Qt::AlignLeft);
        row->setIcon(done ? posIcon(PosIcon::checkCircle, TextTone::statusPass) : posIcon(PosIcon::emptyCircle, TextTone::muted));
        row->setEnabled(!done);
    }

    m_work->setVisible(view.loaded);
    m_notReadYet->setVisible(!view.loaded);
    m_notReadSpinner->setVisible(!view.notReadFailed);
    m_notReadText->setText(view.notReadText);
    m_nothingToDo->setText(view.nothingToDoText);
    redrawWork();

    // While it is not known whether the shop uses batches the door stays visible; only a plain no
    // hides it.
    m_doors.value(routeName(AppRoute::inventoryExpiring))->setVisible(m_container.read(shopUsesBatchesProvider).value_or(true));
    m_footing->setVisible(siteId.has_value());
    if (siteId)
        m_footing->setText(inventoryFooting(itemList, summaryList, *siteId, m_container.read(stockMoneyProvider),
                                            m_container.read(currencyFormatterProvider)));
}

// Draws the work rows from m_workList, which redraw has to set first. m_shownItems is replaced
// together with the rows, because the tap handler searches it by key.
void InventoryDashboardScreen::redrawWork()
{
    const QList<WorkItem>& items = m_workList.items;
    m_nothingToDo->setVisible(items.isEmpty());
    m_workRows->setVisible(!items.isEmpty());
    // With three items more than shownRows and the list closed, the rows are cut to shownRows and
    // the button reads "Show 3 more"; at exactly shownRows nothing is cut and the button is
    // hidden.
    const bool cut = items.size() > shownRows && !m_showingAll;
    m_shownItems = cut ? items.mid(0, shownRows) : items;
    const std::optional<Site>* site = m_container.read(currentSiteProvider).valueOrNull();
    const SiteSettings settings = site && *site ? (*site)->settings : SiteSettings{};
    QList<StockRowLook> rows;
    for (const WorkItem& item : std::as_const(m_shownItems))
        rows.append(workRowLook(item, settings));
    m_workRows->setRows(rows);
    m_workRows->updateGeometry();
    m_showAll->setVisible(items.size() > shownRows);
    m_showAll->setText(m_showingAll ? QStringLiteral("Show less") : QStringLiteral("Show %1 more").arg(items.size() - shownRows));
}

// Doors, steps and work rows all open their screens through here. The path fills in the route's
// parameters, and extra carries a typed value that has to be read back as the same type, since
// std::any does no conversion.
void InventoryDashboardScreen::openRoute(const QString& name, const QMap<QString, QString>& path, std::any extra)
{
    m_container.read(appRouterProvider).pushNamed(name, path, {}, std::move(extra));
}

// Rows about one delivery or stocktake open it by id, below-zero and uncounted rows open the
// stocktakes and pass a scope along, and the others open the stock list with a label and their
// ids.
void InventoryDashboardScreen::openWork(const WorkItem& item)
{
    switch (item.kind) {
    case WorkKind::finishDelivery:
        return openRoute(routeName(AppRoute::inventoryReceiveSession), {{"id", item.id.value_or(QString())}});
    case WorkKind::finishStocktake:
        return openRoute(routeName(AppRoute::inventoryCount), {{"id", item.id.value_or(QString())}});
    case WorkKind::negatives: return openRoute(routeName(AppRoute::inventoryCounts), {}, CountScopeKind::negatives);
    case WorkKind::notCounted: return openRoute(routeName(AppRoute::inventoryCounts), {}, CountScopeKind::stale);
    case WorkKind::priceMoved:
        // A single item goes straight to the margins with its id; three items leave the switch
        // instead and open the stock list labelled "Changed price" with those three ids.
        if (item.ids.size() == 1)
            return openRoute(routeName(AppRoute::inventoryMargins), {}, item.ids.front());
        break;
    default: break;
    }
    if (const std::optional<QString> label = presetLabel(item.kind))
        openRoute(routeName(AppRoute::inventoryStock), {}, StockListPreset{*label, item.ids});
}

// Finds the oldest stock still on the shelf for items with a shelf life, then draws again with it.
// The lists and the site are taken by value: the coroutine keeps its own copies, while references
// could dangle once it is suspended.
QCoro::Task<void> InventoryDashboardScreen::loadOldestReceipts(QList<StockItem> items, QList<StockSummary> summaries,
                                                               QString siteId)
{
    const CancellationToken alive = m_tasks.token();
    // Set before the first wait, so that redraws during the lookup do not start it again; a
    // successful refresh clears it.
    m_oldestRequested = true;
    const std::optional<std::pair<QDateTime, QDateTime>> window =
        oldestReceiptsWindow(items, m_container.read(clockProvider).nowUtc());
    if (!window)
        co_return;
    // Only dated items go into onHand: the search back through receipts goes on until the stock of
    // the items in it is covered, and items without a shelf life would lengthen it for nothing.
    QHash<QString, double> onHand;
    QSet<QString> dated;
    for (const StockItem& item : items)
        if (item.shelfLifeDays && *item.shelfLifeDays >= 1)
            dated.insert(item.id);
    for (const StockSummary& summary : summaries)
        if (dated.contains(summary.itemId))
            onHand.insert(summary.itemId, summary.held());
    // Only receipts count, and only back to where every item's stock on hand came in.
    const auto enough = [onHand](const QList<StockMovement>& receipts) {
        bool reached = false;
        oldestStockOnShelf(onHand, receipts, &reached);
        return reached;
    };
    QList<StockMovement> movements;
    try {
        movements = co_await m_container.read(stockReceiptsMemoryProvider)
                        .receipts(siteId, window->first, window->second, enough);
    } catch (...) {
        // The oldest receipts keep what they had; the next refresh asks again.
        co_return;
    }
    // The screen may have gone during the wait, and its members must not be touched after that.
    if (!alive)
        co_return;
    m_oldest = oldestStockOnShelf(onHand, movements);
    redraw();
}

// The bar button and the pull both come here; a second request during a running refresh is
// dropped, not queued.
void InventoryDashboardScreen::refresh()
{
    if (m_refreshing)
        return;
    m_tasks.start(runRefresh());
}

QCoro::Task<void> InventoryDashboardScreen::runRefresh()
{
    const CancellationToken alive = m_tasks.token();
    m_refreshing = true;
    m_refresh->hide();
    m_refreshSpinner->show();
    // The exception is kept rather than let out at once, so that the button comes back and
    // m_refreshing is cleared first; otherwise one failed refresh would block all later ones.
    std::exception_ptr failure;
    try {
        co_await m_container.read(stockSummariesRepositoryProvider).refresh();
        co_await m_container.read(stockItemsCachedRepositoryProvider).refresh();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (!failure) {
        // Reached only after both repositories succeeded. The remembered receipts of the site are
        // dropped as well, and clearing m_oldestRequested lets the next redraw that has a site and
        // items look them up again.
        if (const std::optional<QString> siteId = m_container.read(currentSiteIdProvider))
            m_container.read(stockReceiptsMemoryProvider).forget(*siteId);
        m_container.invalidate(stockItemsListFutureProvider);
        m_container.invalidate(stockSummariesListFutureProvider);
        m_oldestRequested = false;
    }
    m_refreshing = false;
    m_refreshSpinner->hide();
    m_refresh->show();
    // Passes the failure on to the task scope's reporter and skips the redraw, as no list was
    // invalidated.
    if (failure)
        std::rethrow_exception(failure);
    redraw();
}

}  // namespace brelvo

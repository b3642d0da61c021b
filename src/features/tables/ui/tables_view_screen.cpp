/*
 * Shows the floor plans with a badge on each table that has a status, and leads a tap on a table
 * to its panel and on to payment. Provider changes drive it: TablesViewScreen rereads current
 * values when a watch fires and pushes badges, legend and menu state into TablesFloor and the app
 * bar. TablesFloor comes into being with the plan list's first value, so the screen looks it up on
 * each use instead of keeping a pointer. A request to reopen a table waits in a provider until the
 * screen and the plans are both there. Paying runs in m_tasks, whose token is checked before the
 * screen is touched again.
 */
#include "features/tables/ui/tables_view_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"
#include "features/settings/services/site_service.h"
#include "features/tables/services/shop_has_tables_provider.h"
#include "features/tables/services/table_bill_providers.h"
#include "features/tables/services/table_flow.h"
#include "features/tables/services/tables_till_hooks.h"
#include "features/tables/ui/plan_parts.h"
#include "features/tables/ui/table_panel.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace brelvo {

namespace {

// A round key of the legend in one of the badges' colours.
PlanLegendKey* legendDot(QColor PosTokens::*colour, const QString& text)
{
    // Takes a pointer to the colour's member, not a colour, so each repaint looks it up in the
    // current theme and the key needs no update when the theme changes.
    return new PlanLegendKey(
        [colour](QPainter& painter, const QRectF& box, const QWidget& key) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(PosTokensContext::of(&key).*colour);
            painter.drawEllipse(box.adjusted(2, 2, -2, -2));
        },
        text);
}

// A waiting online order wins over the amount: with waitingOnline 1 and owed 20 the table shows
// "New order", not the 20. The colours are copied into the badges, so a theme change needs them
// built again.
QHash<QString, PlanBadge> badgesFor(const TableStatuses& statuses, const CurrencyFormatter& money,
                                    const PosTokens& tokens)
{
    QHash<QString, PlanBadge> badges;
    for (const QString& tableId : statuses.tableIds) {
        // Relies on find giving a status for each id listed in tableIds; the result is
        // dereferenced unchecked.
        const TableStatus& status = *statuses.find(tableId);
        badges.insert(tableId, status.waitingOnline > 0 ? PlanBadge{tokens.warn, QStringLiteral("New order")}
                                                        : PlanBadge{tokens.accent, money.format(status.owed)});
    }
    return badges;
}

// Plan indexes in TablesFloor count in this filtered list, not in the snapshot: with plans A, B
// (no tables) and C, index 1 is C.
QList<Layout> withTables(const QList<Layout>& plans)
{
    QList<Layout> kept;
    for (const Layout& plan : plans)
        if (!plan.tables.isEmpty())
            kept.append(plan);
    return kept;
}

}  // namespace

TablesFloor::TablesFloor(Clock& clock, std::function<void(const RestaurantTable&)> onTableTap, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_onTableTap(std::move(onTableTap))
    , m_legend(new QWidget)
    , m_checking(new QWidget)
    , m_count(new QLabel)
{
    setObjectName(QStringLiteral("tables-floor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* empty = new QLabel(QStringLiteral("No tables yet. Draw them under Sales, Setup, Tables."));
    empty->setObjectName(QStringLiteral("tables-none"));
    setTextRole(empty, TextRole::bodyLarge, TextTone::muted);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setContentsMargins(24, 24, 24, 24);
    // The label stays in the column for good, hidden or shown, because showShown uses its position
    // to place the plan view.
    m_empty = empty;
    column->addWidget(m_empty, 1);

    m_legend->setObjectName(QStringLiteral("tables-legend"));
    // Wraps on a narrow screen rather than cutting its texts.
    auto* legend = new FlowLayout(24, 4, m_legend);
    legend->setContentsMargins(16, 8, 16, 8);
    auto* checkingRow = new QHBoxLayout(m_checking);
    checkingRow->setContentsMargins(0, 0, 0, 0);
    checkingRow->setSpacing(8);
    checkingRow->addWidget(new ProgressSpinner(16, m_clock));
    auto* checkingText = new QLabel(QStringLiteral("Checking orders"));
    checkingText->setObjectName(QStringLiteral("tables-legend-checking"));
    checkingRow->addWidget(checkingText);
    legend->addWidget(m_checking);
    m_count->setObjectName(QStringLiteral("tables-legend-count"));
    setTextRole(m_count, TextRole::labelLarge, TextTone::ink, QFont::Bold);
    legend->addWidget(m_count);
    legend->addWidget(legendDot(&PosTokens::accent, QStringLiteral("Owes")));
    legend->addWidget(legendDot(&PosTokens::warn, QStringLiteral("New order waiting")));
    auto* hint = new QLabel(QStringLiteral("Tap a table for its orders"));
    hint->setObjectName(QStringLiteral("tables-legend-hint"));
    setTextTone(hint, TextTone::muted);
    legend->addWidget(hint);
    column->addWidget(m_legend);
    // Until the first orders arrive the legend says it is checking, so an unknown state does not
    // read as "All tables free".
    setLegend(true, 0);
}

// Runs on each new snapshot. Only a change in the plans' ids, names or order rebuilds the chips;
// moving a table within a plan leaves both lists equal and the chips as they are.
void TablesFloor::setData(const LayoutsSnapshot& snapshot)
{
    const QList<Layout> plans = withTables(snapshot.layouts);
    QStringList before, after;
    for (const Layout& plan : m_plans)
        before.append(plan.id + u'\n' + plan.name);
    for (const Layout& plan : plans)
        after.append(plan.id + u'\n' + plan.name);
    m_plans = plans;
    if (before != after) {
        // Deleting the holder takes the chips inside it along, so the list of pointers to them
        // must be emptied too before anything walks it.
        delete m_chips;
        m_chips = nullptr;
        m_chipButtons.clear();
        // A single plan needs no choice, so going from two plans to one leaves m_chips null and
        // m_chipButtons empty.
        if (m_plans.size() >= 2) {
            auto* row = planChipRow(m_plans, [this](qsizetype i) { showPlan(i); }, m_chipButtons);
            auto* holder = new QWidget;
            auto* holderRow = new QVBoxLayout(holder);
            holderRow->setContentsMargins(16, 4, 16, 4);
            holderRow->addWidget(row);
            m_chips = holder;
            static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_chips);
        }
    }
    // The shown index is checked again against the new list: with index 2 shown and only two plans
    // left, it falls back to 0.
    showPlan(m_shown);
}

// Sets the checked state of all chips itself, so a call from code and a tap on a chip end in the
// same state. With no plans the index becomes 0, which showShown does not use.
void TablesFloor::showPlan(qsizetype index)
{
    m_shown = index >= 0 && index < m_plans.size() ? index : 0;
    for (qsizetype i = 0; i < m_chipButtons.size(); ++i)
        m_chipButtons[i]->setChecked(i == m_shown);
    showShown();
}

void TablesFloor::showShown()
{
    // Must come before m_plans is indexed, since m_shown is 0 even for an empty list.
    if (m_plans.isEmpty()) {
        delete m_view;
        m_view = nullptr;
        m_empty->show();
        m_legend->hide();
        return;
    }
    const Layout& plan = m_plans[m_shown];
    // Another plan gets a view of its own, fitted afresh; a new version of the same one keeps
    // the user's view.
    if (m_view && m_view->plan().id != plan.id) {
        delete m_view;
        m_view = nullptr;
    }
    if (!m_view) {
        m_view = new LayoutPlanView(m_clock, m_onTableTap);
        m_view->setObjectName(QStringLiteral("tables-plan"));
        // Inserting at the empty label's index puts the view after the chips, if there are any,
        // and before the legend.
        static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(m_empty), m_view, 1);
    }
    m_view->setPlan(plan);
    // A fresh view knows no badges, so it gets the last ones set, even if they came while no view
    // existed.
    m_view->setBadges(m_badges);
    m_empty->hide();
    m_legend->show();
}

void TablesFloor::setBadges(QHash<QString, PlanBadge> badges)
{
    m_badges = std::move(badges);
    if (m_view)
        m_view->setBadges(m_badges);
}

// Spinner row and count take turns. The count's text is set even while hidden: 0 gives "All tables
// free", 1 gives "1 table in use", 3 gives "3 tables in use".
void TablesFloor::setLegend(bool checking, int tablesInUse)
{
    m_checking->setVisible(checking);
    m_count->setVisible(!checking);
    m_count->setText(tablesInUse == 0 ? QStringLiteral("All tables free")
                                      : QStringLiteral("%1 %2 in use")
                                            .arg(tablesInUse)
                                            .arg(tablesInUse == 1 ? QStringLiteral("table") : QStringLiteral("tables")));
}

PosChip* TablesFloor::planChip(qsizetype index) const
{
    return index >= 0 && index < m_chipButtons.size() ? m_chipButtons[index] : nullptr;
}

TablesViewScreen::TablesViewScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                   QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_consumer(container)
    , m_tasks(logFailureTo(lcTables(), "TablesViewScreen"))
{
    setObjectName(screens::tablesViewScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Tables"), this);
    m_sell = new QPushButton(posIcon(PosIcon::pointOfSale, TextTone::barInk), QStringLiteral("Sell"));
    m_sell->setObjectName(QStringLiteral("tables-sell"));
    m_sell->setProperty("variant", "barText");
    connect(m_sell, &QPushButton::clicked, this, [this] { sell(); });
    m_bar->addTrailing(m_sell);
    m_registerMenu = new QToolButton;
    m_registerMenu->setObjectName(QStringLiteral("tables-register-menu"));
    m_registerMenu->setIcon(posIcon(PosIcon::moreVert, TextTone::barInk));
    m_registerMenu->setToolTip(QStringLiteral("More"));
    m_registerMenu->setAutoRaise(true);
    m_registerMenu->setMinimumSize(48, 48);
    auto* menu = new QMenu(m_registerMenu);
    menu->setProperty("rows", "touch");
    // Has no text yet; showRegister fills in the register's name.
    m_opensOnTables = menu->addAction(QString());
    m_opensOnTables->setObjectName(QStringLiteral("tables-opens-on-tables"));
    m_opensOnTables->setCheckable(true);
    connect(m_opensOnTables, &QAction::triggered, this, [this] { switchOpensOnTables(); });
    // Opened by hand, so the button carries no menu arrow.
    connect(m_registerMenu, &QToolButton::clicked, menu,
            [this, menu] { menu->popup(m_registerMenu->mapToGlobal(QPoint(0, m_registerMenu->height()))); });
    m_bar->addTrailing(m_registerMenu);
    // Must be read straight after the button is added, while the button's action is still the
    // bar's last. showRegister hides and shows the button through it.
    m_registerAction = m_bar->actions().last();
    column->addWidget(m_bar);

    auto* plans = new AsyncDataView<LayoutsSnapshot>(
        [this, clock = &container.read(clockProvider)] {
            return new TablesFloor(*clock, [this](const RestaurantTable& table) { openTable(table); });
        },
        &container.read(debugLoggerProvider));
    m_plans = plans;
    column->addWidget(m_plans, 1);

    plans->watch(m_consumer, layoutsListProvider);
    // One handler serves four providers and ignores the value passed in, because showOrders
    // rereads what it needs. The plans are among them since a newly made floor starts without
    // badges.
    const auto orders = [this](const auto&) { showOrders(); };
    m_consumer.watch(layoutsListProvider, orders);
    m_consumer.watch(currencyFormatterProvider, orders);
    m_consumer.watch(tableStatusesProvider, orders);
    m_consumer.watch(todaysOrdersProvider, orders);
    m_consumer.watch(registerOrNullProvider, [this](const std::optional<Register>&) { showRegister(); });
    m_consumer.watch(reopenTableProvider, [this](const std::optional<QString>&) { reopenAfterFrame(); });
}

// The task scope and the consumer are members, so they are destroyed before QWidget's destructor
// deletes the child widgets their callbacks use.
TablesViewScreen::~TablesViewScreen() = default;

TablesFloor* TablesViewScreen::floor() const
{
    return qobject_cast<TablesFloor*>(m_plans->content());
}

void TablesViewScreen::showOrders()
{
    TablesFloor* shown = floor();
    if (!shown)
        return;
    const TableStatuses& statuses = m_container.read(tableStatusesProvider);
    shown->setBadges(badgesFor(statuses, m_container.read(currencyFormatterProvider), PosTokensContext::of(this)));
    // Tables in use are the tables that have a status. The number stays hidden until today's
    // orders have a value.
    shown->setLegend(!m_container.read(todaysOrdersProvider).hasValue(), statuses.size());
    // New plans may be what a pending reopen was waiting for, so it gets another try here.
    reopenAfterFrame();
}

// Queued, so the panel does not open in the middle of a provider's notification or a show event.
// Several calls may queue up; the first to succeed clears the request and the others then find
// nothing.
void TablesViewScreen::reopenAfterFrame()
{
    if (m_container.read(reopenTableProvider))
        QMetaObject::invokeMethod(this, [this] { reopenTable(); }, Qt::QueuedConnection);
}

void TablesViewScreen::showRegister()
{
    const std::optional<Register> till = m_container.read(registerOrNullProvider);
    // A register with an empty id counts as none, and the menu button goes away with it.
    const bool shown = till && !till->id.isEmpty();
    m_registerAction->setVisible(shown);
    if (!shown)
        return;
    m_opensOnTables->setText(till->name + QStringLiteral(" opens on Tables"));
    m_opensOnTables->setChecked(till->opensOnTables);
}

// The new value is the opposite of the register's stored setting, not of the entry's check mark,
// which Qt has already flipped by the time triggered arrives.
void TablesViewScreen::switchOpensOnTables()
{
    const std::optional<Register> till = m_container.read(registerOrNullProvider);
    if (!till)
        return;
    m_container.read(landedOnTablesProvider.notifier()).set(true);
    m_tasks.start(reportingFailure(
        m_container.read(siteServiceProvider).setRegisterOpensOnTables(till->id, !till->opensOnTables), window(),
        "Register opens on Tables"));
    // Until the site says otherwise, the entry shows what it was.
    m_opensOnTables->setChecked(till->opensOnTables);
}

QToolButton* TablesViewScreen::registerMenu() const
{
    return m_registerAction->isVisible() ? m_registerMenu : nullptr;
}

// Clears the table left by an earlier payment, so this sale does not count as opened from one.
void TablesViewScreen::sell()
{
    m_container.read(openedFromTablesProvider.notifier()).set(std::nullopt);
    m_container.read(tablesNavigationProvider).goInArea(QStringLiteral("home"));
}

void TablesViewScreen::openTable(const RestaurantTable& table)
{
    m_tasks.start(reportingFailure(showTablePanel(
                                       this, m_container, table, [this](Cart cart) { return pay(std::move(cart)); },
                                       m_tasks.token()),
                                   window(), "Table panel"));
}

// Notes the cart's table first, then opens the order and starts payment with the balance that
// openToPay returned, not with a figure from the cart. Token and container are held as locals so
// that the code after the first wait can use them without touching the screen.
QCoro::Task<void> TablesViewScreen::pay(Cart cart)
{
    const CancellationToken token = m_tasks.token();
    ProviderContainer& container = m_container;
    container.read(openedFromTablesProvider.notifier())
        .set(cart.table ? std::optional(cart.table->id) : std::nullopt);
    const TablesTill till = container.read(tablesTillProvider);
    double balance = 0;
    std::exception_ptr failure;
    try {
        balance = co_await till.openToPay(cart.id);
    } catch (...) {
        // Kept for later because C++ does not allow co_await inside a catch block, and the dialog
        // below has to be awaited.
        failure = std::current_exception();
    }
    if (failure) {
        // Undone even when cancelled, as the provider outlives this call; only the dialog needs
        // the screen.
        container.read(openedFromTablesProvider.notifier()).set(std::nullopt);
        if (!token.isCancelled())
            co_await showAlertDialog(this, QStringLiteral("Could not open the order"),
                                     staffSentence(failure, QStringLiteral("Try again in a moment."), lcTables()),
                                     std::nullopt, QStringLiteral("OK"));
        co_return;
    }
    if (token.isCancelled())
        co_return;
    co_await till.startPayment(this, balance);
}

// A request that comes too early is left in place, and the next show event or change of orders or
// plans tries again.
void TablesViewScreen::reopenTable()
{
    const std::optional<QString> tableId = m_container.read(reopenTableProvider);
    const LayoutsSnapshot* snapshot = m_container.read(layoutsListProvider).latestValue();
    // Waits for the screen and the plans, so the table can be found on them.
    if (!tableId || !snapshot || !isVisible())
        return;
    // Cleared before the panel opens, so one request opens it once. An id found on no plan is
    // dropped here as well.
    m_container.read(reopenTableProvider.notifier()).set(std::nullopt);
    const AsyncValue<TableBill> bill = m_container.read(tableBillProvider(*tableId));
    // Only a bill known to be empty stops the panel; one still loading does not.
    if (bill.hasValue() && bill.value().isEmpty())
        return;
    for (const Layout& plan : withTables(snapshot->layouts))
        for (const RestaurantTable& table : plan.tables)
            if (table.id == *tableId) {
                openTable(table);
                return;
            }
}

// The reopen check runs on each show, the landing mark only on the first.
void TablesViewScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reopenAfterFrame();
    if (m_landed)
        return;
    m_landed = true;
    // After the first frame, so the till does not send staff here again by itself.
    QTimer::singleShot(0, this, [this] { m_container.read(landedOnTablesProvider.notifier()).set(true); });
}

void TablesViewScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The badges take the new theme's colours.
    if (event->type() == QEvent::StyleChange)
        showOrders();
}

}  // namespace brelvo

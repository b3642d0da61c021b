/*
 * Runs the tables view and its table panel over a provider container in which the orders, plans,
 * register, navigation and till are replaced, then compares what is shown with what the till was
 * asked to do. A test builds a TablesScene, feeds it with setOrders, opens the screen and acts by
 * clicks or direct calls, while the replaced till writes its calls into the scene's record and
 * routes. Until setOrders is called the orders count as loading, and the panel helpers need an
 * open screen. A scene also changes the process-wide locale and motion setting and puts them back
 * at its end, so scenes follow one another and never overlap.
 */
#include "fake_clock.h"
#include "run_task.h"
#include "screen_check.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/tables/services/shop_has_tables_provider.h"
#include "features/tables/services/table_bill_providers.h"
#include "features/tables/services/table_flow.h"
#include "features/tables/services/tables_till_hooks.h"
#include "features/tables/ui/layout_plan_view.h"
#include "features/tables/ui/table_panel.h"
#include "features/tables/ui/tables_view_screen.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace brelvo;

// Named, as a unity batch joins the anonymous namespaces of the area's tests.
namespace tablesview {

RestaurantTable at(QString id, QString name, double x, double y, double height = 80)
{
    return RestaurantTable{.id = std::move(id), .name = std::move(name), .x = x, .y = y, .width = 110, .height = height,
                           .seats = 4};
}

// The order of the tables matters: d1, d2, d3 and d5 are picked by index further down.
const Layout kDining{.id = "dining", .name = "Dining room",
                     .tables = {at("d1", "1", 300, 300), at("d2", "2", 460, 300), at("d3", "3", 620, 300),
                                at("d4", "4", 300, 460), at("d5", "5", 460, 460)}};
const Layout kTerrace{.id = "terrace", .name = "Terrace", .tables = {at("t1", "T1", 900, 900)}};
const Layout kCourtyard{.id = "court", .name = "Courtyard", .tables = {at("c1", "C1", 200, 200)}};
// A plan with an object but no table, for checking that such a plan is left out of the view.
const Layout kBar{.id = "bar", .name = "Bar", .objects = {LayoutObject{.id = "counter", .name = "Counter"}}};

// Uses the date and zone of the scene's clock, so the orders fall on its today and the elapsed
// times come out exact. stamp(10, 0) gives 2026-03-01T10:00:00.000+13:00.
QString stamp(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute), QTimeZone("Pacific/Auckland")).toString(Qt::ISODateWithMs);
}

// The name doubles as the id, so two lines of one order need different names. The price is worked
// out last, as it depends on the base price and the quantity.
CartItem line(const QString& name, double price, double quantity = 1)
{
    CartItem made{.id = name, .name = name, .basePrice = price, .quantity = quantity};
    made.price = made.totalPrice();
    return made;
}

// An order at the table of `lines`, started at `time`.
Cart order(const QString& id, const RestaurantTable& table, QList<CartItem> lines, const QString& time)
{
    Cart made;
    made.id = id;
    made.timestamp = time;
    made.table = table;
    made.items = std::move(lines);
    return made;
}

// Source and status both matter: an online order that is submitted waits for the shop, while an
// accepted one counts as an order that owes money. The cart is taken by value, so the caller's
// order stays as it was.
Cart waitingOnline(Cart cart)
{
    cart.source = OrderSource::online;
    cart.status = OrderStatus::submitted;
    return cart;
}

// Pays the whole amount due in one payment, so the lines must already be in the cart. The type
// makes a difference to the tables: an order paid online can still have a card in the panel.
Cart paidWith(Cart cart, PaymentType type)
{
    cart.payments = {CartPayment{.timestamp = cart.timestamp, .type = type, .amount = cart.totalDue()}};
    return cart;
}

// Today's orders as the test sets them; loading until it does.
class TestOrders : public TablesStateNotifier<AsyncValue<QList<Cart>>> {};
// The scene's todaysOrdersProvider watches this one, so setting it reaches an open screen as a
// change of the day's orders would.
const NotifierProvider<TestOrders> testOrdersProvider;

// The till's moves, as the tables ask for them.
struct TillRecord {
    // Plain text in the order of the calls, such as "reset new" and then "seat d1", so that
    // comparing the list checks the sequence too.
    QStringList calls;
    // Empty until a payment starts, which tells "no payment" apart from a payment of zero.
    std::optional<double> paid;
    // When set, opening an order to pay throws with this message.
    std::optional<QString> failOpenWith;
};

struct TablesScene {
    explicit TablesScene(std::optional<Register> till = std::nullopt, QList<Layout> plans = {kDining, kTerrace})
    {
        // The motion setting and the locale come before the widgets are built, as the expected
        // texts, such as "$12.50" and "10:00 AM", depend on the locale.
        ReducedMotion::setOverride(true);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::NewZealand));
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // The overrides capture this scene and point at its members, so the scene must stay where
        // it was built. The clock's shared pointer has a deleter that does nothing, because the
        // clock is a member and not the container's to free.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            layoutsListProvider.overrideWithValue(LayoutsSnapshot{.layouts = plans}),
            todaysOrdersProvider.overrideWith([](Ref& ref) { return ref.watch(testOrdersProvider); }),
            registerOrNullProvider.overrideWithValue(till),
            tablesNavigationProvider.overrideWithValue(TablesNavigation{
                .goInArea = [this](const QString& name) { routes.append(name); }}),
            tablesTillProvider.overrideWithValue(TablesTill{
                .resetCurrentCart = [this](std::optional<QString> id) -> QCoro::Task<void> {
                    // No id stands for a fresh cart and is recorded as "reset new".
                    record.calls.append("reset " + id.value_or("new"));
                    co_return;
                },
                .setTable = [this](RestaurantTable table) -> QCoro::Task<void> {
                    record.calls.append("seat " + table.id);
                    co_return;
                },
                .openToPay = [this](QString id) -> QCoro::Task<double> {
                    // Recorded before the possible throw, so a failed attempt shows in the calls
                    // as well.
                    record.calls.append("open to pay " + id);
                    if (record.failOpenWith)
                        throw AppException(*record.failOpenWith);
                    // A fixed balance that matches none of the orders paid in these tests, so
                    // finding it in the record proves that the amount came from here and not from
                    // the panel's copy.
                    co_return 17.5;
                },
                .startPayment = [this](QWidget*, double balance) -> QCoro::Task<void> {
                    record.paid = balance;
                    co_return;
                },
            }),
        });
        window.resize(1280, 800);
        window.show();
    }
    ~TablesScene()
    {
        // The screen goes first because it was built on the container. Deleting it also takes it
        // out of the window's children, so the window does not delete it again. The container
        // follows while the clock and the record that its overrides use are still alive.
        delete screen;
        container.reset();
        ReducedMotion::setOverride(std::nullopt);
        QLocale::setDefault(locale);
    }

    // Works before and after open. Called before, the screen starts with its orders; called after,
    // the open screen has to update itself.
    void setOrders(QList<Cart> carts)
    {
        container->read(testOrdersProvider.notifier()).set(AsyncValue<QList<Cart>>::data(std::move(carts)));
        settle();
    }
    // Meant for one call per scene, as the destructor deletes only the screen stored last.
    TablesViewScreen& open()
    {
        screen = new TablesViewScreen(*container, {}, &window);
        // The window has no layout, so the screen takes its size once, here. A test that wants
        // another width resizes the window before it calls open.
        screen->resize(window.size());
        screen->show();
        settle();
        return *screen;
    }
    void settle()
    {
        // Drains what is already pending. Anything that may take longer, such as a panel opening
        // or closing, needs waitUntil.
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    // Looks through the whole window and passes over hidden panels, so one that has closed but
    // still exists does not count. Null means that no panel is open.
    TablePanel* panel()
    {
        for (TablePanel* shown : window.findChildren<TablePanel*>())
            if (shown->isVisible())
                return shown;
        return nullptr;
    }
    // The view over `carts` with table 1's panel open.
    TablePanel& panelOver(QList<Cart> carts)
    {
        // Orders go in before the screen opens, so the panel has them from the start and does not
        // show its checking state.
        setOrders(std::move(carts));
        open();
        return openPanel(kDining.tables[0]);
    }
    // Asks the screen directly instead of clicking the plan, so the plan need not be fitted yet.
    // The wait covers a panel that does not show at once, and settling then brings its labels up
    // to date.
    TablePanel& openPanel(const RestaurantTable& table)
    {
        screen->openTable(table);
        waitUntil([&] { return panel() != nullptr; });
        settle();
        return *panel();
    }
    // The click position comes from the view, so the table must be on the plan now shown and the
    // plan must be fitted. Tests wait for the fit before they call this.
    void tap(const QString& tableId)
    {
        LayoutPlanView* view = screen->floor()->planView();
        ASSERT_TRUE(view && view->fitted());
        QTest::mouseClick(view, Qt::LeftButton, {}, view->tableCentre(tableId).value().toPoint());
    }
    static QStringList texts(QWidget* root)
    {
        QStringList found;
        // Visibility is judged relative to the root, so labels count even if something above the
        // root is hidden. Leaving out empty labels lets a test compare the whole list, as is done
        // for the alert.
        for (const QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root) && !label->text().isEmpty())
                found.append(label->text());
        return found;
    }
    template <typename Condition>
    static bool waitUntil(Condition condition)
    {
        return test::waitUntil(condition);
    }

    // Initialised before the constructor's body changes the default, so it holds the earlier
    // default locale for the destructor to restore.
    const QLocale locale;
    // 11:20 on the day of the orders.
    test::FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(11, 20), QTimeZone("Pacific/Auckland"))};
    QStringList routes;
    TillRecord record;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    TablesViewScreen* screen = nullptr;
};

// References into a const list, so indexing does not detach it and they stay valid. They must
// stand below kDining, as globals of one source file are built in the order they are written.
const RestaurantTable& d1 = kDining.tables[0];
const RestaurantTable& d2 = kDining.tables[1];
const RestaurantTable& d3 = kDining.tables[2];

TEST(TablePanel, ShowsWhatGoesOnAtTheTableAndOffersItsMoves)
{
    struct Case {
        const char* name;
        QList<Cart> carts;
        QString line;
        QString owes;   // empty: not shown
        QStringList cardTitles;
        QString orderButton;
        // Filled stands for the main action: the order button has it as long as nothing at the
        // table is owed, and loses it once there is a bill to pay.
        bool orderButtonFilled;
        QString payButton;   // empty: none
    };
    // Owes 5.50 + 7.00 = 12.50. It began at 10:00 and the clock stands at 11:20, hence "1 h 20
    // min".
    const Cart tab = order("tab", d1, {line("Flat white", 5.5), line("Scone", 7)}, stamp(10, 0));
    const Cart second = order("second", d1, {line("Tea", 4)}, stamp(10, 30));
    // Once accepted, an online order owes its 9.00 and can be paid, but new items are not added to
    // it, so the button still offers a new order.
    Cart accepted = order("accepted", d1, {line("Pie", 9)}, stamp(10, 15));
    accepted.source = OrderSource::online;
    accepted.status = OrderStatus::accepted;
    const Cart waiting = waitingOnline(order("waiting", d1, {line("Soup", 11)}, stamp(11, 0)));
    const Cart paidOnline = paidWith(order("online", d1, {line("Cake", 6)}, stamp(9, 45)), PaymentType::online);
    // The two unpaid orders are given newest first, yet the cards start with the older one and the
    // sum is 12.50 + 4.00 = 16.50. The order paid online at 9:45 adds neither to the count nor to
    // the time: beside the tab the line still says 10:00, and alone it leaves the table free
    // without a card.
    const Case cases[] = {
        {"a free table", {}, "Free", "", {}, "New order here", true, ""},
        {"one unpaid order", {tab}, "1 order, since 10:00 AM (1 h 20 min)", "Owes $12.50", {"$12.50"}, "Add to order",
         false, "Pay the bill"},
        {"two unpaid orders", {second, tab}, "2 orders, since 10:00 AM (1 h 20 min)", "Owes $16.50",
         {"$12.50", "$4.00"}, "Add to order", false, "Pay the first order"},
        {"an accepted online order is no tab", {accepted}, "1 order, since 10:15 AM (1 h 5 min)", "Owes $9.00",
         {"$9.00"}, "New order here", false, "Pay the bill"},
        {"a waiting online order alone", {waiting}, "1 order, since 11:00 AM (20 min)", "", {"New order"},
         "New order here", true, ""},
        {"paid online beside an unpaid order", {paidOnline, tab}, "1 order, since 10:00 AM (1 h 20 min)",
         "Owes $12.50", {"$12.50", "Paid online"}, "Add to order", false, "Pay the bill"},
        {"paid online alone", {paidOnline}, "Free", "", {}, "New order here", true, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TablesScene scene;
        TablePanel& panel = scene.panelOver(row.carts);
        const QStringList shown = TablesScene::texts(&panel);
        EXPECT_TRUE(shown.contains("Table 1"));
        EXPECT_TRUE(shown.contains(row.line)) << shown.join(" | ").toStdString();
        // The label exists even when nothing is owed and is only hidden, so its visibility is what
        // gets checked.
        EXPECT_EQ(panel.findChild<QLabel*>("table-panel-owes")->isVisibleTo(&panel), !row.owes.isEmpty());
        if (!row.owes.isEmpty())
            EXPECT_TRUE(shown.contains(row.owes));
        QStringList titles;
        for (const TableOrderCard* card : panel.cards())
            titles.append(card->title());
        EXPECT_EQ(titles, row.cardTitles);
        EXPECT_EQ(shown.contains("Nothing ordered at this table."), row.cardTitles.isEmpty());
        EXPECT_EQ(panel.orderButton()->text(), row.orderButton);
        // A button without the property counts as filled; only "outlined" marks the weaker style.
        EXPECT_EQ(panel.orderButton()->property("variant").toString() != "outlined", row.orderButtonFilled);
        // The panel has no pay button at all when there is nothing to pay, and a null one is read
        // as the row's empty text.
        EXPECT_EQ(panel.payButton() ? panel.payButton()->text() : QString(), row.payButton);
        EXPECT_EQ(panel.closeButton()->toolTip(), "Close");
    }
}

TEST(TablePanel, ChecksOrdersFirstAndCardsListTheirLines)
{
    TablesScene scene;
    // No orders have been set, so the panel opens while they are still loading.
    scene.open();
    TablePanel& panel = scene.openPanel(d1);
    EXPECT_TRUE(TablesScene::texts(&panel).contains("Checking orders"));
    EXPECT_NE(panel.findChild<QWidget*>("table-panel-spinner"), nullptr);

    QList<CartItem> eight;
    for (int i = 1; i <= 8; ++i)
        eight.append(line(QString("Dish %1").arg(i), 2));
    // The first five dishes plus the eggs make six lines, the longest order that this test expects
    // to see listed in full.
    QList<CartItem> six = eight.mid(0, 5);
    six.append(line("Eggs", 3, 2));
    Cart online = waitingOnline(order("waiting", d1, {line("Soup", 11)}, stamp(11, 0)));
    scene.setOrders({order("eight", d1, eight, stamp(9, 0)), order("six", d1, six, stamp(9, 30)), online});
    const QList<TableOrderCard*> cards = panel.cards();
    ASSERT_EQ(cards.size(), 3);
    // Waiting orders come first, with their note; then the open orders oldest first.
    EXPECT_EQ(cards[0]->kind(), TableOrderCard::Kind::waiting);
    EXPECT_EQ(cards[0]->note(), "Waiting to be accepted. Tap to accept it in Orders.");
    // Six lines fit, but eight are cut to five and a count of the rest: 8 - 5 = 3.
    EXPECT_EQ(cards[1]->lines(), (QStringList{"Dish 1", "Dish 2", "Dish 3", "Dish 4", "Dish 5", "and 3 more"}));
    EXPECT_EQ(cards[2]->lines(), (QStringList{"Dish 1", "Dish 2", "Dish 3", "Dish 4", "Dish 5", "2 x Eggs"}));
    EXPECT_TRUE(TablesScene::texts(cards[1]).contains("9:00 AM"));

    // Another order at the table adds its card; the cards shown stay the same widgets.
    const Cart eightOrder = order("eight", d1, eight, stamp(9, 0));
    const Cart sixOrder = order("six", d1, six, stamp(9, 30));
    // The same orders in newly built carts: the cards must be matched by content, since the
    // comparison below is of widget pointers.
    scene.setOrders({eightOrder, sixOrder, online});
    ASSERT_EQ(panel.cards(), cards);
    scene.setOrders({eightOrder, sixOrder, online, order("tea", d1, {line("Tea", 4)}, stamp(10, 0))});
    ASSERT_EQ(panel.cards().size(), 4);
    EXPECT_EQ(panel.cards().mid(0, 3), cards);
    // Tea began at 10:00, after the other open orders, so its card goes last; the waiting order
    // stays in front although it came in at 11:00.
    EXPECT_EQ(panel.cards()[3]->lines(), QStringList{"Tea"});

    // A tap on the waiting order leads to the orders screen.
    QTest::mouseClick(cards[0], Qt::LeftButton);
    ASSERT_TRUE(TablesScene::waitUntil([&] { return scene.routes == QStringList{"carts"}; }));
    // A waiting order is not opened at the till, so no cart is reset.
    EXPECT_TRUE(scene.record.calls.isEmpty());
}

TEST(TablePanel, EachMoveClosesThePanelThenSeatsOpensOrPaysAtTheTill)
{
    // The rows list the newer order first, so "the first order" and "the tab" have to be found by
    // start time, not by position.
    const Cart older = order("older", d1, {line("Flat white", 5.5)}, stamp(10, 0));
    const Cart newer = order("newer", d1, {line("Tea", 4)}, stamp(10, 30));
    struct Case {
        const char* name;
        QList<Cart> carts;
        std::function<void(TablePanel&)> press;
        QStringList calls;
        QStringList routes;
        std::optional<double> paid;
    };
    const auto orderButton = [](TablePanel& panel) { panel.orderButton()->click(); };
    // For a new order the cart is reset before the table is set on it. Paying opens the order at
    // the till without leaving for another screen, and closing touches nothing.
    const Case cases[] = {
        {"new order here", {}, orderButton, {"reset new", "seat d1"}, {"home"}, std::nullopt},
        {"add to the tab", {newer, older}, orderButton, {"reset older"}, {"home"}, std::nullopt},
        {"open the second order", {newer, older},
         [](TablePanel& panel) { QTest::mouseClick(panel.cards()[1], Qt::LeftButton); }, {"reset newer"}, {"home"},
         std::nullopt},
        {"pay the first order", {newer, older}, [](TablePanel& panel) { panel.payButton()->click(); },
         {"open to pay older"}, {}, 17.5},
        {"close", {older}, [](TablePanel& panel) { panel.closeButton()->click(); }, {}, {}, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TablesScene scene;
        TablePanel& panel = scene.panelOver(row.carts);
        row.press(panel);
        ASSERT_TRUE(TablesScene::waitUntil([&] { return scene.panel() == nullptr; }));
        // The move may go on after the panel has gone, so the remaining events run before the
        // record is read.
        scene.settle();
        EXPECT_EQ(scene.record.calls, row.calls);
        EXPECT_EQ(scene.routes, row.routes);
        EXPECT_EQ(scene.record.paid, row.paid);
        // In these rows a call to the till means that the sale came from d1, and the table is
        // remembered; a plain close leaves it unset.
        const bool atTheTable = !row.calls.isEmpty();
        EXPECT_EQ(scene.container->read(openedFromTablesProvider), atTheTable ? std::optional<QString>("d1") : std::nullopt);
    }
}

TEST(TablesView, BadgesTheTablesAndCountsThoseInUse)
{
    TablesScene scene;
    TablesViewScreen& screen = scene.open();
    TablesFloor* floor = screen.floor();
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(screen.appBar()->title(), "Tables");
    EXPECT_EQ(screen.sellButton()->text(), "Sell");
    EXPECT_TRUE(floor->findChild<QLabel*>("tables-legend-checking")->isVisibleTo(floor));

    // The rows share one scene, so each one also checks that the badges of the row before it are
    // gone.
    struct Case {
        const char* name;
        QList<Cart> carts;
        QString count;
        QHash<QString, QString> badges;
    };
    // An order paid in cash leaves its table free. In the last row d2 has a waiting order and one
    // of 6.00: the badge says "New order" instead of the amount, and the table counts once, giving
    // 2 and not 3.
    const Case cases[] = {
        {"no counted cart", {paidWith(order("cash", d1, {line("Tea", 4)}, stamp(9, 0)), PaymentType::cash)},
         "All tables free", {}},
        {"one table", {order("a", d1, {line("Tea", 4)}, stamp(9, 0))}, "1 table in use", {{"d1", "$4.00"}}},
        {"a waiting online order wins over the amount and counts once",
         {order("a", d1, {line("Tea", 4)}, stamp(9, 0)), waitingOnline(order("w", d2, {line("Pie", 9)}, stamp(9, 5))),
          order("b", d2, {line("Cake", 6)}, stamp(9, 10))},
         "2 tables in use", {{"d1", "$4.00"}, {"d2", "New order"}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        scene.setOrders(row.carts);
        EXPECT_EQ(floor->legendCount()->text(), row.count);
        EXPECT_FALSE(floor->findChild<QLabel*>("tables-legend-checking")->isVisibleTo(floor));
        QHash<QString, QString> badges;
        // Goes over all of the plan's tables, so a badge on a table that the row does not name
        // fails as well.
        for (const RestaurantTable& table : kDining.tables)
            if (const std::optional<PlanBadge> badge = floor->planView()->badge(table.id))
                badges.insert(table.id, badge->text);
        EXPECT_EQ(badges, row.badges);
    }
}

TEST(TablesView, ShowsThePlansWithTablesOneAtATime)
{
    {
        TablesScene scene(std::nullopt, {kBar});
        TablesViewScreen& screen = scene.open();
        EXPECT_TRUE(TablesScene::texts(&screen).contains("No tables yet. Draw them under Sales, Setup, Tables."));
        EXPECT_EQ(screen.floor()->planView(), nullptr);
    }
    {
        // Only one plan is left once the bar is passed over, so there is nothing to choose between
        // and no chips appear.
        TablesScene scene(std::nullopt, {kBar, kDining});
        TablesViewScreen& screen = scene.open();
        EXPECT_EQ(screen.floor()->planChip(0), nullptr);
        EXPECT_EQ(screen.floor()->planView()->plan().id, "dining");
    }
    TablesScene scene(std::nullopt, {});
    TablesViewScreen& screen = scene.open();
    TablesFloor& floor = *screen.floor();
    // Chips are numbered over the plans that have tables: dining 0, terrace 1, courtyard 2. The
    // bar stands second in the list but takes no number.
    floor.setData(LayoutsSnapshot{.layouts = {kDining, kBar, kTerrace, kCourtyard}});
    ASSERT_NE(floor.planChip(2), nullptr);
    EXPECT_EQ(floor.planChip(2)->text(), "Courtyard");
    QTest::mouseClick(floor.planChip(2), Qt::LeftButton);
    EXPECT_EQ(floor.planView()->plan().id, "court");
    EXPECT_TRUE(floor.planChip(2)->isChecked());
    // A plan deleted elsewhere: the list no longer reaches the third, so the first shows.
    floor.setData(LayoutsSnapshot{.layouts = {kDining, kTerrace}});
    EXPECT_EQ(floor.shownPlan(), 0);
    EXPECT_EQ(floor.planView()->plan().id, "dining");
    EXPECT_TRUE(floor.planChip(0)->isChecked());
}

TEST(TablesView, ATapOpensTheTablesPanelAndSellGoesToTheTill)
{
    TablesScene scene;
    // An empty list still counts as loaded, unlike a scene in which no orders were set.
    scene.setOrders({});
    TablesViewScreen& screen = scene.open();
    EXPECT_TRUE(scene.container->read(landedOnTablesProvider));
    // The plan is fitted some time after the screen shows, and the tap needs the final positions.
    ASSERT_TRUE(TablesScene::waitUntil([&] { return screen.floor()->planView()->fitted(); }));
    scene.tap("d2");
    ASSERT_TRUE(TablesScene::waitUntil([&] { return scene.panel() != nullptr; }));
    EXPECT_EQ(scene.panel()->table().id, "d2");
    scene.panel()->closeButton()->click();

    // Set by hand so that the check below sees Sell clear it: a sale begun that way belongs to no
    // table.
    scene.container->read(openedFromTablesProvider.notifier()).set(QString("d1"));
    screen.sellButton()->click();
    EXPECT_EQ(scene.routes, QStringList{"home"});
    EXPECT_EQ(scene.container->read(openedFromTablesProvider), std::nullopt);
}

TEST(TablesView, AfterAPaidSaleTheTablesPanelOpensAgainOnlyWhileItHasOrders)
{
    for (const bool ordersLeft : {true, false}) {
        SCOPED_TRACE(ordersLeft ? "orders left" : "nothing left");
        TablesScene scene;
        // Orders and the table to reopen are both in place before the screen opens, because it
        // acts on them as it starts.
        scene.setOrders(ordersLeft ? QList<Cart>{order("left", d3, {line("Tea", 4)}, stamp(9, 0))} : QList<Cart>{});
        scene.container->read(reopenTableProvider.notifier()).set(QString("d3"));
        scene.open();
        scene.settle();
        // The request is used up in both cases, so a later visit to the screen does not open the
        // panel again.
        EXPECT_EQ(scene.container->read(reopenTableProvider), std::nullopt);
        EXPECT_EQ(scene.panel() != nullptr, ordersLeft);
        if (ordersLeft)
            EXPECT_EQ(scene.panel()->table().id, "d3");
    }
}

TEST(TablesView, TheRegisterMenuSwitchesOpeningOnTablesWhereTheSiteHasARegister)
{
    {
        // Without a register there is no setting to switch, so the menu is missing altogether.
        TablesScene scene;
        EXPECT_EQ(scene.open().registerMenu(), nullptr);
    }
    Register front{.id = "r1", .name = "Front"};
    front.opensOnTables = true;
    TablesScene scene(front);
    TablesViewScreen& screen = scene.open();
    ASSERT_NE(screen.registerMenu(), nullptr);
    EXPECT_EQ(screen.registerMenu()->toolTip(), "More");
    const QAction* entry = screen.opensOnTablesEntry();
    EXPECT_EQ(entry->text(), "Front opens on Tables");
    EXPECT_TRUE(entry->isCheckable());
    EXPECT_TRUE(entry->isChecked());
}

TEST(TablesView, PayStartsThePaymentForWhatTheOrderOwesOnceOpenAndSaysWhenItCannotOpen)
{
    const Cart older = order("older", d1, {line("Flat white", 5.5)}, stamp(10, 0));
    TablesScene scene;
    scene.setOrders({older});
    TablesViewScreen& screen = scene.open();
    // Returns once the whole payment flow is over, so the record can be read right away.
    test::runTask(screen.pay(older));
    EXPECT_EQ(scene.record.calls, QStringList{"open to pay older"});
    // What the till read when it opened the order, not what the panel had.
    EXPECT_EQ(scene.record.paid, 17.5);
    EXPECT_EQ(scene.container->read(openedFromTablesProvider), std::optional<QString>("d1"));

    // A new record also clears the calls and the paid amount of the first payment, so an empty
    // amount below means that no payment started this time.
    scene.record = TillRecord{.failOpenWith = QString("Order #older was not found.")};
    // Kept running instead of awaited, as it cannot finish until the alert is answered, and that
    // happens further down.
    QCoro::Task<void> paying = screen.pay(older);
    AlertDialog* alert = nullptr;
    ASSERT_TRUE(TablesScene::waitUntil([&] { return (alert = scene.window.findChild<AlertDialog*>()) != nullptr; }));
    EXPECT_EQ(TablesScene::texts(alert), (QStringList{"Could not open the order", "Order #older was not found."}));
    // The first payment had left d1 here; a failed opening takes it back.
    EXPECT_EQ(scene.container->read(openedFromTablesProvider), std::nullopt);
    EXPECT_EQ(scene.record.paid, std::nullopt);
    alert->defaultButton()->click();
    // The task works on the screen, so it has to end before the scene deletes it.
    test::runTask(std::move(paying));
}

TEST(TablesView, ScreenshotsOfTheViewAndAnOpenPanelInPaperAndDuskWideAndNarrow)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    const RestaurantTable& d5 = kDining.tables[4];
    // Three tables are in use: d1 with two open orders and a waiting one, d3 with a waiting one
    // only, and d5 with 19.50 owed.
    const QList<Cart> carts{
        order("a", d1, {line("Flat white", 5.5), line("Scone with jam and cream", 7), line("Orange juice", 6, 2)},
              stamp(10, 0)),
        order("b", d1, {line("Tea", 4)}, stamp(10, 40)),
        waitingOnline(order("w", d1, {line("Pumpkin soup", 11)}, stamp(11, 5))),
        waitingOnline(order("x", d3, {line("Pie", 9)}, stamp(11, 10))),
        order("c", d5, {line("Eggs benedict", 19.5)}, stamp(9, 30)),
    };
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            // A new scene for each width, so the screen is built at its final size under the theme
            // just installed.
            TablesScene scene(Register{.id = "r1", .name = "Front"});
            // The app's canvas behind the screen, as the shell has it.
            scene.window.setAutoFillBackground(true);
            QPalette palette = scene.window.palette();
            palette.setColor(QPalette::Window, PosTokensContext::of(&scene.window).canvas);
            scene.window.setPalette(palette);
            scene.window.resize(width, 800);
            scene.setOrders(carts);
            TablesViewScreen& screen = scene.open();
            ASSERT_TRUE(TablesScene::waitUntil([&] { return screen.floor()->planView()->fitted(); }));
            scene.settle();
            const QStringList shown = TablesScene::texts(&screen);
            EXPECT_TRUE(shown.contains("Tables"));
            EXPECT_TRUE(shown.contains("3 tables in use"));
            EXPECT_TRUE(shown.contains("New order waiting"));
            EXPECT_EQ(screen.floor()->planView()->badge("d5")->text, "$19.50");
            test::expectScreenshot(scene.window, QStringLiteral("tables_view_%1_%2").arg(preset).arg(width));

            TablePanel& panel = scene.openPanel(d1);
            const QStringList inPanel = TablesScene::texts(&panel);
            EXPECT_TRUE(inPanel.contains("Table 1"));
            // Orange juice counts twice: 5.50 + 7.00 + 12.00 + 4.00 = 28.50. The waiting soup of
            // 11.00 has a card, the third, but is not owed yet.
            EXPECT_TRUE(inPanel.contains("Owes $28.50"));
            EXPECT_EQ(panel.cards().size(), 3);
            test::expectScreenshot(scene.window, QStringLiteral("table_panel_%1_%2").arg(preset).arg(width));
            panel.closeButton()->click();
            scene.settle();
        }
    }
}

}  // namespace tablesview

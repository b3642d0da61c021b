/*
 * Drives the cart panel's table control, its note about a table's other orders and the removal of
 * a table, with simulated clicks in a shown window. TableScene joins a payment fixture, a floor of
 * two tables and a list of stored orders that the tests fill; a test stores its orders and sets
 * the current cart first, and the panel is built when first asked for. Dialogs and cart changes
 * arrive through the event loop, so steps wait for a visible result, often a snack bar text,
 * before the cart is checked. A last test measures the panel's layout at two widths in two themes.
 */
#include "features/payments/payment_fixture.h"
#include "floor_plans.h"
#include "right_edge.h"
#include "screen_check.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/pos/data/cart_remote_sync_queue.h"
#include "features/pos/services/carts_list_providers.h"
#include "features/pos/services/table_bill_providers.h"
#include "features/pos/ui/cart_list/cart_footer.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/pos/ui/cart_list/cart_table_actions.h"
#include "features/tables/services/shop_has_tables_provider.h"
#include "features/tables/ui/layout_plan_view.h"
#include "features/tables/ui/table_selection_dialog.h"
#include "utils/currency_formatter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Side by side on the plan, so each can be tapped.
RestaurantTable table(const QString& id, const QString& name, double x)
{
    RestaurantTable made;
    made.id = id;
    made.name = name;
    made.x = x;
    made.y = 400;
    return made;
}

const RestaurantTable t1 = table("t1", "T1", 200);

CartItem line(const QString& id, double price)
{
    CartItem made{.id = id, .name = id, .basePrice = price, .quantity = 1};
    // Cart totals go by price, which a stored line holds as its computed total. With quantity 1 it
    // equals the price given, so an order of one line at 12 owes 12.
    made.price = made.totalPrice();
    return made;
}

// An open order of table T1 owing `owed`, started at `at` (Auckland time).
Cart tableOrder(const QString& id, double owed, const QString& at)
{
    Cart order;
    order.id = id;
    order.timestamp = at;
    order.table = t1;
    order.customer = t1.name;
    order.items = {line(id + "-line", owed)};
    return order;
}

// The shown labels of a dialog, title first.
QStringList texts(QWidget* dialog)
{
    QStringList found;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        found.append(label->text());
    return found;
}

// A till whose floor has T1 and T2 and whose day's stored orders are `stored`, with the cart
// panel in a window.
struct TableScene {
    TableScene()
    {
        window.resize(420, 700);
        window.show();
    }

    std::vector<Override> overrides()
    {
        return {
            test::plansHolding({t1, table("t2", "T2", 320)}),
            todaysOrdersProvider.overrideWith(&tillTodaysOrders),
            cartsListStreamProvider.overrideWith([stored = stored](Ref&, const OrdersRange&) -> CartListStream {
                // The list is sent once, at the moment of listening, and later changes to it are
                // not announced, so storeOrders has to run before anything listens. Capturing the
                // shared pointer rather than the list lets orders stored after the fixture is
                // built be seen. The empty handle returned means there is nothing to release.
                return [stored](CartListListener listener) {
                    listener.onData(*stored);
                    return std::shared_ptr<void>();
                };
            }),
        };
    }

    // Stored, and known to the upload queue so that the cart service can open them.
    void storeOrders(const QList<Cart>& orders)
    {
        *stored = orders;
        for (const Cart& order : orders)
            test::runTask(fixture.container->read(cartRemoteSyncQueueProvider).enqueueUpsert(order));
    }
    // Before the cart service has read the cart.
    void makeCurrent(const Cart& cart)
    {
        // The write comes first; the wait then lets the fixture's cart catch up, so a test does
        // not act on the cart it held before. A failed ASSERT_TRUE leaves only this helper, and
        // the calling test goes on.
        test::runTask(fixture.container->read(currentCartLocalRepositoryProvider).setCart(cart));
        ASSERT_TRUE(fixture.cartBecomes([&cart](const Cart& now) { return now == cart; }));
    }
    CartListScreen& panel()
    {
        // Built on first use, after the test has stored orders, set the cart and perhaps resized
        // the window. The window is its parent and deletes it.
        if (!m_panel) {
            m_panel = new CartListScreen(*fixture.container,
                                         CartListScreen::Inputs{.onItemTap = [](const CartItem&) {},
                                                                .onOpenHistory = [](const QString&) {}},
                                         &window);
            m_panel->resize(window.size());
            m_panel->show();
        }
        return *m_panel;
    }
    void chooseTable(const QString& id)
    {
        // Follows the cashier's path: the table control opens the dialog, and a click lands on the
        // table's centre in the plan. Each widget is waited for, and the plan has to be fitted
        // first, since a centre taken earlier could lie elsewhere once the plan is scaled.
        CartTableControl* control = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (control = panel().findChild<CartTableControl*>()) != nullptr; }));
        control->click();
        TableSelectionDialog* dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<TableSelectionDialog*>()) != nullptr; }));
        // Tapped on the plan once it is fitted.
        std::optional<QPointF> at;
        ASSERT_TRUE(test::waitUntil([&] {
            return dialog->planView() && dialog->planView()->fitted() && (at = dialog->planView()->tableCentre(id));
        }));
        // Read before the click, which changes the selection and may close the dialog.
        selectedInDialog = dialog->planView()->selectedTableId();
        QTest::mouseClick(dialog->planView(), Qt::LeftButton, {}, at->toPoint());
    }
    AlertDialog* shownAlert()
    {
        // An alert that has been answered can still be a child of the window until it is deleted,
        // so being found is not enough; it has to be visible.
        for (AlertDialog* alert : window.findChildren<AlertDialog*>())
            if (alert->isVisible())
                return alert;
        return nullptr;
    }
    QString snackText()
    {
        auto* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }

    // Must stay above fixture. Members are initialised in this order, and the fixture's
    // initializer calls overrides(), which copies this pointer.
    std::shared_ptr<QList<Cart>> stored = std::make_shared<QList<Cart>>();
    std::optional<QString> selectedInDialog;   // the table the choice showed selected
    test::PaymentFixture fixture{{test::openRegister()}, std::nullopt, overrides()};
    // Declared after the fixture so that it is destroyed first, and with it the panel and dialogs,
    // which were given the fixture's container.
    QWidget window;
    CartListScreen* m_panel = nullptr;
};

TEST(CartTableActions, ChoosingTheTableWhoseOnlyOpenOrderIsTheCurrentCartSetsItWithoutAsking)
{
    TableScene scene;
    Cart current = tableOrder("20260301090000#CURRENT1", 7, "2026-03-01T09:00:00.000+13:00");
    Cart storedCopy = current;
    storedCopy.items.append(line("cake", 6));   // the cloud's older copy; the till's own counts
    scene.storeOrders({storedCopy});
    scene.makeCurrent(current);

    // The stored copy has the cart's id, so it is the same order and not another one at the table:
    // it would owe 13 against the cart's 7, and still nothing is asked.
    scene.chooseTable("t1");
    EXPECT_EQ(scene.selectedInDialog, std::optional<QString>("t1"));
    ASSERT_TRUE(test::waitUntil([&] { return scene.snackText() == "Selected table: T1"; }));
    // Checked after the snack bar, which marks the end of the action; checked sooner, it would
    // pass before an alert had time to open.
    EXPECT_EQ(scene.shownAlert(), nullptr);
    EXPECT_EQ(scene.fixture.cart().id, current.id);
    EXPECT_EQ(scene.fixture.cart().table, t1);
}

TEST(CartTableActions, ATableWithAnOpenOrderOffersToOpenOrJoinItWhenTheCartMayGo)
{
    // Each case gives the cart in hand and the answer to the alert, then what should follow.
    // Accepting makes the cart the table's order, with the cart's lines added if there are any;
    // declining sets T1 on the cart, which keeps its own id. A cart with a discount goes the
    // declining way without an alert.
    struct Case {
        const char* name;
        QList<CartItem> lines;
        std::optional<double> discount;
        std::optional<bool> answer;   // none: nothing is asked
        QStringList dialog;           // title, content, then the two buttons
        bool becomesTheTablesOrder;
        const char* snack;
    };
    const QString title = "Table T1 has an order";
    const Case cases[] = {
        {"empty cart, opened", {}, std::nullopt, true,
         {title, "It owes $12.00. Open it to add to it, or start another order at this table.", "Start another order",
          "Open table T1's order"},
         true, "Table T1's order"},
        {"empty cart, another order", {}, std::nullopt, false,
         {title, "It owes $12.00. Open it to add to it, or start another order at this table.", "Start another order",
          "Open table T1's order"},
         false, "Selected table: T1"},
        {"lines, joined", {line("tea", 4)}, std::nullopt, true,
         {title, "It owes $12.00. Add these items to it, so the table has one bill, or keep this as a separate order.",
          "Keep separate", "Add to table T1's order"},
         true, "Added to table T1's order"},
        {"lines with a discount, never asked", {line("tea", 4)}, 10.0, std::nullopt, {}, false, "Selected table: T1"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TableScene scene;
        const Cart open = tableOrder("20260301080000#TABLEORD", 12, "2026-03-01T08:00:00.000+13:00");
        scene.storeOrders({open});
        Cart current = Cart::make(scene.fixture.clock);
        current.items = row.lines;
        current.discount = row.discount;
        scene.makeCurrent(current);

        scene.chooseTable("t1");
        EXPECT_EQ(scene.selectedInDialog, std::nullopt);   // a sale at no table yet
        if (row.answer) {
            ASSERT_TRUE(test::waitUntil([&] { return scene.shownAlert() != nullptr; }));
            AlertDialog* alert = scene.shownAlert();
            QStringList shown = texts(alert);
            shown << alert->cancelButton()->text() << alert->defaultButton()->text();
            EXPECT_EQ(shown, row.dialog);
            (*row.answer ? alert->defaultButton() : alert->cancelButton())->click();
        }
        ASSERT_TRUE(test::waitUntil([&] { return scene.snackText() == row.snack; })) << scene.snackText().toStdString();
        EXPECT_EQ(scene.shownAlert(), nullptr);
        const Cart now = scene.fixture.cart();
        EXPECT_EQ(now.table, t1);
        if (row.becomesTheTablesOrder) {
            EXPECT_EQ(now.id, open.id);
            // Opening leaves the order's one line (1 + 0); joining adds the tea to it (1 + 1).
            EXPECT_EQ(now.items.size(), open.items.size() + row.lines.size());
        } else {
            EXPECT_EQ(now.id, current.id);
        }
    }
}

TEST(CartTableActions, TheNoteCountsTheTablesOtherOrdersAndOpensTheOldest)
{
    TableScene scene;
    // Written by a till an hour behind: 09:50 at +12:00 is 10:50 at +13:00, so its text sorts
    // before the older order's and its instant after.
    const Cart newer = tableOrder("20260301095000#NEWER001", 12, "2026-03-01T09:50:00.000+12:00");
    const Cart older = tableOrder("20260301101000#OLDER001", 8.5, "2026-03-01T10:10:00.000+13:00");
    // Earliest of the three, but a submitted online order is neither counted nor opened: the note
    // says 2 orders and $20.50, which is 12.00 + 8.50 without these 30.
    Cart waiting = tableOrder("20260301094000#WAITING1", 30, "2026-03-01T08:40:00.000+13:00");
    waiting.source = OrderSource::online;
    waiting.status = OrderStatus::submitted;
    const Cart current = tableOrder("20260301110000#CURRENT1", 5, "2026-03-01T11:00:00.000+13:00");
    scene.storeOrders({newer, waiting, older});
    scene.makeCurrent(current);

    auto* note = new CartOtherOrdersNote(*scene.fixture.container, &scene.window);
    // No layout holds the note here, so it needs a size to be clicked. It is not shown by the test
    // either: it starts hidden, and the wait below ends when it shows itself.
    note->resize(400, 60);
    ASSERT_TRUE(test::waitUntil([&] { return !note->isHidden(); }));
    EXPECT_EQ(note->objectName(), "cart-other-orders");
    EXPECT_EQ(note->text(), "Table T1 has 2 other orders: $20.50");
    EXPECT_EQ(CartOtherOrdersNote::textFor(t1, {newer}, CurrencyFormatter()), "Table T1 has another order: $12.00");

    QTest::mouseClick(note, Qt::LeftButton);
    ASSERT_TRUE(scene.fixture.cartBecomes([&](const Cart& now) { return now.id == older.id; }));
    // The opened order is the till's own now; the one it left was never stored.
    ASSERT_TRUE(test::waitUntil([&] { return note->text() == "Table T1 has another order: $12.00"; }))
        << note->text().toStdString();
}

TEST(CartTableActions, RemovingTheTableAsksAndClearsACustomerNameThatWasTheTables)
{
    struct Case {
        const char* customer;
        bool remove;
        std::optional<QString> customerAfter;
    };
    // The name goes only when it equals the table's and the removal is confirmed: T1 is cleared,
    // Sam stays, and a T1 whose table was kept stays.
    const Case cases[] = {{"T1", true, std::nullopt}, {"Sam", true, QString("Sam")}, {"T1", false, QString("T1")}};
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.customer) + (row.remove ? ", removed" : ", kept"));
        TableScene scene;
        Cart current = tableOrder("20260301110000#CURRENT1", 5, "2026-03-01T11:00:00.000+13:00");
        current.customer = QString(row.customer);
        scene.makeCurrent(current);
        ProviderContainer& container = *scene.fixture.container;
        container.read(openedFromTablesProvider.notifier()).set(QString("t1"));

        bool done = false;
        // The removal stops at its alert, so it cannot be waited for in one call: the test has to
        // click a button while the coroutine is suspended, and done tells when it has finished.
        // The coroutine takes what it needs as parameters, which live in its frame, unlike
        // captures, which live in the lambda object.
        const auto remove = [](bool& finished, QWidget* at, ProviderContainer& till, Cart cart) -> QCoro::Task<void> {
            QCoro::Task<void> removing = removeCartFromTable(at, till, std::move(cart));
            co_await std::move(removing);
            finished = true;
        };
        QCoro::Task<void> removing = remove(done, &scene.panel(), container, current);
        ASSERT_TRUE(test::waitUntil([&] { return scene.shownAlert() != nullptr; }));
        AlertDialog* alert = scene.shownAlert();
        EXPECT_EQ(texts(alert), (QStringList{"Remove from table T1?",
                                             "The order stays as it is, with no table. It no longer shows on table T1."}));
        EXPECT_EQ(alert->defaultButton()->text(), "Remove");
        EXPECT_EQ(alert->cancelButton()->text(), "Keep on table T1");
        (row.remove ? alert->defaultButton() : alert->cancelButton())->click();
        ASSERT_TRUE(test::waitUntil([&] { return done; }));

        const Cart now = scene.fixture.cart();
        EXPECT_EQ(now.customer, row.customerAfter);
        EXPECT_EQ(now.table.has_value(), !row.remove);
        EXPECT_EQ(container.read(openedFromTablesProvider).has_value(), !row.remove);
        EXPECT_EQ(scene.snackText(), row.remove ? "Removed from table T1" : "");
    }
}

// The till's side panel is about 300 wide: with a table chosen, Send joins Pay, and the panel
// still shows every price, the tax, the total and the add buttons inside its width.
TEST(CartTableActions, WithATableChosenThePanelKeepsItsPricesAndTotalsInItsWidth)
{
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        // Declared and installed before the scene, so the widgets are created under the theme and
        // the scene is gone before the controller is.
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {300, 420}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            TableScene scene;
            test::paintCanvas(scene.window, PosTokensContext::of(&scene.window).canvas);
            scene.window.resize(width, 700);
            Cart current = Cart::make(scene.fixture.clock);
            current.items = {line("Flat white", 4.5), line("Blueberry muffin", 6)};
            scene.makeCurrent(current);
            scene.panel().resize(scene.window.size());
            scene.chooseTable("t1");
            ASSERT_TRUE(test::waitUntil([&] { return scene.snackText() == "Selected table: T1"; }));
            for (SnackBar* bar : scene.window.findChildren<SnackBar*>())
                bar->dismiss();
            ASSERT_TRUE(test::waitUntil([&] {
                CartFooter* footer = scene.panel().footer();
                return footer && footer->sendButton()->isVisibleTo(&scene.window);
            }));
            QApplication::processEvents();

            EXPECT_EQ(test::cutAtTheRight(scene.window), QStringList{});
            const auto shown = [&](const QString& text) {
                // The first label or button with this exact text decides the answer, so a hidden
                // one ahead of a visible one gives false. Its right edge is mapped to the window,
                // whose left edge is 0, and may be at most the window's width.
                for (QWidget* widget : scene.panel().findChildren<QWidget*>()) {
                    const auto* label = qobject_cast<QLabel*>(widget);
                    const auto* button = qobject_cast<QAbstractButton*>(widget);
                    if ((label && label->text() == text) || (button && button->text() == text))
                        return widget->isVisibleTo(&scene.window)
                               && widget->mapTo(&scene.window, QPoint(widget->width(), 0)).x() <= width;
                }
                return false;
            };
            // The lines add up to 4.50 + 6.00 = 10.50, and the tax contained in that at 15 % is
            // 10.50 × 15 / 115 = 1.37 after rounding.
            for (const char* text : {"$4.50", "$6.00", "Tax (included)", "$1.37", "Cart Total", "$10.50", "+ Note",
                                     "+ Discount", "Table T1", "Pay $10.50"})
                EXPECT_TRUE(shown(QString::fromUtf8(text))) << text;
            EXPECT_EQ(scene.fixture.cart().table, t1) << "the table is stored with the cart";
            test::expectScreenshot(scene.window, QStringLiteral("cart_panel_table_%1_%2").arg(preset).arg(width));

            // A table with a long name is cut in the header, whole in its tooltip.
            RestaurantTable courtyard = table("t9", "Courtyard by the fountain", 500);
            Cart seated = scene.fixture.cart();
            seated.table = courtyard;
            scene.makeCurrent(seated);
            auto* control = scene.panel().findChild<CartTableControl*>();
            ASSERT_TRUE(test::waitUntil([&] { return control->toolTip() == "Table Courtyard by the fountain"; }));
            QApplication::processEvents();
            EXPECT_EQ(test::cutAtTheRight(scene.window), QStringList{});
            EXPECT_TRUE(control->text().endsWith(QStringLiteral("…"))) << control->text().toStdString();
            EXPECT_TRUE(shown("$10.50"));
        }
    }
}

}  // namespace

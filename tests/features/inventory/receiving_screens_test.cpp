/*
 * Drives the delivery receiving screens with clicks, typed keys and swipes, then checks what the
 * page shows, what the till's local store holds and what reaches DynamoDB Local. The fixture owns
 * the table, the router and the window, and its till() builds a device whose container takes its
 * router, products, tax, forms and file picker from the fixture. Fields such as model and unsetAi
 * must be set before till() is called, because it looks at them once. Work on a till lands in its
 * local store and a queue, so checks against the table come after sendAll(). Screens are made by
 * hand and put in the window, while the router records where the app went. Most waits poll a
 * condition, since saves, sheets and posts finish on the event loop.
 */
#include "dynamo_table.h"
#include "exif_jpeg.h"
#include "fake_lambda_service.h"
#include "inventory_till.h"
#include "refusing_outbox.h"
#include "right_edge.h"
#include "screen_check.h"
#include "signed_in_session.h"
#include "unset_ai.h"

#include "base/async/shared_result.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/collapsible_section.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/session/app_config.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/ai/services/ai_gateway_llm_provider.h"
#include "features/ai/services/llm_provider.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/supplier_checks.h"
#include "features/inventory/services/receiving/invoice_reader.h"
#include "features/inventory/ui/receiving/delivery_line_sheet.h"
#include "features/inventory/ui/receiving/invoice_check_sheet.h"
#include "features/inventory/ui/receiving/receive_screen.h"
#include "features/inventory/ui/receiving/receive_session_screen.h"
#include "features/inventory/ui/receiving/receiving_link.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "features/labels/labels_module.h"
#include "features/labels/model/shelf_ticket.h"
#include "features/products/data/products_cached_repository.h"
#include "routing/app_route.h"
#include "routing/app_route_table.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "utils/currency_formatter.h"
#include "utils/dynamo_attributes.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using test::waitUntil;

// The cost is per base unit, here a gram: the default 0.002 is $2.00 a kilogram, although the item
// is shown in kilograms.
StockItem itemOf(QString id, QString name, std::optional<double> cost = 0.002)
{
    StockItem item;
    item.id = std::move(id);
    item.name = std::move(name);
    item.baseUnit = BaseUnit::g;
    item.displayUnit = DisplayUnit::kg;
    item.typedCost = cost;
    return item;
}

// Quantity and cost are both in the item's base unit, so 5000 at 0.002 is a line of $10.00 before
// tax. The rate of 15 agrees with the flat rate that till() puts in the container.
PurchaseLine lineOf(QString id, QString itemId, double qty, double cost)
{
    return PurchaseLine{.id = std::move(id), .itemId = std::move(itemId), .qtyBase = qty, .unitCost = cost, .taxRate = 15};
}

// A till of site s1 over DynamoDB Local with the screens' router, products and a flat 15 % tax.
class ReceivingScreens : public testing::Test {
protected:
    test::TestTable table;
    // Owned here and lent to the container of a till, so it has to outlive each till made in a
    // test.
    std::unique_ptr<Router> router;
    // This id is also the id of the muffin mix stock item in deliveryOnItsPage, while flour has no
    // product. The label check counts on that difference.
    QList<Product> products{Product{.id = "muffin", .name = "Muffin", .price = 4.5}};
    // Left null, the container keeps its own model provider. A test that wants another one sets it
    // before calling till().
    std::shared_ptr<LlmProvider> model;
    QStringList picked;
    int pickerOpened = 0;
    // The app's own model road over settings that name no model.
    std::unique_ptr<test::UnsetAi> unsetAi;
    // Declared last and so destroyed first: the screens it has taken as children go while the
    // router and the table still exist.
    QWidget window;

    // May be called twice in one test with different users; both tills then share the table, the
    // site and the router.
    std::unique_ptr<test::InventoryTill> till(const QString& user = QStringLiteral("u1"))
    {
        auto made = std::make_unique<test::InventoryTill>(
            table.endpoint(), table.name(), "s1", user, [this](DocumentDatabase&, const Clock&, std::vector<Override>& more) {
                // The deleter does nothing because the unique_ptr of the fixture owns the router.
                // With an ordinary shared_ptr the first container to go would delete it, and the
                // fixture would delete it again.
                more.push_back(appRouterProvider.overrideWith([this](Ref&) {
                    return std::shared_ptr<Router>(router.get(), [](Router*) {});
                }));
                labelsModule.addOverrides(more);  // the delivery's "Print labels"
                more.push_back(taxRatesProvider.overrideWithValue(std::make_shared<TaxRates>(15, TaxRates::CategoryRates{})));
                // The list is copied when the provider runs, not when the till is made, so the
                // caller gets its own copy of the products.
                more.push_back(productsListFutureProvider.overrideWith(
                    [this](Ref&) -> QCoro::Task<QList<Product>> { co_return QList<Product>(products); }));
                more.push_back(formsProvider.overrideWith(
                    [](Ref&) -> QCoro::Task<QList<FoodSafetyForm>> { co_return QList<FoodSafetyForm>{}; }));
                // Takes the place of the file dialog, which would wait for a person. It counts its
                // calls, so a test can prove that no file was asked for.
                more.push_back(pickInvoiceFilesProvider.overrideWith([this](Ref&) {
                    return PickInvoiceFiles([this](QWidget*) -> QCoro::Task<QStringList> {
                        ++pickerOpened;
                        co_return QStringList(picked);
                    });
                }));
                // Decided while the till is being built; a model set later would not reach this
                // container.
                if (model)
                    more.push_back(llmProviderProvider.overrideWith(
                        [this](Ref&) { return model; }));
                if (unsetAi)
                    more.push_back(unsetAi->credentials());
            });
        return made;
    }

    void SetUp() override
    {
        // The router starts on the receiving list, so popping or leaving a delivery pushed on top
        // of it leads back there.
        router = std::make_unique<Router>(appRouteTable(), RedirectFunction{}, notFoundScreen,
                                          QStringLiteral("/inventory/receive"));
        window.resize(1280, 900);
        // The checks use isVisible(), which is true for a child widget just when its ancestors are
        // shown too, so the window has to be on screen first.
        window.show();
    }

    // Hands the screen to the window, which then deletes it unless the test does so earlier.
    // Returning the same pointer lets a test create and show a screen in one expression.
    template <typename Screen>
    Screen* show(Screen* screen)
    {
        // A widget takes one layout, so the first call creates it and later calls reuse it. A
        // second screen shown without deleting the first shares the window with it.
        auto* layout = window.layout() ? window.layout() : new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        // Qt does not make a child visible at once when it joins a window already on screen, so it
        // is shown explicitly.
        screen->show();
        return screen;
    }
    // Counts what the table holds for site s1, not what the till has stored locally, so queued
    // writes must be sent before calling it.
    int countUnder(const QString& prefix)
    {
        return test::dynamoCall("Query", {{"TableName", table.name()},
                                          {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :sk)"},
                                          {"ExpressionAttributeValues", QJsonObject{{":pk", QJsonObject{{"S", "SITE#s1"}}},
                                                                                    {":sk", QJsonObject{{"S", prefix}}}}},
                                          {"ConsistentRead", true}})
            .value("Count")
            .toInt();
    }
    // Waits until the sheet is fully out and at rest, so that a click meets a button that is no
    // longer moving. After a timeout the result can be null, which is why callers assert it before
    // using it.
    BottomSheet* openSheet(const QString& name)
    {
        BottomSheet* sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            sheet = window.findChild<BottomSheet*>(name);
            return sheet && sheet->shown() == 1.0 && !sheet->sliding();
        }));
        return sheet;
    }
    // Looks the dialog up again on each poll, because it may not exist yet when the wait starts.
    // Callers assert the result, since it is null if the dialog never came.
    AlertDialog* openDialog(const QString& name)
    {
        AlertDialog* dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (dialog = window.findChild<AlertDialog*>(name)) && dialog->isVisible(); }));
        return dialog;
    }
    // A delivery of flour (L1, 5 kg) and, when asked, muffin mix (L2, 2 kg), open on its page
    // with Save delivery ready.
    std::pair<Purchase, ReceiveSessionScreen*> deliveryOnItsPage(test::InventoryTill& device, bool withMuffins)
    {
        // The ids given here are the ones the lines below refer to, so both items are stored
        // before the delivery names them.
        test::runTask(device.items().save(itemOf("flour", "Flour")));
        test::runTask(device.items().save(itemOf("muffin", "Muffin mix")));
        Purchase started = test::runTask(device.purchases().start({}));
        // 5000 g at 0.002 makes $10.00 of flour, and the optional 2000 g at 0.004 makes $8.00 of
        // muffin mix.
        started.lines = {lineOf("L1", "flour", 5000, 0.002)};
        if (withMuffins)
            started.lines.append(lineOf("L2", "muffin", 2000, 0.004));
        test::runTask(device.purchases().save(started));
        // The push gives the router a page to report and to leave; the widget itself is built on
        // the next line.
        router->pushNamed("inventoryReceiveSession", {{"id", started.id}});
        auto* screen = show(new ReceiveSessionScreen(*device.container, started.id));
        // The page loads its delivery asynchronously and working() is empty until then, so a test
        // that clicked straight away would press a button that is not ready.
        EXPECT_TRUE(waitUntil([&] { return screen->working() && screen->postButton()->isEnabled(); }));
        return {started, screen};
    }
};

TEST_F(ReceivingScreens, StartWithoutTheCloudListsTheDeliveryAsACardAndQueuesIt)
{
    auto device = till();
    // Offline before the page is built, so neither the list nor the new delivery can lean on the
    // cloud.
    device->goOffline();
    auto* screen = show(new ReceiveScreen(*device->container, {}));
    ASSERT_TRUE(waitUntil([&] { return screen->body() && screen->body()->empty()->isVisible(); }));
    // Taken just before the delivery is started, so the later check measures what starting it adds
    // to the queue and not what was there already.
    const int before = device->pending();
    screen->receiveDelivery();
    BottomSheet* sheet = openSheet("receive-delivery-sheet");
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->findChild<QPushButton*>("receive-delivery-confirm"), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return router->topPage()->state.name == "inventoryReceiveSession"; }));
    const QString id = router->topPage()->state.pathParameter("id");
    // The list is still in the window beneath the new route, and it must pick up the new delivery
    // by itself, without being opened again.
    ASSERT_TRUE(waitUntil([&] { return screen->body() && screen->body()->card(id); }));
    EXPECT_EQ(screen->body()->card(id)->title()->text(), "Delivery");
    EXPECT_FALSE(screen->body()->empty()->isVisible());
    // One more entry in the queue, not several: starting a delivery is a single write waiting to
    // be sent.
    EXPECT_EQ(device->pending(), before + 1);
    EXPECT_TRUE(device->localPurchases().fetchOne(id));
}

TEST_F(ReceivingScreens, SavingTwoLinesBooksEachOnceAndTheReceivedDeliveryOpensReadOnly)
{
    auto device = till();
    const auto [started, screen] = deliveryOnItsPage(*device, true);
    QTest::mouseClick(screen->postButton(), Qt::LeftButton);
    // Called directly, so the guard has to be in the method and not just in a disabled button. The
    // count of two movements further down shows that the second call booked nothing.
    screen->postDelivery();  // a second press before the first ends
    AlertDialog* summary = openDialog("receive-summary");
    ASSERT_TRUE(summary);
    // The local copy is already received while the summary is still open, so the result does not
    // depend on the user pressing Done.
    EXPECT_EQ(device->localPurchases().fetchOne(started.id)->status, PurchaseStatus::received);
    QTest::mouseClick(summary->defaultButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router->location() == "/inventory/receive"; })) << "Done leaves the delivery";
    // Leaving the page is not the end of the post. Waiting for it here keeps sendAll() from
    // running while the post is still at work.
    ASSERT_TRUE(waitUntil([&] { return !screen->posting(); }));
    ASSERT_NO_FATAL_FAILURE(device->sendAll());
    EXPECT_EQ(countUnder("MOVEID#"), 2);
    // A movement's key is made of the delivery id and the line id, so the same line maps to the
    // same key however often it is posted.
    EXPECT_TRUE(table.item("SITE#s1", "MOVEID#" + started.id + "#L1"));
    EXPECT_TRUE(table.item("SITE#s1", "MOVEID#" + started.id + "#L2"));
    EXPECT_EQ(ddbToJson(*table.item("SITE#s1", "PURCHASE#" + started.id)).value("status").toString(), "received");

    // Opened again it is read-only, and its labels are the shelf items it brought.
    router->pushNamed("inventoryReceiveSession", {{"id", started.id}});
    auto* again = show(new ReceiveSessionScreen(*device->container, started.id));
    ASSERT_TRUE(waitUntil([&] { return again->working().has_value(); }));
    EXPECT_TRUE(again->receivedNote()->isVisible());
    EXPECT_TRUE(again->receivedNote()->text().startsWith("Received "));
    EXPECT_FALSE(again->postButton()->isVisible());
    EXPECT_FALSE(again->searchBox()->isEnabled());
    EXPECT_FALSE(again->readButton()->isEnabled());
    EXPECT_FALSE(again->invoiceBlock()->isEnabled());
    // The two calls below go past the disabled controls straight to the page's methods, which must
    // refuse by themselves. Both lines are still there afterwards.
    again->openLineEntry(itemOf("flour", "Flour"));
    again->removeLine("L1");
    EXPECT_EQ(again->working()->lines.size(), 2);
    again->printLabels();
    ASSERT_EQ(router->location(), "/products/labels");
    // The tickets travel attached to the route. There is one for two lines, because muffin has a
    // product of the same id and flour has none.
    const auto* tickets = router->topPage()->state.attachedAs<QList<ShelfTicket>>();
    ASSERT_TRUE(tickets);
    ASSERT_EQ(tickets->size(), 1);
    EXPECT_EQ(tickets->front().id, "muffin");
}

TEST_F(ReceivingScreens, BookingACheckWhoseDeliveryIsOlderThanTheRecentListOpensThatDelivery)
{
    auto first = till("u1");
    Purchase linked = test::runTask(first->purchases().start({}));
    // The link between a check and its delivery is this id, and the record built for the second
    // till carries the same one.
    linked.checkEntryId = QStringLiteral("rec1");
    test::runTask(first->purchases().save(linked));
    // Sent before the clock moves on: a send abandoned at its deadline on the fake clock may
    // still land at the table after the linked copy and put back the copy without the check.
    ASSERT_NO_FATAL_FAILURE(first->sendAll());
    // Adds 31 later deliveries, two seconds apart so that their start times differ. The linked
    // delivery becomes the oldest of 32, out of reach of a search through the recent ones alone.
    for (int i = 0; i < 31; ++i) {
        first->clock.advance(std::chrono::seconds(2));
        test::runTask(first->purchases().start({}));
    }
    ASSERT_NO_FATAL_FAILURE(first->sendAll());
    ASSERT_EQ(countUnder("PURCHASE#"), 32);

    // Another user on a second till over the same table, so the delivery has to be found from what
    // the first till sent.
    auto other = till("u2");
    FormEntry record;
    record.id = "rec1";
    record.isComplete = true;
    record.formId = ExampleForms::delivery().id;
    // The form travels inside the record as a snapshot, so the record can be read although the
    // container's own list of forms is empty.
    record.formSnapshot = ExampleForms::delivery().toJson();
    record.submittedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone("Pacific/Auckland"));
    record.fieldValues = {{"supplier_name", "Bakers"}};
    auto* tile = show(new BookIntoStockTile(*other->container, record));
    EXPECT_EQ(SupplierChecks::supplierNameIn(record), "Bakers");
    tile->tap();
    // Starting a new delivery would open a page as well, so the id is compared and not just the
    // name of the route.
    ASSERT_TRUE(waitUntil([&] { return router->topPage()->state.pathParameter("id") == linked.id; }));
    ASSERT_NO_FATAL_FAILURE(other->sendAll());
    EXPECT_EQ(countUnder("PURCHASE#"), 32) << "no second delivery for the same goods";
    EXPECT_TRUE(test::runTask(other->purchases().open()).isEmpty());
}

TEST_F(ReceivingScreens, LinesAddedWhileTheFirstSaveIsHeldBackStayOnThePageAndInTheStore)
{
    auto device = till();
    const Purchase started = test::runTask(device->purchases().start({}));
    auto* screen = show(new ReceiveSessionScreen(*device->container, started.id));
    ASSERT_TRUE(waitUntil([&] { return screen->working().has_value(); }));

    // The delivery's saves wait their turn behind one held on cue.
    auto release = std::make_shared<SharedResult<bool>>();
    // A QCoro task starts running when it is called, so this one is already waiting on release,
    // holding the delivery's turn, before the first line is added.
    QCoro::Task<Purchase> held = device->purchases().exclusive(started.id, [release]() -> QCoro::Task<Purchase> {
        co_await *release;
        co_return Purchase{};
    });
    // Both lines are added before any save has come back. The second must build on what the page
    // holds, since the store does not have the first yet.
    screen->addLine(lineOf("A", "flour", 1000, 0.002));
    screen->addLine(lineOf("B", "flour", 2000, 0.002));
    release->setValue(true);
    test::runTask(std::move(held));
    // Keeps the order of the lines, so comparing with A, B finds a swapped pair as well as a lost
    // or doubled line.
    const auto ids = [](const Purchase& delivery) {
        QStringList found;
        for (const PurchaseLine& line : delivery.lines)
            found.append(line.id);
        return found;
    };
    ASSERT_TRUE(waitUntil([&] { return ids(*device->localPurchases().fetchOne(started.id)) == QStringList({"A", "B"}); }));
    // The page is compared after the last save has ended, so a late result that put an older copy
    // back on the page would be caught.
    ASSERT_TRUE(waitUntil([&] { return !device->purchases().savesRunning(started.id); }));
    EXPECT_EQ(ids(*screen->working()), QStringList({"A", "B"}));
}

TEST_F(ReceivingScreens, TheLineSheetFollowsTheSitesTaxLabelAndCostTolerance)
{
    auto device = till();
    device->site->settings.costChangeTolerancePct = 10;
    // The known cost is 0.010 per gram, or $10.00 a kilogram, and the prices typed below are
    // measured against it.
    auto* sheet = show(new DeliveryLineSheet(*device->container, DeliveryLineInputs{itemOf("flour", "Flour", 0.010), std::nullopt, Purchase{}},
                                             [](const PurchaseLine&) {}));
    ASSERT_TRUE(waitUntil([&] { return device->container->read(currentSiteProvider).hasValue(); }));
    QTest::keyClicks(sheet->quantityBox(), "1");
    // Emptied first, so the typed digits do not join a text already in the box.
    sheet->costBox()->clear();
    // 10.6 for 1 kg is 0.0106 per gram; against 0.010 that is a rise of 6 %, which lies between
    // the two tolerances tried here.
    QTest::keyClicks(sheet->costBox(), "10.6");
    EXPECT_FALSE(sheet->costCheckLine()->isVisibleTo(sheet)) << "up 6 % is inside a tolerance of 10 %";
    EXPECT_TRUE(sheet->findChild<QLabel*>("receive-line-cost-tax")->text().endsWith("GST"));

    device->site->settings.costChangeTolerancePct = 5;
    device->site->settings.taxLabel = "VAT";
    // Makes the container read the site again. Nothing more is typed, so the open sheet has to
    // follow the new settings by itself.
    device->container->invalidate(currentSiteProvider);
    ASSERT_TRUE(waitUntil([&] { return sheet->costCheckLine()->isVisibleTo(sheet); }));
    EXPECT_EQ(sheet->costCheckLine()->text(), "Was $0.01, now $0.0106 per g — up 6%");
    EXPECT_EQ(sheet->findChild<QLabel*>("receive-line-cost-tax")->text(), "excl. VAT");
}

// A finger put on the row of `key` and drawn towards the start by `share` of the list's width.
void swipeRow(StockRowList& list, const QString& key, double share)
{
    QWidget* surface = list.viewport();
    // The key must be that of a row in the list. The drag starts at the middle of the row, away
    // from its edges.
    const QPoint from = list.visualRect(list.rows().index(list.rows().rowOf(key))).center();
    // On a list 1000 pixels wide a share of 0.2 is a drag of 200 pixels to the left. A share of
    // 0.6 can end beyond the left edge, which works because the events are sent to the viewport
    // itself.
    const QPoint to = from - QPoint(int(share * surface->width()), 0);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    // Four moves, each a quarter further, so the list sees a drag under way and not a single jump
    // from press to release.
    for (int step = 1; step <= 4; ++step) {
        const QPointF at = from + (to - from) * (step / 4.0);
        // A move has no button of its own; the held left button goes in the state of the buttons,
        // which is what marks the move as part of a drag.
        QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(surface, &move);
    }
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
}

TEST_F(ReceivingScreens, ALineSwipedFarEnoughIsRemovedAtOnceAndAShortSwipeSpringsBack)
{
    auto device = till();
    const Purchase started = test::runTask(device->purchases().start({}));
    auto* screen = show(new ReceiveSessionScreen(*device->container, started.id));
    ASSERT_TRUE(waitUntil([&] { return screen->working().has_value(); }));
    screen->addLine(lineOf("A", "flour", 1000, 0.002));
    screen->addLine(lineOf("B", "flour", 2000, 0.002));
    ASSERT_TRUE(waitUntil([&] { return screen->lines()->rows().rowCount() == 2; }));
    StockRowList& lines = *screen->lines();

    // A fifth of the width falls short of removal: both lines stay and the row is back at offset
    // zero as soon as the finger lifts.
    swipeRow(lines, "purchase-line-B", 0.2);
    EXPECT_EQ(screen->working()->lines.size(), 2);
    EXPECT_EQ(lines.swipeOffset(), 0);

    swipeRow(lines, "purchase-line-A", 0.6);
    // Checked without waiting, because the page drops the line at once. The store follows later
    // and gets a wait of its own.
    ASSERT_EQ(screen->working()->lines.size(), 1);
    EXPECT_EQ(screen->working()->lines.front().id, "B");
    ASSERT_TRUE(waitUntil([&] { return device->localPurchases().fetchOne(started.id)->lines.size() == 1; }));
}

// Save delivery pressed, then the page closed while the delivery's first save waits its turn:
// the post goes on without it and the delivery ends received.
TEST_F(ReceivingScreens, APostWhosePageClosesWhileItsSaveIsHeldStillEndsReceived)
{
    auto device = till();
    const auto [started, screen] = deliveryOnItsPage(*device, false);
    auto release = std::make_shared<SharedResult<bool>>();
    QCoro::Task<Purchase> held = device->purchases().exclusive(started.id, [release]() -> QCoro::Task<Purchase> {
        co_await *release;
        co_return Purchase{};
    });
    QTest::mouseClick(screen->postButton(), Qt::LeftButton);
    // Closing the page has to come after the post has begun but before it can save, so the test
    // makes sure of both before going on.
    ASSERT_TRUE(waitUntil([&] { return device->purchases().savesRunning(started.id) && screen->posting(); }));
    // The page is destroyed outright, so whatever the post still has to do must not depend on it.
    delete screen;
    router->pop();
    release->setValue(true);
    test::runTask(std::move(held));
    ASSERT_TRUE(waitUntil([&] { return device->localPurchases().fetchOne(started.id)->isReceived(); }));
    ASSERT_NO_FATAL_FAILURE(device->sendAll());
    EXPECT_TRUE(table.item("SITE#s1", "MOVEID#" + started.id + "#L1"));
    EXPECT_EQ(ddbToJson(*table.item("SITE#s1", "PURCHASE#" + started.id)).value("status").toString(), "received");
    // All 5000 g of the one line are in stock, so the post finished its movement and did not just
    // change the delivery's status.
    EXPECT_EQ(device->localSummaries().fetchOne("s1", "flour")->onHand, 5000);
    // The failure inside the block is reached when discard() returns normally; the expected way
    // out is the exception, whose text is what the user reads.
    try {
        test::runTask(device->purchases().discard(*device->localPurchases().fetchOne(started.id)));
        ADD_FAILURE() << "a received delivery was discarded";
    } catch (const PurchaseDiscardException& refused) {
        EXPECT_EQ(refused.userMessage(), "A saved delivery cannot be discarded");
    }
}

// The second line's movement cannot be recorded, so the post stops after the first. Both lines
// were stored as booked before their movements: the page keeps them, a copy from before the post
// cannot change them, the delivery cannot be thrown away, and the next post moves stock by the
// lines as they stand.
TEST_F(ReceivingScreens, APostCutShortKeepsItsBookedLineAndTheNextPostMovesStockByTheFinalLines)
{
    auto device = till();
    const auto [started, screen] = deliveryOnItsPage(*device, true);
    // Optional so that the refusal can be lifted in the middle of the test: emplace() puts it in
    // place and reset() takes it away before the second post.
    std::optional<test::RefusingOutbox> refusing;
    // Refuses by movement id, the delivery id followed by the line id, so the movement of L1 goes
    // through and that of L2 fails.
    refusing.emplace(device->coordinator(), device->movements(), started.id + "#L2");
    const auto snack = [&] {
        auto* bar = window.findChild<SnackBar*>();
        return bar ? bar->text() : QString();
    };

    QTest::mouseClick(screen->postButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return snack() == "disk full" && !screen->posting(); }));
    EXPECT_FALSE(screen->working()->isReceived());
    // Both lines count as booked although only flour has moved, because the mark is stored before
    // the movement. Being booked thus means a line is fixed, not that its stock has arrived.
    EXPECT_TRUE(screen->working()->lines.at(0).posted);
    EXPECT_TRUE(screen->working()->lines.at(1).posted);
    EXPECT_EQ(device->localSummaries().fetchOne("s1", "flour")->onHand, 5000);
    EXPECT_FALSE(device->localSummaries().fetchOne("s1", "muffin"));
    EXPECT_TRUE(screen->lines()->row("purchase-line-L1")->subtitle.endsWith(" · In stock"));
    // The same share removes an unbooked line in the swipe test above; here the line stays and the
    // snack bar says why.
    swipeRow(*screen->lines(), "purchase-line-L1", 0.6);
    EXPECT_EQ(snack(), "That line is already in stock, so it stays on this delivery.");
    EXPECT_EQ(screen->working()->lines.size(), 2);

    // An old copy that cuts L1 from 5000 to 3000 and leaves L2 out. Saving it must give back both
    // lines as they were booked.
    Purchase stale = started;
    stale.lines[0].qtyBase = 3000;
    stale.lines.removeLast();
    const Purchase kept = test::runTask(device->purchases().save(stale));
    ASSERT_EQ(kept.lines.size(), 2) << "a booked line is not dropped";
    EXPECT_EQ(kept.lines.at(0).qtyBase, 5000) << "nor changed";
    test::runTask(device->purchases().save(started));
    try {
        // The copy passed in dates from before the post, so the refusal has to come from what the
        // store knows.
        test::runTask(device->purchases().discard(started));
        ADD_FAILURE() << "a delivery with stock in was discarded";
    } catch (const PurchaseDiscardException& refused) {
        EXPECT_EQ(refused.userMessage(),
                  "Some of this delivery is already in stock, so it cannot be discarded. Save it to finish posting.");
    }

    refusing.reset();
    ASSERT_TRUE(waitUntil([&] { return screen->postButton()->isEnabled(); }));
    QTest::mouseClick(screen->postButton(), Qt::LeftButton);
    AlertDialog* summary = openDialog("receive-summary");
    ASSERT_TRUE(summary);
    QTest::mouseClick(summary->defaultButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->posting(); }));
    ASSERT_NO_FATAL_FAILURE(device->sendAll());
    // Still 5000 and not 10000: the second post moves the missing muffin mix without moving the
    // flour again.
    EXPECT_EQ(device->localSummaries().fetchOne("s1", "flour")->onHand, 5000);
    EXPECT_EQ(device->localSummaries().fetchOne("s1", "muffin")->onHand, 2000);
    // The stock total lies under the account's key, with site and item in the sort key, unlike the
    // movements and deliveries kept under the site.
    EXPECT_EQ(ddbToJson(*table.item("ACCOUNT#acc", "STOCK#s1#flour")).value("onHand").toDouble(), 5000);
    EXPECT_EQ(countUnder("MOVEID#"), 2);
}

// A photo of a docket as a phone takes it: 3000 × 4000, JPEG.
QString docketPhoto(const QTemporaryDir& dir)
{
    QImage photo(3000, 4000, QImage::Format_RGB32);
    photo.fill(Qt::white);
    QPainter painter(&photo);
    QFont font = painter.font();
    // Set in pixels, so the size of the writing on the photo does not change with the screen's
    // resolution.
    font.setPixelSize(120);
    painter.setFont(font);
    painter.drawText(QPointF(200, 400), QStringLiteral("Bakers Direct  Invoice 4410"));
    painter.drawText(QPointF(200, 700), QStringLiteral("2 kg Flour  4.20  8.40"));
    // The painter has to let go of the image before it is saved.
    painter.end();
    // QImage::save takes the format from the suffix, so a PNG lies on disk, and the JPEG found
    // later in the request was made on the way there.
    const QString path = dir.filePath(QStringLiteral("docket.png"));
    EXPECT_TRUE(photo.save(path));
    return path;
}

// The reading goes to the AI gateway's fake, signed as a signed-in till signs it.
TEST_F(ReceivingScreens, AReadInvoicePhotoIsShrunkSentAndItsTickedLinesAdded)
{
    QTemporaryDir dir;
    test::SignedInSession session;
    test::FakeLambdaService gatewayFake;
    gatewayFake.serve("/ai");
    QJsonObject settings = test::FakeSignInService::fullSettings();
    settings.insert("aiApiUrl", gatewayFake.baseUrl().toString() + "/ai");
    // The gateway's address goes into the settings before signing in, so the session starts out
    // with it and the provider below can look it up.
    session.service.setSettings(settings);
    session.signIn();
    // The fake checks signatures against the session's own credentials, which is what makes the
    // empty list of signature problems mean something.
    gatewayFake.acceptCredentials(test::runTask(session.provider.retrieve()));
    // Stored in the fixture before till() is called, so the container gets this provider.
    model = std::make_shared<AiGatewayLlmProvider>([config = AppConfig(&session.provider)] { return config.aiApiUrl(); },
                                                   [] { return std::optional<QString>("s1"); }, session.provider, session.clock);
    // The figures agree with each other: 2 × 4.20 is 8.40, and with 15 % tax 9.66.
    const QJsonObject answer{{"supplier", "Bakers Direct"},
                             {"invoiceNumber", "4410"},
                             {"total", 9.66},
                             {"lines", QJsonArray{QJsonObject{{"desc", "Flour"}, {"qty", 2}, {"unit", "kg"}, {"unitPrice", 4.2}}}}};
    // One answer is laid ready. The lines come as the input of a tool call while the text is
    // empty, so the reader has to take them from there.
    gatewayFake.answerNext(200, QJsonDocument(QJsonObject{{"ok", true},
                                                          {"text", ""},
                                                          {"toolCalls", QJsonArray{QJsonObject{{"id", "toolu_1"},
                                                                                               {"name", InvoiceReader::kToolName},
                                                                                               {"input", answer}}}},
                                                          {"stopReason", "tool_use"}})
                                    .toJson(QJsonDocument::Compact));
    auto device = till();
    test::runTask(device->items().save(itemOf("flour", "Flour")));
    const Purchase started = test::runTask(device->purchases().start({}));
    auto* screen = show(new ReceiveSessionScreen(*device->container, started.id));
    ASSERT_TRUE(waitUntil([&] { return screen->working().has_value(); }));

    // A file that cannot be opened has to end the reading before the gateway is called, so the
    // answer laid ready stays for the real photo.
    picked = {dir.filePath("missing.png")};
    screen->readInvoice();
    ASSERT_TRUE(waitUntil([&] { return screen->readError()->isVisible(); }));
    EXPECT_EQ(screen->readError()->text(), "The invoice could not be read: Could not open missing.png");
    EXPECT_TRUE(gatewayFake.requests().isEmpty());

    picked = {docketPhoto(dir)};
    screen->readInvoice();
    BottomSheet* sheet = openSheet("invoice-check");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(gatewayFake.requests().size(), 1);
    EXPECT_TRUE(gatewayFake.signatureProblems().isEmpty());
    const QJsonObject sent = QJsonDocument::fromJson(gatewayFake.requests().front().body).object();
    const QJsonArray tools = sent.value("tools").toArray();
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(tools.first().toObject().value("name").toString(), InvoiceReader::kToolName);
    const QJsonObject asked = sent.value("messages").toArray().first().toObject();
    EXPECT_TRUE(asked.value("text").toString().contains("invoice_write"));
    const QJsonArray attachments = asked.value("attachments").toArray();
    ASSERT_EQ(attachments.size(), 1);
    const QJsonObject image = attachments.first().toObject();
    EXPECT_EQ(image.value("kind").toString(), "image");
    EXPECT_EQ(image.value("mediaType").toString(), "image/jpeg");
    // The picture travels as base64 inside the JSON, so it is decoded first and the size limit is
    // checked on the bytes themselves.
    const QByteArray bytes = QByteArray::fromBase64(image.value("data").toString().toLatin1());
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
    EXPECT_LE(bytes.size(), kInvoiceReadBudget);
    const QImage decoded = QImage::fromData(bytes, "JPEG");
    // The shorter side sets the scale: 3000 × 4000 comes down to 1600 by about 2133, so a long
    // docket keeps its width readable.
    EXPECT_EQ(std::min(decoded.width(), decoded.height()), 1600);
    EXPECT_FALSE(screen->readError()->isVisible());

    auto* check = sheet->findChild<InvoiceCheckSheet*>();
    ASSERT_TRUE(check);
    // The line was matched with the stock item Flour and is ticked already, so the button counts
    // it before the user does anything.
    EXPECT_EQ(check->addButton()->text(), "Add 1 line");
    QTest::mouseClick(check->addButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->working()->lines.size() == 1; }));
    EXPECT_EQ(screen->working()->lines[0].itemId, "flour");
    // The 2 kg of the answer become 2000 in the base unit. The comparison leaves a tiny margin for
    // floating point conversion.
    EXPECT_NEAR(screen->working()->lines[0].qtyBase, 2000, 1e-9);
    EXPECT_EQ(screen->working()->invoiceNumber, "4410");
    EXPECT_EQ(screen->invoiceField("invoice-number-field")->text(), "4410");
    ASSERT_TRUE(waitUntil([&] { return device->localPurchases().fetchOne(started.id)->lines.size() == 1; }));
}

TEST_F(ReceivingScreens, ReadingAnInvoiceWithoutAModelSaysWhatToSetBeforeAskingForAFile)
{
    // Set before till() while model stays null, so the app's own choice of provider runs and finds
    // no model.
    unsetAi = std::make_unique<test::UnsetAi>();
    auto device = till();
    const Purchase started = test::runTask(device->purchases().start({}));
    auto* screen = show(new ReceiveSessionScreen(*device->container, started.id));
    ASSERT_TRUE(waitUntil([&] { return screen->working().has_value(); }));
    screen->invoiceBlock()->setOpen(true);
    QTest::mouseClick(screen->readButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->readError()->isVisible(); }));
    EXPECT_EQ(screen->readError()->text(),
              "The AI assistant is not set up for this shop. " + AiNotSetUpException::modelSettings);
    // The missing setup is reported before the user has gone to the trouble of choosing a file,
    // and no request leaves the till either.
    EXPECT_EQ(pickerOpened, 0);
    EXPECT_TRUE(unsetAi->gateway.requests().isEmpty());
}

// Pictures for a person to look at, with what they must show checked.
class ReceivingLooks : public ReceivingScreens, public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(ReceivingLooks, TheDeliveriesADeliveryTheInvoiceCheckAndAReceivedOne)
{
    const auto [preset, dark, width] = GetParam();
    // Preset and width go into the name of each picture, so runs with other parameters do not
    // write over it.
    const QString tag = QStringLiteral("%1_%2").arg(QLatin1String(preset)).arg(width);
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    test::paintCanvas(window, tokens->canvas);
    window.resize(width, 900);
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // Checks the window and then saves it. Pending events run first, so the layout has settled
    // before anything is measured or drawn.
    const auto picture = [&](const QString& name) {
        QApplication::processEvents();
        EXPECT_EQ(test::cutAtTheRight(window), QStringList()) << name.toStdString();
        // A list wider than its view scrolls sideways and hides its rows' figures at the right.
        for (const QListView* rows : window.findChildren<QListView*>())
            if (rows->isVisible())
                EXPECT_EQ(rows->horizontalScrollBar()->maximum(), 0) << name.toStdString() << " " << rows->objectName().toStdString();
        EXPECT_TRUE(window.grab().save((BRELVO_ARTIFACTS_DIR + "/%1_%2.png").arg(name, tag)));
    };

    auto device = till();
    test::runTask(device->items().save(itemOf("flour", "Flour")));
    test::runTask(device->items().save(itemOf("sugar", "Caster sugar", 0.003)));
    test::runTask(device->items().save(itemOf("muffin", "Muffin mix", 0.004)));
    const Supplier bakers = test::runTask(device->suppliers().findOrCreate("Bakers Direct"));
    Purchase open = test::runTask(device->purchases().start(bakers));
    // The lines come to 25000 × 0.002 = 50, 5000 × 0.003 = 15 and 2000 × 0.004 = 8, together 73,
    // which is the header's total below.
    open.lines = {lineOf("L1", "flour", 25000, 0.002), lineOf("L2", "sugar", 5000, 0.003), lineOf("L3", "muffin", 2000, 0.004)};
    open.invoiceNumber = QStringLiteral("4410");
    open.invoiceTotal = 77.05;
    open.freight = 10;
    test::runTask(device->purchases().save(open));
    // Moves the clock on so that the two deliveries do not share a start time.
    device->clock.advance(std::chrono::seconds(5));
    Purchase done = test::runTask(device->purchases().start(bakers));
    done.lines = {lineOf("R1", "flour", 10000, 0.002)};
    done = test::runTask(device->purchases().save(test::runTask(device->receiving().post(done))));

    auto* list = show(new ReceiveScreen(*device->container, {}));
    ASSERT_TRUE(waitUntil([&] { return list->body() && list->body()->card(open.id) && list->body()->received()->isVisible(); }));
    EXPECT_EQ(list->body()->card(open.id)->title()->text(), "Bakers Direct");
    ASSERT_NE(list->body()->received()->row("delivery-received-" + done.id), nullptr);
    picture("receive_list");
    // Deleted before the next page is shown; both would otherwise share the window's layout and
    // appear together in the picture.
    delete list;

    auto* session = show(new ReceiveSessionScreen(*device->container, open.id));
    ASSERT_TRUE(waitUntil([&] { return session->working() && session->lines()->rows().rowCount() == 3; }));
    session->invoiceBlock()->setOpen(true);
    EXPECT_EQ(session->headerTitle()->text(), "Bakers Direct");
    EXPECT_EQ(session->headerTotal()->text(), "$73.00");
    EXPECT_EQ(session->lines()->row("purchase-line-L3")->title, "Muffin mix") << "newest first";
    EXPECT_EQ(session->lines()->rows().record(0).key, "purchase-line-L3");
    EXPECT_EQ(session->lines()->row("purchase-line-L1")->figures.front().text, "$50.00");
    // Tax is taken on lines and freight together: 15 % of 83.00 is 12.45, which gives 95.45.
    // Against the invoice total of 77.05 that is the 18.40 over checked next.
    EXPECT_EQ(session->equation()->text(), "Lines $73.00 + freight $10.00 + GST $12.45 = $95.45");
    EXPECT_TRUE(session->variance()->text().endsWith(" · $18.40 over"));
    picture("receive_delivery");

    InvoiceFile invoice{.supplier = "Bakers Direct", .invoiceNumber = "4410", .total = 77.05};
    // One match of each kind: a sure one, one with no stock item, and one found but marked unsure.
    // Only the sure one starts ticked, hence "Add 1 line" below.
    const QList<InvoiceLineMatch> matches{
        InvoiceLineMatch{.line = {.desc = "Flour 25kg", .qty = 1, .unit = "bag"}, .item = itemOf("flour", "Flour"),
                         .purchaseLine = lineOf("p1", "flour", 25000, 0.002), .sure = true},
        InvoiceLineMatch{.line = {.desc = "Vanilla essence", .qty = 2}, .problem = "Not found in your stock"},
        InvoiceLineMatch{.line = {.desc = "Caster sugar", .qty = 5, .unit = "kg", .unsure = "the 5 may be an 8"},
                         .item = itemOf("sugar", "Caster sugar"), .purchaseLine = lineOf("p2", "sugar", 5000, 0.003)}};
    // The outer optional tells whether the sheet has finished, the inner one whether lines were
    // chosen. A single optional could not tell a cancelled sheet from one still open.
    auto answer = std::make_shared<std::optional<std::optional<QList<InvoiceLineMatch>>>>();
    // The lambda captures nothing and takes the task and the target as parameters, which live in
    // the coroutine's own frame. It can therefore go on after the temporary lambda is gone.
    [](QCoro::Task<std::optional<QList<InvoiceLineMatch>>> task, auto into) -> QCoro::Task<void> {
        *into = co_await std::move(task);
    }(showInvoiceCheckSheet(session, invoice, matches, CurrencyFormatter()), answer);
    BottomSheet* sheet = openSheet("invoice-check");
    ASSERT_TRUE(sheet);
    auto* check = sheet->findChild<InvoiceCheckSheet*>();
    EXPECT_EQ(check->addButton()->text(), "Add 1 line");
    // The line without a stock item cannot be ticked, since there is nothing to book it against.
    EXPECT_FALSE(check->tick(1)->isEnabled());
    picture("invoice_check");
    QTest::mouseClick(check->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
    // Cancel finishes the sheet with an empty inner value, which is not the same as an empty list
    // of lines.
    EXPECT_FALSE(answer->value().has_value());
    delete session;

    auto* received = show(new ReceiveSessionScreen(*device->container, done.id));
    ASSERT_TRUE(waitUntil([&] { return received->working() && received->receivedNote()->isVisible(); }));
    EXPECT_TRUE(received->receivedNote()->text().startsWith("Received "));
    EXPECT_FALSE(received->postButton()->isVisible());
    picture("receive_received");
}

// Two presets, one light and one dark, each at a wide and a narrow window, so that cut texts and
// sideways scrolling are looked for in both layouts.
INSTANTIATE_TEST_SUITE_P(Presets, ReceivingLooks,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             // GoogleTest accepts letters, digits and underscores here and needs
                             // distinct names; "paper" at 480 becomes paper_480.
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo

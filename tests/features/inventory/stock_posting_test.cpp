#include "dynamo_table.h"
#include "features/payments/payment_fixture.h"
#include "inventory_till.h"

#include "features/pos/services/cart_service.h"

#include "features/inventory/services/stock_adjustment_service.h"
#include "features/inventory/services/stock_posting_service.h"
#include "features/products/data/products_local_repository.h"
#include "utils/dynamo_attributes.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

const QString kOrder = QStringLiteral("20260302090000#a1B2c3D4");

// A pie whose recipe takes 200 g of mince at 80 % yield and one pastry case.
Product pie()
{
    Product made;
    made.id = QStringLiteral("pie");
    made.name = QStringLiteral("Mince pie");
    made.consumes = {Consumption{.stockItemId = "mince", .qtyBase = 200, .yieldPct = 80},
                     Consumption{.stockItemId = "case", .qtyBase = 1, .yieldPct = 0}};
    return made;
}

CartItem pieLine(const QString& id, double quantity)
{
    return CartItem{.id = id, .productId = QStringLiteral("pie"), .price = 6 * quantity, .quantity = quantity};
}

CartPayment cash(double amount)
{
    CartPayment payment;
    payment.id = QStringLiteral("pay-%1").arg(amount);
    payment.type = PaymentType::cash;
    payment.amount = amount;
    return payment;
}

Cart cartOf(QList<CartItem> lines, bool paid)
{
    Cart cart;
    cart.id = kOrder;
    cart.items = std::move(lines);
    double total = 0;
    for (const CartItem& line : cart.items)
        total += *line.price;
    if (paid)
        cart.payments = {cash(total)};
    return cart;
}

// Stands in the change queue for the stock outbox and refuses, once, to apply the movement it
// is told of: a posting run cut short half way.
class RefusingOutbox : public SyncRepository {
public:
    RefusingOutbox(StockMovementSyncRepository& real, QString refused) : m_real(real), m_refused(std::move(refused)) {}
    AfterCommit applyCreate(const QJsonObject& data) override
    {
        if (data.value("movement").toObject().value("id").toString() == m_refused) {
            m_refused.clear();
            throw AppException(QStringLiteral("disk full"));
        }
        return m_real.applyCreate(data);
    }
    AfterCommit applyUpdate(const QJsonObject& data) override { return m_real.applyUpdate(data); }
    AfterCommit applyDelete(const QJsonObject& data) override { return m_real.applyDelete(data); }
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override
    {
        co_await m_real.syncToRemote(std::move(event), std::move(cancel));
    }

private:
    StockMovementSyncRepository& m_real;
    QString m_refused;
};

// Sales of site s1 posted through one till's change queue to DynamoDB Local.
class SalesStockPosting : public testing::Test {
protected:
    test::TestTable table;
    test::InventoryTill till{table.endpoint(), table.name(), QStringLiteral("s1"), QStringLiteral("u1"),
                             [](DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings) {
                                 bindings.push_back(productsLocalRepositoryProvider.overrideWithValue(
                                     std::make_shared<ProductsLocalRepository>(database, clock)));
                             }};

    void SetUp() override
    {
        till.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone("Pacific/Auckland")));
        till.container->read(productsLocalRepositoryProvider).write("s1", {pie()});
    }
    LedgerStockPosting& posting()
    {
        return dynamic_cast<LedgerStockPosting&>(till.container->read(stockPostingServiceProvider));
    }
    void save(const Cart& cart) { test::runTask(posting().onCartPersisted(cart)); }
    // id → quantity of every movement in the ledger.
    QMap<QString, double> ledger()
    {
        QMap<QString, double> moved;
        const QDateTime day(QDate(2026, 3, 2), QTime(0, 0), QTimeZone("Pacific/Auckland"));
        for (const StockMovement& movement : test::runTask(
                 till.container->read(stockLedgerRepositoryProvider).fetchWindow("s1", day, day.addDays(1)))) {
            EXPECT_FALSE(moved.contains(movement.movementId)) << movement.movementId.toStdString();
            moved.insert(movement.movementId, movement.qtyBase);
        }
        return moved;
    }
    PostedStock postedRecord()
    {
        return PostedStock::fromJson(till.container->read(inventoryMetaRepositoryProvider)
                                         .get(InventoryMetaRepository::postedKey("s1", kOrder))
                                         .value_or(QJsonObject()));
    }
};

TEST_F(SalesStockPosting, ACartsLifePostsOnlyItsDifferencesUnderIdsThatCount)
{
    const QString o = kOrder + "#";
    for (int i = 0; i < 3; ++i)
        save(cartOf({pieLine("l1", 1), pieLine("l2", 2)}, false));
    EXPECT_EQ(till.pending(), 0);

    save(cartOf({pieLine("l1", 1), pieLine("l2", 2)}, true));   // paid: 750 g and 3 cases
    save(cartOf({pieLine("l1", 1), pieLine("l2", 1)}, true));   // one pie taken off
    save(cartOf({pieLine("l1", 1), pieLine("l2", 2)}, true));   // and put back
    save(cartOf({pieLine("l1", 1), pieLine("l2", 2)}, false));  // no longer paid: all given back
    ASSERT_NO_FATAL_FAILURE(till.sendAll());

    const QMap<QString, double> expected{
        {o + "mince", -750},         {o + "case", -3},         {o + "mince#adj1", 250}, {o + "case#adj1", 1},
        {o + "mince#adj2", -250},    {o + "case#adj2", -1},    {o + "mince#adj3", 750}, {o + "case#adj3", 3}};
    EXPECT_EQ(ledger(), expected);
    // No stock item tracks the pie's ingredients here: posted, yet no summary moves.
    EXPECT_FALSE(till.localSummaries().fetchOne("s1", "mince"));
    EXPECT_FALSE(table.item("ACCOUNT#acc", "STOCK#s1#mince"));
    const OrderStockState cloud =
        test::runTask(till.container->read(stockLedgerRepositoryProvider).fetchOrderStock("s1", kOrder));
    EXPECT_EQ(cloud.qty.value("mince"), 0);
    EXPECT_EQ(cloud.count.value("case"), 4);
    const PostedStock posted = postedRecord();
    EXPECT_TRUE(posted.items.isEmpty());
    EXPECT_EQ(posted.count.value("mince"), 4);
    EXPECT_FALSE(posted.pending);

    // Paid again: the counts go on.
    save(cartOf({pieLine("l1", 1)}, true));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    EXPECT_EQ(ledger().value(o + "mince#adj4"), -250);
}

TEST_F(SalesStockPosting, AMovementOfThePaidSaleCarriesItsLinesCostAndUser)
{
    save(cartOf({pieLine("l1", 1), CartItem{.id = "gift", .productId = "pie", .productType = ProductType::giftVoucher,
                                            .price = 10},
                 pieLine("l3", 2)},
                true));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    const QDateTime day(QDate(2026, 3, 2), QTime(0, 0), QTimeZone("Pacific/Auckland"));
    const QList<StockMovement> moved =
        test::runTask(till.container->read(stockLedgerRepositoryProvider).fetchWindow("s1", day, day.addDays(1)));
    ASSERT_EQ(moved.size(), 2);
    for (const StockMovement& movement : moved) {
        EXPECT_EQ(movement.type, StockMovementType::sold);
        EXPECT_EQ(movement.ref, (StockMovementRef{"order", kOrder, QStringLiteral("0,2")}));
        EXPECT_EQ(movement.userId, QStringLiteral("u1"));
    }
}

TEST_F(SalesStockPosting, ARunCutShortIsFinishedAtTheNextStartWithoutAnotherSave)
{
    RefusingOutbox refusing(till.movements(), kOrder + "#case");
    till.coordinator().registerRepository(StockMovementSyncRepository::kEntityType,
                                          std::shared_ptr<SyncRepository>(std::shared_ptr<void>(), &refusing));
    save(cartOf({pieLine("l1", 1)}, true));
    EXPECT_TRUE(postedRecord().pending);
    EXPECT_EQ(postedRecord().count.value("mince"), 1);
    EXPECT_FALSE(postedRecord().count.contains("case"));

    // The next start: the outbox as it always is, and the inventory's refreshers.
    till.coordinator().registerRepository(StockMovementSyncRepository::kEntityType,
                                          std::shared_ptr<SyncRepository>(std::shared_ptr<void>(), &till.movements()));
    inventoryModule.startRefreshers(*till.container, till.kept);
    ASSERT_TRUE(test::waitUntil([&] { return !postedRecord().pending; }, 10s));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    const QMap<QString, double> expected{{kOrder + "#mince", -250}, {kOrder + "#case", -1}};
    EXPECT_EQ(ledger(), expected);
}

TEST_F(SalesStockPosting, TwoCartsPostOneAfterTheOtherAndTheFirstFailingDoesNotStopTheSecond)
{
    RefusingOutbox refusing(till.movements(), kOrder + "#mince");
    till.coordinator().registerRepository(StockMovementSyncRepository::kEntityType,
                                          std::shared_ptr<SyncRepository>(std::shared_ptr<void>(), &refusing));
    Cart second = cartOf({pieLine("l1", 2)}, true);
    second.id = QStringLiteral("20260302090100#zZ9y8X7w");
    QCoro::Task<void> first = posting().postSale(cartOf({pieLine("l1", 1)}, true));
    QCoro::Task<void> next = posting().postSale(second);
    EXPECT_THROW(test::runTask(std::move(first)), AppException);
    test::runTask(std::move(next));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    // The second run first finished what the first left.
    const QMap<QString, double> expected{{kOrder + "#mince", -250},
                                         {kOrder + "#case", -1},
                                         {second.id + "#mince", -500},
                                         {second.id + "#case", -2}};
    EXPECT_EQ(ledger(), expected);
    EXPECT_FALSE(postedRecord().pending);
}

TEST_F(SalesStockPosting, AnOfflineSaleMovesTheMirrorAtOnceAndReachesTheLedgerOnce)
{
    StockItem mince;
    mince.id = QStringLiteral("mince");
    mince.name = QStringLiteral("Mince");
    mince.baseUnit = BaseUnit::g;
    mince.siteSettings.insert("s1", StockSiteSettings{.track = true});
    till.localItems().upsert("acc", mince);
    till.goOffline();
    save(cartOf({pieLine("l1", 2)}, true));
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "mince")->onHand, -500);
    // The same run again, as after a crash before its record was written: counted once.
    till.container->read(inventoryMetaRepositoryProvider).put(InventoryMetaRepository::postedKey("s1", kOrder), {});
    save(cartOf({pieLine("l1", 2)}, true));
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "mince")->onHand, -500);

    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    EXPECT_EQ(ledger().value(kOrder + "#mince"), -500);
    EXPECT_EQ(ledger().size(), 2);
    const std::optional<QJsonObject> summary = table.item("ACCOUNT#acc", "STOCK#s1#mince");
    ASSERT_TRUE(summary);
    EXPECT_EQ(ddbToJson(*summary).value("onHand").toDouble(), -500);
}

TEST_F(SalesStockPosting, AHandAdjustmentCarriesTheSignedInUserAndAnOpeningCountsOnce)
{
    StockItem flour;
    flour.id = QStringLiteral("flour");
    flour.name = QStringLiteral("Flour");
    flour.packs = {StockPack{.name = "Bag", .qtyBase = 12, .defaultBuy = true, .lastCost = 30}};
    StockAdjustmentService& adjustments = till.container->read(stockAdjustmentServiceProvider);
    test::runTask(adjustments.post(flour, MovementReason::staffMeal, "s1", -2, 1.5));
    test::runTask(adjustments.postOpening(flour, "s1", 10));
    test::runTask(adjustments.postOpening(flour, "s1", 10));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());

    const QDateTime day(QDate(2026, 3, 2), QTime(0, 0), QTimeZone("Pacific/Auckland"));
    const QList<StockMovement> moved =
        test::runTask(till.container->read(stockLedgerRepositoryProvider).fetchWindow("s1", day, day.addDays(1)));
    ASSERT_EQ(moved.size(), 2);
    const StockMovement& opening = moved.at(0).movementId == "opening#flour" ? moved.at(0) : moved.at(1);
    const StockMovement& byHand = moved.at(0).movementId == "opening#flour" ? moved.at(1) : moved.at(0);
    EXPECT_EQ(opening.unitCost, 2.5);
    EXPECT_EQ(opening.reason, QStringLiteral("opening"));
    EXPECT_TRUE(byHand.movementId.startsWith("adj#20260301203000#")) << byHand.movementId.toStdString();
    EXPECT_EQ(byHand.ref, (StockMovementRef{"adjust", byHand.movementId, std::nullopt}));
    EXPECT_EQ(byHand.reason, QStringLiteral("staff_meal"));
    EXPECT_FALSE(byHand.note);
    const std::optional<QJsonObject> stored = table.item("SITE#s1", byHand.sk());
    ASSERT_TRUE(stored);
    EXPECT_EQ(ddbToJson(*stored).value("user").toString(), QStringLiteral("u1"));
    EXPECT_EQ(ddbToJson(*table.item("ACCOUNT#acc", "STOCK#s1#flour")).value("onHand").toDouble(), 8);
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// A can of cola sold at a till of site A through its cart service while DynamoDB Local is cut.
class TillSaleStock : public testing::Test {
protected:
    test::TestTable table;
    test::TcpRelay relay{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    std::unique_ptr<test::PaymentFixture> till;
    KeptAlive kept;

    void SetUp() override
    {
        const auto stores = [this](auto make) { return [this, make](Ref&) { return make(*till->database); }; };
        till = std::make_unique<test::PaymentFixture>(
            std::vector<Register>{test::openRegister()}, std::nullopt,
            std::vector<Override>{
                dynamoServiceProvider.overrideWith([this](Ref&) {
                    const QString name = table.name();
                    return DynamoService(test::localDynamoClient(relay.urlFor(table.endpoint())), [name] { return name; });
                }),
                stockItemsLocalRepositoryProvider.overrideWith(
                    stores([](DocumentDatabase& db) { return std::make_unique<StockItemsLocalRepository>(db); })),
                stockSummariesLocalRepositoryProvider.overrideWith(
                    stores([](DocumentDatabase& db) { return std::make_unique<StockSummariesLocalRepository>(db); })),
                inventoryMetaRepositoryProvider.overrideWith(
                    stores([](DocumentDatabase& db) { return std::make_unique<InventoryMetaRepository>(db); })),
                suppliersLocalRepositoryProvider.overrideWith(
                    stores([](DocumentDatabase& db) { return std::make_unique<SuppliersLocalRepository>(db); })),
                purchasesLocalRepositoryProvider.overrideWith(
                    stores([](DocumentDatabase& db) { return std::make_unique<PurchasesLocalRepository>(db); })),
                productsLocalRepositoryProvider.overrideWith(
                    stores([](DocumentDatabase& db) { return std::make_unique<ProductsLocalRepository>(db); })),
            });
        ProviderContainer& container = *till->container;
        container.read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        inventoryModule.registerEntityTypes(container, container.read(syncCoordinatorProvider), kept);
        Product cola;
        cola.id = QStringLiteral("cola");
        cola.name = QStringLiteral("Cola can");
        cola.consumes = {Consumption{.stockItemId = "cola", .qtyBase = 1}};
        container.read(productsLocalRepositoryProvider).write("A", {cola});
        StockItem can;
        can.id = QStringLiteral("cola");
        can.name = QStringLiteral("Cola can");
        can.typedCost = 1.2;
        can.siteSettings.insert("A", StockSiteSettings{.track = true});
        container.read(stockItemsLocalRepositoryProvider).upsert("acc", can);
    }
    void TearDown() override
    {
        kept.clear();
        till.reset();
    }
    std::optional<double> onHand()
    {
        const std::optional<StockSummary> summary =
            till->container->read(stockSummariesLocalRepositoryProvider).fetchOne("A", "cola");
        return summary ? std::optional<double>(summary->onHand) : std::nullopt;
    }
};

TEST_F(TillSaleStock, ASalePaidOfflineMovesTheMirrorAtOnceAndReachesTheLedgerOnceBack)
{
    relay.cut();
    CartItem can{.id = "l1", .productId = "cola", .name = "Cola can", .basePrice = 3.5, .quantity = 1};
    can.price = can.totalPrice();
    test::runTask(till->carts().addItem(can));
    CartPayment payment;
    payment.id = QStringLiteral("pay1");
    payment.type = PaymentType::cash;
    payment.amount = 3.5;
    test::runTask(till->carts().addPayment(payment));
    ASSERT_TRUE(test::waitUntil([&] { return onHand() == -1; }, 10s)) << onHand().value_or(0);
    const QString cartId = till->cart().id;

    relay.restore();
    StockLedgerRepository& ledger = till->container->read(stockLedgerRepositoryProvider);
    const QDateTime now = till->clock.now();
    QList<StockMovement> moved;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            till->container->read(syncCoordinatorProvider).wake();
            moved = test::runTask(ledger.fetchWindow("A", now.addSecs(-60), now.addSecs(60)));
            return !moved.isEmpty();
        },
        20s));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.at(0).movementId, cartId + "#cola");
    EXPECT_EQ(moved.at(0).qtyBase, -1);
    EXPECT_EQ(moved.at(0).unitCost, 1.2);
    EXPECT_EQ(onHand(), -1);
}

}  // namespace
}  // namespace brelvo

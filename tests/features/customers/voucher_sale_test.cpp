/*
 * Runs the till's real cart, account and voucher services over a device database and a DynamoDB
 * table, with a relay between them that a test can cut or hold. A sale is put in the local cart
 * and paid; vouchers sold are then created in the table or queued, while a voucher spent is
 * debited in the table first and added to the cart second. A pending record on the device joins
 * those two steps, and many tests break the path between them. Containers started by one test
 * share its database, clock and table, which is how a restart is played. Subscriptions have to be
 * cleared before the container they came from.
 */
#include "http_relay.h"
#include "local_cloud.h"
#include "queue_over_cut_cloud.h"
#include "recording_audit.h"
#include "run_task.h"

#include "base/async/start_detached.h"
#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_pill.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "core/sync/sync_coordinator.h"
#include "features/customers/data/customers_cached_repository.h"
#include "features/customers/data/customers_local_repository.h"
#include "features/customers/data/voucher_issue_sync_repository.h"
#include "features/customers/data/vouchers_remote_repository.h"
#include "features/customers/model/customer_items.h"
#include "features/customers/services/vouchers/voucher_payments.h"
#include "features/customers/services/vouchers/voucher_service.h"
#include "features/customers/ui/vouchers/voucher_detail_screen.h"
#include "features/inventory/services/stock/stock_posting_service.h"
#include "features/online/data/till_codes_repository.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "utils/dynamo_attributes.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// Neither codes nor stock are at stake here.
struct NoCodesNoStock : TillCodesRepository, StockPostingService {
    // The code comes straight back as an offer with nothing else set, and the other calls finish
    // at once. One object of this type stands behind both the till codes and the stock posting
    // providers.
    QCoro::Task<CartOffer> redeem(QString, std::optional<Customer>, QString code, QString) override
    {
        co_return CartOffer{.code = code};
    }
    QCoro::Task<void> giveBack(QString, CartOffer) override { co_return; }
    QCoro::Task<void> onCartPersisted(Cart) override { co_return; }
};

// The alert shown over `window`, once one is.
AlertDialog* shownAlert(QWidget& window)
{
    // Stays null if no alert becomes visible before the wait ends, so callers check the result
    // before they click.
    AlertDialog* alert = nullptr;
    test::waitUntil([&] {
        // Hidden alerts are passed over: one that was answered earlier can still be a child of the
        // window.
        for (AlertDialog* shown : window.findChildren<AlertDialog*>())
            if (shown->isVisible())
                alert = shown;
        return alert != nullptr;
    });
    return alert;
}

// The real cart service of site A with the real customer records and vouchers, on DynamoDB
// Local behind a relay the test cuts.
class VoucherSaleTest : public testing::Test, protected test::QueueOverCutCloud {
protected:
    // The fixture's own container goes through the relay, so cutting the relay takes this till
    // offline while its device database goes on working.
    void SetUp() override { container = start(relay.urlFor(table.endpoint()), kept); }
    // The till's services over this device's database, reaching the table at `dynamo`: a second
    // one stands for the app started again.
    std::unique_ptr<ProviderContainer> start(const QUrl& dynamo, std::vector<ProviderSubscription>& keep)
    {
        // The id and account here match the ones set on the id providers after the container is
        // made; the test's table items are also written for site A.
        Site site;
        site.id = QStringLiteral("A");
        site.accountId = QStringLiteral("acc");
        site.settings.country = &Country::au;
        // The clock belongs to the fixture, so its shared_ptr gets a deleter that does nothing.
        // The repositories are built over the same database and clock for each container, which
        // lets a second container find the carts, queue and payment records of the first.
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
            currentUserProvider.overrideWithValue(std::optional<AppUser>()),
            ordersLocalCacheProvider.overrideWith(
                [this](Ref&) { return std::make_unique<OrdersLocalCache>(clock, database.get()); }),
            dynamoServiceProvider.overrideWith([this, dynamo](Ref&) {
                // The name is copied into the callable, which DynamoService may call long after
                // this factory has returned and its local variable is gone.
                const QString name = table.name();
                return DynamoService(test::localDynamoClient(dynamo), [name] { return name; });
            }),
            currentCartLocalRepositoryProvider.overrideWith(
                [this](Ref&) { return std::make_unique<CurrentCartLocalRepository>(*database, clock); }),
            localPaymentsRepositoryProvider.overrideWith(
                [this](Ref&) { return std::make_unique<LocalPaymentsRepository>(*database, clock); }),
            customersLocalRepositoryProvider.overrideWith(
                [this](Ref&) { return std::make_unique<CustomersLocalRepository>(*database, clock); }),
            auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(audit)),
            tillCodesRepositoryProvider.overrideWithValue(std::shared_ptr<TillCodesRepository>(quiet)),
            stockPostingServiceProvider.overrideWithValue(std::shared_ptr<StockPostingService>(quiet)),
            pendingVoucherPaymentsProvider.overrideWith([this](Ref&) { return std::make_unique<PendingVoucherPayments>(*database); }),
            // The till's side of a voucher payment, whose cart write the test can fail before
            // or after it lands.
            voucherTillProvider.overrideWith([this](Ref& ref) {
                // The lambdas below run long after this factory returns. They hold the container
                // that built them, so a second till reads and pays its own services' cart and not
                // the first one's.
                ProviderContainer& container = ref.container();
                return VoucherTill{
                    .currentCart = [&container]() -> QCoro::Task<std::optional<Cart>> {
                        co_return co_await container.read(currentCartLocalRepositoryProvider).fetchCart();
                    },
                    .fetchOrder = [&container](QString id) {
                        return container.read(cartServiceProvider).fetchCartById(std::move(id));
                    },
                    .addPayment = [this, &container](CartPayment payment) -> QCoro::Task<void> {
                        // Fails before the cart is touched: the voucher is debited but the order
                        // has no payment. The counter drops by one for each failure, so a value of
                        // 2 fails two adds and lets the third through.
                        if (failAddsBefore > 0 && failAddsBefore--)
                            throw AppException(QStringLiteral("The cart could not be saved"));
                        co_await container.read(cartServiceProvider).addPayment(std::move(payment));
                        // Fails after the cart was written: the order does have the payment, but
                        // the caller sees an exception and cannot tell that from the case above.
                        if (failAddsAfter > 0 && failAddsAfter--)
                            throw AppException(QStringLiteral("The answer was lost"));
                    },
                    .printDocketsWhenPaid = [](Cart) -> QCoro::Task<void> { co_return; }};
            })};
        auto made = std::make_unique<ProviderContainer>(std::move(overrides));
        // Site, user and account ids are set before anything listens, so the providers below start
        // with a signed-in till.
        made->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
        made->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        made->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        // The subscriptions keep these providers listened to for as long as the caller holds
        // `keep`.
        keep.push_back(made->listen(currentSiteProvider, [](const auto&) {}));
        keep.push_back(made->listen(currentUserProvider, [](const auto&) {}));
        // The current site arrives asynchronously. Waiting here means that no test starts a sale
        // before the site is known.
        EXPECT_TRUE(test::waitUntil([&] { return made->read(currentSiteProvider).hasValue(); }, 5s));
        // Ties the voucher issue repository to the sync coordinator under its entity type. Queued
        // issues carry that same type, and queuedIssues counts by it.
        keep.push_back(registerListenedRepository(*made, made->read(syncCoordinatorProvider),
                                                  VoucherIssueSyncRepository::entityType,
                                                  voucherIssueSyncRepositoryProvider));
        return made;
    }
    void TearDown() override
    {
        // Each voucher sold is queued as it is tried: its send ends before the services go.
        test::waitUntil([&] { return queuedIssues() == 0; }, 5s);
        // Subscriptions go first, then the container they belong to. Tests that start a container
        // of their own end in the same order.
        kept.clear();
        container.reset();
    }

    CartService& service() { return container->read(cartServiceProvider); }
    // Writes the cart straight to the device database, past the cart service, so the cart is kept
    // just as the test built it.
    void store(const Cart& cart) { test::runTask(container->read(currentCartLocalRepositoryProvider).setCart(cart)); }
    // One line of two vouchers at 20 each. `price` is the total of the line, 2 x 20 = 40, and that
    // is the amount that settles the sale.
    Cart voucherSale()
    {
        Cart cart = Cart::make(clock);
        CartItem gift{.id = "gv", .productId = "p-gv", .name = "Gift voucher", .basePrice = 20, .quantity = 2};
        gift.price = 40;
        gift.productType = ProductType::giftVoucher;
        cart.items = {gift};
        store(cart);
        return cart;
    }
    // Only builds the payment; the test passes it to the cart service or places it in a cart
    // itself.
    CartPayment pay(double amount, PaymentType type)
    {
        CartPayment payment = CartPayment::make(amount, type, clock);
        payment.registerId = QStringLiteral("R1");
        return payment;
    }
    // Asks the table through the relay and not the device, so a voucher that is still only queued
    // is not in the list, and the relay has to be up.
    QList<Voucher> vouchersOf(const Cart& cart)
    {
        return test::runTask(container->read(vouchersRemoteRepositoryProvider).fetchVouchersByOrderId(cart.id));
    }
    // Other kinds of change can wait in the same queue, so only events of the voucher issue type
    // are counted.
    int queuedIssues()
    {
        int count = 0;
        for (const SyncEvent& event : container->read(syncCoordinatorProvider).getPending())
            count += event.entityType == VoucherIssueSyncRepository::entityType ? 1 : 0;
        return count;
    }
    // Puts the customer straight into the table. The device's copy knows nothing of it until that
    // copy is refreshed, and the offline tests rely on this gap.
    void seedAccount(const QString& id, double balance, std::optional<double> limit = std::nullopt)
    {
        const Customer customer{
            .id = id, .name = "Kiri", .balance = balance, .accountEnabled = true, .limit = limit, .timestamp = "t"};
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(customeritems::customerItem(customer, "A"))}});
    }
    // Gives the message staff would read, or a marker text when the task succeeds. Only
    // AppException is caught, so another kind of error escapes and fails the test.
    QString refusal(QCoro::Task<void> task)
    {
        try {
            test::runTask(std::move(task));
        } catch (const AppException& refused) {
            return refused.userMessage();
        }
        return QStringLiteral("(not refused)");
    }

    VoucherPaymentService& vouchers() { return container->read(voucherPaymentServiceProvider); }
    // Makes a voucher in the table without a sale on this till. The line key is the same each
    // time, so tests that issue several pass a different order id for each.
    Voucher issued(double value, const QString& order)
    {
        return test::runTask(container->read(voucherServiceProvider)
                                 .issueVoucher(value, std::nullopt, std::nullopt, QStringLiteral("gv#0"), std::nullopt, order, "A"));
    }
    // A new sale on the till, as staff start one.
    Cart sale(double price)
    {
        // The reset makes this a new order, so payments and pending records of an earlier sale
        // stay with the earlier order's id. The cart is read back after the item is added, and its
        // id is the one to pay against.
        test::runTask(service().resetCurrentCart());
        CartItem lunch{.id = "l1", .productId = "p-l1", .name = "Lunch", .basePrice = price, .quantity = 1};
        lunch.price = price;
        test::runTask(service().addItem(lunch));
        return current();
    }
    Cart current() { return test::runTask(container->read(currentCartLocalRepositoryProvider).fetchCart()); }
    // The number of redeem entries in the voucher's ledger shows how often it was debited, which
    // the balance alone would not prove.
    QList<VoucherTransaction> redeems(const Voucher& voucher)
    {
        QList<VoucherTransaction> found;
        for (const VoucherTransaction& entry :
             test::runTask(container->read(vouchersRemoteRepositoryProvider).fetchVoucherTransactions(voucher.id)))
            if (entry.type == VoucherEventType::redeem)
                found.append(entry);
        return found;
    }
    // The voucher must exist in the table: the optional is read without a check.
    double left(const Voucher& voucher)
    {
        return test::runTask(container->read(vouchersRemoteRepositoryProvider).fetchVoucher(voucher.id))->currentValue;
    }
    // Counts gift voucher payments of exactly this amount, so a payment added twice shows as 2.
    // Comparing doubles is exact here because the tests use whole amounts.
    static int giftPayments(const Cart& cart, double amount)
    {
        return int(std::count_if(cart.payments.begin(), cart.payments.end(), [amount](const CartPayment& payment) {
            return payment.type == PaymentType::giftVoucher && payment.amount == amount;
        }));
    }
    // A record stands for a voucher payment that is started but not settled: 1 after a failure in
    // between, 0 once it is finished, given back or refused.
    int recordsFor(const Cart& cart) { return int(container->read(pendingVoucherPaymentsProvider).forOrder(cart.id).size()); }

    // Counts of cart writes still to fail, before and after the write. Both are zero unless a test
    // sets them, and then the till saves normally.
    int failAddsBefore = 0;
    int failAddsAfter = 0;
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    std::shared_ptr<NoCodesNoStock> quiet = std::make_shared<NoCodesNoStock>();
    std::unique_ptr<ProviderContainer> container;
    // Declared after the container, so it is also destroyed before it if the members go without
    // TearDown having cleared them.
    std::vector<ProviderSubscription> kept;
};

TEST_F(VoucherSaleTest, APaidSaleIssuesOneVoucherPerUnitOnce)
{
    const Cart cart = voucherSale();
    test::runTask(service().addPayment(pay(40, PaymentType::cash)));
    // With the table in reach both vouchers are created at once, so none is left in the queue.
    const GiftVoucherIssue issue = test::runTask(service().issueGiftVouchers());
    EXPECT_EQ(issue.issued.size(), 2);
    EXPECT_EQ(issue.queued, 0);
    QList<Voucher> stored = vouchersOf(cart);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].originalValue, 20);
    EXPECT_NE(stored[0].code, stored[1].code);
    test::runTask(service().issueGiftVouchers());   // asked again: the same two
    EXPECT_EQ(vouchersOf(cart).size(), 2);
}

TEST_F(VoucherSaleTest, CutFromTheTableTheIssuesQueueAndLandOnceItIsBack)
{
    // The payment is made before the cut; only the issue of the vouchers meets a dead connection.
    // It must not throw: it reports two queued and none issued.
    const Cart cart = voucherSale();
    test::runTask(service().addPayment(pay(40, PaymentType::cash)));
    relay.cut();
    const GiftVoucherIssue issue = test::runTask(service().issueGiftVouchers());
    EXPECT_TRUE(issue.issued.isEmpty());
    EXPECT_EQ(issue.queued, 2);
    EXPECT_EQ(queuedIssues(), 2);

    relay.restore();
    // Sends the queue now, so the test does not wait for a retry to come round.
    test::runTask(container->read(syncCoordinatorProvider).drain(true));
    EXPECT_EQ(queuedIssues(), 0);
    const QList<Voucher> stored = vouchersOf(cart);
    ASSERT_EQ(stored.size(), 2);
    // The order in which the table returns the two is not what is tested, so the keys are sorted.
    // A key is the line's id and the unit's index: line "gv" with quantity 2 gives gv#0 and gv#1.
    QStringList keys{*stored[0].lineKey, *stored[1].lineKey};
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"gv#0", "gv#1"}));
}

TEST_F(VoucherSaleTest, CutFromTheTableOnlyAnAccountInTheRefreshedCopyIsCharged)
{
    seedAccount("c1", 50);
    test::runTask(container->read(customersCachedRepositoryProvider).refresh());
    // Makes sure the copy really holds c1 before the cut. Otherwise a refusal later on could come
    // from a refresh that never worked.
    ASSERT_TRUE(test::runTask(container->read(customersCachedRepositoryProvider).cachedAccountCustomer("c1")).has_value());
    seedAccount("c2", 50);   // after the refresh: not in the copy
    relay.cut();

    CartItem coffee{.id = "l1", .productId = "p-l1", .name = "Flat white", .basePrice = 20, .quantity = 1};
    coffee.price = 20;
    Cart other = Cart::make(clock);
    // The cart names the account customer, but the device has no copy of that account to check,
    // and this makes the charge a refusal and not a guess. The sale stays open.
    other.account = Customer{.id = "c2", .name = "Kiri"};
    other.items = {coffee};
    store(other);
    EXPECT_EQ(refusal(service().addPayment(pay(20, PaymentType::account))),
              "Can't verify the account right now (you may be offline).\n"
              "Leave the cart open and complete the account payment once back online.");

    // The next sale, as the till starts it.
    test::runTask(service().resetCurrentCart());
    test::runTask(service().setCustomer(Customer{.id = "c1", .name = "Kiri"}));
    test::runTask(service().addItem(coffee));
    // This charge goes through with the table still out of reach, because c1 was in the copy
    // before the cut.
    test::runTask(service().addPayment(pay(20, PaymentType::account)));
    const Cart charged = test::runTask(container->read(currentCartLocalRepositoryProvider).fetchCart());
    ASSERT_EQ(charged.payments.size(), 1);
    EXPECT_EQ(charged.payments[0].accountId, "c1");
}

// Offline the till holds an account charge to the limit as far as it knows the balance: the
// cloud's last reading in the device's copy, plus this till's charges not sent yet, which a
// refresh of the copy does not forget.
TEST_F(VoucherSaleTest, OfflineAccountChargesPastTheLimitAreRefused)
{
    // The limit is the lowest balance allowed, so a negative one permits debt: from 50 down to -40
    // there is 90 to spend.
    seedAccount("c1", 50, -40);  // may owe up to 40
    test::runTask(container->read(customersCachedRepositoryProvider).refresh());
    relay.cut();
    // Each charge is a sale of its own. The cart is new each time, so what carries over between
    // calls is the device's copy of the customer and the charges waiting to be sent.
    const auto chargeSale = [&](double price) {
        test::runTask(service().resetCurrentCart());
        test::runTask(service().setCustomer(Customer{.id = "c1", .name = "Kiri"}));
        CartItem lunch{.id = "l1", .productId = "p-l1", .name = "Lunch", .basePrice = price, .quantity = 1};
        lunch.price = price;
        test::runTask(service().addItem(lunch));
        return refusal(service().addPayment(pay(price, PaymentType::account)));
    };
    EXPECT_EQ(chargeSale(60), "(not refused)");  // 50 - 60 = -10, within -40
    // A refresh that read the cloud before the charge reached it: the queued charge still counts.
    CustomersLocalRepository& copy = container->read(customersLocalRepositoryProvider);
    // Sets the copied balance back to 50, as if the 60 had never been charged. The till still has
    // to count 50 - 60 = -10, or the charge of 40 below would pass.
    copy.storeChanges(
        "A",
        {Customer{.id = "c1", .name = "Kiri", .balance = 50, .accountEnabled = true, .limit = -40, .timestamp = "t"}},
        {}, clock.now());
    EXPECT_EQ(chargeSale(40), "Not enough credit on account");  // -10 - 40 = -50
    // Landing exactly on the limit is allowed. The refused 40 just before left no trace, since
    // this sum still starts from -10.
    EXPECT_EQ(chargeSale(30), "(not refused)");                 // -10 - 30 = -40
    // The balance now stands at the limit, so one cent more, -40.01, is refused.
    EXPECT_EQ(chargeSale(0.01), "Not enough credit on account");
}

TEST_F(VoucherSaleTest, AVoucherPaymentLandsOnceWhateverFailsBetweenTheDebitAndTheOrder)
{
    // The cart write fails after 30 was taken off a 50 voucher; the retry finishes that payment.
    const Voucher first = issued(50, QStringLiteral("20261201000000#SOLD0001"));
    const Cart lunch = sale(80);
    failAddsBefore = 1;
    // The amount is in cents: 3000 is the 30 that leaves 20 of the 50. The debit has already
    // reached the table when the cart write throws.
    EXPECT_THROW(test::runTask(vouchers().pay(first, 3000, lunch.id, "R1")), AppException);
    EXPECT_EQ(left(first), 20);
    // The record outlives the failure, and it is what lets the next call know that 30 was already
    // taken.
    EXPECT_EQ(recordsFor(lunch), 1);
    EXPECT_EQ(current().totalPaid(), 0);
    // The same call again finishes the recorded payment and takes nothing more. A second debit
    // would show as two redeem entries, or as a refusal, because only 20 is left.
    const CartPayment paid = test::runTask(vouchers().pay(first, 3000, lunch.id, "R1"));
    EXPECT_EQ(paid.amount, 30);
    EXPECT_EQ(paid.desc, "Voucher: " + first.code + ", balance left $20.00");  // what its receipt prints
    EXPECT_EQ(redeems(first).size(), 1);
    // The ledger entry and the cart payment share one id, which ties a debit to the payment it
    // belongs to.
    EXPECT_EQ(redeems(first)[0].id, paid.id);
    EXPECT_EQ(left(first), 20);
    EXPECT_EQ(giftPayments(current(), 30), 1);
    EXPECT_EQ(recordsFor(lunch), 0);

    // The same failure, finished when the dialog or the payment screen opens on the order again.
    const Voucher second = issued(50, QStringLiteral("20261201000000#SOLD0002"));
    const Cart dinner = sale(80);
    failAddsBefore = 1;
    EXPECT_THROW(test::runTask(vouchers().pay(second, 3000, dinner.id, "R1")), AppException);
    // finishLeftOver returns the payments it completed, so one is expected now and none when it is
    // called again.
    EXPECT_EQ(test::runTask(vouchers().finishLeftOver(dinner.id)).size(), 1);
    EXPECT_EQ(redeems(second).size(), 1);
    EXPECT_EQ(left(second), 20);
    EXPECT_EQ(giftPayments(current(), 30), 1);
    EXPECT_TRUE(test::runTask(vouchers().finishLeftOver(dinner.id)).isEmpty());   // nothing left: nothing more
    EXPECT_EQ(giftPayments(current(), 30), 1);

    // The payment reached the order but its answer was lost before the record was cleared.
    const Voucher third = issued(50, QStringLiteral("20261201000000#SOLD0003"));
    const Cart supper = sale(80);
    // The cart already holds the payment when this exception comes. Finishing must notice that and
    // only clear the record: adding it again would make giftPayments 2.
    failAddsAfter = 1;
    EXPECT_THROW(test::runTask(vouchers().pay(third, 3000, supper.id, "R1")), AppException);
    EXPECT_EQ(recordsFor(supper), 1);
    test::runTask(vouchers().finishLeftOver(supper.id));
    EXPECT_EQ(redeems(third).size(), 1);
    EXPECT_EQ(left(third), 20);
    EXPECT_EQ(giftPayments(current(), 30), 1);
    EXPECT_EQ(recordsFor(supper), 0);

    // A debit that never landed (the table out of reach) is dropped, not taken later.
    const Voucher fourth = issued(50, QStringLiteral("20261201000000#SOLD0004"));
    const Cart snack = sale(80);
    // With the relay cut the debit cannot reach the table. The kind of exception does not matter
    // here, only what is left behind.
    relay.cut();
    EXPECT_ANY_THROW(test::runTask(vouchers().pay(fourth, 3000, snack.id, "R1")));
    relay.restore();
    // There is a record although nothing was debited, so it is written before the debit is tried.
    // A stop at any later point then leaves something to settle from.
    EXPECT_EQ(recordsFor(snack), 1);
    // The table shows no debit for this record, so it is dropped without a payment and the voucher
    // keeps its 50.
    EXPECT_TRUE(test::runTask(vouchers().finishLeftOver(snack.id)).isEmpty());
    EXPECT_EQ(recordsFor(snack), 0);
    EXPECT_EQ(left(fourth), 50);
    EXPECT_EQ(current().totalPaid(), 0);

    // Refused: nothing paid and nothing left behind.
    const Cart late = sale(80);
    // Only 20 is left on the first voucher, so 30 must be refused. Reaching ADD_FAILURE means that
    // the debit went through.
    try {
        test::runTask(vouchers().pay(first, 3000, late.id, "R1"));
        ADD_FAILURE() << "30 taken off the 20 left";
    } catch (const VoucherRedemptionException& refused) {
        EXPECT_FALSE(refused.userMessage().isEmpty());
    }
    EXPECT_EQ(current().totalPaid(), 0);
    // A refusal is a definite answer, unlike a lost connection, so no record stays to be settled.
    EXPECT_EQ(recordsFor(late), 0);
    EXPECT_EQ(left(first), 20);
}

// A charge whose payment never reached the order does not stand alone: paid another way, the
// order leaves the money back on the voucher (once); finished by a retry, it is the payment.
TEST_F(VoucherSaleTest, AVoucherChargeThatMissedItsOrderIsGivenBackOrFinished)
{
    const Voucher voucher = issued(50, QStringLiteral("20261201000000#SOLD0005"));
    const Cart lunch = sale(80);
    // The first failure hits the cart write inside pay, the second the one inside finishLeftOver.
    failAddsBefore = 2;   // the till cannot save the cart, now nor when the dialog closes
    try {
        test::runTask(vouchers().pay(voucher, 3000, lunch.id, "R1"));
        // Staff have to learn that money left the voucher, so the exception type is its own and
        // the message opens with the charge.
        ADD_FAILURE() << "the payment reached the order";
    } catch (const VoucherChargedException& charged) {
        EXPECT_TRUE(charged.userMessage().startsWith("The voucher was charged")) << charged.userMessage().toStdString();
    }
    EXPECT_EQ(left(voucher), 20);
    // This attempt fails too and must keep the record, or the 30 taken off the voucher would be
    // lost with no trace on the device.
    EXPECT_ANY_THROW(test::runTask(vouchers().finishLeftOver(lunch.id)));   // the dialog closes
    EXPECT_EQ(recordsFor(lunch), 1);
    // Cash covers the full 80, since the order never got the 30. It now has no room for the
    // voucher payment.
    test::runTask(service().addPayment(pay(80, PaymentType::cash)));
    EXPECT_TRUE(test::runTask(vouchers().finishLeftOver(lunch.id)).isEmpty());   // as the paid order settles it
    // 20 left plus the 30 given back. The paid order turns the leftover into a refund and not into
    // a payment, which is why the call above returns none.
    EXPECT_EQ(left(voucher), 50);
    EXPECT_EQ(recordsFor(lunch), 0);
    EXPECT_EQ(giftPayments(current(), 30), 0);
    // Counts refund entries in the ledger, so a second refund shows even if the balance were put
    // right some other way.
    const auto refunds = [&] {
        int count = 0;
        for (const VoucherTransaction& entry :
             test::runTask(container->read(vouchersRemoteRepositoryProvider).fetchVoucherTransactions(voucher.id)))
            count += entry.type == VoucherEventType::refund ? 1 : 0;
        return count;
    };
    EXPECT_EQ(refunds(), 1);
    // Reverses the same redeem entry a second time by hand. One redemption may be given back once,
    // so neither the refund count nor the balance moves.
    test::runTask(container->read(voucherServiceProvider).reverseRedemption(voucher.id, redeems(voucher)[0].id));
    EXPECT_EQ(refunds(), 1) << "given back once";
    EXPECT_EQ(left(voucher), 50);

    // The order completed by the voucher payment itself, once the retry reaches the order.
    const Voucher second = issued(50, QStringLiteral("20261201000000#SOLD0006"));
    // The voucher pays the whole 30 this time, so the retry also settles the order. A retry that
    // took the order for one paid another way would refund the charge instead.
    const Cart snack = sale(30);
    failAddsBefore = 1;
    EXPECT_THROW(test::runTask(vouchers().pay(second, 3000, snack.id, "R1")), VoucherChargedException);
    test::runTask(vouchers().pay(second, 3000, snack.id, "R1"));
    EXPECT_EQ(left(second), 20);
    EXPECT_EQ(giftPayments(current(), 30), 1);
    EXPECT_EQ(current().totalBalance(), 0);
    EXPECT_EQ(recordsFor(snack), 0);
}

// A charge left when the till went, its order paid in cash meanwhile on the device: settled at
// the next start, by a fresh service.
TEST_F(VoucherSaleTest, AChargeLeftAtACloseIsSettledAtTheNextStart)
{
    const Voucher voucher = issued(50, QStringLiteral("20261201000000#SOLD0007"));
    const Cart lunch = sale(30);
    failAddsBefore = 1;
    EXPECT_THROW(test::runTask(vouchers().pay(voucher, 3000, lunch.id, "R1")), VoucherChargedException);
    // The order is settled in cash while the record of the voucher charge still waits on the
    // device.
    test::runTask(service().addPayment(pay(30, PaymentType::cash)));
    test::runTask(service().resetCurrentCart());   // the next sale: the paid order is no longer the cart
    // A second container over the same database plays the restarted app. The first one stays
    // alive, but it is not asked to settle anything.
    std::vector<ProviderSubscription> restartKept;
    std::unique_ptr<ProviderContainer> restarted = start(relay.urlFor(table.endpoint()), restartKept);
    // Works through all the records on the device. finishLeftOver would need the id of an order
    // that is no longer in the cart.
    test::runTask(restarted->read(voucherPaymentServiceProvider).finishAllLeftOver());
    EXPECT_EQ(left(voucher), 50);
    // Read through the first container, and still a true check: both containers use the same
    // database.
    EXPECT_EQ(recordsFor(lunch), 0);
    restartKept.clear();
    restarted.reset();
}

// Vouchers are sold with a paid sale: a part payment issues none, the payment that settles the
// sale issues them.
TEST_F(VoucherSaleTest, APartPaidVoucherSaleIssuesNothingUntilPaidInFull)
{
    const Cart cart = voucherSale();
    // 15 of the 40 is paid. Nothing may be issued and nothing queued either, since a queued issue
    // would turn into a voucher later without the sale being paid.
    test::runTask(service().addPayment(pay(15, PaymentType::cash)));
    EXPECT_TRUE(test::runTask(service().issueGiftVouchers()).issued.isEmpty());
    EXPECT_EQ(queuedIssues(), 0);
    EXPECT_TRUE(vouchersOf(cart).isEmpty());
    // 15 + 25 = 40 settles the sale, and the same call now issues one voucher for each unit.
    test::runTask(service().addPayment(pay(25, PaymentType::card)));
    EXPECT_EQ(test::runTask(service().issueGiftVouchers()).issued.size(), 2);
    EXPECT_EQ(vouchersOf(cart).size(), 2);
}

// The voucher's create is on the wire when the till goes, 1 s after the cash payment: the issue
// was queued before that try, so the next start makes the voucher, and the first try's write,
// reaching the table late, makes no second one.
TEST_F(VoucherSaleTest, AVoucherSaleCutOffMidCreateIsIssuedOnceAfterARestart)
{
    // The cart is stored with its cash payment already in it, so the issue can start at once and
    // is the only thing under way.
    Cart cart = Cart::make(clock);
    CartItem gift{.id = "gv", .productId = "p-gv", .name = "Gift voucher", .basePrice = 20, .price = 20, .quantity = 1};
    gift.productType = ProductType::giftVoucher;
    cart.items = {gift};
    cart.payments = {pay(20, PaymentType::cash)};
    store(cart);

    // A relay of its own for the first till. The fixture's relay stays open, so the other
    // container can reach the table while this till's write is held.
    test::HttpRelay held{table.endpoint()};
    // Only transactional writes are held; reads and other calls go through, so the till gets as
    // far as the create and stops there.
    held.holdWhen([](const test::RecordedRequest& request) {
        return request.header("X-Amz-Target").endsWith(".TransactWriteItems");
    });
    std::vector<ProviderSubscription> firstKept;
    std::unique_ptr<ProviderContainer> first = start(held.url(), firstKept);
    // Shared with the detached task, so the flag stays valid for as long as either side needs it.
    auto done = std::make_shared<bool>(false);
    ProviderContainer& before = *first;
    // Detached because the call cannot finish while its write is held, and the test has to go on
    // in the meantime.
    startDetached([&before, done]() -> QCoro::Task<void> {
        co_await before.read(cartServiceProvider).issueGiftVouchers();
        *done = true;
    });
    // Nothing may happen on the other till before the create is really on its way, or the test
    // would prove nothing about a late write.
    ASSERT_TRUE(test::waitUntil([&] { return held.held() >= 1; }));
    clock.advance(1s);

    // The fixture's container stands for the restarted app. It finds the issue in the shared
    // database because it was queued before the first try.
    test::runTask(container->read(syncCoordinatorProvider).drain(true));   // the next start sends the queue
    EXPECT_EQ(vouchersOf(cart).size(), 1);
    // The first write now reaches a table that already has the voucher. The count after the waits
    // shows that it added nothing.
    held.release();
    ASSERT_TRUE(test::waitUntil([&] { return *done; }));
    // The held till must be quite finished before its container goes: nothing held, no issue
    // queued and each request answered. Counting the vouchers earlier could also miss a late
    // second one.
    ASSERT_TRUE(test::waitUntil([&] {
        return held.held() == 0 && queuedIssues() == 0 && held.answered() == held.requests().size();
    }));
    EXPECT_EQ(vouchersOf(cart).size(), 1);
    firstKept.clear();
    first.reset();
}

TEST(VoucherDetailActions, TheFootOffersWhatTheVoucherAllowsAndDeletingNeedsTheCodeTyped)
{
    // Packs the three offers into one word: R for re-enable, V for void, D for delete, and a dash
    // for what is not offered.
    const auto actions = [](VoucherStatus status, double left) {
        const VoucherActions offered = VoucherActions::of(Voucher{.originalValue = 50, .status = status, .currentValue = left});
        return QString("%1%2%3").arg(offered.reenable ? "R" : "-", offered.voidIt ? "V" : "-", offered.remove ? "D" : "-");
    };
    // Delete goes once money has been spent: a full voucher gives "-VD", one with 20 left "-V-".
    // Re-enable belongs to cancelled vouchers alone, an expired one can only be deleted, and a
    // used-up one offers nothing.
    EXPECT_EQ(actions(VoucherStatus::active, 50), "-VD");
    EXPECT_EQ(actions(VoucherStatus::partialUsed, 20), "-V-");
    EXPECT_EQ(actions(VoucherStatus::cancelled, 50), "R-D");
    EXPECT_EQ(actions(VoucherStatus::expired, 50), "--D");
    EXPECT_EQ(actions(VoucherStatus::fullyUsed, 0), "---");
    // Case and outer spaces are forgiven, but the dash has to be typed.
    EXPECT_TRUE(voucherDeleteConfirmed("  k7qm-4xp ", "K7QM-4XP"));
    EXPECT_FALSE(voucherDeleteConfirmed("K7QM4XP", "K7QM-4XP"));
    EXPECT_FALSE(voucherDeleteConfirmed("", " "));
}

TEST_F(VoucherSaleTest, TheVoucherPageVoidsReEnablesAndDeletesInTheTable)
{
    const Voucher sold = issued(50, QStringLiteral("20261201000000#SOLD0009"));
    QWidget window;
    new QVBoxLayout(&window);
    window.resize(1280, 800);
    QStringList went;
    // The callback notes where the page asks to go. The list is checked at the end: voiding and
    // re-enabling must not leave the page.
    auto* page = new VoucherDetailScreen(*container, sold.id, [&](const QString& name, const auto&) { went.append(name); }, {});
    window.layout()->addWidget(page);
    window.show();
    // The page reads the voucher by itself after it is made, so nothing on it can be checked
    // before the body has changed.
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "voucher"; }, 10s));
    EXPECT_EQ(page->appBar()->title(), "Voucher " + sold.code);
    EXPECT_TRUE(page->voidButton()->isVisibleTo(page));
    EXPECT_TRUE(page->deleteButton()->isVisibleTo(page));
    EXPECT_FALSE(page->reenableButton()->isVisibleTo(page));
    // The ledger fills separately from the voucher, so it gets a wait of its own.
    ASSERT_TRUE(test::waitUntil([&] { return !page->ledger()->findChildren<QWidget*>("voucher-detail-entry").isEmpty(); }, 10s));

    // The default button confirms. The null check keeps a missing alert to a failed expectation
    // and not a crash.
    const auto answerAlert = [&](bool yes) {
        AlertDialog* alert = shownAlert(window);
        EXPECT_NE(alert, nullptr);
        if (alert)
            (yes ? alert->defaultButton() : alert->cancelButton())->click();
    };
    // The pointers are kept to compare after the void: a card that was rebuilt would give
    // different widgets.
    QLabel* code = page->findChild<QLabel*>("voucher-detail-code");
    StatusPill* status = page->findChild<StatusPill*>("voucher-detail-status");
    ASSERT_NE(code, nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(code->text(), sold.code);
    const QString activeLabel = status->label();
    // The call stops at its alert, so it is held here, answered and only then run to its end.
    // Running it before the answer would wait on an alert that nobody clicks.
    QCoro::Task<void> voiding = page->confirmVoid();
    answerAlert(true);
    test::runTask(std::move(voiding));
    // The button changes only once the page has read the voucher again, which can come after the
    // task has ended.
    ASSERT_TRUE(test::waitUntil([&] { return page->reenableButton()->isVisibleTo(page); }, 10s));
    // Asks the table itself, since the page could show a new status that was never saved.
    EXPECT_EQ(test::runTask(container->read(vouchersRemoteRepositoryProvider).fetchVoucher(sold.id))->status, VoucherStatus::cancelled);
    EXPECT_FALSE(page->voidButton()->isVisibleTo(page));
    // The card read again is the same card with the new status.
    EXPECT_EQ(page->findChild<QLabel*>("voucher-detail-code"), code);
    EXPECT_EQ(page->findChild<StatusPill*>("voucher-detail-status"), status);
    EXPECT_NE(status->label(), activeLabel);
    ASSERT_FALSE(audit->events.empty());
    EXPECT_EQ(audit->events.back().action, AuditAction::voucherVoided);

    // The same steps as for the void, now back to active, with an audit event of its own.
    QCoro::Task<void> restoring = page->confirmReinstate();
    answerAlert(true);
    test::runTask(std::move(restoring));
    ASSERT_TRUE(test::waitUntil([&] { return page->voidButton()->isVisibleTo(page); }, 10s));
    EXPECT_EQ(test::runTask(container->read(vouchersRemoteRepositoryProvider).fetchVoucher(sold.id))->status, VoucherStatus::active);
    EXPECT_EQ(audit->events.back().action, AuditAction::voucherReinstated);

    QCoro::Task<void> deleting = page->confirmDelete();
    // Deleting opens a dialog with a code field in place of the plain alert. The pointer is looked
    // up on each poll, since the dialog may not exist at first.
    VoucherDeleteDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<VoucherDeleteDialog*>()) && dialog->isVisible(); }));
    // The button stays off until the code is typed; lower case is enough to turn it on.
    EXPECT_FALSE(dialog->deleteButton()->isEnabled());
    dialog->codeField()->setText(sold.code.toLower());
    ASSERT_TRUE(dialog->deleteButton()->isEnabled());
    dialog->deleteButton()->click();
    test::runTask(std::move(deleting));
    EXPECT_FALSE(test::runTask(container->read(vouchersRemoteRepositoryProvider).fetchVoucher(sold.id)).has_value());
    EXPECT_EQ(audit->events.back().action, AuditAction::voucherDeleted);
    // One move in the whole test, to the voucher list, because the deleted voucher has no page
    // left to show.
    EXPECT_EQ(went, QStringList{"vouchers"});
    // The page goes while the list its callback writes to is still there: `went` was declared
    // after the window and would be destroyed before it.
    delete page;
}

// Another till changed the voucher after this page read it: the service refuses, and the page
// says so after its lead, keeping the voucher shown.
TEST_F(VoucherSaleTest, TheVoucherPageSaysWhyAVoidReEnableOrDeleteWasRefused)
{
    enum class Press { voidIt, reenable, remove };
    struct Case {
        const char* name;
        // Re-enabling is only offered on a cancelled voucher, so that case needs the void before
        // the page reads it.
        bool voidedFirst;
        // The change made behind the page's back. It runs after the page has shown the voucher, so
        // the page still offers the old action.
        std::function<void(VoucherService&, const Voucher&)> elsewhere;
        Press press;
        QString shown;
    };
    // Each expected text is the page's lead followed by the service's own reason. In the last case
    // 10 of the 50 is spent, and a voucher with a redemption can no longer be deleted.
    const Case cases[] = {
        {"voided on another till", false,
         [](VoucherService& other, const Voucher& v) { test::runTask(other.voidVoucher("u2", v.id)); }, Press::voidIt,
         "Failed to void voucher: Cannot void a voucher that is already cancelled"},
        {"re-enabled on another till", true,
         [](VoucherService& other, const Voucher& v) { test::runTask(other.reinstateVoucher("u2", v.id)); },
         Press::reenable,
         "Failed to re-enable voucher: Only a cancelled voucher can be re-enabled (this one is active)"},
        {"partly spent on another till", false,
         [](VoucherService& other, const Voucher& v) {
             test::runTask(other.redeemVoucher(v.id, v.code, 10, "20261201000000#ELSE0001", "pay-else"));
         },
         Press::remove, "Failed to delete voucher: Cannot delete a voucher that has been redeemed. Void it instead."},
    };
    // Numbers the orders, padded to four digits: the first case gets SOLD0001, the second
    // SOLD0002. No two cases then work on a voucher of the same order.
    int sold = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoucherService& vouchers = container->read(voucherServiceProvider);
        const Voucher voucher =
            issued(50, QStringLiteral("20261201000000#SOLD%1").arg(++sold, 4, 10, QLatin1Char('0')));
        if (c.voidedFirst)
            test::runTask(vouchers.voidVoucher("u1", voucher.id));
        QWidget window;
        new QVBoxLayout(&window);
        window.resize(1280, 800);
        QStringList went;
        auto* page = new VoucherDetailScreen(*container, voucher.id,
                                             [&](const QString& name, const auto&) { went.append(name); }, {});
        window.layout()->addWidget(page);
        window.show();
        ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "voucher"; }, 10s));
        // Uses the same service object, but only the table and the service learn of the change;
        // the page goes on showing what it read.
        c.elsewhere(vouchers, voucher);

        QPushButton* button = c.press == Press::voidIt     ? page->voidButton()
                              : c.press == Press::reenable ? page->reenableButton()
                                                           : page->deleteButton();
        // The button has to be there still: that shows the page has not noticed the change and
        // that the refusal comes from the service.
        ASSERT_TRUE(button->isVisibleTo(page));
        // Clicks the real button and not the confirm method, so the path from the button to the
        // message is covered as well.
        button->click();
        // Delete asks for the code in its own dialog, while the other two ask with an alert whose
        // default button confirms.
        if (c.press == Press::remove) {
            VoucherDeleteDialog* dialog = nullptr;
            ASSERT_TRUE(test::waitUntil(
                [&] { return (dialog = window.findChild<VoucherDeleteDialog*>()) && dialog->isVisible(); }));
            dialog->codeField()->setText(voucher.code);
            dialog->deleteButton()->click();
        } else {
            AlertDialog* alert = shownAlert(window);
            ASSERT_NE(alert, nullptr);
            alert->defaultButton()->click();
        }
        // The refusal arrives as a snack bar after the service has answered, so it is waited for.
        SnackBar* bar = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (bar = window.findChild<SnackBar*>()) && bar->isVisible(); }, 10s));
        EXPECT_EQ(bar->text(), c.shown);
        // A refusal must neither blank the page nor leave it, even for the delete.
        EXPECT_EQ(page->shownBody(), "voucher");
        EXPECT_TRUE(went.isEmpty());
        // Each case has its own window and list, and the page is removed before either goes out of
        // scope.
        delete page;
    }
}

// The voucher went on another till after this page read it: a note or a reference is refused by
// the table, after the tries the repository makes, and the page says so after its lead.
TEST_F(VoucherSaleTest, TheVoucherPageSaysWhyANoteOrReferenceWasNotSaved)
{
    const Voucher voucher = issued(50, QStringLiteral("20261201000000#SOLD0021"));
    QWidget window;
    new QVBoxLayout(&window);
    window.resize(1280, 800);
    auto* page = new VoucherDetailScreen(*container, voucher.id, [](const QString&, const auto&) {}, {});
    window.layout()->addWidget(page);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "voucher"; }, 10s));
    // Deleted through the service and not by the page, which still shows the voucher and its edit
    // buttons.
    test::runTask(container->read(voucherServiceProvider).deleteVoucher(voucher.id));

    // Pairs the button that opens a dialog with the lead its failure message must have. Both edits
    // use a dialog with the same object names, so one loop serves them.
    const std::pair<const char*, QString> edits[] = {{"voucher-detail-add-note", "Failed to save note: "},
                                                     {"voucher-detail-add-ref", "Failed to save reference ID: "}};
    for (const auto& [button, lead] : edits) {
        SCOPED_TRACE(button);
        page->findChild<QPushButton*>(button)->click();
        QDialog* dialog = nullptr;
        // Looked up again on each poll, because the dialog appears only some time after the click.
        ASSERT_TRUE(test::waitUntil([&] {
            dialog = window.findChild<QDialog*>("voucher-text-dialog");
            return dialog && dialog->isVisible();
        }));
        QWidget* field = dialog->findChild<QWidget*>("voucher-text-field");
        // The text field can be a single line or a larger text box, and the cast tells which. Each
        // has its own call to set the text.
        if (auto* line = qobject_cast<QLineEdit*>(field))
            line->setText("XMAS-12");
        else
            qobject_cast<QPlainTextEdit*>(field)->setPlainText("Kept for Mere");
        dialog->findChild<QPushButton*>("voucher-text-save")->click();
        // The repository tries three times, 200 and 400 ms apart.
        QString said;
        ASSERT_TRUE(test::waitUntil(
            [&] {
                // The waits between tries run on the test's clock, which stands still unless it is
                // moved. Each poll adds 100 ms, so the 200 + 400 ms are over after about six
                // polls.
                clock.advance(100ms);
                // A bar from the first edit can still be on show during the second, so the bars
                // are matched by their lead and not by being the first one found.
                for (SnackBar* bar : window.findChildren<SnackBar*>())
                    if (bar->isVisible() && bar->text().startsWith(lead))
                        said = bar->text();
                return !said.isEmpty();
            },
            10s));
        // After the lead comes DynamoDB's own error: the write was a transaction, cancelled
        // because its condition on the voucher no longer held. A different error, such as a lost
        // connection, would not pass here.
        EXPECT_TRUE(said.startsWith(lead + "TransactionCanceledException: ")) << said.toStdString();
        EXPECT_TRUE(said.contains("ConditionalCheckFailed")) << said.toStdString();
    }
    // Removed while the window and the container are both still alive, as in the other page tests.
    delete page;
}

}  // namespace

#include "features/customers/customer_stubs.h"
#include "local_cloud.h"
#include "queue_drain.h"
#include "queue_over_cut_cloud.h"
#include "recording_audit.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "core/audit/audit_repository.h"
#include "core/audit/audit_sync_repository.h"
#include "core/clients/cloud_table.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "core/sync/sync_coordinator.h"
#include "exceptions/app_exception.h"
#include "features/accounting/services/journal_builder.h"
#include "features/customers/data/customers_cached_repository.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/data/voucher_issue_sync_repository.h"
#include "features/customers/services/vouchers/voucher_service.h"
#include "features/inventory/services/stock/stock_posting_service.h"
#include "features/online/data/till_codes_repository.h"
#include "features/payments/services/payment_screen_controller.h"
#include "features/pos/data/cart_remote_sync_queue.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/pos/services/cart_events_service.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "features/settings/model/payments_summary.h"
#include "utils/double_extensions.h"
#include "utils/dynamo_attributes.h"
#include "utils/http_client.h"

#include <QHash>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// The cloud side of the customers the account checks read.
struct CartTestCustomers : test::CustomerRecordStubs {
    QHash<QString, Customer> cloud;
    QHash<QString, Customer> local;
    bool offline = false;
    int cloudReads = 0;

    QCoro::Task<std::optional<Customer>> fetchCustomer(QString id) override
    {
        ++cloudReads;
        if (offline)
            throw TransportException("connection refused");
        co_return cloud.contains(id) ? std::optional(cloud.value(id)) : std::nullopt;
    }
    QCoro::Task<std::optional<Customer>> cachedAccountCustomer(QString id) override
    {
        co_return local.contains(id) ? std::optional(local.value(id)) : std::nullopt;
    }
    QCoro::Task<QList<Customer>> fetchCustomers(QString) override { co_return cloud.values(); }
    QCoro::Task<QList<Customer>> fetchAccountCustomers() override { co_return local.values(); }
};

struct CartTestVouchers : test::VoucherServiceStub, test::VoucherIssueStub {
    QStringList failingKeys;
    QStringList issuedKeys;
    QList<QPair<QString, double>> queuedKeys;
    QList<double> amounts;

    QCoro::Task<Voucher> issueVoucher(double amount, std::optional<QString>, std::optional<QString>, QString lineKey,
                                      std::optional<QString>, QString, QString) override
    {
        amounts.append(amount);
        if (failingKeys.contains(lineKey))
            throw TransportException("offline");
        issuedKeys.append(lineKey);
        co_return Voucher{.code = lineKey, .originalValue = amount, .id = lineKey};
    }
    QCoro::Task<void> record(double amount, std::optional<QString>, std::optional<QString>, QString lineKey,
                             std::optional<QString>, QString) override
    {
        queuedKeys.append({lineKey, amount});
        co_return;
    }
};

struct CartTestCodes : TillCodesRepository, StockPostingService {
    QStringList givenBack;
    QStringList posted;

    QCoro::Task<CartOffer> redeem(QString, std::optional<Customer>, QString code, QString) override
    {
        co_return CartOffer{.code = code};
    }
    QCoro::Task<void> giveBack(QString, CartOffer offer) override
    {
        givenBack.append(offer.code);
        co_return;
    }
    QCoro::Task<void> onCartPersisted(Cart cart) override
    {
        posted.append(cart.id);
        co_return;
    }
};

CartItem line(const QString& id, double unitPrice, double quantity = 1)
{
    CartItem item{.id = id, .productId = "p-" + id, .name = "Item " + id, .basePrice = unitPrice, .quantity = quantity};
    item.price = item.totalPrice();
    return item;
}

QString refusal(QCoro::Task<void> task)
{
    try {
        test::runTask(std::move(task));
    } catch (const AppException& refused) {
        return refused.userMessage();
    }
    return QStringLiteral("(not refused)");
}

// The cart service of site A on the fake clock, its order uploads held in the change log while
// the relay to DynamoDB Local is cut.
class CartServiceTest : public testing::Test, protected test::QueueOverCutCloud {
protected:
    // The audit trail proper, with its table on DynamoDB Local, in place of the recording one.
    virtual bool realAudit() const { return false; }
    // The campaign codes proper, over the table, in place of the recording ones.
    virtual bool realCodes() const { return false; }
    virtual QString auditTableName() const { return table.name(); }

    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    std::shared_ptr<CartTestCustomers> customers = std::make_shared<CartTestCustomers>();
    std::shared_ptr<CartTestVouchers> vouchers = std::make_shared<CartTestVouchers>();
    std::shared_ptr<CartTestCodes> codes = std::make_shared<CartTestCodes>();
    std::shared_ptr<LocalPaymentsRepository> payments = std::make_shared<LocalPaymentsRepository>(*database, clock);
    std::unique_ptr<ProviderContainer> container;

    void SetUp() override
    {
        relay.cut();
        container = makeTill(*database, log, relay, payments, QStringLiteral("u1"));
        ASSERT_TRUE(test::waitUntil(
            [&] {
                return container->read(currentSiteProvider).hasValue()
                       && container->read(currentUserProvider).hasValue();
            },
            5s));
        if (realAudit())
            kept.push_back(registerListenedRepository(*container, container->read(syncCoordinatorProvider),
                                                      AuditSyncRepository::entityType, auditSyncRepositoryProvider));
    }
    // A till of site A over `database` and its change queue `log`, reaching the table through
    // `relay`, with `userId` signed in.
    std::unique_ptr<ProviderContainer> makeTill(DocumentDatabase& database, std::shared_ptr<LocalEventLog> log,
                                                TcpRelay& relay, std::shared_ptr<LocalPaymentsRepository> payments,
                                                const QString& userId)
    {
        Site site;
        site.id = QStringLiteral("A");
        site.accountId = QStringLiteral("acc");
        site.settings.country = &Country::au;
        site.registers = {Register{.id = QStringLiteral("R1"), .name = QStringLiteral("Front Till")}};
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
            ordersLocalCacheProvider.overrideWith(
                [this, &database](Ref&) { return std::make_unique<OrdersLocalCache>(clock, &database); }),
            dynamoServiceProvider.overrideWith([this, &relay](Ref&) {
                const QString name = table.name();
                return DynamoService(test::localDynamoClient(relay.urlFor(table.endpoint())), [name] { return name; });
            }),
            currentCartLocalRepositoryProvider.overrideWith(
                [this, &database](Ref&) { return std::make_unique<CurrentCartLocalRepository>(database, clock); }),
            localPaymentsRepositoryProvider.overrideWithValue(payments),
            customersRemoteRepositoryProvider.overrideWithValue(std::shared_ptr<CustomersRemoteRepository>(customers)),
            customersCachedRepositoryProvider.overrideWithValue(std::shared_ptr<CustomersCachedRepository>(customers)),
            voucherServiceProvider.overrideWithValue(std::shared_ptr<VoucherService>(vouchers)),
            voucherIssueSyncRepositoryProvider.overrideWithValue(std::shared_ptr<VoucherIssueSyncRepository>(vouchers)),
            stockPostingServiceProvider.overrideWithValue(std::shared_ptr<StockPostingService>(codes))};
        if (!realCodes())
            overrides.push_back(
                tillCodesRepositoryProvider.overrideWithValue(std::shared_ptr<TillCodesRepository>(codes)));
        if (realAudit()) {
            AppUser ana;
            ana.id = userId;
            ana.firstName = QStringLiteral("Ana");
            overrides.push_back(currentUserProvider.overrideWithValue(std::optional<AppUser>(ana)));
            overrides.push_back(auditRepositoryProvider.overrideWith([this, &relay](Ref&) {
                const QString name = auditTableName();
                return std::make_unique<AuditRepository>(
                    DynamoService(test::localDynamoClient(relay.urlFor(table.endpoint())), [name] { return name; }),
                    clock);
            }));
        } else {
            overrides.push_back(currentUserProvider.overrideWithValue(std::optional<AppUser>()));
            overrides.push_back(auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(audit)));
        }
        auto till = std::make_unique<ProviderContainer>(std::move(overrides));
        till->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
        till->read(currentUserIdProvider.notifier()).set(userId);
        till->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        kept.push_back(till->listen(currentSiteProvider, [](const auto&) {}));
        kept.push_back(till->listen(currentUserProvider, [](const auto&) {}));
        return till;
    }
    void TearDown() override
    {
        kept.clear();
        container.reset();
    }

    CartService& service() { return container->read(cartServiceProvider); }
    Cart stored() { return test::runTask(container->read(currentCartLocalRepositoryProvider).fetchCart()); }
    void store(const Cart& cart) { test::runTask(container->read(currentCartLocalRepositoryProvider).setCart(cart)); }

    // The queued order writes, oldest first: each upsert's order and entry, or a delete's id.
    struct Upload {
        std::optional<Cart> cart;
        std::optional<CustomerTransaction> entry;
        QString deletedId;
    };
    QList<Upload> uploads()
    {
        QList<Upload> found;
        for (const SyncEvent& event : container->read(cartRemoteSyncQueueProvider).pending()) {
            Upload upload;
            if (event.data.value("op").toString() == "delete") {
                upload.deletedId = event.data.value("cartId").toString();
            } else {
                upload.cart = Cart::fromJson(event.data.value("cart").toString().toUtf8(), clock);
                if (event.data.contains("tx"))
                    upload.entry = CustomerTransaction::fromJson(event.data.value("tx").toString().toUtf8());
            }
            found.append(upload);
        }
        return found;
    }
    std::vector<AuditAction> actions() const
    {
        std::vector<AuditAction> logged;
        for (const test::RecordedEvent& event : audit->events)
            logged.push_back(event.action);
        return logged;
    }

    // A cart with an account customer and one line of `price`.
    Cart accountCart(double price)
    {
        Cart cart = Cart::make(clock);
        cart.account = Customer{.id = QStringLiteral("c1"), .name = QStringLiteral("Kiri")};
        cart.items.append(line("l1", price));
        store(cart);
        return cart;
    }
    // Every payment the till records names its register.
    CartPayment pay(double amount, PaymentType type)
    {
        CartPayment payment = CartPayment::make(amount, type, clock);
        payment.registerId = QStringLiteral("R1");
        return payment;
    }
    CartPayment accountPayment(double amount) { return pay(amount, PaymentType::account); }

    std::vector<ProviderSubscription> kept;
};

TEST_F(CartServiceTest, TwoAddItemsIssuedBackToBackBothLandInCallOrder)
{
    QCoro::Task<void> first = service().addItem(line("l1", 5));
    QCoro::Task<void> second = service().addItem(line("l2", 7));
    test::runTask(std::move(first));
    test::runTask(std::move(second));

    const Cart cart = stored();
    ASSERT_EQ(cart.items.size(), 2);
    EXPECT_EQ(cart.items[0].id, "l1");
    EXPECT_EQ(cart.items[1].id, "l2");
    const QList<Upload> sent = uploads();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].cart->items.size(), 2);
    ASSERT_EQ(audit->events.size(), 2u);
    EXPECT_EQ(audit->events[1].action, AuditAction::cartItemAdded);
    EXPECT_EQ(audit->events[1].details.value("itemId").toString(), "l2");
    EXPECT_EQ(audit->events[1].details.value("price").toString(), "7.0");
    EXPECT_EQ(audit->events[1].details.value("cartTotal").toString(), "12.00");
    ASSERT_TRUE(test::waitUntil([&] { return codes->posted.size() == 2; }));
}

TEST_F(CartServiceTest, ARefusedChangeLeavesTheCartAsItWasAndDoesNotBlockTheNext)
{
    test::runTask(service().addItem(line("l1", 5)));
    test::runTask(service().setLaybyId(QStringLiteral("LB1")));
    EXPECT_EQ(refusal(service().addItem(line("l2", 5))), "Cannot add items to a layby order");
    EXPECT_EQ(refusal(service().setItem(line("l1", 9))), "Cannot modify items on a layby order");
    EXPECT_EQ(refusal(service().removeItem(line("l1", 5))), "Cannot remove items from a layby order");
    EXPECT_EQ(refusal(service().setCashout(20)), "Cannot add cashout to a layby order");
    test::runTask(service().setLaybyId(std::nullopt));

    CartPayment waiting = CartPayment::make(5, PaymentType::pending, clock);
    waiting.orderId = stored().id;
    test::runTask(payments->insertPayment(QStringLiteral("T1"), waiting));
    EXPECT_EQ(refusal(service().addItem(line("l2", 5))),
              "A card payment is still waiting at the eftpos machine. Check it before changing this order.");
    test::runTask(payments->deletePayment(QStringLiteral("T1")));

    test::runTask(service().addItem(line("l2", 5)));
    EXPECT_EQ(stored().items.size(), 2);
}

TEST_F(CartServiceTest, ARefusedAccountPaymentLeavesNoPaymentAndNoCashoutAnywhere)
{
    accountCart(30);
    customers->cloud.insert("c1", Customer{.id = "c1", .name = "Kiri", .balance = 10, .accountEnabled = true, .limit = 0});

    EXPECT_EQ(refusal(service().addPayment(accountPayment(30), {.cashout = 20})), "Not enough credit on account");
    // The next change writes and uploads the cart as it was before the refusal.
    test::runTask(service().setNote(QStringLiteral("after")));

    const Cart cart = stored();
    EXPECT_TRUE(cart.payments.isEmpty());
    EXPECT_EQ(cart.cashout, std::nullopt);
    EXPECT_EQ(cart.note, "after");
    const QList<Upload> sent = uploads();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].cart->payments.isEmpty());
    EXPECT_EQ(sent[0].cart->cashout, std::nullopt);
    EXPECT_EQ(sent[0].entry, std::nullopt);
    EXPECT_EQ(actions(), std::vector<AuditAction>{AuditAction::noteAdded});
}

// Offline the device's copy is held to the limit too (with this till's unsent charges, none yet
// here).
TEST_F(CartServiceTest, AnAccountPaymentIsHeldToTheLimitOnlineAndOffline)
{
    struct Case {
        const char* name;
        std::optional<double> limit;
        bool offline;
        bool enabled;
        QString refused;   // empty: the payment passes
    };
    const Case cases[] = {
        {"offline limit 0 fails", 0, true, true, "Not enough credit on account"},
        {"offline still checks the account is on", 0, true, false, "Account is disabled"},
        {"offline limit -50 passes", -50, true, true, {}},
        {"limit -50 passes", -50, false, true, {}},
        {"limit 0 fails", 0, false, true, "Not enough credit on account"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Customer kiri{.id = "c1", .name = "Kiri", .balance = 10, .accountEnabled = c.enabled, .limit = c.limit};
        customers->offline = c.offline;
        customers->cloud.insert("c1", kiri);
        customers->local.insert("c1", kiri);
        const Cart cart = accountCart(30);
        const int before = int(uploads().size());

        const CartPayment payment = accountPayment(30);
        if (!c.refused.isEmpty()) {
            EXPECT_EQ(refusal(service().addPayment(payment)), c.refused);
            EXPECT_EQ(int(uploads().size()), before);
            container->invalidate(cartServiceProvider);   // the next case starts from its own record
            continue;
        }
        test::runTask(service().addPayment(payment));
        const QList<Upload> sent = uploads();
        ASSERT_EQ(int(sent.size()), before + 1);
        ASSERT_TRUE(sent.last().entry);
        const CustomerTransaction& entry = *sent.last().entry;
        EXPECT_EQ(entry.type, TransactionType::debit);
        EXPECT_EQ(entry.amount, 30);
        EXPECT_DOUBLE_EQ(entry.balance, -20);
        EXPECT_EQ(entry.orderId, cart.id);
        EXPECT_EQ(entry.paymentId, payment.id);
        EXPECT_EQ(sent.last().cart->payments.last().accountId, "c1");
        EXPECT_TRUE(container->read(isCartScreenLockedProvider));   // paid in full
        container->read(isCartScreenLockedProvider.notifier()).set(false);
        container->invalidate(cartServiceProvider);
    }
}

TEST_F(CartServiceTest, AnAccountTopUpSoldForCashQueuesACreditEntry)
{
    Cart cart = Cart::make(clock);
    cart.account = Customer{.id = "c1", .name = "Kiri"};
    CartItem credit = line("top", 50);
    credit.productType = ProductType::accountCredit;
    credit.name = QStringLiteral("Account credit");
    cart.items.append(credit);
    store(cart);
    customers->cloud.insert("c1", Customer{.id = "c1", .name = "Kiri", .balance = 20, .accountEnabled = true});

    test::runTask(service().addPayment(pay(50, PaymentType::cash)));
    const std::optional<CustomerTransaction> entry = uploads().last().entry;
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, TransactionType::credit);
    EXPECT_EQ(entry->amount, 50);
    EXPECT_DOUBLE_EQ(entry->balance, 70);
    EXPECT_EQ(entry->note, "Account credit");

    // An account payment of nothing reads no customer.
    customers->cloudReads = 0;
    Cart other = accountCart(10);
    container->invalidate(cartServiceProvider);
    EXPECT_EQ(refusal(service().addPayment(accountPayment(0))), "(not refused)");
    EXPECT_EQ(customers->cloudReads, 0);
    EXPECT_EQ(stored().id, other.id);
}

TEST_F(CartServiceTest, AnAccountRefundGivesTheAmountBackAndATopUpIsOneEntryWhateverItsTenders)
{
    customers->cloud.insert("c1", Customer{.id = "c1", .name = "Kiri", .balance = 20, .accountEnabled = true});
    accountCart(-8);
    test::runTask(service().addPayment(accountPayment(-8)));
    const std::optional<CustomerTransaction> refund = uploads().last().entry;
    ASSERT_TRUE(refund);
    EXPECT_EQ(refund->amount, -8);
    EXPECT_DOUBLE_EQ(refund->balance, 28);
    EXPECT_DOUBLE_EQ(refund->signedAmount(), 8);

    Cart cart = Cart::make(clock);
    cart.account = Customer{.id = "c1", .name = "Kiri"};
    CartItem credit = line("top", 50);
    credit.productType = ProductType::accountCredit;
    cart.items.append(credit);
    store(cart);
    container->invalidate(cartServiceProvider);
    test::runTask(service().addPayment(pay(20, PaymentType::cash)));
    const std::optional<CustomerTransaction> first = uploads().last().entry;
    test::runTask(service().addPayment(pay(30, PaymentType::card)));
    const std::optional<CustomerTransaction> second = uploads().last().entry;
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->amount, 50);
    // The same entry: the order write books it once.
    EXPECT_EQ(second->id, first->id);
    EXPECT_TRUE(first->id.startsWith(cart.id.section('#', 0, 0) + "#"));
}

TEST_F(CartServiceTest, APaymentSeenAgainIsNotRecordedTwice)
{
    test::runTask(service().addItem(line("l1", 10)));
    const CartPayment card = pay(4, PaymentType::card);
    test::runTask(service().addPayment(card));
    const qsizetype before = uploads().size();
    test::runTask(service().addPayment(card));   // an approval read again, through "Check Status"
    ASSERT_EQ(stored().payments.size(), 1);
    EXPECT_EQ(stored().payments[0].id, card.id);
    // Its upload is queued again, in case queueing it was what failed the first time.
    ASSERT_EQ(uploads().size(), before + 1);
    EXPECT_EQ(uploads().last().cart->payments.size(), 1);
}

// "Add cashout" 20.00 on a 30.00 sale, paid in two card tenders of 25.00 through the payment
// screen's recording: the order as stored in the cloud counts its cash-out once in the journal and
// in the close's expected cash, and a refund is audited as one.
TEST_F(CartServiceTest, CashOutOverSeveralCardTendersIsCountedOnceByTheJournalAndTheClose)
{
    test::runTask(service().addItem(line("l1", 30)));
    test::runTask(service().setCashout(20));
    const PaymentScreenController screen;
    for (int tender = 0; tender < 2; ++tender) {
        const Cart now = stored();
        const PaymentInfo info = PaymentInfo::fromPos(PaymentType::card, 25, now.totalBalance(), 0, now.cashout,
                                                      now.totalBalance(), now.cashoutHanded(), clock);
        if (tender == 1)
            EXPECT_EQ(info.txtLine1, QStringLiteral("Change to give: 20.00"));  // the cash-out, handed once
        test::runTask(screen.recordManualCashOrCard(*container, std::nullopt, std::nullopt, info));
        clock.advance(1min);
    }
    const QString orderId = stored().id;
    relay.restore();
    test::runTask(container->read(syncCoordinatorProvider).drain(true));
    ASSERT_TRUE(test::waitUntil([&] { return log->getPendingCount() == 0; }, 20s));
    const Cart order = *test::runTask(container->read(cartsRemoteRepositoryProvider).fetchCart(orderId));
    ASSERT_EQ(order.payments.size(), 2);
    EXPECT_EQ(order.cashout, 20);

    const QDateTime day(clock.now().date(), QTime(0, 0), clock.timeZone());
    const DailySummaryJournal journal = JournalBuilder::build({order}, {}, day, AccountMapping{}, "A", {});
    EXPECT_TRUE(journal.isBalanced()) << journal.toString().toStdString();
    const auto cash = std::find_if(journal.lines.begin(), journal.lines.end(),
                                   [](const JournalLine& line) { return line.accountName == "Cash Clearing"; });
    ASSERT_NE(cash, journal.lines.end());
    EXPECT_EQ(cash->amount, -20);  // handed over once
    // The register's payments as the close reads them.
    const QList<CartPayment> session =
        test::runTask(container->read(cartsRemoteRepositoryProvider).fetchPayments("R1", {day, day.addDays(1)}));
    ASSERT_EQ(session.size(), 2);
    const PaymentsSummary close = PaymentsSummary::fromPayments(session, 100);
    EXPECT_EQ(close.cashout, 20);
    EXPECT_EQ(close.drawer, 80);
    EXPECT_EQ(close.cardIn, 50);

    // Payments of older versions each carried the order's whole cash-out: still counted once.
    QList<CartPayment> older = session;
    for (CartPayment& payment : older)
        payment.cashout = 20;
    EXPECT_EQ(PaymentsSummary::fromPayments(older, 100).drawer, 80);
}

TEST_F(CartServiceTest, TwoTillsOnOneBillTheCurrentCartShowsTheOtherTillsPaymentOnceSent)
{
    test::runTask(service().addItem(line("l1", 10)));
    const QString orderId = stored().id;
    relay.restore();
    test::runTask(container->read(syncCoordinatorProvider).drain(true));
    ASSERT_TRUE(test::waitUntil([&] { return log->getPendingCount() == 0; }, 20s));

    // Till B pays 4.00 of the bill straight into the cloud.
    const QString name = table.name();
    CartsRemoteRepository tillB(DynamoService(test::localDynamoClient(table.endpoint()), [name] { return name; }, clock),
                                [] { return OrderWriter{QStringLiteral("u2"), QStringLiteral("Bo")}; }, clock,
                                [] { return std::optional<QString>(QStringLiteral("A")); });
    Cart there = *test::runTask(tillB.fetchCart(orderId));
    there.payments.append(pay(4, PaymentType::card));
    clock.advance(1s);
    test::runTask(tillB.upsertCart(there, OrderEdit{}, QStringLiteral("A")));

    clock.advance(1s);
    test::runTask(service().addPayment(pay(3, PaymentType::cash)));
    EXPECT_EQ(stored().payments.size(), 1);
    test::runTask(container->read(syncCoordinatorProvider).drain(true));
    ASSERT_TRUE(test::waitUntil([&] { return stored().payments.size() == 2; }, 20s));
    EXPECT_DOUBLE_EQ(stored().totalBalance(), 3);
    EXPECT_FALSE(container->read(isCartScreenLockedProvider));   // 3.00 still due
}

// Two tills of one shop on one table bill: B has a device file, change queue and relay of its
// own over the same table. With the parameter B is offline while it adds to the bill.
// The audit viewer's "Refund" and "Price Override" filters find these two actions.
TEST_F(CartServiceTest, ARefundAndATypedPriceAreAudited)
{
    CartItem typed = line("l1", 7.5);
    test::runTask(service().addItem(typed, 2.5));
    test::runTask(service().addItem(line("l2", 4)));
    test::runTask(service().setItem(line("l2", 6)));  // no price typed: no override
    test::runTask(service().addPayment(pay(-4, PaymentType::cash)));
    const std::vector<AuditAction> logged = actions();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), AuditAction::priceOverridden), 1);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), AuditAction::refundIssued), 1);
    for (const test::RecordedEvent& event : audit->events) {
        if (event.action == AuditAction::priceOverridden)
            EXPECT_EQ(event.details.value("amount").toString(), plainDecimal(2.5));
        if (event.action == AuditAction::refundIssued)
            EXPECT_EQ(event.details.value("amount").toString(), plainDecimal(4));
    }
}

// The till's cart over the campaign codes of the table itself.
class HeldCodeUseTest : public CartServiceTest {
protected:
    bool realCodes() const override { return true; }
    int offerUses()
    {
        const std::optional<QJsonObject> item = table.item("SITE#A", "CAMPAIGN#two");
        return item ? ddbToJson(*item).value("offerUses").toInt() : -1;
    }
};

// The redeem's write landed but its answer was lost; the sale is then paid and ended without
// the offer, so the use it may have counted goes back.
TEST_F(HeldCodeUseTest, AUseWhoseAnswerWasLostIsGivenBackWhenTheSaleEndsWithoutTheOffer)
{
    relay.restore();
    test::dynamoCall("PutItem",
                     {{"TableName", table.name()},
                      {"Item",
                       jsonToDdb(QJsonObject{
                           {"pk", "SITE#A"},
                           {"sk", "CAMPAIGN#two"},
                           {"name", "Flyer two"},
                           {"chan", "flyer"},
                           {"offer", QJsonObject{{"on", true}, {"kind", "amt"}, {"value", 2.5}, {"maxUses", 2}}}})}});
    Cart sale = Cart::make(clock);
    sale.items.append(line("l1", 10));
    store(sale);

    relay.loseFirstAnswerTo("TransactWriteItems");
    std::optional<CartOffer> held;
    try {
        test::runTask(container->read(tillCodesRepositoryProvider).redeem(sale.id, std::nullopt, "two", "A"));
        ADD_FAILURE() << "the redeem's lost answer was taken as an answer";
    } catch (const CodeUseUnknown& unknown) {
        EXPECT_EQ(unknown.userMessage(), "Codes need an internet connection. Try again when the till is back online.");
        held = unknown.use;
    }
    ASSERT_TRUE(held);
    ASSERT_EQ(relay.answersLost(), 1);
    relay.restore();
    EXPECT_EQ(offerUses(), 1);
    test::runTask(service().holdCodeUse(*held));
    EXPECT_EQ(stored().heldCodeUse, held);

    test::runTask(service().addPayment(pay(10, PaymentType::cash)));
    test::runTask(service().resetCurrentCart(std::nullopt));
    ASSERT_TRUE(test::waitUntil([&] { return offerUses() == 0; }, 10s));
    EXPECT_FALSE(stored().heldCodeUse);
}

class TableBillTest : public CartServiceTest, public testing::WithParamInterface<bool> {
protected:
    QTemporaryDir directoryB;
    std::unique_ptr<DocumentDatabase> databaseB = DocumentDatabase::open(directoryB.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> logB = std::make_shared<LocalEventLog>(*databaseB, clock);
    test::TcpRelay relayB{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    std::unique_ptr<ProviderContainer> tillB;

    void SetUp() override
    {
        CartServiceTest::SetUp();
        tillB = makeTill(*databaseB, logB, relayB, std::make_shared<LocalPaymentsRepository>(*databaseB, clock),
                         QStringLiteral("u2"));
    }
    void TearDown() override
    {
        kept.clear();
        tillB.reset();
        container.reset();
    }
    CartService& serviceB() { return tillB->read(cartServiceProvider); }
    Cart storedB() { return test::runTask(tillB->read(currentCartLocalRepositoryProvider).fetchCart()); }
    void sendA() { test::drainQueue(relay, container->read(syncCoordinatorProvider), *log, 20s); }
    void sendB() { test::drainQueue(relayB, tillB->read(syncCoordinatorProvider), *logB, 20s); }
    Cart inCloud(const QString& orderId)
    {
        const QString name = table.name();
        CartsRemoteRepository reader(
            DynamoService(
                test::localDynamoClient(table.endpoint()), [name] { return name; }, clock),
            [] { return OrderWriter{}; }, clock, [] { return std::optional<QString>("A"); });
        return test::runTask(reader.fetchCart(orderId)).value();
    }
    static QStringList lineIds(const Cart& cart)
    {
        QStringList ids;
        for (const CartItem& item : cart.items)
            ids.append(item.id.value_or(QString()));
        return ids;
    }
};

TEST_P(TableBillTest, EveryLineAndPaymentOfBothTillsIsKeptAndTheBalanceAddsUp)
{
    test::runTask(service().addItem(line("l0", 10)));
    const QString orderId = stored().id;
    sendA();
    test::runTask(serviceB().openOrderAfresh(orderId));
    if (GetParam())
        relayB.cut();

    clock.advance(1s);
    test::runTask(service().addItem(line("a1", 4)));
    test::runTask(service().addItem(line("a2", 6)));
    test::runTask(service().addPayment(pay(5, PaymentType::cash)));
    sendA();
    // B's copy was read before A's lines.
    clock.advance(1s);
    test::runTask(serviceB().addItem(line("b1", 3)));
    test::runTask(serviceB().addPayment(pay(2, PaymentType::cash)));
    sendB();

    Cart bill = inCloud(orderId);
    EXPECT_EQ(lineIds(bill), (QStringList{"l0", "a1", "a2", "b1"}));
    ASSERT_EQ(bill.payments.size(), 2);
    EXPECT_DOUBLE_EQ(bill.totalBalance(), 23 - 7);
    ASSERT_TRUE(bill.total);
    EXPECT_DOUBLE_EQ(bill.total->balance, 16);  // the snapshot other readers take
    // B's cart is the order as stored.
    ASSERT_TRUE(test::waitUntil([&] { return storedB().items.size() == 4; }, 10s));
    EXPECT_DOUBLE_EQ(storedB().totalBalance(), 16);

    // A's copy never held b1; its next line keeps it, and a line A takes off stays off.
    clock.advance(1s);
    test::runTask(service().addItem(line("a3", 1)));
    test::runTask(service().removeItem(line("a1", 4)));
    sendA();
    bill = inCloud(orderId);
    EXPECT_EQ(lineIds(bill), (QStringList{"l0", "a2", "b1", "a3"}));
    EXPECT_DOUBLE_EQ(bill.total->balance, 20 - 7);
}

INSTANTIATE_TEST_SUITE_P(OnlineOrNot, TableBillTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "BOffline" : "BothOnline";
                         });

TEST_F(CartServiceTest, AnEmptyCartLeftStandingIsReplacedByANewOneOnItsFirstLine)
{
    const Cart old = Cart::make(clock);
    store(old);
    clock.advance(2min);
    test::runTask(service().addItem(line("l1", 5)));

    const Cart cart = stored();
    EXPECT_NE(cart.id, old.id);
    EXPECT_EQ(cart.items.size(), 1);
    EXPECT_EQ(cart.defaultTax, Country::au.taxRate);
    ASSERT_TRUE(test::waitUntil([&] { return uploads().size() == 2; }));
    const QList<Upload> sent = uploads();
    EXPECT_EQ(sent[0].deletedId, old.id);
    EXPECT_EQ(sent[1].cart->id, cart.id);
}

TEST_F(CartServiceTest, ALockedCartTakesNoLinesUnlessTheOrderIsKeptOpen)
{
    test::runTask(service().addItem(line("l1", 5)));
    test::runTask(service().addPayment(pay(5, PaymentType::cash)));
    ASSERT_TRUE(container->read(isCartScreenLockedProvider));
    audit->events.clear();

    test::runTask(service().addItem(line("l2", 5)));
    EXPECT_EQ(stored().items.size(), 1);
    EXPECT_TRUE(audit->events.empty());

    container->read(keepOrderOpenProvider.notifier()).set(true);
    test::runTask(service().addItem(line("l2", 5)));
    EXPECT_EQ(stored().items.size(), 2);

    test::runTask(service().resetCurrentCart());
    EXPECT_TRUE(stored().items.isEmpty());
    EXPECT_FALSE(container->read(isCartScreenLockedProvider));
    EXPECT_FALSE(container->read(keepOrderOpenProvider));
    EXPECT_EQ(actions().back(), AuditAction::cartCreated);
}

TEST_F(CartServiceTest, APercentDiscountPastAHundredIsStoredAsAHundred)
{
    test::runTask(service().addItem(line("l1", 20)));
    test::runTask(service().setDiscount(150, DiscountType::percent));
    EXPECT_EQ(stored().discount, 100);
    EXPECT_EQ(audit->events.back().details.value("discountValue").toDouble(), 100);

    CartItem discounted = line("l1", 20);
    discounted.discount = 150;
    test::runTask(service().setItem(discounted));
    const Cart cart = stored();
    EXPECT_EQ(cart.items[0].discount, 100);
    EXPECT_EQ(cart.items[0].price, 0);
    EXPECT_EQ(cart.totalDue(), 0);
    EXPECT_EQ(audit->events.back().action, AuditAction::discountApplied);

    // An amount is not a percent: it stays as given.
    test::runTask(service().setDiscount(150, DiscountType::amount));
    EXPECT_EQ(stored().discount, 150);
}

TEST_F(CartServiceTest, ALineChangeIsAuditedAsADiscountOnlyWhenTheDiscountMoved)
{
    test::runTask(service().addItem(line("l1", 10)));
    test::runTask(service().setItem(line("l1", 10, 2)));
    EXPECT_EQ(audit->events.back().action, AuditAction::cartItemUpdated);
    CartItem discounted = line("l1", 10, 2);
    discounted.discount = 10;
    test::runTask(service().setItem(discounted));
    EXPECT_EQ(audit->events.back().action, AuditAction::discountApplied);
    EXPECT_EQ(audit->events.back().details.value("discountType").toString(), "percentage");
    EXPECT_EQ(audit->events.back().details.value("previousDiscount").toDouble(), 0);
}

TEST_F(CartServiceTest, AnotherCustomerUndoesLoyaltyRedemptionsAndTheSameOneKeepsThem)
{
    test::runTask(service().setCustomer(Customer{.id = "c1", .name = "Kiri"}));
    test::runTask(service().addItem(line("l1", 4, 2)));
    test::runTask(service().redeemLoyaltyItem(QStringLiteral("l1"), QStringLiteral("coffee")));
    Cart cart = stored();
    ASSERT_EQ(cart.items.size(), 2);
    EXPECT_EQ(cart.items[0].quantity, 1);
    EXPECT_EQ(cart.items[1].price, 0);
    EXPECT_EQ(cart.items[1].loyaltyProgramId, "coffee");
    EXPECT_NE(cart.items[1].id, cart.items[0].id);
    test::runTask(service().applyLoyaltyValueReward(QStringLiteral("$5"), QStringLiteral("points"), 5));
    test::runTask(service().applyLoyaltyValueReward(QStringLiteral("$5"), QStringLiteral("points"), 5));
    EXPECT_EQ(stored().loyaltyRewards.size(), 1);
    EXPECT_EQ(refusal(service().applyCode(CartOffer{.code = "SAVE", .type = DiscountType::amount, .value = 1})),
              "A code cannot be used with a loyalty reward. Remove the reward first.");

    test::runTask(service().setCustomer(Customer{.id = "c1", .name = "Kiri"}));
    EXPECT_EQ(stored().items[1].loyaltyProgramId, "coffee");
    test::runTask(service().setCustomer(Customer{.id = "c2", .name = "Aroha"}));
    cart = stored();
    EXPECT_EQ(cart.items[1].loyaltyProgramId, std::nullopt);
    EXPECT_EQ(cart.items[1].price, 4);
    EXPECT_TRUE(cart.loyaltyRewards.isEmpty());
    EXPECT_EQ(cart.customer, "Aroha");
}

TEST_F(CartServiceTest, ACartDiscountReplacesAnAppliedCodeAndGivesItBack)
{
    test::runTask(service().addItem(line("l1", 20)));
    test::runTask(service().applyCode(CartOffer{.code = "TEN", .type = DiscountType::percent, .value = 10}));
    Cart cart = stored();
    EXPECT_EQ(cart.discount, 2);
    EXPECT_EQ(cart.discountType, DiscountType::amount);
    EXPECT_EQ(cart.sourceRef, "TEN");
    EXPECT_EQ(audit->events.back().details.value("code").toString(), "TEN");

    audit->events.clear();
    test::runTask(service().setDiscount(0, DiscountType::percent));
    cart = stored();
    EXPECT_EQ(cart.offer, std::nullopt);
    EXPECT_EQ(cart.sourceRef, std::nullopt);
    EXPECT_EQ(codes->givenBack, QStringList{"TEN"});
    EXPECT_TRUE(audit->events.empty());   // a discount of 0 is not logged
}

TEST_F(CartServiceTest, ACodeRedeemedAgainOnTheSameSaleKeepsItsUseAndAnotherCodeGivesItBack)
{
    test::runTask(service().addItem(line("l1", 20)));
    const CartOffer ten{.code = "ten", .type = DiscountType::percent, .value = 10, .counted = true,
                        .marker = "CAMPUSE#ten#1", .idem = stored().id};
    test::runTask(service().applyCode(ten));
    test::runTask(service().applyCode(ten));   // the retry of a redeem whose answer was lost
    EXPECT_TRUE(codes->givenBack.isEmpty());
    EXPECT_EQ(stored().offer, ten);

    test::runTask(service().applyCode(CartOffer{.code = "five", .type = DiscountType::amount, .value = 5}));
    EXPECT_EQ(codes->givenBack, QStringList{"ten"});
    EXPECT_EQ(stored().offer->idem, std::nullopt);
}

TEST_F(CartServiceTest, ASaleJoinsAnOpenOrderKeepingTheOrdersOwnLines)
{
    Cart order = Cart::make(clock);
    order.items = {line("shared", 3), line("o1", 4)};
    test::runTask(container->read(cartRemoteSyncQueueProvider).enqueueUpsert(order));
    test::runTask(service().addItem(line("shared", 99)));
    test::runTask(service().addItem(line("s1", 5)));
    const QString saleId = stored().id;

    test::runTask(service().joinOrder(order.id));
    const Cart joined = stored();
    EXPECT_EQ(joined.id, order.id);
    ASSERT_EQ(joined.items.size(), 3);
    EXPECT_EQ(joined.items[0].price, 3);
    EXPECT_EQ(joined.items[2].id, "s1");
    EXPECT_EQ(audit->events.back().action, AuditAction::cartDeleted);
    EXPECT_EQ(audit->events.back().details.value("joinedOrder").toString(), order.id);
    ASSERT_TRUE(test::waitUntil([&] { return !uploads().isEmpty() && uploads().last().deletedId == saleId; }));

    // A sale with a payment stays where it is.
    test::runTask(service().resetCurrentCart());
    test::runTask(service().addItem(line("s2", 5)));
    test::runTask(service().addPayment(pay(1, PaymentType::cash)));
    EXPECT_EQ(refusal(service().joinOrder(order.id)), "This sale cannot be added to another order.");
}

TEST_F(CartServiceTest, AnOrderThatCannotBeReadOfflineIsNeitherOpenedNorPaid)
{
    test::runTask(service().addItem(line("l1", 5)));
    const QString current = stored().id;
    EXPECT_EQ(refusal(service().resetCurrentCart(QStringLiteral("20260301000000#MISSING1"))),
              "Can't open this order right now (you may be offline).\nTry again once back online.");
    CartPayment payment = pay(5, PaymentType::cash);
    EXPECT_EQ(refusal(service().addPayment(payment, {.toCartId = QStringLiteral("20260301000000#MISSING1")})),
              "Couldn't load order #20260301000000#MISSING1 to record this payment (you may be offline). The payment "
              "was not applied to the wrong order — retry once back online.");
    EXPECT_EQ(stored().id, current);
    EXPECT_TRUE(stored().payments.isEmpty());

    // Opened from the recent-orders copy.
    Cart cached = Cart::make(clock);
    cached.items = {line("c1", 2)};
    cached.payments = {pay(2, PaymentType::cash)};
    test::runTask(container->read(ordersLocalCacheProvider).put(QStringLiteral("A"), cached));
    test::runTask(service().resetCurrentCart(cached.id));
    EXPECT_EQ(stored().id, cached.id);
    EXPECT_TRUE(container->read(isCartScreenLockedProvider));   // paid
}

TEST_F(CartServiceTest, AKitchenCopyForAnOrderStillWaitingToUploadGoesWithTheQueuedOrder)
{
    test::runTask(service().addItem(line("l1", 5)));
    const Cart sold = stored();
    test::runTask(service().resetCurrentCart());
    ASSERT_NE(stored().id, sold.id);

    test::runTask(service().markSent(sold.id, sold.items));
    const Upload last = uploads().last();
    ASSERT_TRUE(last.cart.has_value());
    EXPECT_EQ(last.cart->id, sold.id);
    ASSERT_EQ(last.cart->sent.size(), 1);
    EXPECT_EQ(last.cart->sent.first().id, QStringLiteral("l1"));
    EXPECT_EQ(last.cart->items.size(), 1);
}

TEST_F(CartServiceTest, AFailedUploadKeepsTheChangeHereAndFailsTheCaller)
{
    test::runTask(service().addItem(line("l1", 5)));
    codes->posted.clear();
    container->read(currentUserIdProvider.notifier()).set(std::nullopt);
    EXPECT_THROW(test::runTask(service().setNote(QStringLiteral("kept"))), SyncException);
    EXPECT_EQ(stored().note, "kept");
    container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
    test::runTask(service().addItem(line("l2", 5)));
    EXPECT_EQ(uploads().last().cart->note, "kept");
    ASSERT_TRUE(test::waitUntil([&] { return codes->posted.size() == 1; }));   // the failed one posted nothing
}

TEST_F(CartServiceTest, GiftVouchersSplitALineToTheCentAndQueueWhatCannotBeIssued)
{
    EXPECT_EQ(CartService::voucherAmounts(3, 10), (QList<double>{3.34, 3.33, 3.33}));
    EXPECT_EQ(CartService::voucherAmounts(2.5, 10), QList<double>{10});
    EXPECT_EQ(CartService::voucherAmounts(std::nullopt, 25), QList<double>{25});

    Cart cart = Cart::make(clock);
    CartItem voucher = line("gv", 10.0 / 3, 3);
    voucher.price = 10;
    voucher.productType = ProductType::giftVoucher;
    cart.items = {voucher, line("other", 4)};
    cart.payments = {CartPayment::make(14, PaymentType::cash, clock)};
    store(cart);
    vouchers->failingKeys = {"gv#1"};

    // Each is queued before its first try, so one that fails is still issued later.
    const GiftVoucherIssue issue = test::runTask(service().issueGiftVouchers());
    EXPECT_EQ(vouchers->issuedKeys, (QStringList{"gv#0", "gv#2"}));
    EXPECT_EQ(issue.issued.size(), 2);
    EXPECT_EQ(issue.queued, 1);
    ASSERT_EQ(vouchers->queuedKeys.size(), 3);
    EXPECT_EQ(vouchers->queuedKeys[1].first, "gv#1");
    EXPECT_EQ(vouchers->queuedKeys[1].second, 3.33);
}

TEST_F(CartServiceTest, FirstItemAddedIsRaisedOnceAndTheStartingCartRaisesNothing)
{
    Cart standing = Cart::make(clock);
    standing.items = {line("old", 1)};
    store(standing);
    CartEventsService& events = container->read(cartEventsServiceProvider);
    QList<CartEvent> heard;
    const CartEventsService::Subscription listening = events.listen([&](const CartEvent& event) { heard.append(event); });
    ASSERT_TRUE(test::waitUntil([&] { return container->read(cartProvider).hasValue(); }));

    test::runTask(service().resetCurrentCart());
    test::runTask(service().addItem(line("l1", 5)));
    test::runTask(service().addItem(line("l2", 5)));
    events.notifyPaymentStarted(stored().id, 10);
    ASSERT_TRUE(test::waitUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard[0].type, CartEventType::cartCreated);
    EXPECT_EQ(heard[1].type, CartEventType::firstItemAdded);
    EXPECT_EQ(heard[1].cartId, stored().id);
    EXPECT_EQ(heard[2].type, CartEventType::paymentStarted);
    EXPECT_TRUE(heard[2].toString().startsWith("CartEvent(CartEventType.paymentStarted at 2026-03-02T09:00:00.000"));
}

class CartHistoryTest : public CartServiceTest {
protected:
    bool realAudit() const override { return true; }
    // Apart from the orders, as the audit table is in the application.
    QString auditTableName() const override { return audits.name(); }
    test::TestTable audits;

    // As the history screen reads it: the order's member invalidated first.
    QList<AuditEvent> history(const QString& orderId)
    {
        container->invalidate(cartAuditEventsProvider(orderId));
        const ProviderSubscription reading = container->listen(cartAuditEventsProvider(orderId), [](const auto&) {});
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(cartAuditEventsProvider(orderId)).isLoading(); }, 15s));
        return container->read(cartAuditEventsProvider(orderId)).value();
    }
};

TEST_F(CartHistoryTest, AnOrdersHistoryShowsAChangeMadeOfflineOnceBeforeAndAfterItIsSent)
{
    test::runTask(service().addItem(line("l1", 5)));
    const QString orderId = stored().id;
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(connectivityServiceProvider).online; }, 10s));
    relay.restore();

    QList<AuditEvent> events = history(orderId);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].action, AuditAction::cartItemAdded);
    EXPECT_EQ(events[0].entityType, "ORDER");

    clock.advance(1min);
    test::runTask(container->read(syncCoordinatorProvider).drain(true));
    ASSERT_TRUE(test::waitUntil([&] { return log->getPendingCount() == 0; }, 20s));
    events = history(orderId);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].action, AuditAction::cartItemAdded);
}

}  // namespace
}  // namespace brelvo

// The register close page against DynamoDB Local behind a relay the tests script: the expected
// figures from the session's payments, a close stored whole once through conflicts, second
// presses and resends, payments taken while the page is open, the draft, the count with its
// guarded drawer kick to a listening printer, and the page's pictures.

#include "features/settings/site_cloud.h"
#include "recording_audit.h"
#include "run_task.h"
#include "right_edge.h"
#include "screen_check.h"
#include "session/session_fixture.h"
#include "tcp_listener.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/collapsible_section.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/theme_controller.h"
#include "core/session/staff_list.h"
#include "core/session/current_staff_id.h"
#include "core/audit/audit_service.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/permissions/permission_guard.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/pos/services/cart_printer_service/network_cart_printer_service.h"
#include "features/pos/services/payments_list_provider.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/settings/data/cashup_remote_repository.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/services/cashup_service.h"
#include "features/settings/services/register_close_cache_service.h"
#include "features/settings/services/site_service.h"
#include "features/settings/ui/registers/cash_count_form.h"
#include "features/settings/ui/registers/close_register_page.h"
#include "features/settings/ui/registers/register_close_gate.h"
#include "routing/area_go_from.h"
#include "utils/date_extensions.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace close_register_page_test_cases {

// The times are tied to this zone and not to the machine's, so the stored stamps end in +13:00
// wherever the tests run; in early March daylight saving still applies there.
const QTimeZone kAuckland("Pacific/Auckland");

// A time on 5 March 2026, the day of the session in these tests. Yesterday is written as
// at(...).addDays(-1).
QDateTime at(int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, 5), QTime(hour, minute), kAuckland);
}

// A payment booked to register R1. The fee is used for cards alone; for the other types it is
// ignored, and received stays unset.
CartPayment payment(const char* id, PaymentType type, double amount, const QDateTime& when, double fee = 0)
{
    CartPayment paid{.id = QString::fromUtf8(id), .timestamp = toIso8601WithTz(when), .type = type, .amount = amount,
                     .registerId = QStringLiteral("R1")};
    if (type == PaymentType::card) {
        paid.received = amount;
        paid.cardFee = fee;
    }
    return paid;
}

// Sam is on duty with the staff role, which by default is enough to open the drawer without a
// sale. The service is a plain member, so a test can raise the requirement before it opens the
// page.
struct ClosePermissions : PermissionContext {
    PermissionService service{Permissions::staff, true, false, {{Capability::noSaleOpenDrawer, Permissions::staff}}};
    QList<StaffEntry> staff{{"s1", "Sam", true, true, {Permissions::staff}}};
    PermissionService permissionService() const override { return service; }
    std::optional<QString> currentStaffId() const override { return QString("s1"); }
    QList<StaffEntry> staffList() const override { return staff; }
};

// Turns each request for approval down and counts them, which lets a test tell a refusal after
// asking from a guard that did not ask.
struct RefusingPrompt : OverridePinPrompt {
    int asked = 0;
    QCoro::Task<bool> requestApproval(Permissions, std::function<void(const StaffEntry&)>) override
    {
        ++asked;
        co_return false;
    }
};

// The guard needs a log for overrides; these tests do not look at it, so the entries are dropped.
struct QuietOverrideLog : OverrideAuditLog {
    QCoro::Task<void> logPermissionOverride(QJsonObject) override { co_return; }
};

// Site s1 with the open "Front Till" (float 200 since 08:00) and its payments, Sam signed in.
class ClosingTheRegister : public ::testing::Test {
protected:
    void SetUp() override
    {
        cloud.clock.setTimeZone(kAuckland);
        cloud.clock.setNow(at(17));
        Site site;
        site.accountId = "a1";
        site.id = "s1";
        site.name = "Harbour Cafe";
        site.created = "2026-01-05T08:00:00";
        site.ver = 3;
        site.cashUnits = {100, 50, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1};
        Register front{.id = "R1", .name = "Front Till"};
        front.openingFloat = 200;
        // The open state gives the session its start, 08:00, and its float of 200. Kim opened the
        // register, so a close that names Sam shows that the name is that of the one who closes.
        front.state = RegisterState{.name = "OPEN", .date = toIso8601WithTz(at(8)), .userId = "u2", .userName = "Kim",
                                    .cashupId = std::nullopt, .note = "", .amount = 200};
        // A second register on the same site, so the close works on a site with more than one.
        Register back{.id = "R2", .name = "Back Till"};
        site.registers = {front, back};
        cloud.seed(SiteRemoteRepository::toDdb(site));
        // Newest first, the order the tests keep when they prepend a payment. With the float of
        // 200 the 35.50 in cash makes the 235.50 expected in the drawer; the card, account and
        // voucher payments do not add to it.
        payments = {payment("p5", PaymentType::giftVoucher, 12.5, at(12)),
                    payment("p3", PaymentType::account, 15, at(11)), payment("p2", PaymentType::card, 20, at(10), 0.3),
                    payment("p1", PaymentType::cash, 35.5, at(9))};
        user.id = "u1";
        user.name = "Sam";
        printerPort = printer.port();
    }
    void TearDown() override
    {
        // The page works on the container by reference, so it has to go first.
        page.reset();
        container.reset();
    }

    // Builds the container and the page and returns once the expected takings are shown; `more`
    // adds a test's own overrides. An ASSERT in here ends just this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. Whatever a test changes in the site, the payments or `waiting`
    // beforehand is what the page starts from.
    void openPage(std::vector<Override> more = {})
    {
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(test::lent(static_cast<Clock*>(&cloud.clock))),
            siteRemoteRepositoryProvider.overrideWithValue(cloud.sites),
            cashupRemoteRepositoryProvider.overrideWithValue(cashups),
            devicePreferencesProvider.overrideWithValue(test::lent(&device.preferences)),
            currentSiteStreamProvider.overrideWith([this](Ref&, StreamSink<std::optional<Site>> sink) -> QCoro::Task<void> {
                // Gives the stored site once and ends, so a later change in the table does not
                // arrive through this stream.
                sink.add(cloud.stored("a1", "s1"));
                co_return;
            }),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return cloud.stored("a1", "s1"); }),
            currentUserProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<AppUser>> { co_return std::optional<AppUser>(user); }),
            paymentsListFutureProvider.overrideWith([this](Ref&, const PaymentsRange& range) -> QCoro::Task<QList<CartPayment>> {
                // Goes through the fixture's list on each read, so a payment a test adds later
                // turns up when the page reads again. Both ends of the range count as inside.
                QList<CartPayment> inRange;
                for (const CartPayment& paid : payments) {
                    const QDateTime taken = QDateTime::fromString(paid.timestamp, Qt::ISODateWithMs);
                    if (taken >= range.start && taken <= range.end)
                        inRange.append(paid);
                }
                co_return inRange;
            }),
            isOnlineProvider.overrideWith([](Ref&) { return true; }),
            auditServiceProvider.overrideWithValue(test::lent(static_cast<AuditService*>(&audit))),
            areaGoFromProvider.overrideWithValue(std::make_shared<AreaGoFrom>(
                [this](const QWidget*, const QString& name, const PathParameters&, const QueryParameters&) {
                    // Notes the target instead of leaving the page; the tests take the entry
                    // "cashup" as the sign that the close went through.
                    wentTo.append(name);
                })),
            permissionGuardProvider.overrideWithValue(
                std::make_shared<PermissionGuard>(permissions, prompt, overrideLog, elevation)),
            printSetupNowProvider.overrideWith([this](Ref&) {
                // The receipt printer is the listener on the loopback address, so the drawer kick
                // travels over a real connection and its bytes can be checked.
                PrinterDevice counter = PrinterDevice::create("Counter", QStringLiteral("127.0.0.1:%1").arg(printerPort));
                PrintJob receipt{.id = "jr", .kind = PrintJobKind::receipt, .name = "Receipt", .printerIds = {counter.id}};
                return std::make_shared<PrintSetup>(QList<PrinterDevice>{counter}, QList<PrintJob>{receipt});
            }),
            cartPrinterServiceProvider.overrideWith([](Ref& ref) -> std::shared_ptr<CartPrinterService> {
                return std::make_shared<NetworkCartPrinterService>(ref.container());
            })};
        // An empty `waiting` leaves this override out, which makes room for a test to pass its own
        // for the same provider.
        if (waiting)
            overrides.push_back(salesWaitingToSendProvider.overrideWithValue(*waiting));
        for (Override& extra : more)
            overrides.push_back(std::move(extra));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("R1"));
        // Held in members so that both providers keep a listener for as long as the fixture lives.
        siteKept = container->listen(currentSiteProvider, [](const auto&) {});
        userKept = container->listen(currentUserProvider, [](const auto&) {});
        // The page is built once site and user are there, so it starts with a register and with
        // someone to name as the closer.
        ASSERT_TRUE(test::waitUntil([&] {
            return container->read(currentSiteProvider).hasValue() && container->read(currentUserProvider).hasValue();
        }));
        page = std::make_unique<CloseRegisterPage>(*container);
        page->resize(1280, 900);
        page->show();
        // The 235.50 is the register's float of 200 plus 35.50 in cash. Tests that change the site
        // or the payments before opening must still arrive at this sum, or the wait fails; a
        // payment from another session would show up right here.
        ASSERT_TRUE(test::waitUntil([&] { return page->cellText("expected-drawer") == "235.50"; }));
    }
    // Looks among the page window's children first and then among the top-level windows, since an
    // alert may be either. Hidden ones are passed over, because a dismissed alert can still exist
    // for a while. Gives null when none is showing, which the tests also use to wait for one to
    // go.
    AlertDialog* alert()
    {
        for (AlertDialog* shown : page->window()->findChildren<AlertDialog*>())
            if (shown->isVisible())
                return shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<AlertDialog*>(top); shown && shown->isVisible())
                return shown;
        return nullptr;
    }
    static QStringList textsOf(QWidget* root)
    {
        QStringList texts;
        for (QLabel* label : root->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }
    // Presses "Close Register" and takes the confirmation's "Close Register".
    void pressAndConfirm()
    {
        // Returns as soon as the confirmation is pressed; the close itself runs on, and callers
        // wait for its outcome.
        page->closeButton()->click();
        AlertDialog* asked = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (asked = alert()) != nullptr; }));
        // Makes sure this is the confirmation and not another alert, such as the one for empty
        // data, whose button would otherwise be pressed unnoticed.
        ASSERT_EQ(asked->defaultButton()->text(), "Close Register");
        asked->defaultButton()->click();
    }
    QList<Cashup> storedCashups() const { return test::runTask(cashups->fetchCashups("s1")); }
    // The front till is seeded first, so it is at index 0.
    Register storedFront() const { return cloud.stored("a1", "s1")->registers[0]; }
    // Fills the fields as staff would, leaving float and petty cash alone. A call without a note
    // empties the note field.
    void type(const QString& cash, const QString& card, const QString& fees, const QString& note = {})
    {
        page->cashField()->setText(cash);
        page->cardField()->setText(card);
        page->feesField()->setText(fees);
        page->noteField()->setText(note);
    }

    // Declared ahead of the container and the page, which borrow these objects without owning
    // them: members are destroyed in reverse order, so the borrowers go first.
    test::SiteCloud cloud;
    test::SessionDevice device{&cloud.clock};
    std::shared_ptr<CashupRemoteRepository> cashups = std::make_shared<CashupRemoteRepository>(cloud.service, cloud.clock);
    QList<CartPayment> payments;
    // 0 means nothing is waiting, so the close is free to go. Set to empty, it makes openPage
    // leave the count to the test.
    std::optional<int> waiting = 0;
    AppUser user;
    test::RecordingAudit audit;
    ClosePermissions permissions;
    RefusingPrompt prompt;
    QuietOverrideLog overrideLog;
    ElevatedAccessHolder elevation;
    test::RecordingTcpListener printer;
    quint16 printerPort = 0;
    QStringList wentTo;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription siteKept;
    ProviderSubscription userKept;
    std::unique_ptr<CloseRegisterPage> page;
};

TEST_F(ClosingTheRegister, ShowsTheExpectedTakingsAndStoresTheCloseWhole)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    EXPECT_EQ(page->floatField()->text(), "200.00");
    EXPECT_EQ(page->cellText("expected-account"), "15.00");
    EXPECT_EQ(page->cellText("expected-card"), "20.00");
    EXPECT_EQ(page->cellText("expected-fees"), "0.30");
    EXPECT_EQ(page->cellText("expected-vouchers"), "12.50");  // redeemed, not in the drawer
    EXPECT_TRUE(textsOf(page.get()).contains("From: 05 Mar, 08:00\nTo: 05 Mar, 17:00"));
    EXPECT_FALSE(page->showsRestoredBanner());

    // The fee is typed with a comma on purpose; it has to read as 0.30.
    type("230", "20", "0,30", "short 5.50");
    // Counted minus expected: 230 - 235.50 = -5.50.
    EXPECT_EQ(page->cellText("diff-drawer"), "-5.50");
    // The float is not takings, so the sum is 230 - 200 in cash, plus 20 by card and 0.30 in fees:
    // 50.30.
    EXPECT_EQ(page->cellText("actual-received"), "50.30");
    ASSERT_NO_FATAL_FAILURE(pressAndConfirm());
    ASSERT_TRUE(test::waitUntil([&] { return wentTo == QStringList{"cashup"}; }));

    const QList<Cashup> stored = storedCashups();
    ASSERT_EQ(stored.size(), 1);
    // Drawer 235.50, float 200, petty cash 0, cash taken 35.50, card 20, fees 0.30, and card with
    // fees 20.30. The account payment of 15 and the voucher of 12.50 are in none of them.
    EXPECT_EQ(stored[0].expected, (CashupCounts{235.5, 200, 0, 35.5, 20, 0.3, 20.3}));
    // The arguments run card, fees, cash, float, petty cash, which is not the order of the fields
    // in the struct.
    EXPECT_EQ(stored[0].counts, CashupCounts::fromInputs(20, 0.3, 230, 200, 0));
    EXPECT_EQ(stored[0].note, "short 5.50");
    EXPECT_EQ(stored[0].openCash, 200);
    const Register front = storedFront();
    EXPECT_TRUE(front.isClosed());
    // The register points to the cash-up that closed it; the two are written in one transaction
    // and must agree.
    EXPECT_EQ(front.state->cashupId, stored[0].id);
    // The register keeps what was counted, 230, and not the 235.50 that was expected.
    EXPECT_EQ(front.state->amount, 230);
    EXPECT_EQ(front.state->note, "short 5.50");
    EXPECT_EQ(front.state->userName, "Sam");
    EXPECT_EQ(front.state->date, "2026-03-05T17:00:00.000+13:00");
    EXPECT_EQ(front.openingFloat, 200);
    // The draft has served its purpose once the close is stored; left behind, it would be restored
    // at the next close of this register.
    EXPECT_FALSE(container->read(registerCloseCacheServiceProvider).hasCachedData("R1"));
    EXPECT_EQ(cloud.requestsOf("PutItem"), 0);   // the cash-up goes only with the register's close
}

// Mere closes the register at a till signed in to the owner's account: the cash-up and the
// register name her, not the account (whose id no one at the counter would know).
TEST_F(ClosingTheRegister, TheCashUpNamesTheStaffMemberAtTheTillNotTheAccount)
{
    // With the name empty and the address filled in, a close that fell back on the account would
    // show something other than "Mere".
    user.name.clear();
    user.email = "owner@harbourcafe.nz";
    Staff mere;
    mere.id = "m1";
    mere.username = "mere";
    mere.name = "Mere";
    ASSERT_NO_FATAL_FAILURE(openPage({staffListFutureProvider.overrideWith(
        [mere](Ref&) -> QCoro::Task<QList<Staff>> { co_return QList<Staff>{mere}; })}));
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("m1"), true);
    // The staff name is looked up in this list, so it is kept listened to and loaded before the
    // close is pressed.
    const ProviderSubscription staffKept = container->listen(staffListFutureProvider, [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(staffListFutureProvider).hasValue(); }));
    type("235.50", "20", "0.30");
    ASSERT_NO_FATAL_FAILURE(pressAndConfirm());
    ASSERT_TRUE(test::waitUntil([&] { return wentTo == QStringList{"cashup"}; }));
    const QList<Cashup> stored = storedCashups();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].username, "Mere");
    EXPECT_EQ(storedFront().state->userName, "Mere");
}

// Closed last night; this morning the till sold at 09:00 while its open failed offline, and the
// open reached the cloud at 10:30. The sale belongs to the session, which starts with it.
TEST_F(ClosingTheRegister, ASaleTakenBeforeTheOpenWasKnownBelongsToTheSession)
{
    Site site = *cloud.stored("a1", "s1");
    // The register is closed and opened through its own methods, so its state is what a real close
    // at 17:00 yesterday followed by an open at 10:30 today leaves behind.
    const Register closed = site.registers[0].close("u2", "Kim", "cu0", "", 180, at(17).addDays(-1));
    site.registers[0] = closed.open("u2", "Kim", "", 200, at(10, 30));
    cloud.seed(SiteRemoteRepository::toDdb(site));
    // Taken at 16:00 yesterday, before last night's close. Were it counted, the drawer would show
    // 334.50 and openPage would fail.
    payments.append(payment("p0", PaymentType::cash, 99, at(16).addDays(-1)));  // yesterday's session
    ASSERT_NO_FATAL_FAILURE(openPage());
    // The session starts at 09:00 with the cash sale p1, and not at 10:30 when the open was
    // recorded.
    EXPECT_TRUE(textsOf(page.get()).contains("From: 05 Mar, 09:00\nTo: 05 Mar, 17:00"));
    type("235.50", "20", "0.30");
    ASSERT_NO_FATAL_FAILURE(pressAndConfirm());
    ASSERT_TRUE(test::waitUntil([&] { return !wentTo.isEmpty(); }));
    const QList<Cashup> stored = storedCashups();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].from, "2026-03-05T09:00:00.000+13:00");
    // The cash-up lists the payments it has counted, newest first. Both p1, taken before the open,
    // and the absence of p0 matter here.
    EXPECT_EQ(stored[0].counted, (QStringList{"p5", "p3", "p2", "p1"}));
}

TEST_F(ClosingTheRegister, AVersionConflictIsReadAgainAndStoresOneCashUp)
{
    // Counts the transactions sent. The counter stands behind the || and is raised just for
    // TransactWriteItems, so other requests leave it alone; the first transaction gets the
    // scripted answer and later ones go through to the table.
    int transactions = 0;
    cloud.relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".TransactWriteItems") || transactions++ > 0)
            return std::nullopt;
        // forwardFirst is false, so the table does not see this write at all. The reasons follow
        // the order of the items in the transaction: the condition on the first item failed, and
        // the second had no objection.
        return test::HttpRelay::Answer{
            .status = 400,
            .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#TransactionCanceledException",)"
                    R"("message":"Transaction cancelled, please refer cancellation reasons for specific reasons )"
                    R"([ConditionalCheckFailed, None]","CancellationReasons":[{"Code":"ConditionalCheckFailed"},{"Code":"None"}]})",
            .forwardFirst = false};
    });
    ASSERT_NO_FATAL_FAILURE(openPage());
    type("235.50", "20", "0.30");
    ASSERT_NO_FATAL_FAILURE(pressAndConfirm());
    ASSERT_TRUE(test::waitUntil([&] { return !wentTo.isEmpty(); }));
    // One refused and one repeated after reading the site again, without the user having to press
    // a second time.
    EXPECT_EQ(transactions, 2);
    ASSERT_EQ(storedCashups().size(), 1);
    EXPECT_TRUE(storedFront().isClosed());
}

TEST_F(ClosingTheRegister, ASecondPressAfterALostAnswerFindsTheStoredCloseAndClearsTheDraft)
{
    int transactions = 0;
    // Unlike a conflict, the write here is passed on to the table first, and just its answer is
    // replaced. To the page it looks like a failure although the close is stored.
    cloud.relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".TransactWriteItems") || transactions++ > 0)
            return std::nullopt;
        // The table acted; what comes back is no answer to the write (an internal error would be
        // repeated under its token and answered).
        return test::HttpRelay::Answer{
            .status = 503,
            .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ServiceUnavailable","message":"lost"})"};
    });
    ASSERT_NO_FATAL_FAILURE(openPage());
    type("235.50", "20", "0.30", "counted twice");
    // Waits until the draft has been saved, since the check at the end that it is gone would
    // otherwise prove nothing.
    ASSERT_TRUE(
        test::waitUntil([&] { return container->read(registerCloseCacheServiceProvider).hasCachedData("R1"); }));
    ASSERT_NO_FATAL_FAILURE(pressAndConfirm());
    AlertDialog* told = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (told = alert()) && textsOf(told).contains("Close Register"); }));
    EXPECT_TRUE(wentTo.isEmpty());
    ASSERT_EQ(storedCashups().size(), 1);  // the write landed; only its answer was lost
    told->defaultButton()->click();
    // A press is ignored while the page is busy, so the next one has to wait for the failed close
    // to finish.
    ASSERT_TRUE(test::waitUntil([&] { return alert() == nullptr && !page->isBusy(); }));

    ASSERT_NO_FATAL_FAILURE(pressAndConfirm());
    ASSERT_TRUE(test::waitUntil([&] { return wentTo == QStringList{"cashup"}; }));
    // The second press recognises the stored close as its own: there is still one cash-up, the
    // register points to it, and the page moves on as after a plain success.
    EXPECT_EQ(storedCashups().size(), 1);
    EXPECT_EQ(storedFront().state->cashupId, storedCashups()[0].id);
    EXPECT_FALSE(container->read(registerCloseCacheServiceProvider).hasCachedData("R1"));
}

TEST_F(ClosingTheRegister, ASecondPressWhileTheFirstRunsStoresNothingMore)
{
    // The relay keeps the write back, which freezes the close halfway and leaves time for a second
    // press.
    cloud.relay.holdWhen(
        [](const test::RecordedRequest& request) { return request.header("X-Amz-Target").endsWith(".TransactWriteItems"); });
    ASSERT_NO_FATAL_FAILURE(openPage());
    type("235.50", "20", "0.30");
    ASSERT_NO_FATAL_FAILURE(pressAndConfirm());
    ASSERT_TRUE(test::waitUntil([&] { return cloud.relay.held() == 1; }));
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(page->closeButton()->isEnabled());
    // Called directly, because a disabled button swallows a click; this shows that the page itself
    // turns the press away and does not rely on the button.
    page->pressClose();
    // That nothing appears cannot be awaited, so the event loop runs for a moment in which a
    // second confirmation would have come up.
    QTest::qWait(50);
    EXPECT_EQ(alert(), nullptr);
    cloud.relay.release();
    ASSERT_TRUE(test::waitUntil([&] { return !wentTo.isEmpty(); }));
    EXPECT_EQ(cloud.requestsOf("TransactWriteItems"), 1);
    EXPECT_EQ(storedCashups().size(), 1);
}

TEST_F(ClosingTheRegister, AResendOfAStoredCloseStoresNothingAndAnEndedSessionIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    const Register front = storedFront();
    // Made from the register as it is now open, so the cash-up belongs to the session that began
    // at 08:00. It is kept in a variable because the same one has to be sent twice.
    const Cashup made = container->read(cashupServiceProvider)
                            .newCashup(front, QStringLiteral("n"), CashupCounts::fromInputs(0, 0, 100, 200, 0), {}, std::nullopt);
    test::runTask(container->read(siteServiceProvider).closeRegister(made, 100));
    // Sends the same cash-up once more, as a retry would. The register is found closed by it
    // already, so the call succeeds without a second transaction.
    test::runTask(container->read(siteServiceProvider).closeRegister(made, 100));
    EXPECT_EQ(cloud.requestsOf("TransactWriteItems"), 1);
    ASSERT_EQ(storedCashups().size(), 1);

    // Opened again since: a close made for the earlier session is refused.
    cloud.clock.setNow(at(17, 30));
    // Built from the copy of the register read at the start, and so for the 08:00 session, which
    // has ended by now.
    const Cashup another = container->read(cashupServiceProvider)
                               .newCashup(front, std::nullopt, CashupCounts{}, {}, std::nullopt);
    Site reopened = *cloud.stored("a1", "s1");
    // The register is open again, but since 17:20. Checking just that it is open would let the old
    // close through; the session has to match as well.
    reopened.registers[0].state = RegisterState{.name = "OPEN", .date = toIso8601WithTz(at(17, 20)), .amount = 150};
    cloud.seed(SiteRemoteRepository::toDdb(reopened));
    EXPECT_THROW(test::runTask(container->read(siteServiceProvider).closeRegister(another, 0)), RegisterNotOpenException);
    EXPECT_EQ(storedCashups().size(), 1);
}

TEST_F(ClosingTheRegister, APaymentTakenWhileThePageIsOpenStopsTheFirstCloseAndCountsInTheSecond)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    auto* list = page->findChild<CollapsibleSection*>("payments-section");
    ASSERT_NE(list, nullptr);
    list->header()->click();   // opened to look through the payments
    ASSERT_FALSE(payments.isEmpty());
    // The last in the list is the oldest payment, p1. Its row is remembered by address, to see
    // later whether the list was updated in place or built anew.
    const QString keptId = payments.last().id;
    QWidget* kept = page->findChild<QWidget*>("payment-" + keptId);
    ASSERT_NE(kept, nullptr);
    // Puts the new payment at 17:05, after the page read its payments at 17:00.
    cloud.clock.advance(5min);
    payments.prepend(payment("p4", PaymentType::cash, 10, cloud.clock.now()));
    // Already the full count with the new sale in it: 200 + 35.50 + 10.
    type("245.50", "20", "0.30");
    ASSERT_NO_FATAL_FAILURE(pressAndConfirm());
    AlertDialog* told = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (told = alert()) && textsOf(told).contains("New payments"); }));
    EXPECT_TRUE(textsOf(told).contains("Payments were taken while this page was open. Check the counts and close again."));
    // The payments are read again before anything is written, so the first close leaves no trace.
    EXPECT_TRUE(storedCashups().isEmpty());
    told->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->cellText("expected-drawer") == "245.50"; }));
    // The count now matches, and a difference of zero is shown as an empty cell, not as "0.00".
    EXPECT_EQ(page->cellText("diff-drawer"), "");
    // The read with the new payment leaves the list open, its old rows as they were.
    EXPECT_TRUE(list->isOpen());
    EXPECT_EQ(page->findChild<QWidget*>("payment-" + keptId), kept);
    EXPECT_NE(page->findChild<QWidget*>("payment-p4"), nullptr);

    ASSERT_TRUE(test::waitUntil([&] { return alert() == nullptr; }));
    ASSERT_NO_FATAL_FAILURE(pressAndConfirm());
    ASSERT_TRUE(test::waitUntil([&] { return !wentTo.isEmpty(); }));
    const QList<Cashup> stored = storedCashups();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].expected->cash, 245.5);
    // The cash taken is the drawer without the float: 245.50 - 200 = 45.50.
    EXPECT_EQ(stored[0].expected->totalCash, 45.5);
}

TEST_F(ClosingTheRegister, OnlyAFloatIsNoDataWhileANoteAloneClosesWithZeroes)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    // The float field is filled from the register when the page opens, so a float on its own says
    // nothing about a count and does not pass for data.
    page->closeButton()->click();
    AlertDialog* told = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (told = alert()) != nullptr; }));
    EXPECT_TRUE(textsOf(told).contains("Empty data"));
    EXPECT_TRUE(textsOf(told).contains("Enter data in any field."));
    told->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return alert() == nullptr; }));

    page->noteField()->setText("till drawer jammed");
    page->closeButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return (told = alert()) != nullptr; }));
    told->cancelButton()->click();   // cancelling changes nothing, the draft stays
    ASSERT_TRUE(test::waitUntil([&] { return alert() == nullptr; }));
    EXPECT_TRUE(storedCashups().isEmpty());
    // The note was saved as a draft while it was typed, so it outlasts the cancelled confirmation.
    EXPECT_EQ(container->read(registerCloseCacheServiceProvider).getNote("R1"), "till drawer jammed");

    ASSERT_NO_FATAL_FAILURE(pressAndConfirm());
    ASSERT_TRUE(test::waitUntil([&] { return !wentTo.isEmpty(); }));
    const QList<Cashup> stored = storedCashups();
    ASSERT_EQ(stored.size(), 1);
    // Fields left empty are stored as 0. The float is still 200, as the page had filled it in.
    EXPECT_EQ(stored[0].counts, CashupCounts::fromInputs(0, 0, 0, 200, 0));
    EXPECT_EQ(storedFront().state->amount, 0);
}

TEST_F(ClosingTheRegister, TheDraftIsRestoredWithABannerThatGoesAfterFiveSeconds)
{
    // The draft of an earlier visit, and a denomination count.
    {
        // Writes through the same device preferences the page will read, so this must happen
        // before the page is built.
        RegisterCloseCacheService cache(device.preferences);
        cache.saveCard("R1", "19.70");
        cache.saveFloat("R1", "180");
        cache.saveCashCounts("R1", {{50, 2}});
    }
    ASSERT_NO_FATAL_FAILURE(openPage());
    EXPECT_TRUE(page->showsRestoredBanner());
    EXPECT_EQ(page->cardField()->text(), "19.70");
    EXPECT_EQ(page->floatField()->text(), "180");
    // A denomination count comes back as a count and does not fill in the cash total: two fifties
    // are restored, yet the field stays empty because no total was saved.
    EXPECT_EQ(page->cashField()->text(), "");
    EXPECT_EQ(page->cashCounts(), (CashCounts{{50, 2}}));
    // The sign runs the other way from the drawer's: 200 expected less 180 typed gives 20.00.
    EXPECT_EQ(page->cellText("diff-float"), "20.00");
    // The banner's time runs on the test's clock, so no real waiting is needed.
    cloud.clock.advance(5s);
    EXPECT_FALSE(page->showsRestoredBanner());

    page->pettyField()->setText("4");
    RegisterCloseCacheService cache(device.preferences);
    // Read through a second service on the same preferences, which shows that the page saved the
    // new field and left the restored ones in place.
    EXPECT_EQ(cache.getPetty("R1"), "4");
    EXPECT_EQ(cache.getCard("R1"), "19.70");
}

TEST_F(ClosingTheRegister, ThePermittedCountKicksTheDrawerAndIsAuditedAndSavesTheTotal)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    page->openCashCount();
    CashCountDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = page->window()->findChild<CashCountDialog*>()) != nullptr; }));
    ASSERT_TRUE(printer.waitForBytes(3));
    // ESC p is the ESC/POS command that pulses the cash drawer. The hex escape ends before the
    // letter, since p is not a hex digit.
    EXPECT_TRUE(printer.received().contains("\x1bp")) << printer.received().toHex().toStdString();
    ASSERT_EQ(audit.events.size(), 1u);
    EXPECT_EQ(audit.events[0].action, AuditAction::noSaleDrawerOpened);
    EXPECT_EQ(audit.events[0].details.value("source").toString(), "count");
    // The kick holds its connection for the drawer's pulse, on the page's clock, then closes it.
    cloud.clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return printer.closedCount() == 1; }));

    EXPECT_EQ(dialog->findChild<QLabel*>("cash-count-title")->text(), "Count the cash");
    // The fields are found by the value of the note or coin: 3 x 50 + 4 x 0.20 = 150.80.
    dialog->form()->field(50)->setText("3");
    dialog->form()->field(0.2)->setText("4");
    dialog->findChild<QPushButton*>("save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->cashField()->text() == "150.80"; }));
    EXPECT_EQ(page->cashCounts(), (CashCounts{{50, 3}, {0.2, 4}}));
    // The draft holds both the pieces counted and their total, so either can be restored on a
    // later visit.
    EXPECT_EQ(container->read(registerCloseCacheServiceProvider).getCashCounts("R1"), (CashCounts{{50, 3}, {0.2, 4}}));
    EXPECT_EQ(container->read(registerCloseCacheServiceProvider).getCash("R1"), "150.80");

    // Counting nothing empties the field.
    page->openCashCount();
    ASSERT_TRUE(test::waitUntil([&] {
        // The dialog of the first count may still exist while hidden, so being found is not
        // enough; it has to be visible.
        dialog = page->window()->findChild<CashCountDialog*>();
        return dialog && dialog->isVisible();
    }));
    dialog->form()->clearAll();
    dialog->findChild<QPushButton*>("save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->cashField()->text().isEmpty(); }));
    // Opening the count a second time kicks the drawer again.
    ASSERT_TRUE(test::waitUntil([&] { return printer.received().count("\x1bp") == 2; }));
    cloud.clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return printer.closedCount() == 2; }));
}

TEST_F(ClosingTheRegister, ARefusedGuardOpensTheCountWithoutTheKick)
{
    // The drawer now asks for a manager, which Sam is not, so the guard turns to the prompt. This
    // is set before the page is opened.
    permissions.service.requirements = {{Capability::noSaleOpenDrawer, Permissions::manager}};
    ASSERT_NO_FATAL_FAILURE(openPage());
    page->openCashCount();
    CashCountDialog* dialog = nullptr;
    // The refusal concerns the drawer, not the count: the cash can be counted without it.
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = page->window()->findChild<CashCountDialog*>()) != nullptr; }));
    EXPECT_EQ(prompt.asked, 1);
    // A kick that must not come cannot be awaited, so the printer gets a moment in which a
    // connection would have arrived.
    QTest::qWait(200);
    EXPECT_EQ(printer.connectionCount(), 0);
    EXPECT_TRUE(audit.events.empty());
    dialog->findChild<QPushButton*>("cancel")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(page->cashField()->text(), "");
}

TEST_F(ClosingTheRegister, AFailedOrMissingCountHoldsTheCloseBack)
{
    // Leaves out the fixture's fixed count, so the failing stream below is the one override for
    // this provider.
    waiting.reset();
    ASSERT_NO_FATAL_FAILURE(openPage({salesWaitingToSendProvider.overrideWith(
        [](Ref&, StreamSink<int> sink) -> QCoro::Task<void> {
            sink.addError(std::make_exception_ptr(std::runtime_error("database is locked")));
            co_return;
        })}));
    EXPECT_EQ(page->notice()->text(), "Could not check for sales still waiting to send. Trying again.");
    // An unknown count holds the close back just as waiting sales do, because it could hide some.
    EXPECT_FALSE(page->closeButton()->isEnabled());
}

TEST_F(ClosingTheRegister, PicturesOfThePageWithItsNotice)
{
    // Has to be set before openPage, which turns it into the override that gives the page its
    // notice.
    waiting = 2;
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    ASSERT_NO_FATAL_FAILURE(openPage());
    type("230", "20", "0.30", "short 5.50");
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            // Built under the theme it is pictured in, as staff meet it.
            page = std::make_unique<CloseRegisterPage>(*container);
            page->resize(width, 1400);
            page->show();
            ASSERT_TRUE(test::waitUntil([&] { return page->cellText("expected-drawer") == "235.50"; }));
            // The card is typed 0.50 over the expected 20 while the drawer is 5.50 short, which
            // puts a surplus and a shortfall, with their two tones, in one picture.
            type("230", "20.50", "0.30", "short 5.50");
            QTest::qWait(20);
            test::paintCanvas(*page, presetFor(preset, dark).tokens()->canvas);
            test::expectScreenshot(*page, QStringLiteral("close_register_%1_%2").arg(preset).arg(width));
            const QStringList texts = textsOf(page.get());
            EXPECT_TRUE(texts.contains("235.50"));
            EXPECT_EQ(page->cellText("diff-drawer"), "-5.50");
            EXPECT_EQ(page->findChild<QLabel*>("diff-drawer")->property("textTone").toString(), "danger");
            EXPECT_TRUE(page->cellText("diff-card").contains("0.50")) << page->cellText("diff-card").toStdString();
            EXPECT_EQ(page->findChild<QLabel*>("diff-card")->property("textTone").toString(), "statusPass");
            // At a width of 480 the columns are tight; an empty list means that nothing is cut off
            // at the right edge.
            EXPECT_EQ(test::cutAtTheRight(*page), QStringList());
            EXPECT_TRUE(texts.contains("Front Till"));
            EXPECT_TRUE(page->notice()->text().startsWith("2 sales are still waiting to send."));
            // All figures are filled in, so it is the two waiting sales that keep the button
            // disabled.
            EXPECT_FALSE(page->closeButton()->isEnabled());
        }
    }
}

}  // namespace close_register_page_test_cases

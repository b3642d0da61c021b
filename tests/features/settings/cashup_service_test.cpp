/*
 * Tests closing a till into a cash-up and correcting it afterwards, through the service, the
 * repository and the amend form, against a real table in DynamoDB Local. The service's calls pass
 * through a relay, where a test can count them, replace an answer or slip in another device's
 * write, while the fixture's own reads and writes go straight to the table and are not counted. A
 * provider container joins these to a fake clock, a recording audit and a scripted PIN prompt, all
 * owned by the fixture. Most tests close a till first and then correct the copy they got back, so
 * the edit stamp in that copy decides whether a later put is accepted. A final test decodes an
 * item by hand, with no table.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "recording_audit.h"
#include "run_task.h"
#include "session/session_fixture.h"

#include "common_widgets/alert_dialog.h"
#include "core/audit/audit_service.h"
#include "core/permissions/permission_guard.h"
#include "core/permissions/permission_providers.h"
#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/session/current_user.h"
#include "base/di/provider_container.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/data/site_remote_repository.h"
#include "features/settings/services/cashup_service.h"
#include "features/settings/ui/registers/cash_count_form.h"
#include "features/settings/ui/registers/cashup_amend_form.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Looks at the operation alone, not at the table or item named in the body. The leading dot makes
// it match the whole name, so "GetItem" would not also match a target ending in ".BatchGetItem".
bool isCashupCall(const test::RecordedRequest& request, const char* operation)
{
    return request.header("X-Amz-Target").endsWith(QByteArray(".") + operation);
}

// Sam is staff; correcting a cash-up takes a manager, or a manager's PIN, which `approve` gives.
struct CorrectionPermissions : PermissionContext {
    // The signed-in staff member st1 holds only the staff level and amendCashup asks for manager,
    // so a guarded correction has to go through the prompt.
    PermissionService service{Permissions::staff, true, false, {{Capability::amendCashup, Permissions::manager}}};
    QList<StaffEntry> staff{{"st1", "Sam", true, true, {Permissions::staff}}, {"st2", "Kim", true, true, {Permissions::manager}}};
    PermissionService permissionService() const override { return service; }
    std::optional<QString> currentStaffId() const override { return QString("st1"); }
    QList<StaffEntry> staffList() const override { return staff; }
};

// Stands in for the PIN dialog and refuses unless a test sets `approve`. Calls made directly on
// the service succeed even while it refuses, so it is the form's path that asks. `asked` counts
// the requests, which shows that a save prompts once.
struct ScriptedPrompt : OverridePinPrompt {
    bool approve = false;
    int asked = 0;
    QList<StaffEntry> approvers;
    QCoro::Task<bool> requestApproval(Permissions, std::function<void(const StaffEntry&)> onApprover) override
    {
        ++asked;
        // The approver is reported before the task finishes with true. `approvers` must not be
        // empty here; SetUp fills it with the manager st2.
        if (approve)
            onApprover(approvers.first());
        co_return approve;
    }
};

// Discards the record of an approved override, so `audit.events` holds only what reaches the audit
// service and the tests can count corrections exactly.
struct QuietOverrides : OverrideAuditLog {
    QCoro::Task<void> logPermissionOverride(QJsonObject) override { co_return; }
};

// Cash-ups of the site s1 in DynamoDB Local, reached through a relay the test can script.
class CashupServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Auckland is at +13:00 on this date, so local times and the UTC times inside cash-up ids
        // differ visibly: 17:05 here is 04:05 UTC.
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(17, 5), QTimeZone("Pacific/Auckland")));
        site.id = QStringLiteral("s1");
        site.accountId = QStringLiteral("a1");
        sam.id = QStringLiteral("u1");
        sam.name = QStringLiteral("Sam");
        till.id = QStringLiteral("R1");
        till.name = QStringLiteral("Till A");
        // The till was opened by u2 and is closed by u1, so a mix-up of the opening and closing
        // user would show in the stored item.
        till.state = RegisterState{.name = QStringLiteral("OPEN"),
                                   .date = QStringLiteral("2026-03-05T07:45:00.000+13:00"),
                                   .userId = QStringLiteral("u2"),
                                   .userName = QStringLiteral("Kim"),
                                   .cashupId = std::nullopt,
                                   .note = QStringLiteral("Float counted twice"),
                                   .amount = 200};
        // The clock and the audit are members of the fixture, so the container gets them lent and
        // must not delete them. The site and user overrides read `site` and `sam` through `this`
        // each time they run, which lets a test change the member and invalidate the provider to
        // get the new value.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(test::lent(static_cast<Clock*>(&clock))),
            cashupRemoteRepositoryProvider.overrideWithValue(repository),
            siteRemoteRepositoryProvider.overrideWithValue(sites),
            auditServiceProvider.overrideWithValue(test::lent(static_cast<AuditService*>(&audit))),
            currentSiteProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::optional<Site>(site); }),
            currentUserProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<AppUser>> { co_return std::optional<AppUser>(sam); }),
            permissionGuardProvider.overrideWithValue(std::make_shared<PermissionGuard>(permissions, prompt, overrides, elevation)),
        });
        prompt.approvers = {permissions.staff[1]};
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        // The subscriptions are kept in members so that the listening lasts beyond SetUp, through
        // the whole test body.
        kept = container->listen(currentSiteProvider, [](const auto&) {});
        userKept = container->listen(currentUserProvider, [](const auto&) {});
        // The two overrides are coroutines, so their values may arrive later. Waiting here means
        // that no test body starts before both the site and the user are there.
        ASSERT_TRUE(test::waitUntil([&] {
            return container->read(currentSiteProvider).hasValue() && container->read(currentUserProvider).hasValue();
        }));
    }

    CashupService& cashups() { return container->read(cashupServiceProvider); }
    // The till as `till` says, stored with the site first, so each close finds it as the test set it.
    Cashup closeTill()
    {
        Site stored = site;
        stored.created = QStringLiteral("2026-01-05T08:00:00");
        stored.registers = {till};
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", SiteRemoteRepository::toDdb(stored)}});
        // The drawer comes to 362 - 200 + 10 = 172 and the cards to 480.5 + 7.2 = 487.7, which
        // gives the total of 659.7 the tests look for. The expected figures follow the same sum:
        // 360 - 200 + 0 = 160 in cash. The note "late" matters too, since later corrections pass
        // it again to mean that the note is unchanged.
        return test::runTask(cashups().addCashup(till, QStringLiteral("late"), CashupCounts::fromInputs(480.5, 7.2, 362, 200, 10),
                                                 {{50, 2}, {20, 3}, {0.5, 4}},
                                                 CashupCounts{360, 200, 0, 160, 480.5, 7.2, 487.7}));
    }
    // Gives the raw attributes, so a test can check the stored form and not just what the codec
    // makes of it. The consistent read sees a put that has just finished. A missing item comes
    // back as an empty object, which the deletion check relies on.
    QJsonObject storedItem(const Cashup& cashup) const
    {
        return test::dynamoCall("GetItem", {{"TableName", table.name()},
                                            {"ConsistentRead", true},
                                            {"Key", QJsonObject{{"pk", QJsonObject{{"S", "SITE#s1"}}},
                                                                {"sk", QJsonObject{{"S", "CASHUP#" + cashup.id}}}}}})
            .value("Item")
            .toObject();
    }
    Cashup storedCashup(const Cashup& cashup) const { return CashupRemoteRepository::fromDdb(storedItem(cashup), clock); }
    // Another device's correction, stored straight into the table.
    void correctElsewhere(const Cashup& cashup, const QString& note)
    {
        // Starts from what the table holds now, so earlier corrections stay in the list and just
        // the note changes. The put carries no condition and goes past the relay, so it can be
        // used inside a relay callback without calling that callback again.
        const Cashup read = storedCashup(cashup);
        const Cashup theirs = read.amend("u2", "Kim", read.cash, read.counts, note, "their recount", std::nullopt, clock);
        // Each write gets a stamp of its own, such as 17:06:01 and then 17:06:02, so that the
        // service sees the item as changed every time. The pattern has room for one digit, so it
        // holds for up to nine such writes in a test.
        test::dynamoCall("PutItem", {{"TableName", table.name()},
                                     {"Item", CashupRemoteRepository::toDdb(
                                                  theirs, QStringLiteral("2026-03-05T17:06:0%1.000+13:00#u2").arg(++otherWrites))}});
    }
    // Counts write requests as they reach the relay, including those the table then refuses. Tests
    // that close a till first compare with an earlier count, because the close itself is a write.
    int puts() const
    {
        int count = 0;
        for (const test::RecordedRequest& request : relay.requests())
            count += isCashupCall(request, "PutItem") || isCashupCall(request, "TransactWriteItems") ? 1 : 0;
        return count;
    }

    // The order of the members matters. They are built from top to bottom, so the relay finds the
    // table's endpoint and the service finds the relay's address.
    test::TestTable table;
    test::HttpRelay relay{table.endpoint()};
    test::FakeClock clock;
    DynamoService service{test::localDynamoClient(relay.url()), [this] { return table.name(); }, clock};
    std::shared_ptr<CashupRemoteRepository> repository = std::make_shared<CashupRemoteRepository>(service, clock);
    std::shared_ptr<SiteRemoteRepository> sites = std::make_shared<SiteRemoteRepository>(service);
    test::RecordingAudit audit;
    CorrectionPermissions permissions;
    ScriptedPrompt prompt;
    QuietOverrides overrides;
    ElevatedAccessHolder elevation;
    int otherWrites = 0;
    Site site;
    AppUser sam;
    Register till;
    // Declared after everything it borrows, so it is destroyed before the clock, audit, prompt and
    // repositories. The subscriptions come after it and go first.
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription kept;
    ProviderSubscription userKept;
};

TEST_F(CashupServiceTest, AClosedRegistersCashUpIsStoredWithItsFiguresAndReadsBackTheSame)
{
    const Cashup made = closeTill();
    // The id begins with the closing time in UTC: 17:05 at +13:00 becomes 20260305040500. These 14
    // digits and the # make 15 characters, which leaves 8 for the suffix in a length of 23.
    EXPECT_TRUE(made.id.startsWith(QStringLiteral("20260305040500#")));
    EXPECT_EQ(made.id.size(), 23);
    const QJsonObject item = storedItem(made);
    EXPECT_EQ(item.value("user").toObject().value("S").toString(), QStringLiteral("u1#Sam"));
    EXPECT_EQ(item.value("openUser").toObject().value("S").toString(), QStringLiteral("u2#Kim"));
    EXPECT_EQ(item.value("date").toObject().value("S").toString(), QStringLiteral("2026-03-05T17:05:00.000+13:00"));
    EXPECT_EQ(item.value("regId").toObject().value("S").toString(), QStringLiteral("R1"));
    EXPECT_EQ(item.value("openCash").toObject().value("N").toString().toDouble(), 200);
    EXPECT_EQ(item.value("total").toObject().value("N").toString().toDouble(), 659.7);
    // Numbers are written in their shortest exact form with a decimal point; the table keeps its own.
    const QByteArray sent = relay.requests().last().body;
    EXPECT_TRUE(sent.contains(R"("openCash":{"N":"200.0"})")) << sent.toStdString();
    EXPECT_TRUE(sent.contains(R"("0.5":{"N":"4"})")) << sent.toStdString();
    // The denominations are map keys with a decimal point, so 20 becomes "20.0". QJsonObject
    // returns its keys sorted as text, which is the order expected here.
    EXPECT_EQ(item.value("cash").toObject().value("M").toObject().keys(), (QStringList{"0.5", "20.0", "50.0"}));
    EXPECT_EQ(item.value("counts").toObject().value("M").toObject().value("totCash").toObject().value("N").toString().toDouble(),
              172);
    // The edit stamp is the time of the write followed by # and the id of the user who wrote it.
    // Corrections compare it to find out whether the item has changed since it was read.
    EXPECT_EQ(item.value("edit").toObject().value("S").toString(), QStringLiteral("2026-03-05T17:05:00.000+13:00#u1"));
    EXPECT_FALSE(item.contains("amd"));

    const std::optional<Cashup> read = test::runTask(repository->fetchCashup("s1", made.id, made.timestamp));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, made);
    // Closing a till adds no event here; corrections do.
    EXPECT_TRUE(audit.events.empty());
}

TEST_F(CashupServiceTest, TheListIsNewestFirstAndNeedsASite)
{
    const Cashup first = closeTill();
    // The second close has to be later on the clock, since the order of the list is what is being
    // checked.
    clock.advance(std::chrono::hours(24));
    const Cashup second = closeTill();
    const QList<Cashup> listed = test::runTask(repository->fetchCashups("s1"));
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].id, second.id);
    EXPECT_EQ(listed[1].id, first.id);

    // Without a site the list must end in an error and not in an empty list, which would look like
    // a site that has no cash-ups.
    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    auto subscription = container->listen(cashupsListFutureProvider, [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(cashupsListFutureProvider).isLoading(); }));
    EXPECT_TRUE(container->read(cashupsListFutureProvider).hasError());
}

TEST_F(CashupServiceTest, ADaysCashUpsAreReadByTheirKeysWithADayEitherSide)
{
    const QDate day = clock.now().date();
    QList<QString> made;
    // Counted from noon on 5 March, these give 3 March 10:00, 4 March 10:00, 5 March 12:00, 6
    // March 08:00 and 7 March 14:00.
    for (const int hours : {-50, -26, 0, 20, 50}) {
        clock.setNow(QDateTime(day, QTime(12, 0), clock.timeZone()).addSecs(hours * 3600));
        made.append(closeTill().id);
    }
    const QDateTime start(day, QTime(0, 0), clock.timeZone());
    const QList<Cashup> around = test::runTask(repository->fetchCashupsAround("s1", start, start.addDays(1)));
    QStringList ids;
    for (const Cashup& cashup : around)
        ids.append(cashup.id);
    // The day asked for is widened to run from 4 March 00:00 to 7 March 00:00. That leaves out the
    // first and the last close and keeps the middle three, newest first.
    EXPECT_EQ(ids, (QStringList{made[3], made[2], made[1]}));

    auto subscription = container->listen(cashupsAroundDayFutureProvider(day), [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(cashupsAroundDayFutureProvider(day)).hasValue(); }));
    EXPECT_EQ(container->read(cashupsAroundDayFutureProvider(day)).latestValue()->size(), 3);
}

TEST_F(CashupServiceTest, ARegisterThatIsNotOpenOrNoUserWritesNothing)
{
    // Two cases are tried: a state with a name other than OPEN, and no state at all.
    till.state->name = QStringLiteral("CLOSED");
    EXPECT_THROW(closeTill(), AppException);
    till.state = std::nullopt;
    EXPECT_THROW(closeTill(), AppException);
    // Both calls did store the site before they threw. The count stays at zero because that put
    // bypasses the relay.
    EXPECT_EQ(puts(), 0);
}

TEST_F(CashupServiceTest, ACorrectionIsStoredAuditedOnceAndNothingChangedWritesNothing)
{
    // This differs from st1 in the permission context, so the check on `byStaffId` shows that the
    // correction takes the id from this provider.
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("st9"));
    const Cashup made = closeTill();
    const int putsBefore = puts();
    // Cash, counts and note all equal the copy passed in. A reason alone is not a change, so the
    // same cash-up comes back with no put and no audit event.
    EXPECT_EQ(test::runTask(cashups().amendCashup(made, made.cash, made.counts, "late", "no change")), made);
    EXPECT_EQ(puts(), putsBefore);
    EXPECT_TRUE(audit.events.empty());

    const CashupCounts recounted = CashupCounts::fromInputs(480.5, 7.2, 372, 200, 10);
    // Moves the clock to 17:08, so the new edit stamp can be told from the one written at the
    // close.
    clock.advance(std::chrono::minutes(3));
    const Cashup amended = test::runTask(cashups().amendCashup(made, made.cash, recounted, "late", "found $10"));
    EXPECT_EQ(storedCashup(made), amended);
    ASSERT_EQ(amended.amendments.size(), 1);
    EXPECT_EQ(amended.amendments[0].byStaffId, QStringLiteral("st9"));
    EXPECT_EQ(amended.edit, QStringLiteral("2026-03-05T17:08:00.000+13:00#u1"));
    ASSERT_EQ(audit.events.size(), 1);
    EXPECT_EQ(audit.events[0].action, AuditAction::cashupAmended);
    // `closedAt` stays at the time of the close, not of the correction. The total is worked out
    // again from the new drawer figure: 487.7 + (372 - 200 + 10) = 669.7.
    EXPECT_EQ(audit.events[0].details,
              (QJsonObject{{"register", "Till A"},
                           {"closedAt", "2026-03-05T17:05:00.000+13:00"},
                           {"reason", "found $10"},
                           {"changes", "Cash drawer 362.00 -> 372.00"},
                           {"total", 669.7}}));
    const QJsonArray stored = storedItem(made).value("amd").toObject().value("L").toArray();
    ASSERT_EQ(stored.size(), 1);
    // Steps through DynamoDB's typed wrappers, where "M" holds a map and "N" a number as text. The
    // amendment still has the drawer figure from before the correction, 362.
    const QJsonObject change =
        stored[0].toObject().value("M").toObject().value("chg").toObject().value("M").toObject().value("cash").toObject();
    EXPECT_EQ(change.value("M").toObject().value("f").toObject().value("N").toString(), QStringLiteral("362.0"));

    // A second correction from the copy just returned is made over the first.
    const Cashup again = test::runTask(cashups().amendCashup(amended, amended.cash, amended.counts, "", "note wrong"));
    EXPECT_EQ(storedCashup(made).amendments.size(), 2);
    EXPECT_EQ(again.amendments[1].summary(), QStringLiteral("Note late -> (blank)"));
    EXPECT_EQ(audit.events.size(), 2);
}

// A user from the sign-in service has no display name: the close and the correction name them
// as the audit trail does, first and last name, else the address.
TEST_F(CashupServiceTest, AUserWithoutADisplayNameClosesAndCorrectsUnderTheirFirstAndLastName)
{
    sam = AppUser::fromAuthApiJson({{"id", "u1"}, {"firstName", "Ana"}, {"lastName", "Ngata"}, {"email", "ana@kowhai.nz"}});
    // The override reads `sam` again when the provider is next evaluated. Without this the service
    // would go on with the user resolved in SetUp.
    container->invalidate(currentUserProvider);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(currentUserProvider).hasValue(); }));
    const Cashup made = closeTill();
    EXPECT_EQ(storedItem(made).value("user").toObject().value("S").toString(), QStringLiteral("u1#Ana Ngata"));
    const Cashup amended =
        test::runTask(cashups().amendCashup(made, made.cash, CashupCounts::fromInputs(480.5, 7.2, 372, 200, 10), "late", "found $10"));
    EXPECT_EQ(storedCashup(made).amendments[0].byName, QStringLiteral("Ana Ngata"));

    // With neither a display name nor a first and last name, the address is what remains to name
    // the user.
    sam = AppUser::fromAuthApiJson({{"id", "u1"}, {"email", "ana@kowhai.nz"}});
    container->invalidate(currentUserProvider);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(currentUserProvider).hasValue(); }));
    test::runTask(cashups().amendCashup(amended, amended.cash, amended.counts, "", "note wrong"));
    EXPECT_EQ(storedCashup(made).amendments[1].byName, QStringLiteral("ana@kowhai.nz"));
}

TEST_F(CashupServiceTest, ACorrectionStoredElsewhereMeanwhileKeepsBothOldestFirst)
{
    const Cashup made = closeTill();
    bool raced = false;
    // Returning no answer lets the request go on to the table. `raced` limits the interference to
    // the first put, so the service's second attempt can succeed.
    relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!raced && isCashupCall(request, "PutItem")) {
            raced = true;   // Kim's correction lands between our read and our put
            correctElsewhere(made, "till drawer stuck");
        }
        return std::nullopt;
    });
    const CashupCounts recounted = CashupCounts::fromInputs(480.5, 7.2, 372, 200, 10);
    // The note passed is the one `made` already has, so the drawer is the sole change asked for.
    // The first put is refused because the stamp has moved on; the service then reads again and
    // makes that one change over the other correction, which keeps their note.
    const Cashup amended = test::runTask(cashups().amendCashup(made, made.cash, recounted, "late", "found $10"));
    EXPECT_TRUE(raced);

    const Cashup stored = storedCashup(made);
    EXPECT_EQ(stored, amended);
    ASSERT_EQ(stored.amendments.size(), 2);
    EXPECT_EQ(stored.amendments[0].byName, QStringLiteral("Kim"));
    EXPECT_EQ(stored.amendments[0].summary(), QStringLiteral("Note late -> till drawer stuck"));
    EXPECT_EQ(stored.amendments[1].byName, QStringLiteral("Sam"));
    EXPECT_EQ(stored.amendments[1].summary(), QStringLiteral("Cash drawer 362.00 -> 372.00"));
    EXPECT_EQ(stored.note, QStringLiteral("till drawer stuck"));   // theirs, which we did not touch
    EXPECT_EQ(stored.counts.cash, 372);
    // The derived figure follows the merged counts: 372 - 200 + 10 = 182.
    EXPECT_DOUBLE_EQ(stored.counts.totalCash, 182);
    ASSERT_EQ(audit.events.size(), 1);
    // The audit event describes our change and leaves out the other device's note.
    EXPECT_EQ(audit.events[0].details.value("changes").toString(), QStringLiteral("Cash drawer 362.00 -> 372.00"));
}

// The first put reaches the table but its answer is lost; Save tried again finds the correction
// stored: one amendment, one audit event, and the list and the record read afresh.
TEST_F(CashupServiceTest, ASaveTriedAgainAfterALostAnswerStoresOneCorrectionAndShowsIt)
{
    const Cashup made = closeTill();
    auto listKept = container->listen(cashupsListFutureProvider, [](const auto&) {});
    auto recordKept = container->listen(cashupFutureProvider(CashupKey{made.id, made.timestamp}), [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] {
        return container->read(cashupsListFutureProvider).hasValue()
               && container->read(cashupFutureProvider(CashupKey{made.id, made.timestamp})).hasValue();
    }));
    bool lost = false;
    relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (lost || !isCashupCall(request, "PutItem"))
            return std::nullopt;
        lost = true;
        // `forwardFirst` sends the request to the table before the 500 goes back, so the write
        // happens although the caller sees a failure.
        return test::HttpRelay::Answer{.status = 500,
                                       .body = R"({"__type":"InternalServerError","message":"lost"})",
                                       .forwardFirst = true};
    });
    const CashupCounts cards = CashupCounts::fromInputs(410, 7.2, 362, 200, 10);
    // The service cannot tell whether the put was stored, so it reports the failure and audits
    // nothing yet.
    EXPECT_ANY_THROW(test::runTask(cashups().amendCashup(made, made.cash, cards, "late", "slip re-read")));
    ASSERT_TRUE(lost);
    EXPECT_EQ(storedCashup(made).amendments.size(), 1);   // the table acted on it
    EXPECT_TRUE(audit.events.empty());

    // Uses `made` again, whose stamp is out of date by now. The service finds that the stored item
    // already holds this very correction, so it adds no second amendment but does write the audit
    // event that was still owed.
    const Cashup again = test::runTask(cashups().amendCashup(made, made.cash, cards, "late", "slip re-read"));
    ASSERT_EQ(again.amendments.size(), 1);
    EXPECT_EQ(again.amendments[0].summary(), QStringLiteral("Cards 480.50 -> 410.00"));
    EXPECT_EQ(storedCashup(made).amendments.size(), 1);
    ASSERT_EQ(audit.events.size(), 1);
    EXPECT_EQ(audit.events[0].details.value("changes").toString(), QStringLiteral("Cards 480.50 -> 410.00"));
    // Nothing in the test invalidates these providers: the retry itself has to make both the list
    // and the single record load again.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<Cashup>* listed = container->read(cashupsListFutureProvider).latestValue();
        const std::optional<Cashup>* record = container->read(cashupFutureProvider(CashupKey{made.id, made.timestamp})).latestValue();
        return listed && listed->size() == 1 && listed->first().isAmended() && record && *record && (*record)->isAmended();
    }));

    // Another writer's equal correction found the same way is shown too, but not audited as ours.
    const int events = static_cast<int>(audit.events.size());
    correctElsewhere(made, "drawer stuck");
    // Taken before the call so that the comparison afterwards covers the whole cash-up. If the
    // service had written again, the amendments or the stamp would differ.
    const Cashup read = storedCashup(made);
    // `again` is older than the other device's write, and the note asked for is the one already
    // stored. The service returns the stored cash-up, and the event count stays the same because
    // another user made the change.
    const Cashup same = test::runTask(cashups().amendCashup(again, again.cash, again.counts, "drawer stuck", "their note"));
    EXPECT_EQ(same.note, QStringLiteral("drawer stuck"));
    EXPECT_EQ(storedCashup(made), read);
    EXPECT_EQ(static_cast<int>(audit.events.size()), events);
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<Cashup>* record = container->read(cashupFutureProvider(CashupKey{made.id, made.timestamp})).latestValue();
        return !container->read(cashupsListFutureProvider).isLoading() && record && *record
               && (*record)->note == QStringLiteral("drawer stuck");
    }));
}

// Collects the text of every label in the alert, since the tests find both the title and the
// message that way.
QStringList alertTexts(AlertDialog* alert)
{
    QStringList texts;
    for (QLabel* label : alert->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// The shown alert with that title, once it is up.
AlertDialog* shownAlert(const QString& title)
{
    // A title matches when one label has exactly that text. Hidden alerts are passed over, so one
    // that was closed earlier is not picked up again. If none appears before the wait ends the
    // result is null, and callers check for that before they press a button.
    AlertDialog* found = nullptr;
    test::waitUntil([&] {
        for (QWidget* top : QApplication::allWidgets())
            if (auto* alert = qobject_cast<AlertDialog*>(top); alert && alert->isVisible() && alertTexts(alert).contains(title))
                found = alert;
        return found != nullptr;
    });
    return found;
}

// Taking the task by value keeps it alive in this coroutine until it finishes. `answer` is held by
// reference and must outlive the coroutine; it stays empty while the dialog is open, which tells
// "not answered yet" from false.
QCoro::Task<void> answerInto(QCoro::Task<bool> asking, std::optional<bool>& answer)
{
    answer = co_await std::move(asking);
}

// The correction of a cash-up opened over a shown window, and what it answers once closed.
struct OpenCorrection {
    OpenCorrection(ProviderContainer& container, const Cashup& cashup) : asking(start(container, cashup))
    {
        // The dialog has to be a child of `host` as soon as `start` returns. The search is done in
        // the constructor body because the null initializer of `form` runs after `asking` and
        // would overwrite a pointer set in `start`. It stays null if no dialog opened, so tests
        // check it first.
        form = host.findChild<CashupAmendDialog*>();
    }
    QCoro::Task<void> start(ProviderContainer& container, const Cashup& cashup)
    {
        host.resize(800, 800);
        host.show();
        // A plain function that passes on the task, not a coroutine itself. `host` and `answer`
        // are declared before `asking`, so both exist by the time this runs.
        return answerInto(showCashupAmendDialog(&host, container, cashup), answer);
    }
    // Presses "Save correction": the confirmation it asks.
    AlertDialog* save() const
    {
        // A click on a disabled button does nothing, and then no confirmation appears and the
        // result is null.
        form->saveButton()->click();
        return shownAlert("Correct this cashup?");
    }

    // Destruction runs the other way round: `asking` goes before the `answer` it refers to and
    // before the window. `form` does not own the dialog, which belongs to `host`.
    QWidget host;
    std::optional<bool> answer;
    QCoro::Task<void> asking;
    CashupAmendDialog* form = nullptr;
};

TEST_F(CashupServiceTest, TheCorrectionFormStoresTheCardTotalUnderAnApprovingPin)
{
    till.state->amount = 200;
    Site stored = site;
    stored.created = QStringLiteral("2026-01-05T08:00:00");
    stored.registers = {till};
    test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", SiteRemoteRepository::toDdb(stored)}});
    const Cashup made = test::runTask(cashups().addCashup(till, std::nullopt, CashupCounts::fromInputs(400, 0, 360, 200, 0),
                                                          {{50, 2}}, CashupCounts{360, 200, 0, 160, 400, 0, 400}));
    prompt.approve = true;
    OpenCorrection correction(*container, made);
    CashupAmendDialog* form = correction.form;
    ASSERT_NE(form, nullptr);
    form->field("card")->setText("410.00");
    // The spaces around the reason are deliberate: both the confirmation and the stored amendment
    // must show it trimmed.
    form->reasonField()->setText("  slip re-read ");
    ASSERT_TRUE(form->saveButton()->isEnabled());
    AlertDialog* sure = correction.save();
    ASSERT_NE(sure, nullptr);
    EXPECT_TRUE(alertTexts(sure).contains("Cards 400.00 -> 410.00\n\nReason: slip re-read\n\nThe corrected figures become the "
                                          "cashup. This is kept on the record against your name."))
        << alertTexts(sure).join("|").toStdString();
    ASSERT_EQ(sure->defaultButton()->text(), "Correct it");
    sure->defaultButton()->click();
    // The approval and the put finish in later turns of the event loop, so the answer cannot be
    // read right after the click.
    ASSERT_TRUE(test::waitUntil([&] { return correction.answer.has_value(); }));
    EXPECT_EQ(correction.answer, true);
    EXPECT_EQ(prompt.asked, 1);
    const Cashup read = storedCashup(made);
    ASSERT_EQ(read.amendments.size(), 1);
    EXPECT_EQ(read.amendments[0].summary(), "Cards 400.00 -> 410.00");
    EXPECT_EQ(read.amendments[0].reason, "slip re-read");
    // The correction is kept under the signed-in user's name, not under that of the manager whose
    // PIN approved it.
    EXPECT_EQ(read.amendments[0].byName, "Sam");
    EXPECT_EQ(read.counts.totalCard, 410);
    EXPECT_EQ(read.expected, made.expected);   // never corrected
    ASSERT_EQ(audit.events.size(), 1);
    EXPECT_EQ(audit.events[0].action, AuditAction::cashupAmended);
    // The new total is 410 for the cards plus 360 - 200 + 0 = 160 for the drawer.
    EXPECT_EQ(audit.events[0].details.value("total").toDouble(), 570);
}

TEST_F(CashupServiceTest, ARefusedPinKeepsTheFormAndCancelAnswersFalseWithNothingWritten)
{
    const Cashup made = closeTill();
    // Taken after the close, so the comparison at the end covers just the refused and cancelled
    // correction. The prompt keeps its default and refuses.
    const int putsBefore = puts();
    OpenCorrection correction(*container, made);
    CashupAmendDialog* form = correction.form;
    ASSERT_NE(form, nullptr);
    form->field("card")->setText("410");
    form->reasonField()->setText("slip");
    AlertDialog* sure = correction.save();
    ASSERT_NE(sure, nullptr);
    sure->defaultButton()->click();
    // The count alone would be reached while the save is still under way. Waiting for the button
    // as well means that the form has taken in the refusal and can be used again.
    ASSERT_TRUE(test::waitUntil([&] { return prompt.asked == 1 && form->saveButton()->isEnabled(); }));
    // A refused PIN does not finish the dialog's task; it takes the Cancel below to make it answer
    // false.
    EXPECT_FALSE(correction.answer.has_value());
    EXPECT_EQ(form->field("card")->text(), "410");   // still as typed
    form->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return correction.answer.has_value(); }));
    EXPECT_EQ(correction.answer, false);
    EXPECT_EQ(puts(), putsBefore);
    EXPECT_TRUE(storedCashup(made).amendments.isEmpty());
    EXPECT_TRUE(audit.events.empty());
}

// The first Save's answer is lost after the table stored it: the form says so and keeps the
// figures; Save again answers true and the list shows one correction.
TEST_F(CashupServiceTest, TheFormSavedAgainAfterALostAnswerShowsOneCorrection)
{
    const Cashup made = closeTill();
    prompt.approve = true;
    auto listKept = container->listen(cashupsListFutureProvider, [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(cashupsListFutureProvider).hasValue(); }));
    bool lost = false;
    relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (lost || !isCashupCall(request, "PutItem"))
            return std::nullopt;
        lost = true;
        return test::HttpRelay::Answer{.status = 500, .body = R"({"__type":"InternalServerError","message":"lost"})"};
    });
    OpenCorrection correction(*container, made);
    CashupAmendDialog* form = correction.form;
    ASSERT_NE(form, nullptr);
    form->field("card")->setText("490.50");
    form->reasonField()->setText("slip re-read");
    // The first round ends in the failure alert and the second one saves. The fields are not
    // filled in again between them, so the second round also depends on the form having kept what
    // was typed.
    for (int round = 0; round < 2; ++round) {
        AlertDialog* sure = correction.save();
        ASSERT_NE(sure, nullptr);
        sure->defaultButton()->click();
        if (round == 0) {
            AlertDialog* failed = shownAlert("Could not save the correction");
            ASSERT_NE(failed, nullptr);
            EXPECT_EQ(form->field("card")->text(), "490.50");
            failed->defaultButton()->click();
            // The next round clicks Save at once, and that click would be lost if the button were
            // still disabled.
            ASSERT_TRUE(test::waitUntil([&] { return form->saveButton()->isEnabled(); }));
        }
    }
    ASSERT_TRUE(test::waitUntil([&] { return correction.answer.has_value(); }));
    EXPECT_EQ(correction.answer, true);
    EXPECT_EQ(storedCashup(made).amendments.size(), 1);
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<Cashup>* listed = container->read(cashupsListFutureProvider).latestValue();
        return listed && listed->size() == 1 && listed->first().amendments.size() == 1;
    }));
    EXPECT_EQ(audit.events.size(), 1);
}

TEST_F(CashupServiceTest, ACorrectionOvertakenThreeTimesFailsAndAuditsNothing)
{
    const Cashup made = closeTill();
    int raced = 0;
    relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // Every put of ours is preceded by a fresh write from u2, so the stamp just read is out of
        // date each time. The numbered notes make each of those writes a real change.
        if (isCashupCall(request, "PutItem"))
            correctElsewhere(made, QStringLiteral("note %1").arg(++raced));
        return std::nullopt;
    });
    const CashupCounts recounted = CashupCounts::fromInputs(480.5, 7.2, 372, 200, 10);
    EXPECT_THROW(test::runTask(cashups().amendCashup(made, made.cash, recounted, "late", "found $10")),
                 CashupChangedException);
    // One interference for each put means that the service tried three times before it gave up
    // with the exception.
    EXPECT_EQ(raced, 3);
    EXPECT_EQ(storedCashup(made).amendments.size(), 3);   // only theirs
    EXPECT_TRUE(audit.events.empty());
}

TEST_F(CashupServiceTest, AnItemWrittenWithoutAStampIsCorrectedOnlyWhileItHasNone)
{
    Cashup older = closeTill();
    // Rebuilds the item without an edit stamp and stores it over the stamped one, so that the copy
    // read next has nothing to compare by.
    QJsonObject item = CashupRemoteRepository::toDdb(older, {});
    item.remove("edit");
    test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", item}});
    const std::optional<Cashup> read = test::runTask(repository->fetchCashup("s1", older.id, older.timestamp, true));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->edit);

    const CashupCounts recounted = CashupCounts::fromInputs(480.5, 7.2, 372, 200, 10);
    // With no stamp in the copy, the put is accepted only if the stored item has none either. It
    // then writes the first one.
    const Cashup amended = test::runTask(cashups().amendCashup(*read, read->cash, recounted, "late", "found $10"));
    EXPECT_EQ(storedCashup(older), amended);
    EXPECT_TRUE(amended.edit);

    // A copy read before that first stamp is refused, then made again over the stamped one.
    const Cashup second = test::runTask(cashups().amendCashup(*read, read->cash, read->counts, "", "note wrong"));
    ASSERT_EQ(second.amendments.size(), 2);
    EXPECT_EQ(second.counts.cash, 372);
    EXPECT_EQ(audit.events.size(), 2);

    // One deleted meanwhile is not made again by a correction of a stamp-less copy.
    test::dynamoCall("DeleteItem", {{"TableName", table.name()},
                                    {"Key", QJsonObject{{"pk", QJsonObject{{"S", "SITE#s1"}}},
                                                        {"sk", QJsonObject{{"S", "CASHUP#" + older.id}}}}}});
    try {
        // A missing item also has no stamp, so that test alone would let the put create the
        // cash-up anew. The service has to refuse instead, and the message is checked as well as
        // the type of exception.
        test::runTask(cashups().amendCashup(*read, read->cash, recounted, "gone", "after delete"));
        ADD_FAILURE() << "corrected";
    } catch (const AppException& refusal) {
        EXPECT_EQ(refusal.userMessage(), QStringLiteral("The cash-up was deleted on another device."));
    }
    EXPECT_TRUE(storedItem(older).isEmpty());
    EXPECT_EQ(audit.events.size(), 2);
}

TEST(CashupCodec, AnItemWithoutOptionalPartsReadsWithTheirDefaults)
{
    test::FakeClock clock;
    clock.setTimeZone(QTimeZone("Pacific/Auckland"));
    clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 0), QTimeZone("Pacific/Auckland")));
    // Leaves out the date, the opening cash, the amendments and the stamp, and gives other parts
    // in odd shapes, so each expectation below shows one fallback.
    const QJsonObject item{{"pk", QJsonObject{{"S", "SITE#s1"}}},
                           {"sk", QJsonObject{{"S", "CASHUP#20260305040500#abc"}}},
                           {"user", QJsonObject{{"S", "u1"}}},
                           {"cash", QJsonObject{{"M", QJsonObject{{"50.0", QJsonObject{{"N", "2.0"}}},
                                                                  {"20.0", QJsonObject{{"N", "1.5"}}}}}}},
                           {"counts", QJsonObject{{"M", QJsonObject{{"cash", QJsonObject{{"N", "100"}}}}}}},
                           {"expected", QJsonObject{{"S", "not a map"}}}};
    const Cashup read = CashupRemoteRepository::fromDdb(item, clock);
    // The id is all that follows "CASHUP#" in the sort key, including its own #. The site id is
    // taken from the partition key in the same way.
    EXPECT_EQ(read.id, QStringLiteral("20260305040500#abc"));
    EXPECT_EQ(read.siteId, QStringLiteral("s1"));
    EXPECT_EQ(read.userId, QStringLiteral("u1"));
    // The user value has no # and so no name after it; the whole of it is the id.
    EXPECT_EQ(read.username, QString());
    // With no date in the item, the time of reading is used, 09:00 on the fake clock.
    EXPECT_EQ(read.timestamp, QStringLiteral("2026-03-05T09:00:00.000+13:00"));
    // A count must be a whole number: "2.0" is read as 2, while the entry of 1.5 for the 20s is
    // dropped and the rest is kept.
    EXPECT_EQ(read.cash, (CashCounts{{50, 2}}));
    EXPECT_EQ(read.counts, (CashupCounts{.cash = 100}));
    // A value of the wrong type is treated as absent, so the text in place of a map does not make
    // the whole read fail.
    EXPECT_FALSE(read.expected);
    EXPECT_FALSE(read.openCash);
    EXPECT_TRUE(read.amendments.isEmpty());
    EXPECT_FALSE(read.edit);
}

}  // namespace

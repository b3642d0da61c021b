/*
 * Runs the register service's open operation against a table in DynamoDB Local and checks what
 * ends up in the stored item. The fixture seeds one site with two registers that have no state,
 * then builds a provider container whose clock, site and user come from the fixture's own members.
 * Each test tries to open a register through the service and then reads the table back, as raw
 * attributes or as a parsed site. A test that changes the signed-in user has to invalidate the
 * user provider and wait for its new value before it calls the service again.
 */
#include "features/settings/site_cloud.h"
#include "run_task.h"
#include "session/session_fixture.h"

#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "base/di/provider_container.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/services/register_service.h"
#include "features/settings/services/site_service.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Registers of the site s1 in DynamoDB Local, opened and closed by Sam through the site service.
class RegisterServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Site site;
        site.accountId = QStringLiteral("a1");
        site.id = QStringLiteral("s1");
        site.name = QStringLiteral("Harbour Cafe");
        site.created = QStringLiteral("2026-01-05T08:00:00");
        // Version 3 is the baseline for the version checks: one successful write leaves 4, and a
        // refused call leaves 3.
        site.ver = 3;
        for (const char* id : {"A", "B"}) {
            Register till;
            till.id = QString::fromUtf8(id);
            till.name = QStringLiteral("Till ") + till.id;
            // The default float of 150 differs from the 200 passed in the first test, so the
            // stored amount shows which of the two was used.
            till.openingFloat = 150;
            site.registers.append(till);
        }
        cloud.seed(SiteRemoteRepository::toDdb(site));
        // Auckland is on daylight time in early March, so 07:45 is expected back with the offset
        // +13:00. Fixing the zone as well as the instant keeps that string independent of the
        // machine's own time zone.
        cloud.clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        cloud.clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(7, 45), QTimeZone("Pacific/Auckland")));
        user.id = QStringLiteral("u1");
        user.name = QStringLiteral("Sam");
        // The user override reads this optional whenever it runs, so tests edit or empty it to
        // change who is signed in.
        signedIn = user;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(test::lent(static_cast<Clock*>(&cloud.clock))),
            siteRemoteRepositoryProvider.overrideWithValue(cloud.sites),
            devicePreferencesProvider.overrideWithValue(test::lent(&device.preferences)),
            currentSiteStreamProvider.overrideWith([this](Ref&, StreamSink<std::optional<Site>> sink) -> QCoro::Task<void> {
                // The stream emits the stored site once and then ends, so later writes to the
                // table are not pushed through it.
                sink.add(cloud.stored("a1", "s1"));
                co_return;
            }),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return cloud.stored("a1", "s1"); }),
            currentUserProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<AppUser>> { co_return signedIn; }),
        });
        // Both providers keep a listener for the length of the test. The callbacks are empty
        // because the tests read the values themselves.
        kept = container->listen(currentSiteProvider, [](const auto&) {});
        userKept = container->listen(currentUserProvider, [](const auto&) {});
        // Without this wait the service could be called while the site or user is still loading. A
        // fatal failure here also keeps the test body from running.
        ASSERT_TRUE(test::waitUntil([&] {
            return container->read(currentSiteProvider).hasValue() && container->read(currentUserProvider).hasValue();
        }));
    }
    RegisterService& registers() { return container->read(registerServiceProvider); }
    // The state of register `id` as stored in the item's own attributes.
    QJsonObject storedState(const char* id) const
    {
        // The item is unwrapped by hand from DynamoDB's typed JSON, so the checks do not lean on
        // the repository's own parsing. The consistent read makes sure that a write which has just
        // finished is seen.
        const QJsonObject item = test::dynamoCall(
            "GetItem", {{"TableName", cloud.table.name()},
                        {"ConsistentRead", true},
                        {"Key", QJsonObject{{"pk", QJsonObject{{"S", "ACCOUNT#a1"}}}, {"sk", QJsonObject{{"S", "SITE#s1"}}}}}})
                                     .value("Item")
                                     .toObject();
        for (const QJsonValue& entry : item.value("registers").toObject().value("L").toArray()) {
            const QJsonObject till = entry.toObject().value("M").toObject();
            if (till.value("id").toObject().value("S").toString() == QLatin1String(id))
                return till.value("state").toObject().value("M").toObject();
        }
        // An empty object means either that no register has this id or that the register has no
        // stored state.
        return {};
    }
    qint64 storedVersion() const { return cloud.stored("a1", "s1")->ver; }

    // Members are destroyed in reverse order, so the container goes before the cloud, device and
    // user that its overrides point to. Keep it declared after them.
    test::SiteCloud cloud;
    test::SessionDevice device{&cloud.clock};
    AppUser user;
    std::optional<AppUser> signedIn;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription kept;
    ProviderSubscription userKept;
};

TEST_F(RegisterServiceTest, OpeningStoresTheFloatNoteUserAndTime)
{
    // B is second in the list, so a write to the wrong position would show in the check on A
    // below.
    test::runTask(registers().openRegister(QStringLiteral("B"), 200, QStringLiteral("Float counted twice")));
    const QJsonObject opened = storedState("B");
    EXPECT_EQ(opened.value("name").toObject().value("S").toString(), QStringLiteral("OPEN"));
    // DynamoDB's JSON carries numbers as strings, hence the conversion through text.
    EXPECT_EQ(opened.value("amt").toObject().value("N").toString().toDouble(), 200);
    EXPECT_EQ(opened.value("note").toObject().value("S").toString(), QStringLiteral("Float counted twice"));
    EXPECT_EQ(opened.value("user").toObject().value("S").toString(), QStringLiteral("u1#Sam"));
    EXPECT_EQ(opened.value("date").toObject().value("S").toString(), QStringLiteral("2026-03-05T07:45:00.000+13:00"));
    EXPECT_FALSE(opened.contains("cashupId"));
    EXPECT_TRUE(storedState("A").isEmpty());   // the other till is left as it was
    EXPECT_EQ(storedVersion(), 4);
}

// Till B's copy of the site still shows the register closed when A has opened it: B's open keeps
// A's session.
TEST_F(RegisterServiceTest, OpeningARegisterAnotherTillOpenedKeepsItsSession)
{
    test::runTask(registers().openRegister(QStringLiteral("A"), 150, QStringLiteral("Till A")));
    const RegisterState first = *cloud.stored("a1", "s1")->registers[0].state;

    // Time, user, amount and note all differ from the first call, so each check below can tell a
    // kept value from an overwritten one.
    cloud.clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 10), QTimeZone("Pacific/Auckland")));
    signedIn->id = QStringLiteral("u2");
    signedIn->name = QStringLiteral("Kim");
    container->invalidate(currentUserProvider);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(currentUserProvider).hasValue(); }));
    // The second open has to finish without throwing. The test has invalidated only the user
    // provider, not the site provider.
    test::runTask(registers().openRegister(QStringLiteral("A"), 80, QStringLiteral("Till B")));
    const RegisterState kept = *cloud.stored("a1", "s1")->registers[0].state;
    EXPECT_TRUE(cloud.stored("a1", "s1")->registers[0].isOpen());
    EXPECT_EQ(kept.date, first.date);
    EXPECT_EQ(kept.userId, QStringLiteral("u1"));
    EXPECT_EQ(kept.userName, first.userName);
    EXPECT_EQ(kept.amount, 150);
    EXPECT_EQ(kept.note, QStringLiteral("Till A"));
}

// The sign-in service's user map carries no display name: the register names the person by the
// audit trail's rule instead of leaving the name empty.
TEST_F(RegisterServiceTest, AUserWithoutADisplayNameIsStoredByFirstAndLastName)
{
    signedIn = AppUser::fromAuthApiJson({{"id", "u2"}, {"firstName", "Ana"}, {"lastName", "Ngata"}, {"email", "ana@kowhai.nz"}});
    container->invalidate(currentUserProvider);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(currentUserProvider).hasValue(); }));
    test::runTask(registers().openRegister(QStringLiteral("A"), 150, {}));
    EXPECT_EQ(storedState("A").value("user").toObject().value("S").toString(), QStringLiteral("u2#Ana Ngata"));
}

TEST_F(RegisterServiceTest, AnUnknownRegisterOrNoUserWritesNothing)
{
    // The unknown id is tried while a user is signed in, and the missing user is tried with a
    // register that exists, so each exception has a single cause.
    EXPECT_THROW(test::runTask(registers().openRegister(QStringLiteral("Z"), 100, {})), RegisterNotFoundException);
    signedIn = std::nullopt;
    container->invalidate(currentUserProvider);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(currentUserProvider).hasValue(); }));
    EXPECT_THROW(test::runTask(registers().openRegister(QStringLiteral("A"), 100, {})), NoSignedInUserException);
    // The fixture's seed is not part of this count. The version check after it would also catch a
    // write made by another kind of request.
    EXPECT_EQ(cloud.requestsOf("PutItem"), 0);
    EXPECT_EQ(storedVersion(), 3);
}

}  // namespace

/*
 * Runs the staff list against a real table: the remote repository that reads and writes the typed
 * items, the device cache, and the provider that shows the cached list and refreshes it from the
 * cloud. A test seeds raw items or a cache record, calls open() to build a container, drives the
 * code through it, then looks at the stored item, the cache record and the requests the relay
 * recorded. Table, cache, clock and relays outlive a container within one test, so a second open()
 * acts like restarting the app on the same device. A change to endpoint takes effect with the next
 * open().
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "golden_forms.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "run_task.h"
#include "tcp_listener.h"
#include "tcp_relay.h"

#include "core/session/current_session.h"
#include "exceptions/app_exception.h"
#include "core/storage/document_database.h"
#include "exceptions/provider_not_overridden_exception.h"
#include "features/settings/data/staff_list_providers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// DynamoDB's JSON wraps each value in an object keyed by its type, so the text pat becomes {"S":
// "pat"}. Raw items sent or read by seed() and stored() have this form.
QJsonObject s(const QString& text)
{
    return {{"S", text}};
}

// A staff item as the table keeps it, typed, under site s1.
QJsonObject staffItem(const QString& id, const QString& username, QJsonObject extra = {})
{
    QJsonObject item{{"pk", s("SITE#s1")}, {"sk", s("STAFF#" + id)}, {"uname", s(username)},
                     {"date", s("2026-03-01T09:00:00.000+13:00")}, {"enabled", QJsonObject{{"BOOL", true}}}};
    // Goes in last because insert replaces a key that is already there. An extra can therefore
    // override a default as well as add to it: {"pk", s("SITE#other")} moves the item to another
    // site.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        item.insert(it.key(), it.value());
    return item;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as who is in it.
QStringList namesOf(const QList<Staff>& staff)
{
    QStringList names;
    for (const Staff& member : staff)
        names.append(member.displayName());
    return names;
}

// The timestamp and the lower-case username agree with staffItem, so member("a1", "Ana") and
// staffItem("a1", "ana") with the name Ana added describe an equal member. The test for an
// unchanged cloud depends on that.
Staff member(const QString& id, const QString& name, std::optional<QString> initials = std::nullopt)
{
    return Staff{.id = id, .username = name.toLower(), .timestamp = QStringLiteral("2026-03-01T09:00:00.000+13:00"),
                 .name = name, .initials = std::move(initials)};
}

// The initials (or default) of the first member in each list the provider settles on, the one it
// holds when watching starts included.
struct Seen {
    // The listener holds this, so the object must stay where it was built, and it must go before
    // open() replaces the container it watches.
    explicit Seen(ProviderContainer& container)
        : subscription(container.listen(staffListFutureProvider,
                                        [this](const AsyncValue<QList<Staff>>& next) { take(next); }))
    {
        // The listener may or may not have been called by the time loading ends. Taking the
        // current value only when nothing was recorded keeps the first list from being missed or
        // entered twice.
        test::waitUntil([&] { return !container.read(staffListFutureProvider).isLoading(); });
        if (initials.isEmpty())
            take(container.read(staffListFutureProvider));
    }
    void take(const AsyncValue<QList<Staff>>& value)
    {
        // A value can still be loading while it carries an earlier list, and counting that would
        // record the same list twice. Empty lists are skipped because first() needs an element.
        // Ana without initials of her own is recorded as "A".
        if (const QList<Staff>* list = value.valueOrNull(); list && !value.isLoading() && !list->isEmpty())
            initials.append(list->first().initialsOrDefault().value_or(""));
    }
    // Declared before the subscription, so it exists before the listener can append to it and is
    // destroyed after the subscription has ended.
    QStringList initials;
    ProviderSubscription subscription;
};

// The site's staff items on DynamoDB Local behind a relay the test can script, the device's
// cache in a database of the test's own, and the container that serves the list.
class StaffList : public testing::Test {
protected:
    // The order of these fields matters. The relays need the table's endpoint, the database needs
    // the directory, and the local repository needs the database and the clock. The container
    // comes last, so it is destroyed first, while what its providers use is still there.
    test::TestTable table;
    // Works at the level of HTTP requests: it records them, and can hold them or answer in the
    // table's place.
    test::HttpRelay relay{table.endpoint()};
    // Works at the level of the connection, for tests that cut the network.
    test::TcpRelay wire{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("local.db"));
    test::FakeClock clock;
    std::shared_ptr<StaffLocalRepository> local = std::make_shared<StaffLocalRepository>(*database, clock);
    // Read when the remote repository's provider is built, not when a request is sent, so a test
    // that changes it has to call open() afterwards.
    QUrl endpoint = relay.url();
    std::unique_ptr<ProviderContainer> container;

    // The site is looked up through a callback into siteOf, which is captured by reference, so the
    // repository must not ask for the site once that container has gone. A short timeout lets a
    // test meet a server that never answers without a long wait.
    StaffRemoteRepository remoteAt(const QUrl& at, ProviderContainer& siteOf,
                                   std::chrono::milliseconds timeout = DynamoClient::defaultTimeout)
    {
        const QString name = table.name();
        return StaffRemoteRepository(DecimalDocumentClient(test::localDynamoClient(at, "BRELVOTEST", {}, timeout)),
                                     [name] { return name; }, [&siteOf] { return siteOf.read(currentSiteIdProvider); });
    }

    // Builds the new container before the old one is dropped. Passing std::nullopt stands for no
    // chosen site. The overrides in more are added to the two repository overrides, which is how
    // tests supply their own refresher.
    void open(std::optional<QString> site = QStringLiteral("s1"), std::vector<Override> more = {})
    {
        std::vector<Override> overrides{
            staffLocalRepositoryProvider.overrideWithValue(local),
            staffRemoteRepositoryProvider.overrideWith([this](Ref& ref) {
                return std::make_unique<StaffRemoteRepository>(remoteAt(endpoint, ref.container()));
            })};
        overrides.insert(overrides.end(), more.begin(), more.end());
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The site is set before a test can read the list, so the first load already sees it.
        container->read(currentSiteIdProvider.notifier()).set(site);
    }
    // The container owns the repository, so the reference ends with it. Call this again after
    // open() rather than keeping the result.
    StaffRemoteRepository& remote() { return container->read(staffRemoteRepositoryProvider); }

    // Writes the typed item without the repository under test, so a test can set up a shape such
    // as a clear PIN. PutItem replaces the whole item with the same key, so attributes left out of
    // the new one disappear.
    void seed(const QJsonObject& item) const { test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", item}}); }
    // The consistent read makes a write that has just finished visible. An absent item gives an
    // empty object, which is what the check after a delete looks for.
    QJsonObject stored(const QString& id) const
    {
        return test::dynamoCall("GetItem", {{"TableName", table.name()},
                                            {"ConsistentRead", true},
                                            {"Key", QJsonObject{{"pk", s("SITE#s1")}, {"sk", s("STAFF#" + id)}}}})
            .value("Item")
            .toObject();
    }
    // The target header ends in a dot and the operation's name. Matching the dot too keeps GetItem
    // from also counting BatchGetItem. The count runs from the start of the test, not from the
    // last open().
    int requestsOf(const QByteArray& operation) const
    {
        int count = 0;
        for (const test::RecordedRequest& request : relay.requests())
            count += request.header("X-Amz-Target").endsWith("." + operation) ? 1 : 0;
        return count;
    }

    // The list once it has settled.
    AsyncValue<QList<Staff>> settledList()
    {
        container->read(staffListFutureProvider);
        // An error also ends loading, so valueOrNull() on the result can be null.
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(staffListFutureProvider).isLoading(); }));
        return container->read(staffListFutureProvider);
    }
};

TEST_F(StaffList, TheTableHoldsEachMemberUnderTheSiteAndAWriteReplacesTheWholeItem)
{
    open();
    Staff ana = member("a1", "Ana").copyWith({.pin = QStringLiteral("4321"), .maxHoursPerWeek = 30});
    ana.permissions = {Permissions::manager};
    test::runTask(remote().upsertStaff(ana));
    test::runTask(remote().upsertStaff(member("b1", "Ben")));
    // Shares the table but not the partition key, so the list fetched below must leave zed out.
    seed(staffItem("x9", "zed", {{"pk", s("SITE#other")}}));   // another site's member

    const QJsonObject item = stored("a1");
    // The id is not an attribute of its own. It is carried by the sort key, as in STAFF#a1.
    EXPECT_FALSE(item.contains("id"));
    // DynamoDB's JSON sends numbers as text, hence the string "30".
    EXPECT_EQ(item.value("maxHrs").toObject().value("N").toString(), "30");
    EXPECT_EQ(item.value("perm").toObject().value("L").toArray().first().toObject().value("S").toString(), "mgr");
    // The hash takes the member's id as well as the PIN, so the same PIN gives a result tied to
    // the member.
    EXPECT_EQ(item.value("pinHash").toObject().value("S").toString(), staffPinHash("a1", "4321"));
    EXPECT_FALSE(item.contains("pin"));

    const QList<Staff> staff = test::runTask(remote().fetchStaffList());
    EXPECT_EQ(namesOf(staff), (QStringList{"Ana", "Ben"}));
    EXPECT_EQ(staff.first(), ana);   // 30 comes back as 30.0 and still reads as 30
    ASSERT_TRUE(test::runTask(remote().fetchStaff("b1")).has_value());
    EXPECT_FALSE(test::runTask(remote().fetchStaff("nobody")).has_value());

    // A write that merged fields would leave the old 30 in place. Replacing the whole item is what
    // makes a cleared field vanish from the table.
    test::runTask(remote().upsertStaff(ana.copyWith({.clearMaxHours = true})));
    EXPECT_FALSE(stored("a1").contains("maxHrs"));
    test::runTask(remote().deleteStaff(ana));
    EXPECT_TRUE(stored("a1").isEmpty());
}

// A member with every field set; `member` gives one with none of the optional ones.
Staff everyField()
{
    // Includes an exception without times and one with them, so the golden forms cover both
    // shapes.
    const Staff aroha{.id = "a1",
                      .username = "aroha",
                      .timestamp = "2026-12-14T08:30:00.000+13:00",
                      .name = "Aroha Ngata",
                      .initials = "AN",
                      .phone = "021 555 0101",
                      .email = "aroha@example.nz",
                      .permissions = {Permissions::manager, Permissions::staff},
                      .enabled = false,
                      .onRoster = false,
                      .roles = {"Barista", "Kitchen"},
                      .employmentType = EmploymentType::partTime,
                      .maxHoursPerWeek = 30,
                      .availability = {AvailabilityWindow{{1, 2, 3}, "07:00", "15:00"}},
                      .availabilityExceptions = {AvailabilityException{"2026-12-25", std::nullopt, std::nullopt, true},
                                                 AvailabilityException{"2026-12-27", "10:00", "14:00"}}};
    return aroha.copyWith({.pin = QStringLiteral("4321")});
}

// Works in both directions. The first loop writes members and compares the result with the golden
// file. The second starts from the golden forms, reads them and writes them back, which shows that
// data already stored in this shape survives a round trip.
TEST_F(StaffList, TheGoldenItemsAndDeviceRowsReadAndWriteBackIdentical)
{
    open();
    QJsonObject written;
    for (const auto& [name, staff] : {std::pair{"every field", everyField()}, {"bare", member("b1", "Ben")}}) {
        test::runTask(remote().upsertStaff(staff));
        written.insert(QLatin1String(name), QJsonObject{{"cloud", stored(staff.id)}, {"device", staff.toMap()}});
    }
    const QJsonObject golden = test::expectGoldenForms("features/settings/golden/staff_forms.json", written);
    // Without this an empty golden file would let the loop below pass without checking anything.
    // QJsonObject returns its keys sorted, so "bare" comes first.
    ASSERT_EQ(golden.keys(), (QStringList{"bare", "every field"}));
    for (auto it = golden.begin(); it != golden.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QJsonObject cloud = it.value().toObject().value("cloud").toObject();
        const QJsonObject device = it.value().toObject().value("device").toObject();
        // Taken from the device row, which maps straight to a Staff, while the cloud item has the
        // id inside its sort key.
        const QString id = Staff::fromMap(device).id;
        seed(cloud);
        const std::optional<Staff> read = test::runTask(remote().fetchStaff(id));
        ASSERT_TRUE(read.has_value());
        test::runTask(remote().upsertStaff(*read));
        EXPECT_EQ(test::formText(stored(id)), test::formText(cloud));
        EXPECT_EQ(test::formText(Staff::fromMap(device).toMap()), test::formText(device));
    }
}

TEST_F(StaffList, WithoutASiteReadsAreEmptyWritesFailAndTheTableIsNotAsked)
{
    open(std::nullopt);
    EXPECT_TRUE(test::runTask(remote().fetchStaffList()).isEmpty());
    EXPECT_FALSE(test::runTask(remote().fetchStaff("a1")).has_value());
    EXPECT_THROW(test::runTask(remote().upsertStaff(member("a1", "Ana"))), AppException);
    EXPECT_THROW(test::runTask(remote().deleteStaff(member("a1", "Ana"))), AppException);
    const AsyncValue<QList<Staff>> list = settledList();
    ASSERT_TRUE(list.valueOrNull());
    EXPECT_TRUE(list.valueOrNull()->isEmpty());
    // The empty results above could also come from an empty table. No recorded request proves that
    // the missing site was noticed before the network was used.
    EXPECT_TRUE(relay.requests().isEmpty());
    // Loading the list without a site must not leave a cache record under the key for an empty
    // site id.
    EXPECT_FALSE(database->get(mainStore, StaffLocalRepository::keyFor("")).has_value());
}

TEST_F(StaffList, AClearPinLeftInTheTableIsHashedInPlaceAtTheFirstRead)
{
    seed(staffItem("p1", "pat", {{"pin", s("2580")}}));
    open();
    const QList<Staff> staff = test::runTask(remote().fetchStaffList());
    ASSERT_EQ(staff.size(), 1);
    EXPECT_TRUE(staff.first().pinMatches("2580"));

    // Looked at straight after the fetch, so the fetch must have finished the rewrite by the time
    // it returns.
    const QJsonObject item = stored("p1");
    EXPECT_EQ(item.value("pinHash").toObject().value("S").toString(), staffPinHash("p1", "2580"));
    EXPECT_FALSE(item.contains("pin"));
    EXPECT_EQ(item.value("uname").toObject().value("S").toString(), "pat");   // the rest untouched

    // Once hashed, later reads leave the item alone.
    test::runTask(remote().fetchStaffList());
    EXPECT_TRUE(test::runTask(remote().fetchStaff("p1"))->pinMatches("2580"));
    // Three reads, one rewrite: the first read replaces pin with pinHash, and the later two find
    // no clear PIN to act on.
    EXPECT_EQ(requestsOf("UpdateItem"), 1);
}

TEST_F(StaffList, APinChangedBetweenTheReadAndTheRewriteIsNeverOverwritten)
{
    seed(staffItem("p1", "pat", {{"pin", s("2580")}}));
    open();
    // Another device edits the member after our read, before our rewrite lands.
    relay.answerWith([this](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // Runs when the rewrite reaches the relay, before the table sees it. The PIN is then 7777
        // although the read saw 2580. Returning nullopt lets the request go on to the table, whose
        // refusal is the thing under test.
        if (request.header("X-Amz-Target").endsWith(".UpdateItem"))
            seed(staffItem("p1", "pat", {{"pin", s("7777")}}));
        return std::nullopt;
    });
    const QList<Staff> staff = test::runTask(remote().fetchStaffList());
    ASSERT_EQ(staff.size(), 1);   // the refused rewrite does not fail the read
    // The caller gets the member as it was read, so 2580 matches here even though the table
    // already holds 7777.
    EXPECT_TRUE(staff.first().pinMatches("2580"));
    EXPECT_EQ(requestsOf("UpdateItem"), 1);
    EXPECT_EQ(stored("p1").value("pin").toObject().value("S").toString(), "7777");
    EXPECT_FALSE(stored("p1").contains("pinHash"));

    // The next read tries again with what it read.
    relay.answerWith({});
    test::runTask(remote().fetchStaffList());
    // The hash is made from 7777, the PIN this read found, not from the 2580 of the refused
    // attempt.
    EXPECT_EQ(stored("p1").value("pinHash").toObject().value("S").toString(), staffPinHash("p1", "7777"));
    EXPECT_FALSE(stored("p1").contains("pin"));
}

TEST_F(StaffList, TheCacheKeepsOneRecordPerSiteInTheGivenOrderAndReadsItBackInDisplayOrder)
{
    // Ben is given first on purpose. The record keeps that order, while reading it back puts Ana
    // first.
    local->setStaff("s1", {member("b1", "Ben"), member("a1", "Ana").copyWith({.pin = QStringLiteral("1234")})});
    const std::optional<QJsonValue> record = database->get(mainStore, "staff_site_s1");
    // The record is JSON text stored as a string, so it has to be parsed before its fields can be
    // checked.
    ASSERT_TRUE(record && record->isString());
    const QJsonObject body = QJsonDocument::fromJson(record->toString().toUtf8()).object();
    EXPECT_EQ(body.value("siteId").toString(), "s1");
    EXPECT_FALSE(body.value("cachedAt").toString().isEmpty());
    EXPECT_EQ(body.value("staff").toArray().first().toObject().value("id").toString(), "b1");
    // The quotes matter: "pin" as a whole key must be absent, while a key such as pinHash may be
    // there.
    EXPECT_FALSE(record->toString().contains("\"pin\""));
    EXPECT_FALSE(record->toString().contains("1234"));

    const QList<Staff> read = local->fetchStaff("s1");
    EXPECT_EQ(namesOf(read), (QStringList{"Ana", "Ben"}));
    EXPECT_TRUE(read.first().pinMatches("1234"));
    EXPECT_TRUE(local->fetchStaff("s2").isEmpty());

    // The key says s3 but the body says s1. The site in the body must match the one asked for, so
    // one site's staff are not shown under another.
    database->put(mainStore, "staff_site_s3", QString::fromUtf8(QJsonDocument(body).toJson()));   // names s1
    EXPECT_TRUE(local->fetchStaff("s3").isEmpty());
    database->put(mainStore, "staff_site_s4", QStringLiteral("{broken"));
    // A damaged record throws, unlike a missing or mismatched one, which reads as an empty list.
    EXPECT_ANY_THROW(local->fetchStaff("s4"));
}

TEST_F(StaffList, FirstUseReadsTheCloudAndCachesItAndACutCloudGivesAnEmptyList)
{
    seed(staffItem("a1", "ana"));
    open();
    const AsyncValue<QList<Staff>> first = settledList();
    ASSERT_TRUE(first.valueOrNull());
    // The seeded item has no name, so the display name falls back to the username.
    EXPECT_EQ(namesOf(*first.valueOrNull()), QStringList{"ana"});
    EXPECT_EQ(namesOf(local->fetchStaff("s1")), QStringList{"ana"});

    // Another device, never used here, with the network gone.
    database->remove(mainStore, "staff_site_s1");
    // With the cache record removed and the connection cut there is no source left, which is the
    // case where the list must settle as empty rather than as an error.
    wire.cut();
    endpoint = wire.urlFor(table.endpoint());
    open();
    const AsyncValue<QList<Staff>> cut = settledList();
    ASSERT_TRUE(cut.valueOrNull()) << "a cut cloud must not surface as an error";
    EXPECT_TRUE(cut.valueOrNull()->isEmpty());
}

TEST_F(StaffList, TheCachedListComesAtOnceAndTheCloudReplacesItOnlyWhenItDiffers)
{
    // Cache and cloud differ in the initials alone, AX against AY, so the recorded initials tell
    // which source a list came from.
    local->setStaff("s1", {member("a1", "Ana", "AX")});
    seed(staffItem("a1", "ana", {{"name", s("Ana")}, {"initials", s("AY")}}));
    open();
    {
        // The inner block ends the subscription before open() replaces the container further down.
        Seen seen(*container);
        ASSERT_FALSE(seen.initials.isEmpty());
        EXPECT_EQ(seen.initials.first(), "AX");

        // The changed initials rebuild the list once; the refresh of that build finds nothing new.
        ASSERT_TRUE(test::waitUntil([&] { return relay.answered() == 2; }));
        // The condition is never true, so this simply waits 300 ms, long enough for an unwanted
        // third query or rebuild to show up in the counts below.
        test::waitUntil([] { return false; }, 300ms);
        EXPECT_EQ(requestsOf("Query"), 2);
        EXPECT_EQ(seen.initials, (QStringList{"AX", "AY"}));
        EXPECT_EQ(local->fetchStaff("s1").first().initials, "AY");
    }

    // With the cloud unreachable the cached list stays.
    wire.cut();
    endpoint = wire.urlFor(table.endpoint());
    open();
    const AsyncValue<QList<Staff>> offline = settledList();
    ASSERT_TRUE(offline.valueOrNull());
    EXPECT_EQ(offline.valueOrNull()->first().initials, "AY");
}

TEST_F(StaffList, AnUnchangedCloudRewritesTheCacheWithoutRebuilding)
{
    local->setStaff("s1", {member("a1", "Ana")});
    const QString before = database->get(mainStore, "staff_site_s1")->toString();
    seed(staffItem("a1", "ana", {{"name", s("Ana")}}));
    // The cached record carries the time it was written. Moving the clock makes the rewritten
    // record differ in text although the staff are the same, and the wait below relies on that.
    clock.advance(std::chrono::minutes(5));
    open();
    Seen seen(*container);
    ASSERT_TRUE(test::waitUntil([&] { return database->get(mainStore, "staff_site_s1")->toString() != before; }));
    test::waitUntil([] { return false; }, 300ms);
    // A rebuild would have started a refresh of its own and so a second query.
    EXPECT_EQ(requestsOf("Query"), 1);
    EXPECT_EQ(seen.initials, QStringList{"A"});
}

TEST_F(StaffList, TheRefresherStoresAFreshListOrGivesNoneAndChangesNothing)
{
    test::RecordingTcpListener silent;   // accepts and never answers
    const QUrl silentAt(QStringLiteral("http://127.0.0.1:%1").arg(silent.port()));
    seed(staffItem("a1", "ana"));
    // Builds an override whose refresher talks to the given address with a 300 ms timeout, so the
    // silent server counts as a failure quickly.
    const auto refresherAt = [this](QUrl at) {
        return staffListRefresherProvider.overrideWith([this, at](Ref& ref) {
            return std::make_unique<StaffListRefresher>(ref.container(), remoteAt(at, ref.container(), 300ms));
        });
    };

    open(QStringLiteral("s1"), {refresherAt(silentAt)});
    local->setStaff("s1", {member("b1", "Ben")});
    EXPECT_FALSE(test::runTask(container->read(staffListRefresherProvider).fresh()).has_value());
    // The failed refresh must leave the earlier cache as it was, so Ben is still there.
    EXPECT_EQ(namesOf(local->fetchStaff("s1")), QStringList{"Ben"});

    open(QStringLiteral("s1"), {refresherAt(relay.url())});
    const std::optional<QList<Staff>> fresh = test::runTask(container->read(staffListRefresherProvider).fresh());
    ASSERT_TRUE(fresh.has_value());
    // The same cache now holds the cloud's member alone: a successful refresh replaces the list
    // rather than merging Ben into it.
    EXPECT_EQ(namesOf(*fresh), QStringList{"ana"});
    EXPECT_EQ(namesOf(local->fetchStaff("s1")), QStringList{"ana"});

    open(std::nullopt, {refresherAt(relay.url())});
    const int before = static_cast<int>(relay.requests().size());
    EXPECT_FALSE(test::runTask(container->read(staffListRefresherProvider).fresh()).has_value());
    // The count is compared with the one taken just before, because the earlier successful refresh
    // already used this relay.
    EXPECT_EQ(relay.requests().size(), before);
}

// A screen or test that closes the app while a read is on the wire: the answer that comes after
// the container has gone writes nothing, on the device or in the cloud (the device store, its
// clock and the client's credentials may be gone with it).
TEST_F(StaffList, AnAnswerThatComesAfterTheAppHasGoneWritesNothing)
{
    seed(staffItem("a1", "ana", {{"pin", s("2580")}}));   // a clear PIN: read, it is rewritten as its hash
    local->setStaff("s1", {member("b1", "Ben")});
    // Holding the query keeps the read unfinished until the test releases it, so the container can
    // be destroyed at a known point.
    relay.holdWhen([](const test::RecordedRequest& request) { return request.header("X-Amz-Target").endsWith(".Query"); });
    // The cached list settles at once while its refresh is still held at the relay. The finished
    // task returned here merely gives both starters the same type.
    const auto background = [this] {
        EXPECT_EQ(namesOf(*settledList().valueOrNull()), QStringList{"Ben"});
        return QCoro::Task<void>([]() -> QCoro::Task<void> { co_return; }());
    };
    // The refresher is passed as a parameter, not captured. The lambda object is gone by the time
    // the coroutine resumes, while parameters live on in the coroutine's frame.
    const auto refresher = [this] {
        return QCoro::Task<void>([](StaffListRefresher& refresher) -> QCoro::Task<void> {
            co_await refresher.fresh();
        }(container->read(staffListRefresherProvider)));
    };
    const std::pair<const char*, std::function<QCoro::Task<void>()>> starts[] = {{"the list's own refresh", background},
                                                                                {"the refresher", refresher}};
    for (const auto& [name, start] : starts) {
        open(QStringLiteral("s1"), {staffListRefresherProvider.overrideWith([this](Ref& ref) {
                 return std::make_unique<StaffListRefresher>(ref.container(), remoteAt(endpoint, ref.container()));
             })});
        const int before = relay.answered();
        QCoro::Task<void> running = start();
        // Makes sure the query has been sent and is waiting. Destroying the container earlier
        // would test a read that never started.
        ASSERT_TRUE(test::waitUntil([&] { return relay.held() == 1; })) << name;
        // Must come before release(), so that the answer arrives after the container has gone.
        container.reset();
        relay.release();
        // A read stops with its container, so its answer may never come; either way nothing is written.
        test::waitUntil([&] { return relay.answered() == before + 1; }, 2s);
        test::waitUntil([] { return false; }, 300ms);
        // A completed refresh would have replaced Ben with ana. Ben staying also leaves the cache
        // ready for the second round.
        EXPECT_EQ(namesOf(local->fetchStaff("s1")), QStringList{"Ben"}) << name;
        EXPECT_EQ(requestsOf("UpdateItem"), 0) << name;
    }
    // A read that had carried on would have replaced the clear PIN with its hash.
    EXPECT_TRUE(stored("a1").contains("pin"));
}

// Uses a bare container without overrides, since the fixture's open() always binds the cache. The
// read must throw, and the message must name the provider that was not bound.
TEST(StaffListBinding, TheCacheMustBeBoundAtStartUp)
{
    ProviderContainer container;
    try {
        container.read(staffLocalRepositoryProvider);
        FAIL() << "an unbound staff list cache was handed out";
    } catch (const ProviderNotOverriddenException& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("staffLocalRepositoryProvider must be overridden in main"));
    }
}

}  // namespace

/*
 * Tests the customer repository against a real DynamoDB Local table, and the device's copy filled
 * through it. Rows are seeded with direct table calls, standing for other tills, while the
 * repository goes through an HTTP relay that records requests and can answer in the table's place.
 * Many tests read a customer, change the stored row behind the page's back, then save or delete,
 * and check both the exception and what the table holds. The later tests put a copy repository on
 * top and compare its searches, its rows and its behaviour on failure with the table.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "run_task.h"

#include "base/di/provider_container.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "core/storage/document_database.h"
#include "exceptions/format_exception.h"
#include "features/customers/data/customers_cached_repository.h"
#include "features/customers/data/customers_local_repository.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/model/customer_items.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_client.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The customers of site s1 in DynamoDB Local, reached through a relay that counts the table's
// requests and lets a test write between a read and a write.
class CustomersTableTest : public ::testing::Test {
protected:
    // Static, as it runs while the fixture's members are still being built. The id and name given
    // here are what ledger entries are signed with, as \"u1#Ana\".
    static std::vector<Override> signedInAsAna()
    {
        AppUser ana;
        ana.id = QStringLiteral("u1");
        ana.name = QStringLiteral("Ana");
        return {currentUserProvider.overrideWithValue(std::optional<AppUser>(ana))};
    }
    // The repository needs a shop and a user before its first call. The user arrives
    // asynchronously, so the subscription keeps its provider alive and the wait holds the test
    // until there is a value.
    void SetUp() override
    {
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        kept = container->listen(currentUserProvider, [](const auto&) {});
        ASSERT_TRUE(test::waitUntil([&] { return container->read(currentUserProvider).hasValue(); }));
    }

    // Stores the item just as given, with no search key added, so tests can also write rows that
    // lack one or are malformed.
    void put(const QJsonObject& item)
    {
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(item)}});
    }
    // BatchWriteItem takes at most 25 puts in a request, so the items go in runs of 25 and a
    // shorter last one: 60 items make 25, 25 and 10.
    void putMany(const QList<QJsonObject>& items)
    {
        for (qsizetype start = 0; start < items.size(); start += 25) {
            QJsonArray writes;
            for (qsizetype i = start; i < std::min(items.size(), start + 25); ++i)
                writes.append(QJsonObject{{"PutRequest", QJsonObject{{"Item", jsonToDdb(items[i])}}}});
            test::dynamoCall("BatchWriteItem", {{"RequestItems", QJsonObject{{table.name(), writes}}}});
        }
    }
    // As the repository writes it: with its search key.
    void seed(Customer customer)
    {
        // The customer is taken by value, so the key is set on a copy and the shared const `kiri`
        // can be seeded.
        customer.refreshSarch();
        put(customeritems::customerItem(customer, "s1"));
    }
    // A sale on account by another till: the balance moves under the page that read it.
    void saleMovesBalanceTo(double balance)
    {
        // Changes c1's balance and nothing else, with no condition, so it succeeds whatever the
        // page last read.
        test::dynamoCall("UpdateItem", {{"TableName", table.name()},
                                        {"Key", jsonToDdb(QJsonObject{{"pk", "SITE#s1"}, {"sk", "CUST#c1"}})},
                                        {"UpdateExpression", "SET bal = :b"},
                                        {"ExpressionAttributeValues", jsonToDdb(QJsonObject{{":b", balance}})}});
    }
    // For rows that must be there: the optional is dereferenced unchecked. Tests for an absent row
    // call table.item() and look at the optional.
    QJsonObject stored(const QString& sk) const { return ddbToJson(*table.item("SITE#s1", sk)); }
    // The operation's name ends the X-Amz-Target header, so this counts Query requests and leaves
    // out reads by key and writes.
    int queries() const
    {
        int count = 0;
        for (const test::RecordedRequest& request : relay.requests())
            count += request.header("X-Amz-Target").endsWith(".Query") ? 1 : 0;
        return count;
    }
    // Hands the copy a way to reach the fixture's repository without owning it; a copy made in a
    // test ends before the fixture does.
    std::function<CustomersRemoteRepository&()> remote()
    {
        return [this]() -> CustomersRemoteRepository& { return repository; };
    }
    // An entry for c1 whose made id is replaced by a fixed one, so a test can look it up by its
    // key or send the very same entry twice.
    CustomerTransaction overrideEntry(const QString& id, double balance) const
    {
        CustomerTransaction entry = CustomerTransaction::make("c1", "Balance override", TransactionType::override,
                                                              balance, clock);
        entry.id = id;
        return entry;
    }

    // Order matters: the relay needs the table's endpoint, and the repository needs the container,
    // the relay's address and the clock. The subscription comes after the container, so it is let
    // go first.
    test::FakeClock clock;
    test::TestTable table;
    test::HttpRelay relay{table.endpoint()};
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>(signedInAsAna());
    ProviderSubscription kept;
    CustomersTableRepository repository{*container, DynamoService(test::localDynamoClient(relay.url()),
                                                                  [this] { return table.name(); }),
                                        clock};
    // In credit by 100, with a limit stored as -200. It has no search key until seed() adds one.
    const Customer kiri{.id = "c1", .name = "Kiri Hona", .balance = 100, .accountEnabled = true, .limit = -200,
                        .phone = "021 555", .timestamp = "2026-03-01T09:00:00.000+13:00"};
};

// Terms are looked for in one key with spaces and punctuation taken out, so a match may begin in
// one word and end in the next: \"nsm\" is the end of Ann and the start of Smith.
TEST_F(CustomersTableTest, SearchNeedsEveryTermAndAnEmptyQueryListsEveryone)
{
    seed(kiri);
    seed(Customer{.id = "c2", .name = "Jo-Ann Smith", .phone = "021 777", .timestamp = "t"});
    // No search key: never matches a query with terms.
    put(customeritems::customerItem(Customer{.id = "c3", .name = "Joanna", .timestamp = "t"}, "s1"));
    const auto ids = [](const QList<Customer>& found) {
        QStringList list;
        for (const Customer& customer : found)
            list.append(customer.id);
        return list;
    };
    EXPECT_EQ(ids(test::runTask(repository.fetchCustomers("Jo-Ann 021"))), QStringList{"c2"});
    EXPECT_EQ(ids(test::runTask(repository.fetchCustomers("nsm"))), QStringList{"c2"});   // spans two pieces
    EXPECT_EQ(ids(test::runTask(repository.fetchCustomers("021"))), (QStringList{"c1", "c2"}));
    // Nothing but punctuation leaves no terms, which lists everyone, c3 without a key included.
    EXPECT_EQ(ids(test::runTask(repository.fetchCustomers(" -- "))), (QStringList{"c1", "c2", "c3"}));
    EXPECT_EQ(ids(test::runTask(repository.fetchAccountCustomers())), QStringList{"c1"});
    EXPECT_EQ(test::runTask(repository.fetchCustomer("c1"))->limit, -200);
    // An unknown id is an empty result, not an exception.
    EXPECT_EQ(test::runTask(repository.fetchCustomer("nobody")), std::nullopt);
    test::runTask(repository.deleteCustomer("c2"));
    EXPECT_EQ(test::runTask(repository.fetchCustomer("c2")), std::nullopt);
}

// A customer's entries sit under two key prefixes, ACCOUNT_TX and the older TRX. An entry's id is
// what follows the customer's id in the key.
TEST_F(CustomersTableTest, TheLedgerListsCurrentEntriesNewestFirstThenTheLegacyOnes)
{
    // Written oldest first, so the order checked below is not just the order of writing. c12
    // begins with c1: a lookup by prefix has to include the closing # to keep that customer's
    // entries out.
    for (const char* sk : {"ACCOUNT_TX#c1#20260301000000#aaaaaaaa", "ACCOUNT_TX#c1#20260302000000#bbbbbbbb",
                           "TRX#c1#20200101000000#cccccccc", "ACCOUNT_TX#c12#20260303000000#dddddddd"})
        put(QJsonObject{{"pk", "SITE#s1"}, {"sk", sk}, {"type", "CR"}, {"bal", 1}, {"date", "t"}});
    const QList<CustomerTransaction> entries = test::runTask(repository.fetchTransactions("c1"));
    ASSERT_EQ(entries.size(), 3);   // not c12's
    EXPECT_EQ(entries[0].id, "20260302000000#bbbbbbbb");
    EXPECT_EQ(entries[1].id, "20260301000000#aaaaaaaa");
    EXPECT_EQ(entries[2].id, "20200101000000#cccccccc");
    // This row has no type, balance or date. One unreadable entry fails the whole ledger instead
    // of being left out, so no one reads a list with a silent gap.
    put(QJsonObject{{"pk", "SITE#s1"}, {"sk", "TRX#c1#broken"}});
    EXPECT_THROW(test::runTask(repository.fetchTransactions("c1")), FormatException);
}

// An override carries the ledger entry and the balance the page had read. The save goes through
// only while the stored balance is still that one, and the balance and entry are written together
// or not at all.
TEST_F(CustomersTableTest, AnOverrideLandsOnlyOnTheBalanceItWasTypedOver)
{
    seed(kiri);
    const Customer read = *test::runTask(repository.fetchCustomer("c1"));
    Customer edited = read.copyWith({.name = read.name, .accountEnabled = true, .balance = 50});
    // The page read 100 and 100 is stored, so 50 lands.
    test::runTask(repository.upsertCustomer(edited, BalanceOverride{overrideEntry("20260302090000#OVERRIDE", 50), 100}));
    EXPECT_EQ(stored("CUST#c1").value("bal").toDouble(), 50);
    const QJsonObject entry = stored("ACCOUNT_TX#c1#20260302090000#OVERRIDE");
    // The entry built in the test names no user; the repository signs it with the one signed in.
    EXPECT_EQ(entry.value("user").toString(), "u1#Ana");
    EXPECT_EQ(entry.value("bal").toDouble(), 50);

    // The same entry again (a save tried twice) books nothing twice.
    EXPECT_THROW(test::runTask(repository.upsertCustomer(
                     edited, BalanceOverride{overrideEntry("20260302090000#OVERRIDE", 50), 50})),
                 DynamoException);

    // A sale moved the balance after the page read it: the override is refused, the sale's balance kept.
    saleMovesBalanceTo(42);
    // The page believes 50 and the table holds 42. Writing 10 would wipe out the sale, so neither
    // the balance nor the entry is written.
    EXPECT_THROW(test::runTask(repository.upsertCustomer(
                     edited.copyWith({.name = "Kiri", .accountEnabled = true, .balance = 10}),
                     BalanceOverride{overrideEntry("20260302090100#SECONDXX", 10), 50})),
                 CustomerBalanceChangedException);
    EXPECT_EQ(stored("CUST#c1").value("bal").toDouble(), 42);
    EXPECT_FALSE(table.item("SITE#s1", "ACCOUNT_TX#c1#20260302090100#SECONDXX").has_value());

    // None read where none is stored yet: only while there is still none.
    seed(Customer{.id = "c4", .name = "New", .timestamp = "t"});
    Customer fresh{.id = "c4", .name = "New", .balance = 5, .accountEnabled = true, .timestamp = "t"};
    // The helper makes entries for c1, so the customer is changed to c4 before saving.
    CustomerTransaction first = overrideEntry("20260302090200#FIRSTBAL", 5);
    first.customerId = "c4";
    // An empty expected balance means none was stored when the page read it, which is a different
    // condition from a balance of 0.
    test::runTask(repository.upsertCustomer(fresh, BalanceOverride{first, std::nullopt}));
    EXPECT_EQ(stored("CUST#c4").value("bal").toDouble(), 5);
}

// A save without an override leaves the stored balance alone: the page still carries 100, but the
// 87.5 the sale left stays.
TEST_F(CustomersTableTest, AProfileSaveKeepsTheBalanceASaleLeftAndRemovesBlankedFields)
{
    seed(kiri);
    Customer read = *test::runTask(repository.fetchCustomer("c1"));
    saleMovesBalanceTo(87.5);
    // A phone of spaces counts as blank and its attribute is removed, not stored empty. The limit
    // is typed as 300 and stored as -300.
    Customer edited = read.copyWith({.name = "Kiri Hona-Smith", .accountEnabled = false, .email = "kiri@x.nz",
                                     .phone = "  ", .limit = 300});
    test::runTask(repository.upsertCustomer(edited, std::nullopt));
    const QJsonObject item = stored("CUST#c1");
    EXPECT_EQ(item.value("bal").toDouble(), 87.5);
    EXPECT_EQ(item.value("name").toString(), "Kiri Hona-Smith");
    EXPECT_EQ(item.value("limit").toDouble(), -300);
    // The key is rebuilt from the new fields: kiri, hona and smith from the name, then x and nz
    // from the email, whose own \"kiri\" is not repeated. The phone's digits are gone with the
    // phone.
    EXPECT_EQ(item.value("search").toString(), "kirihonasmithxnz");
    EXPECT_FALSE(item.contains("phone"));
    // Switching the account off removes this attribute; it is not stored as false.
    EXPECT_FALSE(item.contains("isAct"));
}

// A delete is decided by the stored balance, not the page's copy; a save over a customer deleted
// elsewhere refuses rather than bringing them back without their balance.
TEST_F(CustomersTableTest, ACustomerWhoOwesIsNotDeletedAndASaveNeverBringsADeletedOneBack)
{
    // Balances below zero are owed by the customer: -40 blocks the delete, while 0, or no balance
    // at all, lets it through.
    seed(Customer{.id = "c1", .name = "Kiri", .timestamp = "t"});  // read without a balance
    saleMovesBalanceTo(-40);                                       // then a sale on account
    EXPECT_THROW(test::runTask(repository.deleteCustomer("c1")), CustomerOwesException);
    EXPECT_TRUE(table.item("SITE#s1", "CUST#c1").has_value());
    saleMovesBalanceTo(0);  // settled
    test::runTask(repository.deleteCustomer("c1"));
    EXPECT_FALSE(table.item("SITE#s1", "CUST#c1").has_value());
    seed(Customer{.id = "c2", .name = "Never on account", .timestamp = "t"});
    test::runTask(repository.deleteCustomer("c2"));
    EXPECT_FALSE(table.item("SITE#s1", "CUST#c2").has_value());

    // A page opened on c1, then c1 deleted on another device: neither save brings it back.
    seed(kiri.copyWith({.name = kiri.name, .accountEnabled = false, .balance = 0}));
    const Customer read = *test::runTask(repository.fetchCustomer("c1"));
    // Deleted directly in the table, as another device would, while `read` still holds the
    // customer.
    test::dynamoCall("DeleteItem", {{"TableName", table.name()},
                                    {"Key", jsonToDdb(QJsonObject{{"pk", "SITE#s1"}, {"sk", "CUST#c1"}})}});
    // Without a check that the row exists, an update in DynamoDB would create it again, holding
    // just the fields of this save.
    EXPECT_THROW(test::runTask(repository.upsertCustomer(read.copyWith({.name = "Kiri H", .accountEnabled = false}),
                                                         std::nullopt)),
                 CustomerGoneException);
    // The same with an override: the answer is that the customer is gone, not that the balance
    // changed, and no ledger entry is left without its customer.
    EXPECT_THROW(test::runTask(
                     repository.upsertCustomer(read.copyWith({.name = "Kiri H", .accountEnabled = true, .balance = 10}),
                                               BalanceOverride{overrideEntry("20260302090300#GONE0001", 10), 0})),
                 CustomerGoneException);
    EXPECT_FALSE(table.item("SITE#s1", "CUST#c1").has_value());
    EXPECT_FALSE(table.item("SITE#s1", "ACCOUNT_TX#c1#20260302090300#GONE0001").has_value());

    // A new customer is made, and made again when its answer was lost.
    const Customer aroha{.id = "c9", .name = "Aroha", .phone = "021 444", .timestamp = "t"};
    test::runTask(repository.createCustomer(aroha));
    // The second call carries the same id and fields and succeeds, so a create can be tried again
    // when its answer never came.
    test::runTask(repository.createCustomer(aroha));
    EXPECT_EQ(stored("CUST#c9").value("name").toString(), "Aroha");
}

// The copy on the device finds what the table's own search finds, in the order the till lists
// them, and learns of another till's saves and deletes at the next refresh.
TEST_F(CustomersTableTest, TheCopyFindsWhatTheTableFindsAndFollowsOtherTills)
{
    seed(kiri);
    seed(Customer{.id = "c2", .name = "Jo-Ann Smith", .phone = "021 777", .timestamp = "t"});
    seed(Customer{.id = "c4", .name = "ann Lee", .email = "Ann.Lee@harbour.nz", .timestamp = "t"});
    // Shares its name with c0, so the order between the two rests on the id. The number's plus
    // sign and spaces are not in the key, which is why \"6421\" finds it.
    seed(Customer{.id = "c5", .name = "Ann Lee", .phone = "+64 21 555 010", .timestamp = "t"});
    seed(Customer{.id = "c0", .name = "Ann Lee", .timestamp = "t"});
    put(customeritems::customerItem(Customer{.id = "c3", .name = "Joanna", .timestamp = "t"}, "s1"));  // no key
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("local.db"));
    CustomersLocalRepository local(*database, clock);
    CustomersCopyRepository copy(*container, local, remote());
    test::runTask(copy.refresh());
    ASSERT_EQ(copy.copyState(), CustomersCopyState::fresh);

    const auto ids = [](const QList<Customer>& found) {
        QStringList list;
        for (const Customer& customer : found)
            list.append(customer.id);
        return list;
    };
    // The table answers in id order. A stable sort by name keeps that order among equal names,
    // which gives the name-then-id order the copy uses.
    const auto tableFinds = [&](const QString& query) {
        QList<Customer> found = test::runTask(repository.fetchCustomers(query));
        std::stable_sort(found.begin(), found.end(),
                         [](const Customer& a, const Customer& b) { return a.name < b.name; });
        return ids(found);
    };
    // Covers terms split by punctuation, runs across two fields (\"leeh\" joins Lee and harbour),
    // terms of one or two characters, and one that nothing holds.
    for (const char* query : {"Jo-Ann 021", "nsm", "021", " -- ", "ann", "ANN lee", "lee harbour", "ann.lee@harbour",
                              "555 01", "6421", "hona 555 kiri", "zz", "jo", "a", "annleeharbournz", "leeh"}) {
        const QStringList expected = tableFinds(query);
        EXPECT_EQ(ids(copy.searchCopy(query)), expected) << query;
    }
    // Names compare by character code, so capitals come first and \"ann Lee\" ends up after
    // \"Jo-Ann Smith\".
    EXPECT_EQ(ids(copy.searchCopy("ann")), (QStringList{"c0", "c5", "c2", "c4"}));  // by name, then id

    int rowsWritten = 0;
    // Counts each changed row in the shop's store from here on; the first refresh, which filled
    // it, is not included.
    const DocumentDatabase::Subscription watching =
        database->onChanges(CustomersLocalRepository::customersStore("s1").name,
                            [&](const QList<RecordChange>& changes) { rowsWritten += int(changes.size()); });
    test::runTask(copy.refresh());
    EXPECT_EQ(rowsWritten, 0);  // nothing changed in the cloud: no row is written again

    // Another till adds one customer and deletes another.
    test::runTask(repository.createCustomer(
        Customer{.id = "c9", .name = "Aroha Ngata", .email = "aroha@tui.nz", .timestamp = "t"}));
    test::runTask(repository.deleteCustomer("c2"));
    // The copy has not heard of the other till's customer yet: a search on it doesn't ask the
    // table.
    EXPECT_TRUE(copy.searchCopy("aroha").isEmpty());
    test::runTask(copy.refresh());
    EXPECT_EQ(ids(copy.searchCopy("aroha tui")), QStringList{"c9"});
    EXPECT_TRUE(copy.searchCopy("jo-ann").isEmpty());
    // One row added and one removed; the five unchanged customers were not written again.
    EXPECT_EQ(rowsWritten, 2);
    // Six at the start, one more and one fewer. c3 is among them: it has no key to be found by,
    // but it is copied.
    EXPECT_EQ(local.fetchCopy("s1")->customers.size(), 6);
}

// Past one 1 MB page: the offline copy holds every account customer, not the first page's.
TEST_F(CustomersTableTest, EveryAccountCustomerPastOnePageReachesTheLocalCopy)
{
    // 6000 notes of 200 characters come to 1.2 million, more than the 1 MB DynamoDB returns for
    // one Query, so the list cannot arrive in a single page.
    const QString notes(200, QLatin1Char('n'));
    QList<QJsonObject> items;
    // Padding to five digits makes text order and number order agree, so the last customer is
    // c05999.
    for (int i = 0; i < 6000; ++i)
        items.append(customeritems::customerItem(Customer{.id = QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0')),
                                                          .name = QStringLiteral("Customer %1").arg(i),
                                                          .balance = i, .accountEnabled = true, .notes = notes,
                                                          .timestamp = "t"},
                                                 "s1"));
    putMany(items);
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("local.db"));
    CustomersLocalRepository local(*database, clock);
    CustomersCopyRepository copy(*container, local, remote());

    test::runTask(copy.refresh());
    // Shows that the read really went past one page; without it the test could pass on data that
    // fits in one.
    EXPECT_GE(queries(), 2);
    const QList<Customer> kept = local.fetchAccountCustomers("s1");
    ASSERT_EQ(kept.size(), 6000);
    // The last id is the one a read that stopped early would lack.
    EXPECT_EQ(kept.last().id, "c05999");
    EXPECT_EQ(test::runTask(copy.cachedAccountCustomer("c05999"))->balance, 5999);
    EXPECT_TRUE(local.fetchAccountCustomers("s2").isEmpty());
}

TEST_F(CustomersTableTest, AFailedRefreshKeepsTheCopyAndAnotherShopsRecordReadsEmpty)
{
    seed(kiri);
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("local.db"));
    CustomersLocalRepository local(*database, clock);
    CustomersCopyRepository copy(*container, local, remote());
    test::runTask(copy.refresh());
    ASSERT_EQ(local.fetchAccountCustomers("s1").size(), 1);

    // From here the relay answers each request itself with an error, and the table is not asked.
    relay.answerWith([](const test::RecordedRequest&) {
        return test::HttpRelay::Answer{.status = 400,
                                       .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"down"})",
                                       .forwardFirst = false};
    });
    // The failure stays inside refresh(): awaiting it throws nothing, and the rows stored before
    // remain.
    test::runTask(copy.refresh());   // never fails
    EXPECT_EQ(local.fetchAccountCustomers("s1").size(), 1);

    database->put(mainStore, CustomersLocalRepository::keyPrefix + "s2",
                  QStringLiteral(R"({"siteId":"s1","customers":[]})"));
    EXPECT_TRUE(local.fetchAccountCustomers("s2").isEmpty());
    // With no shop chosen there is no copy to look in, so c1 is not found although its row is
    // still on the device.
    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_EQ(test::runTask(copy.cachedAccountCustomer("c1")), std::nullopt);
}

}  // namespace

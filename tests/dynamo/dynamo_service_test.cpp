/*
 * Checks the table service and the document client by writing to a real test table and reading
 * back what was stored. A test builds plain JSON, record() turns it into the table's typed form,
 * runTask drives the service's coroutine to its end, and ddbToJson turns the answer back for
 * comparison. The fixture holds a table of its own and a service bound to it. Where a test needs
 * to count requests or fake an answer, a second service talks to the same table through an
 * HttpRelay, while the fixture's service keeps its direct way in.
 */
#include "dynamo_table.h"
#include "http_relay.h"
#include "run_task.h"

#include "core/connectivity/offline_error.h"
#include "utils/decimal_document_client.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_service.h"

#include <QJsonDocument>
#include <QMap>

#include <algorithm>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The key is captured by value because the client keeps the credentials callback and can call it
// long after this function's arguments are gone. Passing another key gives a client that signs
// with it, which is how the refused-key test gets its error.
std::shared_ptr<DynamoClient> clientFor(const QUrl& endpoint, const QString& accessKey = QStringLiteral("BRELVOTEST"))
{
    return std::make_shared<DynamoClient>(
        QStringLiteral("ap-southeast-2"),
        [accessKey]() -> QCoro::Task<AwsCredentials> {
            co_return AwsCredentials{accessKey, QStringLiteral("localsecret"), QStringLiteral("localtoken"), {}};
        },
        endpoint);
}

// The keys go in last, so a "pk" or "sk" among the fields is overwritten by the arguments. With
// fields {"amount": 10} the result holds amount as {"N": "10"} beside the two keys as strings.
QJsonObject record(const QString& pk, const QString& sk, QJsonObject fields = {})
{
    fields.insert("pk", pk);
    fields.insert("sk", sk);
    return jsonToDdb(fields);
}

// The table must stay declared before the service: members are built in order, and the service's
// initializer already asks the table for its endpoint. The name is fetched through a callback on
// this fixture, so the service must not outlive it.
class DynamoServiceTest : public ::testing::Test {
protected:
    test::TestTable table;
    DynamoService service{clientFor(table.endpoint()), [this] { return table.name(); }};

    // A missing item reads as an empty object. That can't be mistaken for a stored one, which has
    // at least its pk and sk, so tests use isEmpty() to show that a record is gone.
    QJsonObject read(const QString& pk, const QString& sk)
    {
        const auto item = test::runTask(service.fetchItem(pk, sk, true));
        return item ? ddbToJson(*item) : QJsonObject{};
    }
};

}  // namespace

TEST_F(DynamoServiceTest, WritesAndReadsRecordsByKeyAndAMissingKeyReadsAsNone)
{
    // Asked before anything is written: a key without an item is an empty optional, not an
    // exception.
    EXPECT_FALSE(test::runTask(service.fetchItem("SITE#s1", "STAFF#nobody")).has_value());

    // One value of each awkward kind: a fraction, a whole number, a null inside an array and a
    // boolean inside a nested object. All must survive the way to the typed form and back.
    const QJsonObject fields{{"name", "Mia"}, {"rate", 23.5}, {"hours", 2}, {"tags", QJsonArray{"a", QJsonValue()}},
                             {"pay", QJsonObject{{"kiwisaver", true}}}};
    test::runTask(service.upsertItem(record("SITE#s1", "STAFF#mia", fields)));
    // The stored item carries its keys as ordinary attributes, so they belong in what is expected
    // back.
    QJsonObject expected = fields;
    expected.insert("pk", "SITE#s1");
    expected.insert("sk", "STAFF#mia");
    EXPECT_EQ(read("SITE#s1", "STAFF#mia"), expected);

    // A delete whose condition does not hold leaves the item.
    const ItemCondition notMia{"#name <> :mia", {{"#name", "name"}}, {{":mia", QJsonObject{{"S", "Mia"}}}}};
    // The stored name is Mia, so "name <> Mia" is false and the table must refuse. The failure is
    // recorded without leaving the test, so the read below still tells whether the item survived.
    try {
        test::runTask(service.deleteItem("SITE#s1", "STAFF#mia", notMia));
        ADD_FAILURE() << "deleted";
    } catch (const DynamoException& refused) {
        EXPECT_TRUE(refused.isConditionalCheckFailed());
    }
    EXPECT_EQ(read("SITE#s1", "STAFF#mia"), expected);

    // The same delete without a condition goes through, which shows that the condition alone held
    // back the first.
    test::runTask(service.deleteItem("SITE#s1", "STAFF#mia"));
    EXPECT_TRUE(read("SITE#s1", "STAFF#mia").isEmpty());
}

TEST_F(DynamoServiceTest, APartitionOfThreeMegabytesComesBackWholeOverSeveralPages)
{
    // Ten items of 300 KiB make about 3 MB, while each stays under DynamoDB's limit of 400 KB for
    // one item.
    const QString filler(300 * 1024, QLatin1Char('x'));
    for (int i = 0; i < 10; ++i)
        test::runTask(service.upsertItem(record("SITE#big", QStringLiteral("ORDER#%1").arg(i), {{"blob", filler}})));
    // A small record in the same partition but outside the prefix; if the prefix were lost on a
    // later page, it would turn up as an eleventh item.
    test::runTask(service.upsertItem(record("SITE#big", "STAFF#1")));

    // Each page reports the running total, not its own size. Pages of 4, 4 and 2 items would give
    // 4, 8, 10.
    QList<int> totals;
    const QList<QJsonObject> items = test::runTask(
        service.fetchList("SITE#big", "ORDER#", {.onPage = [&totals](int gathered) { totals.append(gathered); }}));
    ASSERT_EQ(items.size(), 10);
    // Sort keys compare as text. This matches the counting order only because the numbers have one
    // digit: "ORDER#10" would come before "ORDER#2".
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ddbToJson(items[i]).value("sk").toString(), QStringLiteral("ORDER#%1").arg(i));
    EXPECT_GE(totals.size(), 3) << "3 MB cannot come in fewer than three pages of 1 MB";
    // Running totals may not fall, and the last must equal the size of the list that was returned.
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
    EXPECT_EQ(totals.last(), 10);
}

// A read whose first page leaves more goes on in ranges cut at the keys given, side by side: the
// items and their order are one read's, keys that lie on a cut or an end of the range included.
// Large items fill the first page; small ones leave more after it too, as it is a short one. A
// caller may take the read in parts as they come in.
TEST_F(DynamoServiceTest, TheRestOfARangeReadInRangesSideBySideIsWhatOneReadGives)
{
    // Six hours of 25 keys and the closing "ORDER#16" make 151. The second number is padded to two
    // digits, as in "ORDER#10#07", so that the order of appending is also the table's text order.
    QStringList small;
    for (int hour = 10; hour <= 15; ++hour)
        for (int i = 0; i < 25; ++i)
            small.append(QStringLiteral("ORDER#%1#%2").arg(hour).arg(i, 2, 10, QLatin1Char('0')));
    small.append("ORDER#16");
    // One set of test data: the partition's key, the size of the filler in each item, and the sort
    // keys the range must return, in ascending order. The expected results are taken straight from
    // that list, so it must be kept sorted.
    struct Partition {
        QString pk;
        qsizetype fill;
        QStringList inRange;
    };
    // In the large partition some cuts fall on a stored key (11, 13, 15) and others between keys
    // (12, 14). A key on a cut must come back once, neither lost nor doubled by the two ranges
    // that meet there.
    const QList<Partition> partitions{{"SITE#cut",
                                       300 * 1024,
                                       {"ORDER#10", "ORDER#10#a", "ORDER#11", "ORDER#11#a", "ORDER#11#b", "ORDER#12#a",
                                        "ORDER#13", "ORDER#14#a", "ORDER#14#b", "ORDER#15", "ORDER#15#a", "ORDER#16"}},
                                      {"SITE#small", 0, small}};
    for (const Partition& partition : partitions) {
        const QString filler(partition.fill, QLatin1Char('x'));
        // The two extra keys lie just outside the range: "ORDER#09#z" sorts right before
        // "ORDER#10" and "ORDER#16#a" right after "ORDER#16". The field n repeats the sort key, so
        // items can still be told apart when "sk" is not asked for.
        for (const QString& sk : partition.inRange + QStringList{"ORDER#09#z", "ORDER#16#a"})
            test::runTask(service.upsertItem(record(partition.pk, sk, {{"blob", filler}, {"n", sk}})));
    }
    // Untidy on purpose: out of order, "ORDER#13" twice, and "ORDER#09" and "ORDER#17" beyond the
    // ends of the range. None of this may change the result.
    const QStringList cuts{"ORDER#13", "ORDER#11", "ORDER#12", "ORDER#14",
                           "ORDER#15", "ORDER#09", "ORDER#17", "ORDER#13"};
    // Both ends are inclusive, and both exist as stored keys.
    const QPair<QString, QString> range("ORDER#10", "ORDER#16");

    // One way of reading: the direction, whether items come back as plain records or in the typed
    // form, and the fields to fetch, where an empty text names none.
    struct Case {
        bool desc;
        bool records;
        QString fields;  // without "sk" the cuts go unused
    };
    for (const Partition& partition : partitions)
        for (const Case& read : {Case{true, true, {}}, Case{true, false, {}}, Case{false, true, {}},
                                 Case{false, false, "sk,n"}, Case{true, true, "n"}}) {
            SCOPED_TRACE(QStringLiteral("%1: desc %2, records %3, fields \"%4\"")
                             .arg(partition.pk)
                             .arg(read.desc)
                             .arg(read.records)
                             .arg(read.fields)
                             .toStdString());
            // The plain read without cuts is the yardstick; the second set of options is a copy of
            // it, so the two differ only in the cuts and the page callback.
            const FetchListOptions whole{.between = range,
                                         .desc = read.desc,
                                         .fields = read.fields,
                                         .records = read.records};
            FetchListOptions cut = whole;
            cut.cuts = cuts;
            QList<int> totals;
            cut.onPage = [&totals](int gathered) { totals.append(gathered); };

            const QList<QJsonObject> once = test::runTask(service.fetchList(partition.pk, "ORDER#", whole));
            const QList<QJsonObject> sideBySide = test::runTask(service.fetchList(partition.pk, "ORDER#", cut));
            // With records set the items are plain already; otherwise they are in the typed form
            // and need ddbToJson before n can be read.
            QStringList names;
            for (const QJsonObject& item : sideBySide)
                names.append((read.records ? item : ddbToJson(item)).value("n").toString());
            // Checked against the known keys as well as against the single read, since two reads
            // with the same mistake would still agree with each other.
            QStringList expected = partition.inRange;
            if (read.desc)
                std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(names, expected);
            // Compared as one truth value, so a mismatch does not print items of 300 KiB each.
            EXPECT_TRUE(sideBySide == once);

            // Taken in parts as they come in, joined in their numbers' order they are one read.
            FetchListOptions parted = cut;
            // The page callback is cleared so that this third read adds nothing to totals, which
            // are checked further down for the second read alone.
            parted.onPage = {};
            QMap<int, QList<QJsonObject>> parts;
            // Parts may arrive in any order. The map sorts them by number, so walking it later
            // gives the order of the whole read.
            parted.onPart = [&parts](int part, QList<QJsonObject> items) {
                EXPECT_FALSE(parts.contains(part)) << "part " << part << " came twice";
                parts.insert(part, std::move(items));
            };
            // Items handed out through onPart are not returned as well, so the list that comes
            // back is empty.
            EXPECT_TRUE(test::runTask(service.fetchList(partition.pk, "ORDER#", parted)).isEmpty());
            ASSERT_FALSE(parts.isEmpty());
            // Part numbers are unique and start at 0, so the highest must be one less than their
            // count. Parts 0, 1 and 3 would give 3 against 2 and show the gap.
            EXPECT_EQ(parts.lastKey(), parts.size() - 1) << "a part is missing";
            QList<QJsonObject> joined;
            for (const QList<QJsonObject>& part : parts)
                joined.append(part);
            // Holds for descending reads too: part numbers follow the direction of the read, not
            // that of the keys.
            EXPECT_TRUE(joined == once);
            // Without "sk" to cut at, small items come in one page.
            if (partition.fill == 0 && read.fields == QLatin1String("n"))
                continue;
            // At least two reports prove that the read really went on after its first page;
            // without that the comparisons above would say nothing about cuts. It also guarantees
            // that last() below has an element.
            ASSERT_GE(totals.size(), 2) << "the first page held the whole range";
            EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
            EXPECT_EQ(totals.last(), partition.inRange.size());
        }
}

TEST_F(DynamoServiceTest, ListsByRangeDescendingAndOnlyTheNamedFields)
{
    for (const char* sk : {"ORDER#20250101", "ORDER#20250102", "ORDER#20250103", "ORDER#20250104"})
        test::runTask(service.upsertItem(record("SITE#r", sk, {{"total", 5}, {"note", "n"}, {"name", "x"}})));

    // No stored key begins with "IGNORED#", so finding two items shows that a given range takes
    // the place of the prefix. Descending order puts the 3rd before the 2nd.
    const auto between = test::runTask(service.fetchList(
        "SITE#r", "IGNORED#", {.between = QPair<QString, QString>("ORDER#20250102", "ORDER#20250103"), .desc = true}));
    ASSERT_EQ(between.size(), 2);
    EXPECT_EQ(ddbToJson(between[0]).value("sk"), "ORDER#20250103");
    EXPECT_EQ(ddbToJson(between[1]).value("sk"), "ORDER#20250102");

    // "name" is a reserved word of the table; it still works as a field.
    const auto projected = test::runTask(service.fetchList("SITE#r", "ORDER#", {.fields = " sk, name ,total"}));
    ASSERT_EQ(projected.size(), 4);
    // The blanks around the names in the field list must be trimmed, and the whole object is
    // compared, so a stray pk or note would fail the test.
    EXPECT_EQ(ddbToJson(projected[0]), (QJsonObject{{"sk", "ORDER#20250101"}, {"name", "x"}, {"total", 5}}));
}

TEST_F(DynamoServiceTest, UpdatesSetAndRemoveAndGuardedUpdatesHonourTheirCondition)
{
    test::runTask(service.upsertItem(record("SITE#u", "PRODUCT#p", {{"price", 4.5}, {"stale", "gone"}, {"ver", 1}})));
    // The stored version is 1 and :read is 1, so the condition holds. Price and version are then
    // set and "stale" is removed in the same step; :read serves the condition only and is not
    // stored.
    test::runTask(service.updateItem("SITE#u", "PRODUCT#p", std::nullopt,
                                     {.setExpressions = {{"price", ":p"}, {"ver", ":next"}},
                                      .removeAttributes = {"stale"},
                                      .values = jsonToDdb({{":p", 5.25}, {":next", 2}, {":read", 1}}),
                                      .condition = "ver = :read"}));
    EXPECT_EQ(read("SITE#u", "PRODUCT#p"),
              (QJsonObject{{"pk", "SITE#u"}, {"sk", "PRODUCT#p"}, {"price", 5.25}, {"ver", 2}}));

    // The version is now 2, so a writer that still believes in 1 must be turned away.
    try {
        test::runTask(service.updateItem("SITE#u", "PRODUCT#p", std::nullopt,
                                         {.setExpressions = {{"price", ":p"}},
                                          .values = jsonToDdb({{":p", 9}, {":read", 1}}),
                                          .condition = "ver = :read"}));
        FAIL() << "a stale version was accepted";
    } catch (const DynamoException& error) {
        EXPECT_TRUE(error.isConditionalCheckFailed()) << error.what();
    }
    // An update that neither sets nor removes anything is refused with an argument error, not a
    // table error.
    EXPECT_THROW(test::runTask(service.updateItem("SITE#u", "PRODUCT#p", std::nullopt, {})), std::invalid_argument);
}

TEST_F(DynamoServiceTest, AConditionalCreateFailsTheSecondTimeWithTheConditionFailure)
{
    const QJsonObject item = record("SITE#c", "LEDGER#1", {{"amount", 10}});
    // The condition looks at the item already stored under the same key. On the first put there is
    // none, so it holds; a put without it would silently overwrite.
    test::runTask(service.putItemIf(item, "attribute_not_exists(sk)", {}));
    try {
        test::runTask(service.putItemIf(record("SITE#c", "LEDGER#1", {{"amount", 99}}), "attribute_not_exists(sk)", {}));
        FAIL() << "the second create was accepted";
    } catch (const DynamoException& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("ConditionalCheckFailedException: ")) << error.what();
    }
    // The refused put carried 99, so 10 shows that the first record was left alone.
    EXPECT_EQ(read("SITE#c", "LEDGER#1").value("amount"), 10);
}

TEST_F(DynamoServiceTest, ACancelledTransactionReportsItsReasonsInItemOrderAndWritesNothing)
{
    // This record makes the first put of the transaction fail its condition.
    test::runTask(service.upsertItem(record("SITE#t", "LEDGER#1")));
    TransactItems items;
    items.puts = {{record("SITE#t", "LEDGER#1"), "attribute_not_exists(#sk)", QJsonObject{{"#sk", "sk"}}}};
    items.putItems = {record("SITE#t", "BALANCE#c1", {{"balance", 5}})};
    try {
        test::runTask(service.transactItems(items));
        FAIL() << "the transaction went through";
    } catch (const DynamoException& error) {
        EXPECT_TRUE(error.isTransactionCanceled()) << error.what();
        // One reason for each item, conditional puts before plain ones. "None" marks an item that
        // had nothing wrong itself but fell with the rest.
        EXPECT_EQ(DynamoService::cancellationReasons(error), (QStringList{"ConditionalCheckFailed", "None"}));
    }
    EXPECT_TRUE(read("SITE#t", "BALANCE#c1").isEmpty());
}

TEST_F(DynamoServiceTest, TwentyFiveItemsAreOneTransactionAndTwentySixAreRefusedUnsent)
{
    // The relay records what the second service sends. The result is counted through the fixture's
    // service, which does not pass through it.
    test::HttpRelay relay(table.endpoint());
    DynamoService relayed(clientFor(relay.url()), [this] { return table.name(); });
    TransactItems items;
    for (int i = 0; i < 25; ++i)
        items.putItems.append(record("SITE#n", QStringLiteral("LINE#%1").arg(i)));
    test::runTask(relayed.transactItems(items));
    EXPECT_EQ(test::runTask(service.fetchList("SITE#n", "LINE#")).size(), 25);

    // The limit counts all kinds together: 25 puts and one delete make 26.
    items.deleteItems.append(jsonToDdb({{"pk", "SITE#n"}, {"sk", "LINE#0"}}));
    relay.answerWith({});
    const qsizetype sent = relay.requests().size();
    try {
        test::runTask(relayed.transactItems(items));
        FAIL() << "26 items were accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Too many transact items, soft limit is 25");
    }
    // An unchanged request count proves that the refusal came before anything was sent.
    EXPECT_EQ(relay.requests().size(), sent);
}

TEST_F(DynamoServiceTest, ASoftDeleteMovesTheRecordAside)
{
    test::runTask(service.upsertItem(record("SITE#d", "TABLE#7", {{"seats", 4}})));
    // The caller supplies the whole record to keep, with its new sort key. The old key must be
    // gone and the new one present afterwards.
    test::runTask(service.softDeleteItem("SITE#d", "TABLE#7", record("SITE#d", "DEL#TABLE#7", {{"seats", 4}})));
    EXPECT_TRUE(read("SITE#d", "TABLE#7").isEmpty());
    EXPECT_EQ(read("SITE#d", "DEL#TABLE#7").value("seats"), 4);
}

TEST_F(DynamoServiceTest, TheTableErrorTextHoldsTheShortTypeNameAndTheMessage)
{
    // DynamoDB Local refuses access keys with anything but letters and digits, as AWS refuses an
    // unknown one.
    DynamoService refused(clientFor(table.endpoint(), "not-a-key"), [this] { return table.name(); });
    try {
        test::runTask(refused.fetchItem("SITE#x", "STAFF#y"));
        FAIL() << "a bad key was accepted";
    } catch (const DynamoException& error) {
        // The short name is the error type without the namespace that DynamoDB's protocol can put
        // before a "#".
        EXPECT_EQ(error.type(), "UnrecognizedClientException");
        EXPECT_EQ(QString::fromUtf8(error.what()), error.type() + ": " + error.message());
        EXPECT_FALSE(error.message().isEmpty());
    }
}

TEST_F(DynamoServiceTest, TheDocumentClientFindsAnItemThroughTheIndexAndReadsNumbersAsFloating)
{
    // This client takes and returns plain JSON and converts to the typed form itself, so no
    // jsonToDdb is needed here.
    DecimalDocumentClient documents(clientFor(table.endpoint()));
    test::runTask(documents.put({{"TableName", table.name()},
                                 {"Item", QJsonObject{{"pk", "ACCOUNT#a"}, {"sk", "CUSTOMER#c"}, {"gsi1_pk", "PHONE#021"},
                                                      {"gsi1_sk", "CUSTOMER#c"}, {"visits", 2}, {"note", QJsonValue()},
                                                      {"spend", QJsonArray{1, 2.5}}}}}));

    // The item is stored under ACCOUNT#a but looked up by its phone key, which only the index can
    // answer.
    const DocumentQueryPage page = test::runTask(documents.query({.expressionAttributeValues = {{":p", "PHONE#021"}},
                                                                  .keyConditionExpression = "gsi1_pk = :p",
                                                                  .tableName = table.name(),
                                                                  .indexName = "GSI1"}));
    ASSERT_EQ(page.items.size(), 1);
    EXPECT_EQ(page.count, 1);
    EXPECT_EQ(page.items[0].value("sk"), "CUSTOMER#c");
    EXPECT_DOUBLE_EQ(page.items[0].value("visits").toDouble(), 2.0);
    EXPECT_TRUE(page.items[0].contains("note")) << "the document form keeps nulls";
    // An empty last key means there is no further page to ask for.
    EXPECT_TRUE(page.lastEvaluatedKey.isEmpty());

    const auto found = test::runTask(documents.get({{"pk", "ACCOUNT#a"}, {"sk", "CUSTOMER#c"}}, table.name()));
    EXPECT_EQ(found.item.value("spend"), (QJsonArray{1.0, 2.5}));
    // A missing item comes back as an empty object, not as an exception.
    EXPECT_TRUE(test::runTask(documents.get({{"pk", "ACCOUNT#a"}, {"sk", "CUSTOMER#none"}}, table.name())).item.isEmpty());
}

TEST_F(DynamoServiceTest, AnItemReadAndWrittenBackThroughTheDocumentClientIsByteForByteTheSame)
{
    const auto client = clientFor(table.endpoint());
    const QJsonObject key{{"pk", QJsonObject{{"S", "SITE#s1"}}}, {"sk", QJsonObject{{"S", "PRODUCT#p1"}}}};
    // Reads past the document client, so a mistake in its conversion can't hide itself. The read
    // is consistent and therefore sees the latest put, and QJsonObject keeps its keys sorted, so
    // equal items give equal text.
    const auto readRaw = [&] {
        const QJsonObject answer = test::runTask(
            client->call("GetItem", {{"TableName", table.name()}, {"Key", key}, {"ConsistentRead", true}}));
        return QJsonDocument(answer.value("Item").toObject()).toJson(QJsonDocument::Compact);
    };
    // Values that a careless conversion would change: sets that could become lists, binary that
    // could become text, and numbers too long for a double. 9007199254740993 is 2^53 + 1, which a
    // double rounds to ...992. The map with the key "$SS" must stay a map and not turn into a set.
    QJsonObject item = QJsonDocument::fromJson(R"({
        "tags": {"SS": ["vegan", "gluten free", "crème"]},
        "sizes": {"NS": ["250", "0.5", "12345678901234567890123"]},
        "thumb": {"B": "/9j/4AAQSkZJRgABAQ=="},
        "frames": {"BS": ["AAE=", "//79"]},
        "barcode": {"N": "12345678901234567890"},
        "ratio": {"N": "3.14159265358979323846"},
        "big": {"N": "9007199254740993"},
        "note": {"NULL": true},
        "lookalike": {"M": {"$SS": {"S": "a plain map"}}},
        "nested": {"M": {"photos": {"L": [{"B": "AAE="}, {"N": "7"}]}, "label": {"S": "x"}}}
    })").object();
    item.insert("pk", key.value("pk"));
    item.insert("sk", key.value("sk"));
    test::runTask(client->call("PutItem", {{"TableName", table.name()}, {"Item", item}}));
    // The yardstick is the table's own answer, not the text above, since the table may give back
    // numbers or sets in a form of its own.
    const QByteArray before = readRaw();

    DecimalDocumentClient documents(client);
    const QJsonObject read = test::runTask(documents.get({{"pk", "SITE#s1"}, {"sk", "PRODUCT#p1"}}, table.name())).item;
    // A number that a double can't hold arrives in an exact form, and binary in a marked one; this
    // is what lets the put below restore their types.
    EXPECT_EQ(read.value("barcode"), documentExactNumber("12345678901234567890"));
    EXPECT_EQ(read.value("thumb"), documentBinary(QByteArray::fromBase64("/9j/4AAQSkZJRgABAQ==")));
    test::runTask(documents.put({{"TableName", table.name()}, {"Item", read}}));

    EXPECT_EQ(readRaw().toStdString(), before.toStdString());
}

// A hotspot's sign-in page or a proxy's notice answering in the table's place.
TEST_F(DynamoServiceTest, ASuccessThatIsNoJsonObjectIsAnOutageNotAMissingItem)
{
    // The item exists, so reading any of the answers below as "no item" would be plainly wrong.
    test::runTask(service.upsertItem(record("SITE#s1", "STAFF#mia", {{"name", "Mia"}})));
    test::HttpRelay relay(table.endpoint());
    DynamoService intercepted(clientFor(relay.url()), [this] { return table.name(); });
    // A web page, an empty body, JSON that is an array, and JSON broken off midway. Three of them
    // claim the right content type, so the header alone can't decide.
    const struct {
        QByteArray contentType;
        QByteArray body;
    } answers[] = {
        {"text/html; charset=utf-8", "<!DOCTYPE html><html><body><h1>Sign in to Harbour WiFi</h1></body></html>"},
        {"application/x-amz-json-1.0", ""},
        {"application/x-amz-json-1.0", "[]"},
        {"application/x-amz-json-1.0", R"({"Item":{"pk")"},
    };
    for (const auto& [type, body] : answers) {
        SCOPED_TRACE(body.toStdString());
        relay.answerWith([&](const test::RecordedRequest&) -> std::optional<test::HttpRelay::Answer> {
            return test::HttpRelay::Answer{.status = 200, .body = body, .contentType = type, .forwardFirst = false};
        });
        // Only a transport failure is caught; any other exception escapes and fails the test.
        try {
            const auto item = test::runTask(intercepted.fetchItem("SITE#s1", "STAFF#mia"));
            ADD_FAILURE() << "read as " << (item ? "an item" : "no item");
        } catch (const HttpTransportException& failure) {
            EXPECT_TRUE(isOfflineError(failure)) << failure.what();
        }
    }
    // With the relay passing requests on again, the same service must find the item, so a false
    // answer leaves no lasting mark.
    relay.answerWith({});
    EXPECT_TRUE(test::runTask(intercepted.fetchItem("SITE#s1", "STAFF#mia")).has_value());
}

TEST_F(DynamoServiceTest, ABatchReadFindsEveryStoredKeyOverSeveralRequestsAndLeavesOutTheMissing)
{
    QStringList keys;
    // Every third key is never stored: 50 of the 150 are missing and 100 remain. DynamoDB takes at
    // most 100 keys in one batch read, so the list needs more than one request.
    for (int i = 0; i < 150; ++i) {
        keys.append(QStringLiteral("SUM#%1").arg(i));
        if (i % 3 != 0)
            test::runTask(service.upsertItem(record("ACC#a1", keys.last(), {{"onHand", i}})));
    }
    keys.append(keys.first());  // a key named twice is read once
    const QHash<QString, QJsonObject> found = test::runTask(service.fetchItems("ACC#a1", keys, true));
    EXPECT_EQ(found.size(), 100);
    EXPECT_FALSE(found.contains("SUM#0"));
    // The last numbered key, stored because 149 is not a multiple of 3, shows that the later
    // requests were merged in as well.
    EXPECT_EQ(ddbToJson(found.value("SUM#149")).value("onHand").toInt(), 149);
    // An empty list of keys gives an empty result.
    EXPECT_TRUE(test::runTask(service.fetchItems("ACC#a1", {}, true)).isEmpty());
}

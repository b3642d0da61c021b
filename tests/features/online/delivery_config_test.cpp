/*
 * Checks the rules for delivery settings and how the settings are written to and read from a
 * DynamoDB item. The rule cases call problemOf directly and need no table. The fixture's tests
 * send through an HTTP relay, so the request can be compared as well as the stored item. A save is
 * given the config that was read before, and is refused if the stored version has moved on since.
 * Reading is lenient where saving is strict: values of the wrong kind fall back to defaults.
 */
#include "dynamo_table.h"
#include "local_cloud.h"
#include "run_task.h"
#include "http_relay.h"

#include "features/online/data/delivery_config_repository.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace brelvo {
namespace {

// The defaults make a valid option, so a case breaks just the rule it names by changing one
// argument.
DeliveryOptionConfig option(const QString& id, const QString& name = QStringLiteral("Town"), double price = 5)
{
    return DeliveryOptionConfig{.id = id, .name = name, .price = price};
}

// The label also becomes part of the test's name, so labels must stay different from each other. A
// problem of nullopt means the settings are accepted.
struct RuleCase {
    const char* label;
    QList<DeliveryOptionConfig> options;
    DeliverySettings settings;
    std::optional<QString> problem;
};

class DeliveryRules : public testing::TestWithParam<RuleCase> {};

TEST_P(DeliveryRules, RefuseTheFirstRuleBroken)
{
    EXPECT_EQ(DeliveryConfigRepository::problemOf(GetParam().options, GetParam().settings), GetParam().problem);
}

const QString k80(80, u'x');

// Many cases sit on either side of a limit: 80 characters pass and 81 fail, a price of 1000 passes
// and 1000.01 fails, a cutoff 0 days before passes and -1 fails. NaN needs its own case because it
// compares false with every number, so a plain check for a price below 0 would let it through.
// "own problem first" breaks two rules, a blank name and a repeated id; expecting the name's
// message fixes the order, with each option checked before ids are compared.
INSTANTIATE_TEST_SUITE_P(
    Settings, DeliveryRules,
    testing::Values(
        RuleCase{"none", {}, {}, std::nullopt},
        RuleCase{"fine", {option("a", "  Tairua - Tue & Thu "), option("b", k80, 1000), option("c", "Free", 0)}, {}, std::nullopt},
        RuleCase{"empty id", {option("")}, {}, "Invalid option id"},
        RuleCase{"id with a space", {option("a b")}, {}, "Invalid option id"},
        RuleCase{"blank name", {option("a", "   ")}, {}, "Give this option a name"},
        RuleCase{"81 characters", {option("a", k80 + "y")}, {}, "That name is too long"},
        RuleCase{"negative", {option("a", "Town", -1)}, {}, "Enter a price of 0 or more"},
        RuleCase{"not a number", {option("a", "Town", std::numeric_limits<double>::quiet_NaN())}, {}, "Enter a price of 0 or more"},
        RuleCase{"over the ceiling", {option("a", "Town", 1000.01)}, {}, "Enter a price under $1000"},
        RuleCase{"day 8", {DeliveryOptionConfig{.id = "a", .name = "Run", .weekdays = QList<int>{2, 8}}}, {}, "Delivery days are out of range"},
        RuleCase{"shared id", {option("a"), option("a")}, {}, "Two options share an id"},
        RuleCase{"own problem first", {option("a"), option("b", " "), option("a")}, {}, "Give this option a name"},
        RuleCase{"horizon 0", {}, {.horizonDays = 0}, "Offer delivery dates at least a day ahead"},
        RuleCase{"cutoff after the run", {}, {.cutoffDaysBefore = -1}, "A cutoff cannot be after the run"},
        RuleCase{"cutoff on the day", {}, {.cutoffDaysBefore = 0}, std::nullopt},
        RuleCase{"8:00", {}, {.cutoffTime = "8:00"}, "Enter a cutoff time as HH:MM, e.g. 18:00"},
        RuleCase{"24:00", {}, {.cutoffTime = "24:00"}, "Enter a cutoff time as HH:MM, e.g. 18:00"},
        RuleCase{"18:60", {}, {.cutoffTime = "18:60"}, "Enter a cutoff time as HH:MM, e.g. 18:00"},
        RuleCase{"00:00", {}, {.cutoffTime = "00:00"}, std::nullopt},
        RuleCase{"23:59", {}, {.cutoffTime = "23:59"}, std::nullopt},
        RuleCase{"threshold 0", {}, {.freeOver = 0.0}, "A free-delivery threshold must be more than zero. Leave it blank for none."}),
    [](const testing::TestParamInfo<RuleCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "24:00"
        // becomes 24_00. The cast is needed because std::isalnum is undefined for negative char
        // values.
        std::string name;
        for (const char* c = info.param.label; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Site A's delivery settings on DynamoDB Local, behind a relay that shows what was sent.
class DeliveryConfigTest : public testing::Test {
protected:
    // The relay is built from the table's endpoint, so the table must be declared first.
    test::TestTable table;
    test::HttpRelay relay{table.endpoint()};
    qsizetype seen = 0;

    // Marks how many requests the relay has already seen. recordedRequests() returns those after
    // the mark, so call this just before the step under test, or earlier reads and saves are
    // counted too.
    void startRecording() { seen = relay.requests().size(); }
    QList<test::RecordedRequest> recordedRequests() const { return relay.requests().mid(seen); }

    DeliveryConfigRepository repository()
    {
        // The name is copied into the lambda, so the repository does not reach back into the
        // fixture for it.
        const QString name = table.name();
        return DeliveryConfigRepository(DynamoService(test::localDynamoClient(relay.url()), [name] { return name; }));
    }
    // Returns the item in DynamoDB's typed form, such as {"L": [...]}, so a test can tell an empty
    // list from a missing attribute. Pass it through ddbToJson for plain values.
    QJsonObject stored()
    {
        const std::optional<QJsonObject> item = table.item("SITE#A", "DELIVERY");
        return item.value_or(QJsonObject());
    }
    // PutItem replaces the whole item, so attributes from an earlier call do not linger.
    void put(const QJsonObject& attributes)
    {
        QJsonObject item = attributes;
        item.insert("pk", QJsonObject{{"S", "SITE#A"}});
        item.insert("sk", QJsonObject{{"S", "DELIVERY"}});
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", item}});
    }
};

TEST_F(DeliveryConfigTest, ASaveIsOneUpdateOfTheWholeSettings)
{
    DeliveryConfigRepository delivery = repository();
    // With nothing stored the defaults come back. This config is then handed to the first save as
    // the one read, which is why that save demands that no version exists.
    const DeliveryConfig none = test::runTask(delivery.fetch("A"));
    EXPECT_EQ(none, DeliveryConfig{});

    DeliveryOptionConfig run{.id = "r1", .name = " Tairua - Tue & Thu ", .price = 5, .sort = 1, .showOnline = false,
                             .weekdays = QList<int>{2, 4}, .freeOver = 60, .cutoffDaysBefore = 2, .cutoffTime = "12:00"};
    startRecording();
    test::runTask(delivery.save("A", {run, option("town")},
                                {.cutoffDaysBefore = 0,
                                 .cutoffTime = "17:30",
                                 .freeOver = 50.0,
                                 .horizonDays = 14,
                                 .note = "  Deliveries from 4pm "},
                                none));
    const QList<test::RecordedRequest> sent = recordedRequests();
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject request = QJsonDocument::fromJson(sent[0].body).object();
    // The counter starts from :zero when the attribute is missing, so the first save stores
    // version 1. The whole comparison also fixes the order of the SET clauses.
    EXPECT_EQ(request.value("UpdateExpression").toString(),
              "SET options = :o, tz = :tz, horizonDays = :h, cutoff = :c, #free = :free, #note = :note, "
              "#ver = if_not_exists(#ver, :zero) + :one");
    EXPECT_EQ(request.value("ConditionExpression").toString(), "attribute_not_exists(#ver)")
        << "the version read: none";
    EXPECT_EQ(request.value("ExpressionAttributeNames").toObject(),
              (QJsonObject{{"#free", "freeOver"}, {"#note", "note"}, {"#ver", "ver"}}));
    const QJsonObject values = request.value("ExpressionAttributeValues").toObject();
    // DynamoDB sends numbers as strings, and a double keeps its decimal part here: 50 goes out as
    // "50.0", while whole-number weekdays go out as "2" and "4".
    EXPECT_EQ(values.value(":free"), QJsonObject({{"N", "50.0"}}));
    const QJsonObject first = values.value(":o").toObject().value("L").toArray()[0].toObject().value("M").toObject();
    EXPECT_EQ(first.value("price"), QJsonObject({{"N", "5.0"}}));
    EXPECT_EQ(first.value("name"), QJsonObject({{"S", "Tairua - Tue & Thu"}}));
    EXPECT_EQ(first.value("won"), QJsonObject({{"BOOL", false}}));
    EXPECT_EQ(first.value("weekdays"), QJsonObject({{"L", QJsonArray{QJsonObject{{"N", "2"}}, QJsonObject{{"N", "4"}}}}}));

    const DeliveryConfig back = test::runTask(delivery.fetch("A"));
    // The save trimmed the name, so the expected copy needs the trimmed text before the options
    // are compared.
    run.name = "Tairua - Tue & Thu";
    EXPECT_EQ(back.options, (QList<DeliveryOptionConfig>{run, option("town")}));
    EXPECT_EQ(back.note, "Deliveries from 4pm");
    EXPECT_EQ(back.horizonDays, 14);
    EXPECT_EQ(back.cutoffDaysBefore, 0);
    EXPECT_EQ(back.cutoffTime, "17:30");
    EXPECT_EQ(back.freeOver, 50);
    // The run has showOnline set to false, so town is the one published option. The config still
    // counts as having a schedule, though town was given no weekdays.
    EXPECT_EQ(back.published().size(), 1);
    EXPECT_TRUE(back.hasSchedule());
    EXPECT_EQ(ddbToJson(stored()).value("tz").toString(), "Pacific/Auckland");
    EXPECT_EQ(back.version, 1);

    // No threshold and a blank note leave the item without them; an empty list is stored. A
    // second save over the version first read is refused.
    startRecording();
    // This save is made over version 1 and moves the stored version on. The next save passes the
    // same config again, now out of date, and must be refused.
    test::runTask(delivery.save("A", {}, {.note = "   "}, back));
    EXPECT_EQ(QJsonDocument::fromJson(recordedRequests()[0].body).object().value("UpdateExpression").toString(),
              "SET options = :o, tz = :tz, horizonDays = :h, cutoff = :c, #ver = if_not_exists(#ver, :zero) + :one "
              "REMOVE #free, #note");
    try {
        test::runTask(delivery.save("A", {option("town")}, {}, back));
        ADD_FAILURE() << "a save over a version another save replaced";
    } catch (const DeliveryConfigException& refused) {
        EXPECT_EQ(refused.userMessage(), "Delivery options changed on another device");
    }
    EXPECT_FALSE(stored().contains("freeOver"));
    EXPECT_FALSE(stored().contains("note"));
    EXPECT_EQ(stored().value("options"), QJsonObject({{"L", QJsonArray()}}));

    // A broken rule sends nothing.
    startRecording();
    // The empty id is caught before a request goes out, so the stored settings stay as they were.
    EXPECT_THROW(test::runTask(delivery.save("A", {option("")}, {})), DeliveryConfigException);
    EXPECT_TRUE(recordedRequests().isEmpty());
}

TEST_F(DeliveryConfigTest, ReadsWhatElseWroteWithItsFallbacks)
{
    // Without an options list the whole item reads as defaults: even the valid horizon of 9 and
    // the note are ignored.
    put({{"horizonDays", QJsonObject{{"N", "9"}}}, {"note", QJsonObject{{"S", "x"}}}});
    EXPECT_EQ(test::runTask(repository().fetch("A")), DeliveryConfig{});

    // Each field is wrong in its own way: the price is text, the name is missing, and of the
    // weekdays 0 and 9 are out of range and "4" is a string, leaving just 3.
    const QJsonObject odd{{"id", QJsonObject{{"S", "a"}}},
                          {"won", QJsonObject{{"BOOL", true}}},
                          {"price", QJsonObject{{"S", "cheap"}}},
                          {"weekdays", QJsonObject{{"L", QJsonArray{QJsonObject{{"N", "0"}}, QJsonObject{{"N", "3"}},
                                                                    QJsonObject{{"N", "9"}}, QJsonObject{{"S", "4"}}}}}}};
    // The list entry that is not a map is skipped without losing its neighbour. A horizon of 2.5
    // is not a whole number of days, so it reads as 21.
    put({{"options", QJsonObject{{"L", QJsonArray{QJsonObject{{"M", odd}}, QJsonObject{{"S", "not a map"}}}}}},
         {"horizonDays", QJsonObject{{"N", "2.5"}}}});
    const DeliveryConfig config = test::runTask(repository().fetch("A"));
    ASSERT_EQ(config.options.size(), 1);
    const DeliveryOptionConfig& read = config.options[0];
    EXPECT_TRUE(read.showOnline);
    EXPECT_EQ(read.price, 0);
    EXPECT_EQ(read.name, "");
    EXPECT_EQ(read.weekdays, QList<int>{3});
    EXPECT_EQ(config.horizonDays, 21);
    EXPECT_EQ(config.cutoffTime, "18:00");
    // Reading does not enforce the rules. The option comes back with its empty name, and problem()
    // reports what has to be mended.
    EXPECT_EQ(read.problem(), "Give this option a name");
}

}  // namespace
}  // namespace brelvo

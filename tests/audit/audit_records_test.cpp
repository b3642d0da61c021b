/*
 * Checks how an audit event is turned into other forms and back, with no database or queue
 * involved. The sample event goes through its JSON form and through the table item that
 * AuditRepository::toItem builds and parseEvents reads. The two readers differ on a wrong type:
 * the JSON one throws FormatException, the item one reads it as empty. Stamps carry a local
 * offset, so order and expiry must come from the instant they name, not from their text.
 */
#include "sample_audit_event.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/audit/audit_trail.h"
#include "exceptions/format_exception.h"

#include <QJsonArray>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using test::cartDeletedAbc;

TEST(AuditActions, DistinctCodesReadBackExactlyAndUnknownOnesKeepTheirCode)
{
    // The set catches two actions sharing a code: a duplicate is stored once and leaves the size
    // below kAuditActionCount. The cast from i also needs the enum values to run from 0 without
    // gaps.
    QSet<QString> codes;
    for (int i = 0; i < kAuditActionCount; ++i) {
        const auto action = static_cast<AuditAction>(i);
        const QString code = auditActionCode(action);
        EXPECT_FALSE(code.isEmpty()) << i;
        codes.insert(code);
        EXPECT_EQ(auditActionFromCode(code), action) << code.toStdString();
    }
    EXPECT_EQ(codes.size(), kAuditActionCount);
    EXPECT_EQ(auditActionCode(AuditAction::discountApplied), "discount_applied");
    EXPECT_EQ(auditActionCode(AuditAction::noSaleDrawerOpened), "no_sale_drawer_opened");
    EXPECT_EQ(auditActionCode(AuditAction::pendingPaymentDiscarded), "pending_payment_discarded");
    EXPECT_EQ(auditActionFromCode("Cart_Deleted"), AuditAction::unknown);

    // A newer release's action goes back to the queue and the table with its own code.
    AuditEvent event = cartDeletedAbc();
    QJsonObject json = event.toJson();
    json.insert("action", "till_exploded");
    const AuditEvent read = AuditEvent::fromJson(json);
    EXPECT_EQ(read.action, AuditAction::unknown);
    EXPECT_EQ(read.unknownCode, "till_exploded");
    // The original text must survive in unknownCode, because action alone no longer tells which
    // action it was.
    EXPECT_EQ(read.toJson(), json);
    const QJsonObject item = AuditRepository::toItem(read);
    EXPECT_EQ(item.value("action").toObject().value("S"), "till_exploded");
    EXPECT_EQ(item.value("sk").toObject().value("S"), "2026-02-28T20:30:00.000Z#till_exploded#abc");
    EXPECT_EQ(AuditRepository::parseEvents({item}).value(0), read);
}

TEST(AuditEventJson, CarriesTheThirteenKeysWithNullsAndReadsBack)
{
    const AuditEvent event = cartDeletedAbc();
    const QJsonObject json = event.toJson();
    EXPECT_EQ(json.size(), 13);
    EXPECT_EQ(json.value("action"), "cart_deleted");
    // Absent optional fields stay in the JSON as null, which keeps the key count at 13; the table
    // item leaves them out instead.
    for (const char* key : {"staffId", "entityType", "entityId"})
        EXPECT_TRUE(json.value(key).isNull()) << key;
    EXPECT_EQ(json.value("metadata").toObject(), event.metadata);
    EXPECT_EQ(AuditEvent::fromJson(json), event);

    // Metadata may be missing and then reads as empty, but when present it must be an object: the
    // text "{}" below is rejected.
    QJsonObject withoutMetadata = json;
    withoutMetadata.remove("metadata");
    EXPECT_TRUE(AuditEvent::fromJson(withoutMetadata).metadata.isEmpty());

    QJsonObject wrong = json;
    wrong.insert("staffId", 7);
    EXPECT_THROW(AuditEvent::fromJson(wrong), FormatException);
    wrong = json;
    wrong.insert("metadata", "{}");
    EXPECT_THROW(AuditEvent::fromJson(wrong), FormatException);
}

TEST(AuditMetadataText, ReadsBackEveryValueAsItsPrintedText)
{
    EXPECT_EQ(auditMetadataText({}), "{}");
    struct Case {
        QJsonValue value;
        QString read;
    };
    // Only the printed form comes back, not the type: 12.5 returns as text, and the two-element
    // array prints as [Fridge, Oven, left], where the boundary between its elements can no longer
    // be told.
    const QList<Case> cases{
        {"said \"no\", twice: 10:30", "said \"no\", twice: 10:30"},
        {12.5, "12.5"},
        {3, "3"},
        {true, "true"},
        {QJsonValue::Null, "null"},
        {QJsonArray{"Fridge", "Oven, left"}, "[Fridge, Oven, left]"},
        {QJsonObject{{"k", 1}}, "{k: 1}"},
    };
    for (const Case& c : cases) {
        // The key holds a comma, a colon and quotes, the very signs that separate entries in the
        // text, so keys need escaping as much as values do.
        const QJsonObject metadata{{"a,b:\"c\"", c.value}};
        const QHash<QString, QString> read = readAuditMetadataText(auditMetadataText(metadata));
        EXPECT_EQ(read, (QHash<QString, QString>{{"a,b:\"c\"", c.read}})) << c.read.toStdString();
    }
}

TEST(AuditMetadataText, StillReadsItemsWrittenUnescaped)
{
    struct Case {
        QString text;
        QHash<QString, QString> read;
    };
    // Text that is valid JSON keeps the commas in its values, as in [Fridge, Oven]. In the broken
    // text, "at":"10:30" is lost for its second colon, while "who" after it is still read. A
    // repeated key keeps its later value, trimmed: " 2 " becomes 2.
    const QList<Case> cases{
        {"", {}},
        {"{}", {}},
        {R"({"reason":"mistake","amount":"5"})", {{"reason", "mistake"}, {"amount", "5"}}},
        {R"({"forms":"[Fridge, Oven]"})", {{"forms", "[Fridge, Oven]"}}},
        // Quotes inside a value made it no JSON: a comma cuts the value, a colon loses the piece.
        {R"({"reason":"said "no", again","at":"10:30","who":"Mia"})", {{"reason", "said no"}, {"who", "Mia"}}},
        {R"({"a":"1","a":" 2 ","b":"x"y"})", {{"a", "2"}, {"b", "xy"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAuditMetadataText(c.text), c.read) << c.text.toStdString();
}

TEST(AuditItem, SortsByUtcTimeThenCodeAndIdAndExpiresNinetyDaysOn)
{
    // The stamp 09:30+13:00 is 20:30 UTC on the day before, and the sort key uses UTC so that text
    // order is time order. The ttl is that instant in epoch seconds plus 90 days: 1772310600 +
    // 7776000 = 1780086600.
    AuditEvent event = cartDeletedAbc();
    QJsonObject item = AuditRepository::toItem(event);
    EXPECT_EQ(item.value("pk").toObject().value("S"), "SITE#s1");
    EXPECT_EQ(item.value("sk").toObject().value("S"), "2026-02-28T20:30:00.000Z#cart_deleted#abc");
    EXPECT_EQ(item.value("ttl").toObject().value("N"), "1780086600");
    EXPECT_EQ(item.value("timestamp").toObject().value("S"), "2026-03-01T09:30:00+13:00");
    EXPECT_EQ(item.value("metadata").toObject().value("S"), R"({"reason":"mistake"})");
    for (const char* absent : {"staffId", "entityType", "entityId"})
        EXPECT_FALSE(item.contains(absent)) << absent;

    event.staffId = QStringLiteral("st1");
    event.entityType = QStringLiteral("ORDER");
    event.entityId = QStringLiteral("o1");
    item = AuditRepository::toItem(event);
    EXPECT_EQ(item.value("staffId").toObject().value("S"), "st1");
    EXPECT_EQ(AuditRepository::parseEvents({item}).value(0), event);

    event.timestamp = QStringLiteral("2026-03-01T09:30:00");  // no offset: no instant
    EXPECT_THROW(AuditRepository::toItem(event), FormatException);
}

TEST(AuditItem, ReadsMissingAttributesAsEmptyOrNone)
{
    // A missing plain field reads as an empty string, a missing optional one as nullopt.
    const QJsonObject item{{"id", QJsonObject{{"S", "x"}}},
                           {"action", QJsonObject{{"S", "not_a_code"}}},
                           {"actorId", QJsonObject{{"N", "5"}}}};
    const AuditEvent event = AuditRepository::parseEvents({item}).value(0);
    EXPECT_EQ(event.id, "x");
    EXPECT_EQ(event.actorName, "");
    EXPECT_EQ(event.actorId, "");  // not a string
    EXPECT_EQ(event.entityType, std::nullopt);
    EXPECT_EQ(event.action, AuditAction::unknown);
    EXPECT_EQ(event.unknownCode, "not_a_code");
    EXPECT_TRUE(event.metadata.isEmpty());
    EXPECT_TRUE(AuditRepository::parseEvents({}).isEmpty());
}

TEST(AuditTimestamp, WritesTheLocalTimeWithItsOffset)
{
    // The 750 milliseconds are dropped, not rounded up to the next second, and UTC is written as
    // +00:00 rather than Z.
    const QDateTime instant(QDate(2026, 3, 1), QTime(9, 30, 0, 750), QTimeZone("Pacific/Auckland"));
    EXPECT_EQ(auditTimestamp(instant), "2026-03-01T09:30:00+13:00");
    EXPECT_EQ(auditTimestamp(instant.toTimeZone(QTimeZone("America/St_Johns"))), "2026-02-28T17:00:00-03:30");
    EXPECT_EQ(auditTimestamp(instant.toTimeZone(QTimeZone::utc())), "2026-02-28T20:30:00+00:00");
}

TEST(NewestAuditEvents, CutsByTheInstantNotTheTextAcrossTheNightTheClocksGoBack)
{
    // 2026-04-05 in Auckland: 03:00 daylight time becomes 02:00 standard time.
    const QTimeZone auckland("Pacific/Auckland");
    QDateTime at = QDateTime(QDate(2026, 4, 4), QTime(13, 30), QTimeZone::utc()).toTimeZone(auckland);
    QList<AuditEvent> events;
    const auto add = [&](const QString& id) {
        AuditEvent event;
        event.id = id;
        event.timestamp = auditTimestamp(at);
        events.append(event);
    };
    add("daylight");  // 02:30+13:00
    at = at.addSecs(40 * 60);
    add("standard");  // 02:10+12:00, forty minutes later
    // These run from 02:11 to 03:49+12:00 and bring the list to 101 events, one over the limit.
    // Sorted as text, "standard" at 02:10 would come out oldest and be cut, although "daylight" is
    // forty minutes older.
    for (int i = 0; i < 99; ++i) {
        at = at.addSecs(60);
        add(QString::number(i));
    }
    ASSERT_EQ(events[0].timestamp, "2026-04-05T02:30:00+13:00");
    ASSERT_EQ(events[1].timestamp, "2026-04-05T02:10:00+12:00");

    const QList<AuditEvent> kept = newestAuditEvents(events, 100);
    ASSERT_EQ(kept.size(), 100);
    EXPECT_EQ(kept.first().id, "98");
    EXPECT_EQ(kept.last().id, "standard");
    EXPECT_TRUE(std::none_of(kept.begin(), kept.end(), [](const AuditEvent& e) { return e.id == "daylight"; }));

    // At or under the limit nothing is reordered.
    events.resize(100);
    // The list still runs oldest first, from "daylight" to "97". Newest first is thus what a
    // caller gets past the limit, not below it.
    EXPECT_EQ(newestAuditEvents(events, 100), events);
}

}  // namespace
}  // namespace brelvo

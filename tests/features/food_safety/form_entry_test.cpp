/*
 * Checks how a stored food safety record is read, written back, compared and amended, and how the
 * media references inside its answers behave. JSON text goes through parsedEntry or parsedValue
 * into FormEntry, MediaRef or diffFieldValues, and the outcome is compared with exact text or with
 * single fields. Some values that cannot be understood must end in a FormatException, while others
 * fall back to a default. Local times are read in one fixed zone, so the expected results do not
 * depend on the machine's own.
 */
#include "exceptions/format_exception.h"
#include "features/food_safety/model/form_entry.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Early March is 13 hours ahead of UTC here, so one instant can fall on different days in UTC and
// locally, which the lateness test relies on.
const QTimeZone entryZone("Pacific/Auckland");

// Malformed text is not reported: fromJson then gives a null document and object() an empty
// object, so a slip in a test's JSON shows up as missing keys.
QJsonObject parsedEntry(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// The brackets let a value of any kind be parsed, since the top of a document is expected to be an
// object or a list.
QJsonValue parsedValue(const QByteArray& json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

// A corrected cooling record, every optional part present, written as the store keeps it.
const QByteArray kAmendedRecord =
    R"({"id":"e1","siteId":"s1","formId":"tpl_cooling_v1","formName":"Cooling Cooked Food",)"
    R"("submittedByUserId":"u1","submittedByName":"Ana","verifiedBy":"Ben",)"
    R"("submittedAt":"2025-03-04T08:05:00.000","recordedFor":"2025-03-04T07:30:00.000",)"
    R"("fieldValues":{"outcome":"Pass","photo":{"kind":"image","localPath":null,"s3Key":"e1/p.jpg"},"readings":[{"temp":4,"time":"07:30"}]},)"
    R"("isComplete":true,"syncStatus":"synced","createdVia":"voiceAssisted",)"
    R"("computedStatuses":{"status_2h":"pass","status_6h":"na"},)"
    R"("formSnapshot":{"id":"tpl_cooling_v1"},"notes":"busy morning",)"
    R"("syncedAt":"2025-03-04T08:06:00.000Z","editedAt":"2025-03-04T09:00:00.000",)"
    R"("amendments":[{"at":"2025-03-04T09:00:00.000","byUserId":"u2","byName":"Cam","reason":"Misread",)"
    R"("changes":{"outcome":{"from":"Fail – Continue Cooling","to":"Pass"}},"statusesBefore":{"status_2h":"fail"}}]})";

TEST(FormEntries, ReadAndWriteTheStoredRecordKeyForKey)
{
    const FormEntry entry = FormEntry::fromJson(parsedEntry(kAmendedRecord), entryZone);
    // Compared byte for byte, so key order, the explicit null of localPath and the milliseconds
    // all count. QJsonObject sorts its keys, so the file's order can be had from the ordered
    // writer but not from a plain object.
    EXPECT_EQ(entry.toOrderedJson().toJson(), kAmendedRecord);
    EXPECT_EQ(entry.recordedFor, QDateTime(QDate(2025, 3, 4), QTime(7, 30), entryZone));
    // The trailing Z of syncedAt makes it UTC, while times without an offset, such as recordedFor,
    // take the zone passed in.
    EXPECT_EQ(entry.syncedAt->timeSpec(), Qt::UTC);
    EXPECT_EQ(entry.createdVia, EntryCreatedVia::voiceAssisted);
    ASSERT_EQ(entry.amendments.size(), 1);
    // The record passes now; its earlier failure is still found in the amendment, which holds the
    // old outcome and the statuses before the change.
    EXPECT_TRUE(entry.amendments[0].hadFailure());
    EXPECT_EQ(entry.toString(), "FormEntry(e1, form=tpl_cooling_v1, complete=true, via=voiceAssisted)");
    EXPECT_EQ(FormEntry::fromJson(entry.toJson(), entryZone), entry);
}

TEST(FormEntries, ADraftWithoutItsDayCoversItsFilingTime)
{
    const FormEntry draft = FormEntry::fromJson(
        parsedEntry(R"({"id":"d","siteId":"s","formId":"f","formName":"F","submittedByUserId":"u","submittedByName":"U",)"
               R"("submittedAt":"2025-03-04T07:30:00.000","createdVia":"telepathy"})"),
        entryZone);
    // An unknown origin such as "telepathy" becomes manual, unlike an unknown sync status, which
    // is refused in the next test.
    EXPECT_EQ(draft.createdVia, EntryCreatedVia::manual);
    EXPECT_EQ(draft.syncStatus, SyncStatus::pending);
    EXPECT_FALSE(draft.isComplete);
    EXPECT_EQ(draft.verifiedBy, "");
    // The record came without recordedFor, yet it is written with one equal to submittedAt. The
    // empty verifiedBy and fieldValues are written too, while absent optional parts such as notes
    // are left out.
    EXPECT_EQ(draft.toOrderedJson().toJson(),
              R"({"id":"d","siteId":"s","formId":"f","formName":"F","submittedByUserId":"u","submittedByName":"U",)"
              R"("verifiedBy":"","submittedAt":"2025-03-04T07:30:00.000","recordedFor":"2025-03-04T07:30:00.000",)"
              R"("fieldValues":{},"isComplete":false,"syncStatus":"pending","createdVia":"manual"})");
    EXPECT_EQ(FormEntry::fromJson(draft.toJson(), entryZone).recordedFor, draft.submittedAt);
}

TEST(FormEntries, RefuseRecordsTheyCannotReadWhole)
{
    const QByteArray base = R"("id":"d","siteId":"s","formId":"f","formName":"F","submittedByUserId":"u","submittedByName":"U")";
    // Each tail spoils one thing: an unknown sync status, a time that is no time, no submittedAt
    // at all (the empty tail), an unknown computed status, and an amendment that is not an object.
    // The tails start with a comma because they are joined straight onto base.
    for (const QByteArray& tail : {QByteArray(R"(,"submittedAt":"2025-03-04T07:30:00.000","syncStatus":"queued")"),
                                   QByteArray(R"(,"submittedAt":"yesterday")"), QByteArray(),
                                   QByteArray(R"(,"submittedAt":"2025-03-04T07:30:00.000","computedStatuses":{"a":"maybe"})"),
                                   QByteArray(R"(,"submittedAt":"2025-03-04T07:30:00.000","amendments":["fixed"])")})
        EXPECT_THROW(FormEntry::fromJson(parsedEntry("{" + base + tail + "}"), entryZone), FormatException) << tail.constData();
    EXPECT_THROW(FormEntry::fromJson(parsedEntry(R"({"id":7})"), entryZone), FormatException);
}

TEST(FormEntries, LateWhenFiledOnAnotherLocalDay)
{
    FormEntry entry;
    // Lateness goes by calendar day and not by elapsed time: 18:00 on the 4th to 00:10 on the 5th
    // is about six hours, yet it counts as late.
    entry.submittedAt = QDateTime(QDate(2025, 3, 5), QTime(0, 10), entryZone);
    entry.recordedFor = QDateTime(QDate(2025, 3, 4), QTime(18, 0), entryZone);
    EXPECT_TRUE(entry.isLate(entryZone));
    entry.recordedFor = QDateTime(QDate(2025, 3, 4), QTime(11, 30), Qt::UTC);   // 00:30 on the 5th here
    EXPECT_FALSE(entry.isLate(entryZone));
    entry.recordedFor.reset();
    EXPECT_FALSE(entry.isLate(entryZone));
    entry.recordedFor = QDateTime(QDate(2025, 3, 1), QTime(9, 0), entryZone);
    // Four days lie between the two times, but a record made by sensors is not late.
    entry.createdVia = EntryCreatedVia::sensors;
    EXPECT_FALSE(entry.isLate(entryZone));
}

struct DiffCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    const char* before;
    const char* after;
    const char* changes;   // what the amendment records, as JSON
};

class FieldValueDiffs : public testing::TestWithParam<DiffCase> {};

TEST_P(FieldValueDiffs, RecordOnlyRealChanges)
{
    const AmendedChanges changes = diffFieldValues(parsedEntry(GetParam().before), parsedEntry(GetParam().after));
    // A QJsonObject sorts its keys, so this test says nothing about the order of the changes;
    // DiffListsTheFiledKeysFirst covers that.
    QJsonObject written;
    for (const auto& [element, change] : changes)
        written.insert(element, change.toJson());
    EXPECT_EQ(written, parsedEntry(GetParam().changes)) << QJsonDocument(written).toJson(QJsonDocument::Compact).constData();
}

// Absent, null, empty or whitespace text and an empty list are all the same blank, but an empty
// map is an answer. A number equals its own shortest text, so 5 matches "5" while 1 against "1.0"
// is a change. A thumbnail that differs does make a change, but previews are stripped from what is
// recorded, so from and to can look alike.
INSTANTIATE_TEST_SUITE_P(
    Values, FieldValueDiffs,
    testing::Values(
        DiffCase{"blanks", R"({"b":"x"})", R"({"a":"","b":"x","c":[]})", "{}"},
        DiffCase{"spaces", R"({"a":null})", R"({"a":"   "})", "{}"},
        DiffCase{"number_to_its_text", R"({"t":5})", R"({"t":"5"})", "{}"},
        DiffCase{"integral_real_to_its_text", R"({"t":1})", R"({"t":"1.0"})", R"({"t":{"from":1,"to":"1.0"}})"},
        DiffCase{"flag_to_its_text", R"({"y":true})", R"({"y":"true"})", "{}"},
        DiffCase{"numbers_by_value", R"({"t":2.50})", R"({"t":2.5})", "{}"},
        DiffCase{"new_thumbnail", R"({"p":{"kind":"image","s3Key":"k","thumbnail":"data:image/jpeg;base64,AA"}})",
                 R"({"p":{"kind":"image","s3Key":"k","thumbnail":"data:image/jpeg;base64,BB"}})",
                 R"({"p":{"from":{"kind":"image","s3Key":"k"},"to":{"kind":"image","s3Key":"k"}}})"},
        DiffCase{"photo_list_loses_previews", R"({"p":[]})", R"({"p":[{"kind":"image","thumbnail":"x","localPath":"/a"}]})",
                 R"({"p":{"from":[],"to":[{"kind":"image","localPath":"/a"}]}})"},
        DiffCase{"empty_map_is_not_none", R"({"m":null})", R"({"m":{}})", R"({"m":{"from":null,"to":{}}})"},
        DiffCase{"map_and_list", R"({"m":{}})", R"({"m":[]})", R"({"m":{"from":{},"to":[]}})"},
        DiffCase{"removed_answer", R"({"a":"x"})", R"({})", R"({"a":{"from":"x","to":null}})"},
        DiffCase{"row_changed", R"({"r":[{"temp":4},{"temp":5}]})", R"({"r":[{"temp":4},{"temp":6}]})",
                 R"({"r":{"from":[{"temp":4},{"temp":5}],"to":[{"temp":4},{"temp":6}]}})"}),
    [](const testing::TestParamInfo<DiffCase>& info) { return std::string(info.param.name); });

TEST(FormEntries, DiffListsTheFiledKeysFirst)
{
    // The old record's keys come first, in the sorted order QJsonObject keeps them (a, z), and the
    // newly added b follows although it sorts before z.
    const AmendedChanges changes = diffFieldValues(parsedEntry(R"({"z":"1","a":"1"})"), parsedEntry(R"({"b":"2","z":"2","a":"2"})"));
    QStringList order;
    for (const auto& change : changes)
        order.append(change.first);
    EXPECT_EQ(order, QStringList({"a", "z", "b"}));
}

TEST(FormEntries, FillsBlankOnlyForARealAnswer)
{
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // argument at the comma inside the braces.
    EXPECT_TRUE((AmendedValue{QString(), QStringLiteral("done")}.fillsBlank()));
    EXPECT_FALSE((AmendedValue{QString(), QStringLiteral("  ")}.fillsBlank()));
    EXPECT_FALSE((AmendedValue{QStringLiteral("a"), QStringLiteral("b")}.fillsBlank()));
}

TEST(MediaRefs, ReadableSizes)
{
    // Below 10 of a unit one decimal is shown, from 10 on none. The unit is picked before
    // rounding, so 1048575 bytes, just under 1024 KB, reads "1024 KB" and not "1.0 MB".
    const std::vector<std::pair<qint64, const char*>> sizes{{0, "0 B"},         {1023, "1023 B"},    {1024, "1.0 KB"},
                                                           {1536, "1.5 KB"},   {10240, "10 KB"},    {1048575, "1024 KB"},
                                                           {1048576, "1.0 MB"}, {10485760, "10 MB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(MediaRef{.sizeBytes = bytes}.readableSize(), text) << bytes;
    // An unknown size gives no text, unlike a known size of zero, which gives "0 B".
    EXPECT_EQ(MediaRef{}.readableSize(), "");
}

TEST(MediaRefs, UploadingMeansAKeyHoldingNoValue)
{
    // An s3Key that is present but null means uploading; a missing key does not. One such item is
    // enough for a whole list, and items that are not objects, like "x", are passed over.
    EXPECT_TRUE(MediaRef::isUploadingValue(parsedValue(R"([{"kind":"image","s3Key":null,"localPath":"/a"},"x"])")));
    EXPECT_FALSE(MediaRef::isUploadingValue(parsedValue(R"({"kind":"image","localPath":"/a"})")));
    EXPECT_FALSE(MediaRef::isUploadingValue(parsedValue(R"({"kind":"image","s3Key":"k"})")));
    EXPECT_TRUE(MediaRef::anyUploading(parsedEntry(R"({"a":"x","sig":{"kind":"signature","s3Key":null}})")));
    EXPECT_TRUE(MediaRef::isAttachmentValue(parsedValue(R"({"kind":"attachment"})")));
    EXPECT_EQ(MediaRef::itemsIn(parsedValue(R"([{"a":1},2,{"b":2}])")).size(), 2);
}

TEST(MediaRefs, RoundTripWithBothKeysAlwaysWritten)
{
    const MediaRef photo = MediaRef::fromJson(parsedEntry(R"({"localPath":"/m/e1/a.jpg","sizeBytes":2048.9})"));
    EXPECT_EQ(photo.kind, MediaKind::image);
    // A fractional size is cut off, not rounded: 2048.9 becomes 2048.
    EXPECT_EQ(photo.sizeBytes, 2048);
    const QJsonObject written = photo.toJson();
    EXPECT_TRUE(written.contains("s3Key"));
    // The null must be written out, since isUploadingValue takes a reference without the key as
    // not uploading.
    EXPECT_TRUE(written["s3Key"].isNull());
    EXPECT_FALSE(written.contains("thumbnail"));
    EXPECT_EQ(MediaRef::fromJson(written), photo);
    EXPECT_THROW(MediaRef::fromJson(parsedEntry(R"({"kind":"video"})")), FormatException);
}

}  // namespace
}  // namespace brelvo

/*
 * Checks how form records, drafts, forms, categories and site rules are written to and read from a
 * DynamoDB table, with two devices working on the same site. Most tests push through a device's
 * remote repository, then read the table directly or fetch again, and compare. The central rule is
 * that a record stays one item under one key: resends, corrections and second filings are merged
 * into it, and none of them may undo another device's work. The last test needs no table and
 * covers the conversion between JSON and DynamoDB attributes.
 */
#include "food_safety_device.h"

#include "exceptions/format_exception.h"
#include "features/food_safety/data/fs_attributes.h"
#include "features/food_safety/model/example_forms.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

// In March this zone is 13 hours ahead of UTC, so a morning there falls on the previous UTC day.
// Code that mixes up the two days fails here.
const QTimeZone cloudZone("Pacific/Auckland");

// A site's forms, rules and records in one table of DynamoDB Local, written by two devices.
class FormRecordsInTheCloud : public testing::Test {
protected:
    QList<QJsonObject> itemsUnder(const QString& prefix) { return test::siteItemsUnder(table, prefix); }
    // Writes an item in DynamoDB's typed form, such as {"S": "text"}, without going through the
    // repository. That is how tests plant items the app's own code cannot read.
    void putRaw(const QJsonObject& item) { test::dynamoCall("PutItem", QJsonObject{{"TableName", table.name()}, {"Item", item}}); }

    // Must be declared before the devices: members are built in order of declaration, and both
    // devices are constructed from the table.
    test::TestTable table;
    test::FoodSafetyDevice device{table};
    // Same site and table as the first device, but another user, so its pushes meet the first
    // device's records.
    test::FoodSafetyDevice other{table, QStringLiteral("s1"), QStringLiteral("u2")};
};

// Pushes the same record five times in changing states and expects a single item under the first
// key throughout.
TEST_F(FormRecordsInTheCloud, ARecordKeepsItsFirstKeyThroughCorrectionsNewRowsAndRemovedPhotos)
{
    FormEntry entry = test::filedCoolingRecord();
    entry.fieldValues.insert("photos", QJsonArray{QJsonObject{{"kind", "image"}, {"s3Key", "e1/a.jpg"}, {"localPath", QJsonValue()}}});
    entry.fieldValues.insert("units", QJsonArray{QJsonObject{{"unit", "Walk-in"}, {"temperature", 3}}});
    // The key is a UTC time down to the second followed by the record's id, so sorting by key
    // sorts by time and records of the same second stay apart.
    const QString key = QStringLiteral("FORM_ENTRY#20250303183000#e1");   // 07:30 +13:00 is 18:30 UTC the day before
    EXPECT_EQ(FormRemoteRepository::entrySortKey(entry), key);
    test::runTask(device.remote().pushEntry("s1", entry));
    test::runTask(device.remote().pushEntry("s1", entry));   // a resend

    QList<QJsonObject> stored = itemsUnder("FORM_ENTRY#");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value("sk"), key);
    EXPECT_EQ(stored[0].value("EntityType"), "FORM_ENTRY");
    // 126230400 seconds are 1461 days, which is four years including one leap day. They are
    // counted from the filing time.
    EXPECT_EQ(stored[0].value("ttl").toInteger(), entry.submittedAt.toSecsSinceEpoch() + 126230400);

    // A correction, then a second quick-check row, then the photo taken off.
    EntryAmendment correction{.at = QDateTime(QDate(2025, 3, 4), QTime(9, 0), cloudZone), .byUserId = "u1", .byName = "Ana",
                              .reason = "Misread", .changes = {{"outcome", AmendedValue{"Pass", "Fail"}}}};
    // A correction changes the value and also adds an amendment with the old and new value. Both
    // are sent in the same push.
    QJsonObject failed = entry.fieldValues;
    failed.insert("outcome", "Fail");
    entry = entry.copyWith({.amendments = QList<EntryAmendment>{correction}, .editedAt = correction.at, .fieldValues = failed});
    test::runTask(device.remote().pushEntry("s1", entry));
    QJsonObject values = entry.fieldValues;
    values.insert("units", QJsonArray{QJsonObject{{"unit", "Walk-in"}, {"temperature", 3}},
                                      QJsonObject{{"unit", "Freezer"}, {"temperature", -18}}});
    entry = entry.copyWith({.fieldValues = values});
    test::runTask(device.remote().pushEntry("s1", entry));
    // The pushed copy lacks the key altogether. The cloud item must lose it too, so a push cannot
    // simply lay its values over the stored ones.
    values.remove("photos");
    entry = entry.copyWith({.fieldValues = values});
    test::runTask(device.remote().pushEntry("s1", entry));

    stored = itemsUnder("FORM_ENTRY#");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value("sk"), key);
    const FormEntry cloud = FormEntry::fromJson(stored[0], cloudZone);
    EXPECT_EQ(cloud.fieldValues.value("outcome"), "Fail");
    EXPECT_EQ(cloud.fieldValues.value("units").toArray().size(), 2);
    EXPECT_FALSE(cloud.fieldValues.contains("photos"));
    // Three pushes carried this same correction, and it must still be listed once.
    EXPECT_EQ(cloud.amendments.size(), 1);
}

// Covers two stale pushes: an unchanged old copy, which must change nothing, and a correction made
// on top of an old copy, which may change just the field it names.
TEST_F(FormRecordsInTheCloud, AnOlderCopySentAgainNeverOverwritesAnotherDevicesCorrection)
{
    const FormEntry filed = test::filedCoolingRecord();
    test::runTask(device.remote().pushEntry("s1", filed));

    // The other device corrects the outcome.
    const EntryAmendment theirs{.at = QDateTime(QDate(2025, 3, 4), QTime(10, 0), cloudZone), .byUserId = "u2", .byName = "Ben",
                                .reason = "Rechecked", .changes = {{"outcome", AmendedValue{"Pass", "Fail"}}},
                                .statusesBefore = {{"status_2h", ComputedStatusValue::pass}}};
    QJsonObject corrected = filed.fieldValues;
    corrected.insert("outcome", "Fail");
    test::runTask(other.remote().pushEntry(
        "s1", filed.copyWith({.amendments = QList<EntryAmendment>{theirs},
                              .computedStatuses = ComputedStatuses{{"status_2h", ComputedStatusValue::fail}},
                              .editedAt = theirs.at,
                              .fieldValues = corrected})));

    // This device's queue resends its first copy, then files a correction of its own elsewhere.
    test::runTask(device.remote().pushEntry("s1", filed));
    FormEntry cloud = FormEntry::fromJson(itemsUnder("FORM_ENTRY#").value(0), cloudZone);
    EXPECT_EQ(cloud.fieldValues.value("outcome"), "Fail") << "the correction was overwritten";
    EXPECT_EQ(cloud.computedStatuses.value("status_2h"), ComputedStatusValue::fail);
    ASSERT_EQ(cloud.amendments.size(), 1);

    const EntryAmendment ours{.at = QDateTime(QDate(2025, 3, 4), QTime(11, 0), cloudZone), .byUserId = "u1", .byName = "Ana",
                              .reason = "Name", .changes = {{"product_name", AmendedValue{"Soup", "Pea soup"}}}};
    // Built from the first filing and not from Ben's version, so it still holds outcome "Pass".
    // The amendment names product_name alone, which is why the outcome in the cloud must stay
    // "Fail".
    QJsonObject renamed = filed.fieldValues;
    renamed.insert("product_name", "Pea soup");
    test::runTask(device.remote().pushEntry(
        "s1", filed.copyWith({.amendments = QList<EntryAmendment>{ours}, .editedAt = ours.at, .fieldValues = renamed})));
    cloud = FormEntry::fromJson(itemsUnder("FORM_ENTRY#").value(0), cloudZone);
    EXPECT_EQ(cloud.fieldValues.value("outcome"), "Fail");
    EXPECT_EQ(cloud.fieldValues.value("product_name"), "Pea soup");
    // Both corrections survive, Ben's of 10:00 before Ana's of 11:00, although Ana's copy never
    // contained Ben's.
    ASSERT_EQ(cloud.amendments.size(), 2);
    EXPECT_EQ(cloud.amendments[0].byName, "Ben");
    EXPECT_EQ(cloud.amendments[1].byName, "Ana");
    // editedAt follows the later of the two corrections.
    EXPECT_EQ(cloud.editedAt, ours.at);
}

// Two filings of one draft share an id and a key. The first to arrive stays the record, and the
// later one becomes an amendment to it, so neither user's answers are lost.
TEST_F(FormRecordsInTheCloud, ADraftFiledOnTwoDevicesKeepsBothFilings)
{
    // One shared draft, filed here, and later on the other device while it was offline.
    const FormEntry here = test::filedCoolingRecord();
    // product_name is "Soup" in both filings and the outcome differs, so one change is expected in
    // the amendment.
    FormEntry there = here.copyWith({.fieldValues = QJsonObject{{"product_name", "Soup"}, {"outcome", "Fail"}}});
    there.submittedByUserId = "u2";
    there.submittedByName = "Ben";
    // Ten minutes after the first filing. The amendment must carry this time and not the time it
    // was sent.
    there.submittedAt = here.submittedAt.addSecs(600);
    // With the connection cut, the second filing cannot reach the table while the first is being
    // prepared.
    other.relay.cut();
    other.local().saveEntry(there);
    test::runTask(other.outbox().queueSubmit(there));
    device.local().saveEntry(here);
    test::runTask(device.outbox().queueSubmit(here));
    // The order of the two sends decides who is first in the cloud. The macro stops the test if
    // sendAll itself fails fatally, as the checks below would then mean little.
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    ASSERT_NO_FATAL_FAILURE(other.sendAll());
    test::runTask(other.remote().pushEntry("s1", there));  // sent again: nothing more

    const QList<QJsonObject> stored = itemsUnder("FORM_ENTRY#");
    ASSERT_EQ(stored.size(), 1);
    const FormEntry cloud = FormEntry::fromJson(stored[0], cloudZone);
    EXPECT_EQ(cloud.submittedByName, "Ana") << "the first filing stays the record";
    EXPECT_EQ(cloud.submittedAt, here.submittedAt);
    // The later answer becomes the current value, while the amendment keeps "Pass" as the value it
    // replaced.
    EXPECT_EQ(cloud.fieldValues.value("outcome"), "Fail");
    ASSERT_EQ(cloud.amendments.size(), 1);
    EXPECT_EQ(cloud.amendments[0].byName, "Ben");
    EXPECT_EQ(cloud.amendments[0].reason, "Filed again on another device");
    EXPECT_EQ(cloud.amendments[0].at, there.submittedAt);
    ASSERT_EQ(cloud.amendments[0].changes.size(), 1);
    EXPECT_EQ(cloud.amendments[0].changes[0].first, "outcome");
    EXPECT_EQ(cloud.amendments[0].changes[0].second.from, "Pass") << "the first filing's answer is kept";
}

// An empty result has to mean that the item does not exist. A failed connection or an unreadable
// item must throw, so that a caller never takes trouble for a new site.
TEST_F(FormRecordsInTheCloud, TheSeedMarkerAndSiteRulesAreNoneOnlyWhenAbsent)
{
    EXPECT_EQ(test::runTask(device.remote().fetchSeedVersion("s1")), std::nullopt);
    EXPECT_EQ(test::runTask(device.remote().fetchSiteRules("s1")), std::nullopt);
    test::runTask(device.remote().pushSeedVersion("s1"));
    const SiteRules rules{"s1", "Gloves on", 2, QDateTime(QDate(2025, 3, 4), QTime(7, 30), cloudZone)};
    test::runTask(device.remote().pushSiteRules("s1", rules, 0));
    EXPECT_EQ(test::runTask(device.remote().fetchSeedVersion("s1")), "v8");
    EXPECT_EQ(test::runTask(device.remote().fetchSiteRules("s1")), rules);
    const std::optional<QJsonObject> marker = table.item("SITE#s1", "FS_SEED");
    ASSERT_TRUE(marker);
    // The marker holds these four attributes and nothing else. QJsonObject returns its keys
    // sorted, hence the order.
    EXPECT_EQ(marker->keys(), QStringList({"EntityType", "pk", "seedVersion", "sk"}));

    // A cut network is no site without rules or seeding.
    device.relay.cut();
    EXPECT_ANY_THROW(test::runTask(device.remote().fetchSeedVersion("s1")));
    EXPECT_ANY_THROW(test::runTask(device.remote().fetchSiteRules("s1")));
    // Needed before the next check, which is about an unreadable item: with the network still cut,
    // the call would fail for the other reason.
    device.relay.restore();

    // Nor is a rules item that cannot be read.
    putRaw(QJsonObject{{"pk", QJsonObject{{"S", "SITE#s1"}}}, {"sk", QJsonObject{{"S", "SITE_RULES"}}},
                       {"siteId", QJsonObject{{"S", "s1"}}}, {"content", QJsonObject{{"N", "4"}}},
                       {"updatedAt", QJsonObject{{"S", "2025-03-04T07:30:00.000"}}}});
    EXPECT_THROW(test::runTask(device.remote().fetchSiteRules("s1")), FormatException);
}

// Uses four records to fix which time counts: lookups go by the time a record covers, not by when
// it was filed.
TEST_F(FormRecordsInTheCloud, RecordsAreFoundByTheirLocalDayAndTheLatestCoveredTimePerForm)
{
    FormEntry midnight = test::filedCoolingRecord("m1");
    // Midnight on 4 March here is 11:00 UTC on 3 March, so the key carries the earlier date. A
    // search that started at the UTC day of 4 March would miss it.
    midnight.recordedFor = QDateTime(QDate(2025, 3, 4), QTime(0, 0), cloudZone);
    FormEntry later = test::filedCoolingRecord("m2");
    later.recordedFor = QDateTime(QDate(2025, 3, 6), QTime(12, 0), cloudZone);
    later.submittedAt = QDateTime(QDate(2025, 3, 6), QTime(9, 0), cloudZone);   // filed before the time it covers
    FormEntry draft = test::filedCoolingRecord("m3");
    // A draft pushed as an entry, with the latest covered time of the cooling form. The site list
    // includes it, but the last-filed lookup must pass over it.
    draft.isComplete = false;
    draft.recordedFor = QDateTime(QDate(2025, 3, 9), QTime(12, 0), cloudZone);
    FormEntry future = test::filedCoolingRecord("m4");
    future.formId = "tpl_pest_v1";
    future.recordedFor = QDateTime(QDate(2031, 1, 1), QTime(9, 0), cloudZone);
    for (const FormEntry& entry : {midnight, later, draft, future})
        test::runTask(device.remote().pushEntry("s1", entry));

    const QDateTime day = QDateTime(QDate(2025, 3, 4), QTime(0, 0), cloudZone);
    QStringList ids;
    for (const FormEntry& entry : test::runTask(device.remote().getEntriesForSite("s1", day)))
        ids.append(entry.id);
    // The site query has a start and no end, so the record of 2031 comes first. The start itself
    // is included, as m1 lies exactly on it.
    EXPECT_EQ(ids, QStringList({"m4", "m3", "m2", "m1"})) << "newest key first, the future included";
    ids.clear();
    // 86399 seconds after midnight is 23:59:59, the last second of the local day. Of the three
    // cooling records, m1 alone falls inside.
    for (const FormEntry& entry :
         test::runTask(device.remote().getEntriesForForm("s1", "tpl_cooling_v1", day, day.addSecs(86399))))
        ids.append(entry.id);
    EXPECT_EQ(ids, QStringList({"m1"}));

    const QHash<QString, QDateTime> latest = test::runTask(device.remote().lastFiledByFormSince("s1", day));
    // For the cooling form, m3 of 9 March is skipped as a draft, leaving m2. Its covered time of
    // 12:00 is returned, not its filing time of 09:00.
    EXPECT_EQ(latest.value("tpl_cooling_v1"), later.recordedFor) << "drafts never count";
    EXPECT_EQ(latest.value("tpl_pest_v1"), future.recordedFor);
}

// Drafts are kept under their own prefix, apart from entries, and can be listed, expire and be
// deleted by key.
TEST_F(FormRecordsInTheCloud, DraftsComeBackNewestFirstAndGoByKey)
{
    FormEntry older = test::filedCoolingRecord("d1");
    older.isComplete = false;
    older.draftUpdatedAt = QDateTime(QDate(2025, 3, 4), QTime(9, 0), cloudZone);
    FormEntry newer = test::filedCoolingRecord("d2");
    newer.isComplete = false;
    newer.formId = "tpl_pest_v1";
    newer.draftUpdatedAt = QDateTime(QDate(2025, 3, 4), QTime(10, 0), cloudZone);
    test::runTask(device.remote().pushDraft("s1", older));
    test::runTask(device.remote().pushDraft("s1", newer));
    const QList<FormEntry> drafts = test::runTask(device.remote().getDraftsForSite("s1"));
    ASSERT_EQ(drafts.size(), 2);
    EXPECT_EQ(drafts[0].id, "d2");
    // A draft's key is built from form id and record id and has no time in it, so saving the draft
    // again later does not move it.
    const std::optional<QJsonObject> stored = table.item("SITE#s1", "FORM_DRAFT#tpl_cooling_v1#d1");
    ASSERT_TRUE(stored);
    // table.item returns typed attributes, so they are converted before reading. 1209600 seconds
    // are 14 days, counted from the draft's last update.
    EXPECT_EQ(ddbToJson(*stored).value("ttl").toInteger(), older.draftUpdatedAt->toSecsSinceEpoch() + 1209600);
    test::runTask(device.remote().deleteDraft("s1", older));
    // Deleting a key that is already gone must succeed, because a queue may send the same deletion
    // twice.
    test::runTask(device.remote().deleteDraft("s1", older));   // a resend
    EXPECT_EQ(test::runTask(device.remote().getDraftsForSite("s1")).size(), 1);
}

// Saving a template writes nothing; an inactive form is stored but left out of the list; an
// unreadable item is reported and does not stop the others from loading.
TEST_F(FormRecordsInTheCloud, FormsOfTheSiteSkipTemplatesInactiveAndUnreadableOnes)
{
    test::runTask(device.remote().saveForm(ExampleForms::cooling()));   // a template: not written
    EXPECT_TRUE(itemsUnder("FORM#").isEmpty());
    const FoodSafetyForm mine = FoodSafetyFormClone::cloneForSite(ExampleForms::cooling(), "s1", device.clock);
    const FoodSafetyForm hidden =
        FoodSafetyFormClone::cloneForSite(ExampleForms::pest(), "s1", device.clock).copyWith({.isActive = false});
    test::runTask(device.remote().saveForm(mine));
    test::runTask(device.remote().saveForm(hidden));
    // Has an id but none of a form's other attributes, so it cannot be read as one.
    putRaw(QJsonObject{{"pk", QJsonObject{{"S", "SITE#s1"}}}, {"sk", QJsonObject{{"S", "FORM#broken"}}},
                       {"id", QJsonObject{{"S", "broken"}}}});
    QStringList unreadable;
    // The callback receives the sort key of an item that could not be read, which is enough to
    // find it in the table.
    const QList<FoodSafetyForm> forms = test::runTask(device.remote().getFormsForSite(
        "s1", [&](const QString& sk, const std::exception&) { unreadable.append(sk); }));
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms[0], mine);
    EXPECT_EQ(unreadable, QStringList({"FORM#broken"}));
    // Asking by id returns the inactive form too; the filter on isActive applies to the list. An
    // unknown id gives nullopt, not an error.
    EXPECT_EQ(test::runTask(device.remote().getFormForSite("s1", hidden.id)), hidden);
    EXPECT_EQ(test::runTask(device.remote().getFormForSite("s1", "nothing")), std::nullopt);

    const FormCategory category{"c1", "s1", "Fridges", "blue", std::nullopt, mine.createdAt, mine.createdAt};
    test::runTask(device.remote().pushCategory("s1", category));
    EXPECT_EQ(test::runTask(device.remote().fetchCategories("s1")), QList<FormCategory>{category});
    test::runTask(device.remote().deleteCategory("s1", "c1"));
    EXPECT_TRUE(test::runTask(device.remote().fetchCategories("s1")).isEmpty());
}

// An empty list or a null is dropped when it is the value of a key. Inside a list neither can be
// dropped without shifting the positions of the others, so an empty list is kept and a null is
// refused.
TEST(FoodSafetyAttributes, LeaveOutEmptyListsAndRefuseANullInsideOne)
{
    const QJsonObject written = fsRecordToDdb(QJsonObject{
        {"empty", QJsonArray{}}, {"nested", QJsonArray{QJsonValue(QJsonArray{})}}, {"gone", QJsonValue()}, {"five", 5}, {"half", 2.5},
        {"map", QJsonObject{{"inner", QJsonArray{}}, {"kept", true}}}});
    EXPECT_FALSE(written.contains("empty"));
    EXPECT_FALSE(written.contains("gone"));
    EXPECT_EQ(written["nested"], (QJsonObject{{"L", QJsonArray{QJsonObject{{"L", QJsonArray{}}}}}}));
    // The same rule applies within a nested map: "inner" disappears and "kept" remains.
    EXPECT_EQ(written["map"].toObject()["M"].toObject().keys(), QStringList({"kept"}));
    const QJsonObject back = ddbToJson(written);
    // DynamoDB sends numbers as text, so the way back must restore 5 as an integer and not as a
    // double.
    EXPECT_EQ(back["five"].toVariant().typeId(), QMetaType::LongLong);
    EXPECT_DOUBLE_EQ(back["half"].toDouble(), 2.5);
    // Written as try and catch because the message is checked as well as the type. ADD_FAILURE
    // reports the case where nothing was thrown.
    try {
        fsRecordToDdb(QJsonObject{{"list", QJsonArray{1, QJsonValue()}}});
        ADD_FAILURE() << "written";
    } catch (const std::invalid_argument& refused) {
        EXPECT_STREQ(refused.what(), "Unsupported type: Null");
    }
    // The sensor variant writes a list of strings as a string set, "SS", where the form variant
    // writes an "L" list. A DynamoDB set keeps neither order nor duplicates, so the two are not
    // interchangeable.
    EXPECT_EQ(sensorRecordToDdb(QJsonObject{{"tags", QJsonArray{"a", "b"}}})["tags"].toObject().keys(), QStringList({"SS"}));
}

}  // namespace
}  // namespace brelvo

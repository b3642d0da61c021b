/*
 * Runs the form service against a local DynamoDB and a local S3 server and checks where a record,
 * its draft and its media files end up. A record is first stored on the device, then sent to the
 * table, and its files go to the bucket under keys that are written back into its values; once all
 * of that is done the device copy and its media folder are removed. The relays between the service
 * and the two servers can be cut, held or watched, which lets a test stop this path at a chosen
 * step. The device's clock is set by hand wherever age or order matters. The tests at the end need
 * no servers and call the merging and report functions directly.
 */
#include "food_safety_device.h"
#include "http_relay.h"
#include "moto_bucket.h"
#include "peers.h"
#include "recording_audit.h"

#include "base/di/settled.h"
#include "core/audit/audit_service.h"
#include "core/clients/object_storage.h"
#include "core/storage/local_database.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/record_form.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

const QTimeZone serviceZone("Pacific/Auckland");

// Times are built in the shop's zone and not in that of the machine running the tests, so day
// limits and clock changes fall in the same place everywhere.
QDateTime atLocal(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), serviceZone);
}

FormEntry draftOf(const QString& id, const QDateTime& when, const QString& product = QStringLiteral("Soup"))
{
    // Starts from a filed record and makes it a draft. Its field values are replaced and not added
    // to, so a draft holds just the product name unless a test inserts more.
    FormEntry draft = test::filedCoolingRecord(id);
    draft.isComplete = false;
    draft.submittedAt = when;
    draft.recordedFor = when;
    draft.fieldValues = QJsonObject{{"product_name", product}};
    return draft;
}

// Keeps the order of the list, so comparing its result with a list of ids checks the sorting as
// well as the contents.
QStringList idsOf(const QList<FormEntry>& entries)
{
    QStringList ids;
    for (const FormEntry& entry : entries)
        ids.append(entry.id);
    return ids;
}

// The form service of a device on DynamoDB Local, its media on a bucket of moto_server reached
// through a relay of its own, its documents folder the test's own.
class FormServiceOnPeers : public testing::Test {
protected:
    FormServiceOnPeers() { LocalDatabase::setDocumentsDirectoryOverride(documents.path()); }
    // The override is static and would outlast this test. It is lifted here, before the members
    // are destroyed and the temporary folder is deleted with them.
    ~FormServiceOnPeers() override { LocalDatabase::setDocumentsDirectoryOverride(std::nullopt); }

    std::vector<Override> bindings()
    {
        // The endpoint and bucket name are handed over as functions, so a test can assign
        // `s3Endpoint` later and have the storage follow. The audit is a member of the fixture, so
        // its shared pointer gets a deleter that does nothing; the default one would delete memory
        // it does not own.
        return {test::mediaStorageAt([this] { return s3Endpoint; }, [this] { return bucket.name(); }),
                auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(&audit, [](AuditService*) {}))};
    }
    // Everything sent, the background media upload of the record `id` included.
    void sendUntilGone(const QString& id)
    {
        // The first round sends the record, the wait lets the background upload finish and remove
        // the device copy, and the last round sends whatever that upload queued. A failed
        // assertion only leaves this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_NO_FATAL_FAILURE(device.sendAll(20s));
        ASSERT_TRUE(test::waitUntil([&] { return !device.local().getEntry(id); }, 20s));
        ASSERT_NO_FATAL_FAILURE(device.sendAll(20s));
    }
    FormService& service(test::FoodSafetyDevice& on) { return on.container->read(formServiceProvider); }
    FormService& service() { return service(device); }
    FoodSafetyMediaService& media() { return device.container->read(foodSafetyMediaServiceProvider); }
    // A file in the record's media folder.
    QString mediaFile(const QString& folder, const QString& name, const QByteArray& bytes = "bytes")
    {
        // The folder is made on demand, so calling this is also how a test brings a record's media
        // folder into being.
        const QString directory = FoodSafetyMediaService::folderPath(folder);
        QDir().mkpath(directory);
        const QString path = QDir(directory).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    std::optional<FormEntry> inTheCloud(const FormEntry& entry)
    {
        // The key is worked out from the entry passed in, so the entry must agree with the stored
        // one in the fields that make up its sort key. An empty optional means that nothing is
        // stored under that key.
        const std::optional<QJsonObject> item = table.item("SITE#s1", FormRemoteRepository::entrySortKey(entry));
        return item ? std::optional(FormEntry::fromJson(ddbToJson(*item), serviceZone)) : std::nullopt;
    }
    QTemporaryDir documents;
    test::TestTable table;
    test::MotoBucket bucket;
    test::TcpRelay s3Relay{test::motoEndpoint().host(), static_cast<quint16>(test::motoEndpoint().port())};
    QUrl s3Endpoint = s3Relay.urlFor(test::motoEndpoint());
    test::RecordingAudit audit;
    // Must stay the last member. `bindings()` runs while the device is constructed and uses the
    // bucket, the endpoint and the audit, which therefore have to exist already; they are also
    // destroyed after it.
    test::FoodSafetyDevice device{table, "s1", "u1", bindings()};
};

TEST_F(FormServiceOnPeers, DraftsAreSharedBetweenDevicesAndMergedByTheirTime)
{
    // A second user at the same site and on the same table. It has its own local records and
    // clock, so what it sees of the first device's drafts can only come through the table.
    test::FoodSafetyDevice other{table, "s1", "u2", bindings()};
    device.clock.setNow(atLocal(2025, 3, 4, 9));
    other.clock.setNow(atLocal(2025, 3, 4, 9));

    const FormEntry saved = test::runTask(service().saveDraft(draftOf("d1", atLocal(2025, 3, 4, 8))));
    // The time comes from the device's clock, 09:00, and not from the 08:00 the draft was
    // submitted with. It is this time that decides between two copies of a draft.
    EXPECT_EQ(saved.draftUpdatedAt, atLocal(2025, 3, 4, 9));
    EXPECT_EQ(device.local().getEntry("d1")->syncStatus, SyncStatus::synced) << "shared, so marked";

    // Equal draft times: one draft, the device's own copy (the cloud copy carries its syncedAt).
    QList<FormEntry> here = test::runTask(service().openDrafts("s1"));
    ASSERT_EQ(idsOf(here), QStringList{"d1"});
    // An empty `syncedAt` is how the test tells the copies apart, since their contents are
    // otherwise the same.
    EXPECT_EQ(here[0].syncedAt, std::nullopt);
    const QList<FormEntry> there = test::runTask(service(other).openDrafts("s1"));
    ASSERT_EQ(idsOf(there), QStringList{"d1"}) << "the other device resumes it from the cloud";

    // The other device saves it later: its newer copy wins here.
    other.clock.setNow(atLocal(2025, 3, 4, 9, 5));
    test::runTask(service(other).saveDraft(draftOf("d1", atLocal(2025, 3, 4, 8), "Stew")));
    here = test::runTask(service().openDrafts("s1"));
    ASSERT_EQ(here.size(), 1);
    EXPECT_EQ(here[0].fieldValues.value("product_name").toString(), QStringLiteral("Stew"));

    // An unshared draft stays whatever its age; offline the device drafts show, newest first.
    device.relay.cut();
    test::runTask(service().saveDraft(draftOf("d2", atLocal(2025, 3, 4, 9))));
    // A save that cannot be shared still succeeds, but the draft stays pending. That mark is what
    // later keeps it from being taken for a draft discarded elsewhere.
    EXPECT_EQ(device.local().getEntry("d2")->syncStatus, SyncStatus::pending);
    device.clock.setNow(atLocal(2025, 3, 4, 9, 1));
    test::runTask(service().saveDraft(draftOf("d3", atLocal(2025, 3, 4, 9))));
    EXPECT_EQ(idsOf(test::runTask(service().openDrafts("s1"))), (QStringList{"d3", "d2", "d1"}));
    device.relay.restore();

    // Discarded on the other device: the synced copy here goes once more than 120 s old.
    test::runTask(service(other).discardDraft("d1"));
    EXPECT_FALSE(table.item("SITE#s1", FormRemoteRepository::draftSortKey(saved)));
    mediaFile("d1", "x_evidence.jpg");
    // The age is counted from the copy's own draft time: at 119 s the draft is still listed
    // although the cloud no longer has it, at 121 s it goes. The draft "d2" was saved at 09:00 and
    // is by then past the limit too, but stays because it was never marked as synced.
    const FormEntry kept = *device.local().getEntry("d1");
    device.clock.setNow(kept.draftUpdatedAt->addSecs(119));
    EXPECT_TRUE(idsOf(test::runTask(service().openDrafts("s1"))).contains("d1"));
    device.clock.setNow(kept.draftUpdatedAt->addSecs(121));
    const QStringList after = idsOf(test::runTask(service().openDrafts("s1")));
    EXPECT_FALSE(after.contains("d1"));
    EXPECT_TRUE(after.contains("d2") && after.contains("d3"));
    EXPECT_FALSE(device.local().getEntry("d1"));
    EXPECT_FALSE(QDir(FoodSafetyMediaService::folderPath("d1")).exists()) << "its media folder goes with it";
}

TEST_F(FormServiceOnPeers, FilingJudgesQueuesAndAmendingIsAudited)
{
    device.clock.setNow(atLocal(2025, 3, 4, 9));
    // The draft is shared first, so that filing the record under the same id has something in the
    // table to clear away.
    test::runTask(service().saveDraft(draftOf("e1", atLocal(2025, 3, 4, 7, 30))));
    FormEntry entry = test::filedCoolingRecord("e1");
    // A status the form does not declare. It can only survive if the service takes over the
    // statuses it was given instead of working them out from the form passed along.
    entry.computedStatuses = {{"stale", ComputedStatusValue::fail}};
    test::runTask(service().saveEntry(entry, ExampleForms::cooling()));

    const std::optional<FormEntry> stored = device.local().getEntry("e1");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isComplete);
    EXPECT_EQ(stored->syncStatus, SyncStatus::pending);
    EXPECT_FALSE(stored->computedStatuses.contains("stale")) << "judged again from the form";
    EXPECT_FALSE(table.item("SITE#s1", FormRemoteRepository::draftSortKey(entry))) << "the shared draft goes";
    EXPECT_TRUE(test::runTask(service().openDrafts("s1")).isEmpty());

    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    // With no media to wait for, sending the record is enough to remove the device copy. From here
    // on the record is found by reading the table.
    EXPECT_FALSE(device.local().getEntry("e1"));
    EXPECT_TRUE(inTheCloud(entry));
    const std::optional<FormEntry> found = test::runTask(service().findEntryById("e1"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->syncStatus, SyncStatus::synced);

    // Without a form the statuses it came with stay.
    FormEntry amended = entry;
    amended.fieldValues.insert("product_name", "Broth");
    amended.computedStatuses = {{"status_outcome", ComputedStatusValue::pass}};
    device.relay.cut();   // it waits on the device
    test::runTask(service().saveEntry(amended));
    EXPECT_EQ(device.local().getEntry("e1")->computedStatuses, amended.computedStatuses);
    // The record passes after the change, but the statuses before it hold a fail. The audit must
    // report `hadFailure` as true from those, or correcting a record could hide that it once
    // failed.
    EntryAmendment amendment{.at = atLocal(2025, 3, 4, 10), .reason = QStringLiteral("typo"),
                             .changes = {{"product_name", {QJsonValue("Soup"), QJsonValue("Broth")}}},
                             .statusesBefore = {{"status_outcome", ComputedStatusValue::fail}}};
    test::runTask(service().logAmendment(amended, amendment));
    ASSERT_EQ(audit.events.size(), 1u);
    EXPECT_EQ(audit.events[0].action, AuditAction::foodSafetyEntryAmended);
    // The details name the fields that changed, without their old and new values.
    EXPECT_EQ(audit.events[0].details,
              (QJsonObject{{"formId", "tpl_cooling_v1"}, {"formName", "Cooling Cooked Food"}, {"reason", "typo"},
                           {"fields", QJsonArray{"product_name"}}, {"hadFailure", true}}));

    // The device copy shows in place of the cloud copy while it waits.
    device.relay.restore();
    const QList<FormEntry> recent = test::runTask(service().recentEntries("s1", 20));
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0].syncStatus, SyncStatus::pending);
    EXPECT_EQ(recent[0].fieldValues.value("product_name").toString(), QStringLiteral("Broth"));
}

// Adding 24 hours to midnight would fail here in both directions. On 6 April it ends at 23:00 and
// misses the record of 23:30; on 28 September it ends at 01:00 the next day and takes in the
// record of 00:30 on the 29th. The limits of a day must be the local midnights on either side.
TEST_F(FormServiceOnPeers, ADayHoldsItsOwnRecordsAcrossClockChanges)
{
    device.clock.setNow(atLocal(2025, 10, 1, 9));
    // 6 April 2025 has 25 hours in Auckland, 28 September 23.
    struct Case {
        QDateTime recordedFor;
        QDate day;
        bool listed;
    } cases[] = {{atLocal(2025, 4, 6, 23, 30), QDate(2025, 4, 6), true},
                 {atLocal(2025, 4, 7, 0, 0), QDate(2025, 4, 6), false},
                 {atLocal(2025, 9, 29, 0, 30), QDate(2025, 9, 28), false},
                 {atLocal(2025, 9, 29, 0, 30), QDate(2025, 9, 29), true},
                 {atLocal(2025, 9, 28, 23, 59), QDate(2025, 9, 28), true}};
    int n = 0;
    for (const Case& c : cases) {
        FormEntry cloud = test::filedCoolingRecord(QStringLiteral("c%1").arg(n));
        cloud.recordedFor = c.recordedFor;
        cloud.submittedAt = c.recordedFor;
        test::runTask(device.remote().pushEntry("s1", FormService::cloudCopy(cloud, c.recordedFor)));
        // The same record is kept once in the cloud and once on the device, under ids such as "c0"
        // and "l0". The two are read in different ways, and each must draw the day's limits alike.
        FormEntry local = cloud;
        local.id = QStringLiteral("l%1").arg(n++);
        device.local().saveEntry(local);
        // Noon is passed and not midnight, so the service has to find the start of the day itself.
        const QStringList ids = idsOf(test::runTask(service().entriesForDay("s1", QDateTime(c.day, QTime(12, 0), serviceZone))));
        EXPECT_EQ(ids.contains(cloud.id), c.listed) << c.recordedFor.toString(Qt::ISODate).toStdString() << " cloud";
        EXPECT_EQ(ids.contains(local.id), c.listed) << c.recordedFor.toString(Qt::ISODate).toStdString() << " device";
        // Both copies go before the next case, so a listed id can only belong to the case at hand.
        test::runTask(device.remote().deleteEntry("s1", cloud));
        device.local().deleteEntry(local.id);
    }

    // A shared draft of the day shows, held only in the cloud.
    test::runTask(device.remote().pushDraft("s1", draftOf("d9", atLocal(2025, 4, 6, 23, 45))));
    // Asked at 01:00 and found at 23:45: the whole local day counts, not the hours up to or after
    // the time given.
    EXPECT_TRUE(idsOf(test::runTask(service().entriesForDay("s1", atLocal(2025, 4, 6, 1)))).contains("d9"));
}

TEST_F(FormServiceOnPeers, ASubmitDuringADraftsUploadLeavesTheFiledRecord)
{
    test::HttpRelay s3Http(test::motoEndpoint());
    s3Endpoint = s3Http.url();
    int puts = 0;
    // Only the first upload is held. The counter goes up for PUT requests alone, because `&&`
    // stops before it for others, and later uploads pass, so the filed record can send its photo
    // again.
    s3Http.holdWhen([&puts](const test::RecordedRequest& request) { return request.method == QHttpServerRequest::Method::Put && ++puts == 1; });
    FormEntry draft = draftOf("e1", atLocal(2026, 3, 2, 8));
    const QString photo = mediaFile("e1", "p_evidence.jpg");
    // A null `s3Key` beside a `localPath` marks a file that still has to be uploaded. This is what
    // makes the draft save reach for the bucket at all.
    draft.fieldValues.insert("photo", QJsonObject{{"s3Key", QJsonValue()}, {"thumbnail", "t"}, {"localPath", photo}});
    // The task begins to run at once and is deliberately not awaited, so that the record can be
    // filed while the save is stuck in its upload.
    QCoro::Task<FormEntry> saving = service().saveDraft(draft);
    ASSERT_TRUE(test::waitUntil([&] { return s3Http.held() == 1; }));

    FormEntry filed = draft;
    filed.isComplete = true;
    device.relay.cut();   // filing works offline; its send waits
    test::runTask(service().saveEntry(filed));
    s3Http.release();
    const FormEntry answer = test::runTask(std::move(saving));
    // The draft save notices on waking that the record was filed meanwhile and answers with the
    // filed one. Returning its own draft would let the caller carry on with an outdated copy.
    EXPECT_TRUE(answer.isComplete);
    const std::optional<FormEntry> stored = device.local().getEntry("e1");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isComplete) << "the draft save stored nothing over the filed record";
    EXPECT_TRUE(QFile::exists(photo)) << "the filed record still names its file";

    ASSERT_NO_FATAL_FAILURE(sendUntilGone("e1"));
    const std::optional<FormEntry> cloud = inTheCloud(filed);
    ASSERT_TRUE(cloud);
    EXPECT_TRUE(cloud->isComplete);
    // The key is the record's id followed by the file's name.
    EXPECT_EQ(cloud->fieldValues.value("photo").toObject().value("s3Key").toString(), QStringLiteral("e1/p_evidence.jpg"));
}

TEST_F(FormServiceOnPeers, ASyncedRecordIsNotDeletedWhileTheTableCannotBeReached)
{
    bucket.put("e1/p_evidence.jpg", "jpeg");
    FormEntry synced = test::filedCoolingRecord("e1");
    synced.fieldValues.insert("photo", QJsonObject{{"s3Key", "e1/p_evidence.jpg"}, {"localPath", QJsonValue()}});
    synced = FormService::cloudCopy(synced, atLocal(2025, 3, 4, 9));
    test::runTask(device.remote().pushEntry("s1", synced));

    device.relay.cut();
    // The bucket can still be reached here, so the photo stays only because the table is dealt
    // with first. In the other order a failed delete would leave a record in the cloud whose
    // evidence is gone.
    EXPECT_ANY_THROW(test::runTask(service().deleteEntry(synced)));
    EXPECT_TRUE(bucket.exists("e1/p_evidence.jpg")) << "its evidence stays with it";
    device.relay.restore();
    test::runTask(service().deleteEntry(synced));
    EXPECT_FALSE(inTheCloud(synced));
    EXPECT_FALSE(bucket.exists("e1/p_evidence.jpg"));

    // Never sent: deleted without the network, files and all.
    FormEntry waiting = test::filedCoolingRecord("e2");
    const QString photo = mediaFile("e2", "q_evidence.jpg");
    waiting.fieldValues.insert("photo", QJsonObject{{"s3Key", QJsonValue()}, {"localPath", photo}});
    // Stored on the device and never queued or pushed, so the table holds nothing that would have
    // to be deleted.
    device.local().saveEntry(waiting);
    device.relay.cut();
    test::runTask(service().deleteEntry(waiting));
    EXPECT_FALSE(device.local().getEntry("e2"));
    EXPECT_FALSE(QDir(FoodSafetyMediaService::folderPath("e2")).exists());
}

TEST_F(FormServiceOnPeers, EvidenceFilesAreNeitherLeftBehindNorBroughtBack)
{
    // A record whose photo went up already: once sent, its device copy goes and its folder with it.
    mediaFile("e1", "left.jpg");
    FormEntry sent = test::filedCoolingRecord("e1");
    sent.fieldValues.insert("photo", QJsonObject{{"s3Key", "e1/p_evidence.jpg"}, {"localPath", QJsonValue()}});
    test::runTask(service().saveEntry(sent));
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    EXPECT_FALSE(device.local().getEntry("e1"));
    EXPECT_FALSE(QDir(FoodSafetyMediaService::folderPath("e1")).exists());

    // An upload whose copy is replaced by a newer one while it runs writes nothing to the table.
    test::HttpRelay s3Http(test::motoEndpoint());
    s3Endpoint = s3Http.url();
    s3Http.holdWhen(
        [](const test::RecordedRequest& request) { return request.method == QHttpServerRequest::Method::Put; });
    FormEntry older = test::filedCoolingRecord("e2");
    older.fieldValues.insert("photo", QJsonObject{{"s3Key", QJsonValue()},
                                                  {"thumbnail", "t"},
                                                  {"localPath", mediaFile("e2", "p_evidence.jpg")}});
    device.local().saveEntry(older);
    // The first write to the table comes before the upload, so the record is already in the cloud,
    // without a key, while the photo is held. The second write, with the key, is the one that must
    // not happen.
    QCoro::Task<void> uploading = service().pushQueuedEntry(older, true);
    ASSERT_TRUE(test::waitUntil([&] { return s3Http.held() == 1; }));
    FormEntry newer = older;
    newer.fieldValues.insert("outcome", "Fail");
    // Stored straight to the device under the same id. The running push has to compare the stored
    // copy with the one it started from to notice the change.
    device.local().saveEntry(newer);
    s3Http.release();
    test::runTask(std::move(uploading));
    ASSERT_TRUE(inTheCloud(older));
    EXPECT_FALSE(inTheCloud(older)->fieldValues.value("photo").toObject().value("s3Key").isString())
        << "the older copy was written again with its keys";
    // The newer copy must be left exactly as it is, since it still has to be sent and still needs
    // its local file.
    EXPECT_EQ(device.local().getEntry("e2"), newer);

    // Its first write landed while its photo could not go: the device remembers, and a delete
    // that cannot reach the table is refused, the record kept.
    s3Endpoint = s3Relay.urlFor(test::motoEndpoint());
    // Only the media path is cut. The table still takes the first write, which leaves the record
    // in the cloud while the push as a whole fails.
    s3Relay.cut();
    FormEntry waiting = test::filedCoolingRecord("e3");
    waiting.fieldValues.insert("photo", QJsonObject{{"s3Key", QJsonValue()},
                                                    {"thumbnail", "t"},
                                                    {"localPath", mediaFile("e3", "p_evidence.jpg")}});
    device.local().saveEntry(waiting);
    EXPECT_ANY_THROW(test::runTask(service().pushQueuedEntry(waiting, true)));
    ASSERT_TRUE(inTheCloud(waiting));
    device.relay.cut();
    // The local copy looks like one that was never sent, which could be deleted offline. Doing so
    // here would leave the cloud copy behind with nothing on the device to remove it later.
    EXPECT_ANY_THROW(test::runTask(service().deleteEntry(waiting)));
    EXPECT_TRUE(device.local().getEntry("e3"));
    EXPECT_TRUE(QDir(FoodSafetyMediaService::folderPath("e3")).exists());
    device.relay.restore();
    test::runTask(service().deleteEntry(waiting));
    EXPECT_FALSE(inTheCloud(waiting));
    EXPECT_FALSE(device.local().getEntry("e3"));
}

TEST_F(FormServiceOnPeers, AMediaFolderNamedOutsideItsPlaceIsNeverDeleted)
{
    const QString keep = QDir(documents.path()).filePath("keep.db");
    QFile file(keep);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    mediaFile("other", "a.jpg");
    // Joined to a directory, ".." names its parent, an empty name the directory itself and
    // "../other" a place beside it. Deleting any of these as a record's folder would take files
    // that belong to others.
    for (const QString& id : {QStringLiteral(".."), QString(), QStringLiteral("../other")}) {
        FormEntry draft = draftOf(id, atLocal(2026, 3, 2, 8));
        if (!id.isEmpty())
            device.local().saveEntry(draft);
        // Both ways of deleting are tried for each id, the empty one included, for which no record
        // was stored.
        test::runTask(service().discardDraft(id));
        test::runTask(service().deleteEntry(draft));
        EXPECT_TRUE(QFile::exists(keep)) << id.toStdString();
    }
    EXPECT_TRUE(QFile::exists(QDir(FoodSafetyMediaService::folderPath("other")).filePath("a.jpg")));
}

// A draft that another device shared names paths of that device, or of its sender's choosing:
// only a file directly inside this record's own media folder is ever read, sent or deleted.
TEST_F(FormServiceOnPeers, ASyncedDraftsPathsOutsideItsMediaFolderAreNeitherSentNorDeleted)
{
    const QString secret = QDir(documents.path()).filePath("brelvo-local.db");
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the shop's own database");
    }
    const QString neighbour = mediaFile("other", "a_evidence.jpg");
    // Writing a file is the short way to have the folder made; the file is then removed so that
    // the link below is the only thing in it.
    const QString ownFolder = QFileInfo(mediaFile("d9", "placeholder")).absolutePath();
    QFile::remove(QDir(ownFolder).filePath("placeholder"));
    // The link lies directly inside the record's own folder, so its path alone looks right. Only
    // by resolving it does one see that the data is elsewhere.
    const QString link = QDir(ownFolder).filePath("link_evidence.jpg");
    ASSERT_TRUE(QFile::link(secret, link));
    // The paths lead outside in different ways: a file above the media folders, another record's
    // file, a path that starts in the own folder but climbs out with "..", and the link.
    const QStringList paths{secret, neighbour, ownFolder + "/../other/a_evidence.jpg", link};
    FormEntry draft = draftOf("d9", atLocal(2026, 3, 2, 8));
    QJsonArray photos;
    for (const QString& path : paths)
        photos.append(QJsonObject{{"s3Key", QJsonValue()}, {"thumbnail", "t"}, {"localPath", path}});
    draft.fieldValues.insert("photos", photos);
    // Each photo has a local path and no key, which would normally count as waiting for upload.
    // None may count here, or the record would wait for an upload that is never made.
    EXPECT_FALSE(FoodSafetyMediaService::hasPendingMedia("d9", draft.fieldValues));

    const FormEntry saved = test::runTask(service().saveDraft(draft));
    EXPECT_EQ(saved.fieldValues.value("photos"), QJsonValue(photos)) << "kept as they came, none uploaded";
    test::runTask(service().discardDraft("d9"));
    EXPECT_TRUE(bucket.keys().isEmpty()) << bucket.keys().join(", ").toStdString();
    // Removing the folder must remove the link itself and not follow it to the file it points to.
    EXPECT_TRUE(QFile::exists(secret));
    EXPECT_TRUE(QFile::exists(neighbour));
    EXPECT_FALSE(QDir(ownFolder).exists()) << "the record's own folder goes, and only it";
}

TEST_F(FormServiceOnPeers, ASignatureFiledWhileBothCloudsAreCutArrivesWithItsKey)
{
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    // Returns the finished field value: a thumbnail embedded as a data URL, which shows without
    // any file, and the path of the full image in the record's folder.
    const QJsonObject signature = media().saveSignatureToLocal("e1", png);
    EXPECT_TRUE(signature.value("thumbnail").toString().startsWith("data:image/png;base64,"));
    const QString file = signature.value("localPath").toString();
    FormEntry entry = test::filedCoolingRecord("e1");
    entry.fieldValues.insert("signature", signature);

    device.relay.cut();
    s3Relay.cut();
    test::runTask(service().saveEntry(entry, ExampleForms::cooling()));
    device.coordinator().wake();
    // Waits for the attempt to fail before anything is restored. Otherwise the record could go out
    // at the first try and the recovery would not be tested.
    ASSERT_TRUE(test::waitUntil([&] { return device.local().getEntry("e1")->syncStatus == SyncStatus::syncFailed; }));

    s3Relay.restore();
    ASSERT_NO_FATAL_FAILURE(sendUntilGone("e1"));
    const QString key = "e1/" + QFileInfo(file).fileName();
    const std::optional<FormEntry> cloud = inTheCloud(entry);
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->fieldValues.value("signature").toObject().value("s3Key").toString(), key);
    // A local path means nothing on another device, so the cloud copy must not carry it.
    EXPECT_FALSE(cloud->fieldValues.value("signature").toObject().value("localPath").isString());
    EXPECT_EQ(bucket.get(key).body, png);
    EXPECT_FALSE(device.local().getEntry("e1"));
    EXPECT_FALSE(QDir(FoodSafetyMediaService::folderPath("e1")).exists());
    // The record's folder is gone by now, so the image has to come by its key. Afterwards it
    // counts as cached.
    EXPECT_EQ(test::runTask(media().fetchBytes(key)), png);
    EXPECT_TRUE(media().isCached(key));
}

TEST_F(FormServiceOnPeers, APhotoStaysOnTheDeviceUntilARecordHoldingItsKeyIsStored)
{
    FormEntry entry = test::filedCoolingRecord("e1");
    const QString photo = mediaFile("e1", "p_evidence.jpg", "jpeg");
    entry.fieldValues.insert("photo", QJsonObject{{"s3Key", QJsonValue()}, {"thumbnail", "t"}, {"localPath", photo}});
    device.local().saveEntry(entry);

    // Another connection holds the write lock: the device copy with the key cannot be stored.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(device.database->path().toUtf8().constData(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take it only at the first write
    // and block nothing. Other connections can still read meanwhile, but their writes fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_ANY_THROW(test::runTask(service().pushQueuedEntry(entry, true)));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The upload may have succeeded, but no stored record holds the key yet. If the photo were
    // deleted now, the device copy would point to a missing file.
    EXPECT_TRUE(QFile::exists(photo));

    const std::optional<FormEntry> waiting = device.local().getEntry("e1");
    ASSERT_TRUE(waiting);
    bucket.put("e1/p_evidence.jpg", "stale");   // the next push sends the file again
    test::runTask(service().pushQueuedEntry(*waiting, true));
    // The stale object has to be overwritten: finding something under the key is no proof that it
    // is this file.
    EXPECT_EQ(bucket.get("e1/p_evidence.jpg").body, QByteArray("jpeg"));
    EXPECT_EQ(inTheCloud(entry)->fieldValues.value("photo").toObject().value("s3Key").toString(),
              QStringLiteral("e1/p_evidence.jpg"));
    // Now that the cloud record holds the key, both the device copy and the photo can go.
    EXPECT_FALSE(device.local().getEntry("e1"));
    EXPECT_FALSE(QFile::exists(photo));
}

TEST_F(FormServiceOnPeers, AReadingSavedWhileItsRecordIsSentReachesTheCloud)
{
    FormEntry entry = test::filedCoolingRecord("e1");
    entry.formId = ManualTemperatureForm::id;
    entry.fieldValues = {{"units", QJsonArray{QJsonObject{{"unit", "Fridge 1"}, {"temperature", 3}}}}};
    FormEntry twoRows = entry;
    // Same id with one more row. It replaces the first copy, so losing it would lose the reading
    // of Fridge 2.
    twoRows.fieldValues = {{"units", QJsonArray{QJsonObject{{"unit", "Fridge 1"}, {"temperature", 3}},
                                                QJsonObject{{"unit", "Fridge 2"}, {"temperature", 4}}}}};
    // Holds the task started from inside the callback until the test can await it. Being empty or
    // not also tells whether the row has been added.
    std::optional<QCoro::Task<void>> second;
    device.relay.watchRequests(
        [&](const QByteArray& request) {
            // The quick check adds its row while the first copy is on its way.
            if (!second && request.contains("PutItem") && request.contains("FORM_ENTRY#")) {
                // The copy is stored before it is queued. The second submit sends a PutItem of its
                // own and would come through here again, which the check on `second` above
                // prevents.
                device.local().saveEntry(twoRows);
                second.emplace(device.outbox().queueSubmit(twoRows));
            }
            return false;
        },
        [] { return false; });
    test::runTask(service().saveEntry(entry));
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    ASSERT_TRUE(second);
    test::runTask(std::move(*second));
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    // Two rows show that the later copy had the last word. The device copy may go only after that
    // one is sent, and not when the first send reports success.
    EXPECT_EQ(inTheCloud(entry)->fieldValues.value("units").toArray().size(), 2);
    EXPECT_FALSE(device.local().getEntry("e1"));
}

TEST_F(FormServiceOnPeers, FormsFallBackToTheTemplatesAndLinkedRecordsAreFound)
{
    EXPECT_EQ(test::runTask(service().getForm("tpl_pest_v1"))->name, ExampleForms::pest().name);
    EXPECT_EQ(test::runTask(service().getForm("nope")), std::nullopt);
    test::runTask(service().deactivateForm("tpl_pest_v1"));
    EXPECT_FALSE(table.item("SITE#s1", "FORM#tpl_pest_v1")) << "a template never copied stays unwritten";

    // A form of the site's own, made from a template under a new id, so unlike the template above
    // it has a row in the table that can be made inactive.
    const FoodSafetyForm site = ExampleForms::correctiveAction().copyWith({.id = "f1", .siteId = "s1"});
    test::runTask(service().saveForm(site));
    EXPECT_EQ(test::runTask(settledValue(*device.container, formsProvider)).size(), 1);
    // Turning a form off takes it out of the site's list but leaves it readable by id, so that
    // records already filed with it can still find it.
    test::runTask(service().deactivateForm("f1"));
    EXPECT_TRUE(test::runTask(service().getFormsForSite("s1")).isEmpty());
    EXPECT_FALSE(test::runTask(service().getForm("f1"))->isActive) << "still found, inactive";

    EXPECT_EQ(service().currentActorId(), QStringLiteral("unknown"));
    EXPECT_EQ(service().currentActorName(), QStringLiteral("Unknown"));

    // Records that link to a record, from the day before it on.
    device.clock.setNow(atLocal(2025, 3, 10, 9));
    FormEntry target = test::filedCoolingRecord("t");
    target.recordedFor = atLocal(2025, 3, 5, 12);
    device.local().saveEntry(target);
    // The id of the link field is looked up by type and not written out, so the test follows the
    // template if the field is renamed there.
    QString refId;
    for (const FormElement& element : site.allElements())
        if (element.type == FieldType::entryRef)
            refId = element.id;
    const auto linking = [&](const QString& id, const QDateTime& when) {
        FormEntry entry = test::filedCoolingRecord(id);
        entry.formId = site.id;
        entry.formSnapshot = site.toJson();
        entry.recordedFor = when;
        entry.fieldValues = {{refId, "t"}};
        device.local().saveEntry(entry);
    };
    // The target is recorded for 5 March at 12:00, so the search begins at 12:00 on the 4th. The
    // record of 11:00 that day falls out and the one of 13:00 stays, although all three link to
    // the target.
    linking("early", atLocal(2025, 3, 4, 11));
    linking("dayBefore", atLocal(2025, 3, 4, 13));
    linking("after", atLocal(2025, 3, 6, 8));
    const QList<FormEntry> linked =
        test::runTask(settledValue(*device.container, correctiveActionsForProvider("t")));
    EXPECT_EQ(idsOf(linked), (QStringList{"dayBefore", "after"}));
}

TEST_F(FormServiceOnPeers, RecentReadsKeepWaitingRecordsAndSkipDraftsWhereAsked)
{
    device.clock.setNow(atLocal(2025, 9, 1, 9));
    FormEntry old = test::filedCoolingRecord("old");   // March: outside 90 days
    device.local().saveEntry(old);
    FormEntry sent = test::filedCoolingRecord("sent");
    // Same time as "old", but held only in the cloud. The pair shows that the 90 days limit what
    // is read from the table and not what waits on the device.
    test::runTask(device.remote().pushEntry("s1", FormService::cloudCopy(sent, sent.submittedAt)));
    // Eleven records from 1 to 11 August, so "n10" is the newest filed one. Together with "old"
    // and the draft, more than ten belong to the form, which brings out the limit of ten below.
    for (int i = 0; i < 11; ++i) {
        FormEntry entry = test::filedCoolingRecord(QStringLiteral("n%1").arg(i));
        entry.submittedAt = atLocal(2025, 8, 1 + i, 8);
        entry.recordedFor = entry.submittedAt;
        device.local().saveEntry(entry);
    }
    FormEntry draft = draftOf("draft", atLocal(2025, 8, 31, 8));
    device.local().saveEntry(draft);

    const QStringList recent = idsOf(test::runTask(service().recentEntries("s1", 20)));
    EXPECT_TRUE(recent.contains("old")) << "still waiting, whatever its age";
    EXPECT_FALSE(recent.contains("sent")) << "older than 90 days in the cloud";
    EXPECT_TRUE(recent.contains("draft"));
    const QList<FormEntry> forForm = test::runTask(service().recentForForm("tpl_cooling_v1"));
    EXPECT_EQ(forForm.size(), 10);
    // The draft of 31 August is the newest and counts among the recent ones, but the last entry of
    // a form must be a filed record and so is "n10".
    EXPECT_EQ(forForm[0].id, QStringLiteral("draft"));
    EXPECT_EQ(test::runTask(service().lastEntryForForm("tpl_cooling_v1"))->id, QStringLiteral("n10"));
    // Looking up by id is bound by the same reach: the sent record is too old to be found in the
    // cloud, while "old" is found on the device.
    EXPECT_EQ(test::runTask(service().findEntryById("sent")), std::nullopt);
    EXPECT_EQ(test::runTask(service().findEntryById("old"))->id, QStringLiteral("old"));
}

TEST(FormServiceMerging, DevicesCopiesWinAndLinksAreFoundInTheFormOfTheRecord)
{
    FormEntry cloud = test::filedCoolingRecord("a");
    cloud.syncStatus = SyncStatus::synced;
    cloud.submittedAt = atLocal(2025, 3, 4, 10);
    FormEntry device = test::filedCoolingRecord("a");
    device.syncStatus = SyncStatus::syncFailed;
    const FormEntry older = test::filedCoolingRecord("b");
    // The first list comes from the cloud, the second from the device. Both hold "a", so three
    // records become two.
    const QList<FormEntry> merged = FormService::mergeEntries({cloud, older}, {device});
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].id, QStringLiteral("a"));
    EXPECT_EQ(merged[0].syncStatus, SyncStatus::syncFailed) << "the device copy wins whatever its time";

    FoodSafetyForm corrective = ExampleForms::correctiveAction();
    QString refId;
    for (const FormElement& element : corrective.allElements())
        if (element.type == FieldType::entryRef)
            refId = element.id;
    ASSERT_FALSE(refId.isEmpty());
    FormEntry link = test::filedCoolingRecord("fix");
    link.formId = corrective.id;
    link.fieldValues = {{refId, "a"}};
    // Its form id is not among the forms passed in, so the link field can be recognised only
    // through the snapshot stored with the record.
    FormEntry snapshot = link;
    snapshot.id = QStringLiteral("fix2");
    snapshot.formId = QStringLiteral("gone");
    snapshot.formSnapshot = corrective.toJson();
    FormEntry draft = link;
    draft.id = QStringLiteral("draft");
    draft.isComplete = false;
    FormEntry unrelated = test::filedCoolingRecord("other");
    // The list also holds a draft that does link to "a", a record with no link, and "a" itself.
    // None of them may be returned.
    const QList<FormEntry> linked = FormService::entriesLinkedTo(
        "a", {unrelated, draft, snapshot, link, cloud}, {{corrective.id, corrective}});
    EXPECT_EQ(idsOf(linked), (QStringList{"fix2", "fix"}));
}

TEST(RecordForm, TheFormOfARecordAndItsFailedChecksByTheirLabels)
{
    FoodSafetyForm form = ExampleForms::cooling();
    // Only "c" is declared, so only it has a label to show. The failed "b" is still reported, with
    // its id in place of a label.
    form.computedStatusDeclarations = {{"c", "Cooled in time", "rule"}};
    FormEntry entry = test::filedCoolingRecord("e1");
    entry.computedStatuses = {{"a", ComputedStatusValue::pass}, {"b", ComputedStatusValue::fail},
                              {"c", ComputedStatusValue::fail}};
    const QList<FailedDeclaration> failed = ReportBuilder::failedDeclarations(entry, form);
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0].id, QStringLiteral("b"));
    EXPECT_EQ(failed[0].label, QStringLiteral("b"));
    EXPECT_EQ(failed[1].label, QStringLiteral("Cooled in time"));
    // Without a form both failures are still returned, so a lost form cannot make a failed record
    // look as if it had passed.
    EXPECT_EQ(ReportBuilder::failedDeclarations(entry, std::nullopt).size(), 2);

    EXPECT_EQ(ReportBuilder::formForEntry(entry, {}), std::nullopt);
    // A snapshot that cannot be read counts as none, and the form is then looked up by the
    // record's form id.
    entry.formSnapshot = QJsonObject{{"not", "a form"}};
    EXPECT_EQ(ReportBuilder::formForEntry(entry, {{form.id, form}})->id, form.id) << "an unreadable snapshot";
    FoodSafetyForm older = form;
    older.name = QStringLiteral("Cooling (old)");
    entry.formSnapshot = older.toJson();
    // Both forms have the same id, so the name tells which was used. The snapshot comes before the
    // current form, so a record is shown with the form it was filled in on.
    EXPECT_EQ(ReportBuilder::formForEntry(entry, {{form.id, form}})->name, QStringLiteral("Cooling (old)"));
    EXPECT_EQ(ReportBuilder::flattenElements(form).size(), form.allElements().size());
    EXPECT_TRUE(ReportBuilder::flattenElements(std::nullopt).isEmpty());
}

}  // namespace
}  // namespace brelvo

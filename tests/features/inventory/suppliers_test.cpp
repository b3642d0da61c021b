/*
 * Exercises suppliers from a till's local store to the account's cloud table and back, and the
 * upload of their documents to a bucket. A save lands on the till and waits in its change queue,
 * so the tests look at the cloud after sendAll, and a second till sees a change after refresh. For
 * documents, a picked file is kept in the supplier's own folder, goes up under a key made from its
 * path, and is deleted locally once a saved supplier holds that key. The document tests share one
 * till, one bucket and a temporary documents folder, whose setup and teardown order matters.
 */
#include "dynamo_table.h"
#include "inventory_till.h"
#include "moto_bucket.h"

#include "core/storage/local_database.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "features/inventory/services/suppliers/supplier_documents_service.h"
#include "utils/dynamo_attributes.h"
#include "utils/logging_providers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace brelvo {
namespace {

// The account's suppliers on tills whose change queues send to one table of DynamoDB Local.
class SuppliersInTheCloud : public testing::Test {
protected:
    test::TestTable table;

    // A missing row comes back as an empty object, so a false contains() alone does not show that
    // the supplier is in the table.
    QJsonObject cloud(const QString& id)
    {
        const std::optional<QJsonObject> stored = table.item("ACCOUNT#acc", "SUPPLIER#" + id);
        return stored ? ddbToJson(*stored) : QJsonObject();
    }
};

TEST_F(SuppliersInTheCloud, FindOrCreateFindsANameWrittenAnyWayAndRestoresAnArchivedSupplier)
{
    // Both tills write to the same table, but as different sites and users; the user is what ends
    // up after the # in lastEdit.
    test::InventoryTill a(table.endpoint(), table.name(), "s1", "u1");
    test::InventoryTill b(table.endpoint(), table.name(), "s2", "u2");
    Supplier fresh = Supplier::create(QStringLiteral("Fresh Foods Ltd"));
    fresh.archived = true;
    // True is passed for a supplier that has not been saved before, as in withDocument below; the
    // later saves of the same supplier leave it out.
    test::runTask(a.suppliers().save(fresh, true));
    ASSERT_NO_FATAL_FAILURE(a.sendAll());
    const QJsonObject stored = cloud(fresh.id);
    EXPECT_TRUE(stored.value("arch").toBool());
    // The id is not repeated among the attributes, as it is already in the row's sort key.
    EXPECT_FALSE(stored.contains("id"));
    EXPECT_TRUE(stored.value("lastEdit").toString().endsWith(QStringLiteral("#u1")));

    // Another shop of the account sees it once refreshed, and finds it by a name typed anyhow.
    test::runTask(b.suppliers().refresh());
    ASSERT_EQ(test::runTask(b.suppliers().fetchAll()).size(), 1);
    // Letter case, outer blanks and runs of spaces or tabs do not count when names are compared.
    // The match is archived, so it comes back unarchived instead of a second supplier being made
    // with the same name.
    const Supplier found = test::runTask(b.suppliers().findOrCreate(QStringLiteral("  fresh   FOODS\tltd ")));
    EXPECT_EQ(found.id, fresh.id);
    EXPECT_FALSE(found.archived);
    // With no match a supplier is made, its name trimmed but its capitals kept. The lookup after
    // it runs before sendAll, so it has to find the new supplier on the till itself.
    const Supplier made = test::runTask(b.suppliers().findOrCreate(QStringLiteral("  Harbour Bakery ")));
    EXPECT_EQ(made.name, QStringLiteral("Harbour Bakery"));
    EXPECT_EQ(test::runTask(b.suppliers().findOrCreate(QStringLiteral("harbour bakery"))).id, made.id);
    ASSERT_NO_FATAL_FAILURE(b.sendAll());
    // Restoring removes the attribute; it is not stored as false.
    EXPECT_FALSE(cloud(fresh.id).contains("arch"));
    EXPECT_EQ(cloud(made.id).value("name").toString(), QStringLiteral("Harbour Bakery"));

    // Three lookups by name end in two suppliers: one restored, one made, and one found again.
    const QList<Supplier> listed = test::runTask(b.suppliers().fetchAll());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].name, QStringLiteral("Fresh Foods Ltd"));
    // Caught by hand because the message is checked too; ADD_FAILURE reports the case where
    // nothing is thrown.
    try {
        b.suppliers().applyDelete({});
        ADD_FAILURE() << "deleted";
    } catch (const AppException& refused) {
        EXPECT_EQ(refused.userMessage(), QStringLiteral("supplier is not deleted through the queue"));
    }
}

TEST_F(SuppliersInTheCloud, ARefreshKeepsAnEditStillWaitingToBeSent)
{
    test::InventoryTill till(table.endpoint(), table.name());
    const Supplier fresh = test::runTask(till.suppliers().findOrCreate(QStringLiteral("Fresh Foods Ltd")));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    // From here the edit can only wait in the queue, so the cloud keeps a copy of the supplier
    // without a phone.
    till.goOffline();
    test::runTask(till.suppliers().save(fresh.copyWith({.phone = [] { return std::optional<QString>("09 555 0100"); }})));
    test::runTask(till.suppliers().refresh());  // offline: nothing changes
    till.relay.restore();
    // This refresh does reach the cloud and reads the older copy. Taking that copy over the local
    // one would lose the phone that is still queued.
    test::runTask(till.suppliers().refresh());
    const QList<Supplier> after = test::runTask(till.suppliers().fetchAll());
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].phone, QStringLiteral("09 555 0100"));
    // Shows that the phone survived because the refresh spared it, not because the edit had been
    // sent in the meantime.
    EXPECT_FALSE(cloud(fresh.id).contains("phone"));
}

// Suppliers' documents on a till whose media bucket is on moto_server and whose documents folder
// is the test's own.
class SupplierDocuments : public testing::Test {
protected:
    // Takes the place of the file dialog and hands back whatever the test put in next. The value
    // is copied, not used up, so further picks give the same file; an empty next is a pick without
    // a file.
    class PickedFiles : public AttachmentPicker {
    public:
        QCoro::Task<std::optional<PickedFile>> pickFile(QStringList) override
        {
            co_return next;
        }
        std::optional<PickedFile> next;
    };

    SupplierDocuments()
    {
        // Redirected before the till is built, so whatever it opens from the start lands in the
        // test's folder.
        LocalDatabase::setDocumentsDirectoryOverride(documentsFolder.path());
        till = std::make_unique<test::InventoryTill>(
            table.endpoint(), table.name(), "s1", "u1",
            [this](DocumentDatabase&, const Clock&, std::vector<Override>& overrides) {
                const QString name = bucket.name();
                // Asked for right before each file goes up.
                const auto bucketName = [this, name] {
                    // The hook is emptied before it is called, so neither a second file of the
                    // same upload nor an upload started by the edit itself runs it again.
                    if (const std::function<void()> edit = std::exchange(duringUpload, {}))
                        edit();
                    return name;
                };
                overrides.push_back(foodSafetyMediaStorageProvider.overrideWithValue(
                    ObjectStorage{[this] { return bucket.client(); }, bucketName}));
                overrides.push_back(attachmentPickerProvider.overrideWithValue(picker));
            });
    }
    ~SupplierDocuments() override
    {
        // Members are destroyed only after this body ends, so without the reset the till would
        // outlive the redirected folder.
        till.reset();
        LocalDatabase::setDocumentsDirectoryOverride(std::nullopt);
    }

    SupplierDocumentsService& service() { return till->container->read(supplierDocumentsServiceProvider); }
    // A supplier holding one document of `media`.
    Supplier withDocument(const QString& supplierId, const QJsonObject& media)
    {
        // The id is chosen by the test, which makes the folder and the key predictable: sup1 gives
        // supplier_sup1.
        Supplier supplier = Supplier::create(QStringLiteral("Fresh Foods Ltd"), supplierId);
        supplier.documents = {SupplierDocument::create("Food licence", std::nullopt, media, QStringLiteral("doc1"))};
        test::runTask(till->suppliers().save(supplier, true));
        return supplier;
    }
    // Reads the till's own store, not the cloud. The supplier must exist there; one without
    // documents gives a default document.
    SupplierDocument stored(const QString& supplierId)
    {
        return till->localSuppliers().fetchOne("acc", supplierId)->documents.value(0);
    }
    // Writes a file outside the documents folder, where a picked file would come from. Leaving the
    // function closes the file, so its bytes are on disk before the path is used. The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    QString fileOf(const QByteArray& bytes, const QString& name)
    {
        const QString path = outside.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Runs once, while the first file of an upload goes up.
    std::function<void()> duringUpload;
    QTemporaryDir documentsFolder;
    QTemporaryDir outside;
    test::TestTable table;
    test::MotoBucket bucket;
    std::shared_ptr<PickedFiles> picker = std::make_shared<PickedFiles>();
    // Made in the constructor's body, when the bucket and picker that its bindings reach through
    // this already exist.
    std::unique_ptr<test::InventoryTill> till;
};

TEST_F(SupplierDocuments, APickedMegabytePdfUploadsUnderTheSuppliersFolderAndItsFileGoesOnlyOnceTheKeyIsSaved)
{
    // The header takes the first 9 bytes; after it every 97th byte is random, so a chunk lost,
    // repeated or swapped on the way shows up when the stored body is compared.
    QByteArray pdf = "%PDF-1.4\n" + QByteArray(1024 * 1024, '\0');
    for (qsizetype i = 9; i < pdf.size(); i += 97)
        pdf[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));
    picker->next = PickedFile{fileOf(pdf, "licence.PDF"), QStringLiteral("licence.PDF"), std::nullopt};
    const std::optional<QJsonObject> media = test::runTask(service().pickFile(QStringLiteral("sup1")));
    ASSERT_TRUE(media);
    EXPECT_EQ(media->value("kind").toString(), QStringLiteral("attachment"));
    EXPECT_EQ(media->value("mimeType").toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(media->value("sizeBytes").toInteger(), pdf.size());
    const QString local = media->value("localPath").toString();
    EXPECT_TRUE(local.startsWith(QDir(documentsFolder.path()).filePath("food_safety_media/supplier_sup1/")));
    // The extension is lowered from .PDF, while the name as picked is kept in the media's
    // filename, checked further down.
    EXPECT_TRUE(local.endsWith(QStringLiteral(".pdf")));
    withDocument("sup1", *media);

    // The file goes up, but the supplier cannot be saved: the file stays for the next try.
    till->container->read(currentUserIdProvider.notifier()).set(std::nullopt);
    EXPECT_ANY_THROW(test::runTask(service().uploadPending(QStringLiteral("sup1"))));
    // The key is the file's path below food_safety_media: the supplier's folder, a slash and the
    // local file name.
    const QString key = QStringLiteral("supplier_sup1/") + QFileInfo(local).fileName();
    EXPECT_TRUE(bucket.exists(key));
    EXPECT_TRUE(QFile::exists(local));
    EXPECT_TRUE(stored("sup1").isPending());

    till->container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
    // The retry ends on the same key, since the key follows from the local file's name, so the
    // failed attempt leaves no stray object under another one.
    test::runTask(service().uploadPending(QStringLiteral("sup1")));
    const SupplierDocument uploaded = stored("sup1");
    EXPECT_EQ(uploaded.media.value("s3Key").toString(), key);
    // A key left out would read as undefined, for which isNull() is false, so localPath has to be
    // present as an explicit null.
    EXPECT_TRUE(uploaded.media.value("localPath").isNull());
    EXPECT_EQ(uploaded.media.value("filename").toString(), QStringLiteral("licence.PDF"));
    EXPECT_FALSE(QFile::exists(local));
    EXPECT_EQ(bucket.get(key).body, pdf);
    ASSERT_NO_FATAL_FAILURE(till->sendAll());
    const QJsonObject cloud = ddbToJson(*table.item("ACCOUNT#acc", "SUPPLIER#sup1"));
    EXPECT_EQ(cloud.value("docs").toArray()[0].toObject().value("media").toObject().value("s3Key").toString(), key);

    // Nothing pending: no upload and no save.
    const int changes = till->pending();
    test::runTask(service().uploadAllPending());
    EXPECT_EQ(till->pending(), changes);
}

TEST_F(SupplierDocuments, AnEditWhileFilesGoUpKeepsItsDocumentsAndTheUploadedOneGetsItsKey)
{
    const QString folder = FoodSafetyMediaService::folderPath(QStringLiteral("supplier_sup1"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Creates an empty file in the supplier's folder and returns the media of a document still to
    // go up: a null s3Key beside a localPath. The same name gives an equal object each time, so
    // the lambda serves for the expected values below as well.
    const auto pending = [&folder](const char* name) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        QFile(path).open(QIODevice::WriteOnly);
        return QJsonObject{{"kind", "attachment"}, {"s3Key", QJsonValue()}, {"localPath", path}};
    };
    Supplier supplier = withDocument("sup1", pending("licence.pdf"));
    supplier.documents.append(SupplierDocument::create("Audit", std::nullopt, pending("audit.pdf"), QStringLiteral("doc2")));
    test::runTask(till->suppliers().save(supplier));
    duringUpload = [&] {
        // Staff give the audit another file and add a certificate meanwhile.
        Supplier edited = supplier;
        edited.documents[1] = edited.documents[1].copyWith(pending("audit-new.pdf"));
        edited.documents.append(SupplierDocument::create("Cert", std::nullopt, pending("cert.pdf"), QStringLiteral("doc3")));
        // Goes straight into the till's store after uploadPending has begun with the two earlier
        // documents. The key must therefore be put into the supplier as it is stored now; saving
        // the earlier one back would drop the certificate.
        till->localSuppliers().upsert("acc", edited);
    };
    test::runTask(service().uploadPending(QStringLiteral("sup1")));

    const QList<SupplierDocument> documents = till->localSuppliers().fetchOne("acc", "sup1")->documents;
    ASSERT_EQ(documents.size(), 3);
    EXPECT_EQ(documents[0].media.value("s3Key").toString(), QStringLiteral("supplier_sup1/licence.pdf"));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("licence.pdf")));
    // The audit points to another file by now, so a key for audit.pdf must not land on it.
    EXPECT_EQ(documents[1].media, pending("audit-new.pdf"));
    EXPECT_EQ(documents[2].media, pending("cert.pdf"));
    EXPECT_TRUE(documents[1].isPending() && documents[2].isPending());
}

TEST_F(SupplierDocuments, OnlyFilesInsideTheSuppliersOwnFolderAreSent)
{
    const QString mine = FoodSafetyMediaService::folderPath(QStringLiteral("supplier_sup1"));
    const QString theirs = FoodSafetyMediaService::folderPath(QStringLiteral("supplier_sup2"));
    ASSERT_TRUE(QDir().mkpath(mine) && QDir().mkpath(theirs));
    QFile(QDir(mine).filePath("licence.pdf")).open(QIODevice::WriteOnly);
    // A file of the device elsewhere, and another supplier's file reached through "..".
    const QList<QPair<QString, QString>> documents{{"sup1", fileOf("secret", "keys.txt")},
                                                   {"sup2", theirs + QStringLiteral("/../supplier_sup1/licence.pdf")}};
    // The second path starts with sup2's folder as text, but its ".." leads into sup1's folder, so
    // comparing the start of the path as written would let it through.
    for (const auto& [id, path] : documents) {
        withDocument(id, {{"kind", "attachment"}, {"s3Key", QJsonValue()}, {"localPath", path}});
        test::runTask(service().uploadPending(id));
        // Sent a second time so that the count of log entries below can tell one entry a document
        // from one entry an attempt.
        test::runTask(service().uploadPending(id));
        EXPECT_TRUE(stored(id).isPending()) << path.toStdString();
        EXPECT_TRUE(QFile::exists(path));
    }
    test::runTask(service().uploadAllPending());
    EXPECT_TRUE(bucket.keys().isEmpty());
    // Each of the two documents is tried three times, twice above and once by uploadAllPending.
    // Logging every attempt would give 6 entries; logging once a document gives 2.
    int logged = 0;
    for (const DebugLogEntry& entry : till->container->read(debugLoggerProvider).logs())
        logged += entry.tag == QStringLiteral("Inventory") ? 1 : 0;
    EXPECT_EQ(logged, 2) << "once a document";

    // The id becomes part of a folder name and of a key, so a slash, "..", an empty id and 65
    // characters are refused with an exception, unlike a bad path, which just leaves its document
    // pending. 64 characters still pass, as the last check shows.
    for (const QString& id : {QStringLiteral("a/b"), QStringLiteral(".."), QString(), QString(65, 'x')}) {
        EXPECT_THROW(test::runTask(service().uploadPending(id)), SupplierDocumentsException) << id.toStdString();
        EXPECT_THROW(test::runTask(service().pickFile(id)), SupplierDocumentsException);
    }
    EXPECT_EQ(SupplierDocumentsService::folder(QString(64, 'x')), QStringLiteral("supplier_") + QString(64, 'x'));
}

}  // namespace
}  // namespace brelvo

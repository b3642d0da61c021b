/*
 * Drives the food-safety media service end to end and checks what it leaves on disk, in the
 * bucket, in its cache and in the JSON it returns. The service reaches its bucket, picker and
 * camera through callbacks into the fixture, so a test steers it by changing a fixture member
 * between two calls. Its coroutines are run to completion with runTask before anything is
 * inspected. Failed uploads and deletes are produced by pointing bucketName at a bucket that does
 * not exist, while the fixture's own handle still reaches the real one.
 */
#include "moto_bucket.h"
#include "run_task.h"

#include "core/storage/local_database.h"
#include "features/food_safety/services/food_safety_media_service.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The media service over a bucket of moto_server, its documents folder the test's own, its
// picker and camera giving what the test hands them.
class FoodSafetyMedia : public testing::Test {
protected:
    struct Picker : AttachmentPicker {
        QCoro::Task<std::optional<PickedFile>> pickFile(QStringList) override
        {
            // Counted before anything is returned, so a test can tell a folder refused up front
            // from one refused after the pick.
            ++asked;
            co_return next;
        }
        // Left empty, this is a pick that was cancelled.
        std::optional<PickedFile> next;
        int asked = 0;
    };
    struct Camera : PhotoCamera {
        QCoro::Task<std::optional<QString>> takePhoto() override { co_return next; }
        std::optional<QString> next;
    };

    FoodSafetyMedia() { LocalDatabase::setDocumentsDirectoryOverride(documents.path()); }
    // Runs before the members are destroyed, so the override is gone while its folder still
    // exists. Left set, it would point later tests in the same process at a deleted folder.
    ~FoodSafetyMedia() override { LocalDatabase::setDocumentsDirectoryOverride(std::nullopt); }

    // Leaving the function destroys the QFile, which flushes and closes it, so the caller gets the
    // path of a complete file. The check is an EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value.
    QString fileOf(const QString& name, const QByteArray& bytes)
    {
        const QString path = picked.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // An empty result means the pick went through, so comparing with a sentence also fails when
    // nothing was thrown. Exceptions of another type escape and fail the test.
    QString refusal(const PickedFile& file)
    {
        picker.next = file;
        try {
            test::runTask(service.pickAttachmentToLocal(QStringLiteral("entry1")));
        } catch (const FoodSafetyMediaException& refused) {
            return refused.userMessage();
        }
        return {};
    }

    QTemporaryDir documents;
    QTemporaryDir picked;
    test::MotoBucket bucket;
    // Kept apart from the bucket so that a test can redirect the service alone. It must stay
    // declared after the bucket, whose name it copies.
    QString bucketName = bucket.name();
    Picker picker;
    Camera camera;
    // The callbacks read the members when they are called, not when the service is built; tests
    // that reassign bucketName halfway depend on that. Declared last, the service is also
    // destroyed before what it refers to.
    FoodSafetyMediaService service{ObjectStorage{[this] { return bucket.client(); }, [this] { return bucketName; }},
                                   [this]() -> AttachmentPicker& { return picker; },
                                   [this]() -> PhotoCamera& { return camera; }};
};

TEST_F(FoodSafetyMedia, APickedFileIsCopiedIntoTheRecordsFolderOrRefusedWithTheSentenceStaffRead)
{
    // Nothing has been put in the picker yet, so this is a cancelled pick: an empty result, not an
    // exception.
    EXPECT_EQ(test::runTask(service.pickAttachmentToLocal(QStringLiteral("entry1"))), std::nullopt);
    EXPECT_EQ(refusal({std::nullopt, QStringLiteral("x.pdf"), std::nullopt}),
              QStringLiteral("Could not read the selected file."));
    EXPECT_EQ(refusal({fileOf("tool.exe", "MZ"), QStringLiteral("tool.exe"), std::nullopt}),
              QStringLiteral("Unsupported file type \".exe\"."));
    // Without a dot in the name there is no extension to quote, so the sentence is the shorter
    // one.
    EXPECT_EQ(refusal({fileOf("README", "text"), QStringLiteral("README"), std::nullopt}),
              QStringLiteral("Unsupported file type."));
    // The extension is acceptable here, but no file was written at that path.
    EXPECT_EQ(refusal({picked.filePath("gone.pdf"), QStringLiteral("gone.pdf"), std::nullopt}),
              QStringLiteral("Could not read the selected file."));
    // One byte over the limit is refused, and the pick further down of exactly the limit is
    // accepted: the limit is inclusive.
    EXPECT_EQ(refusal({fileOf("big.pdf", QByteArray(FoodSafetyMediaService::maxAttachmentBytes + 1, 'x')),
                       QStringLiteral("big.pdf"), std::nullopt}),
              QStringLiteral("File is too large (max 25 MB)."));

    const QByteArray largest(FoodSafetyMediaService::maxAttachmentBytes, 'x');
    // The upper-case extension passes the type check. The copy ends in a lower-case .pdf, while
    // the filename in the record keeps the spelling staff know.
    picker.next = PickedFile{fileOf("SCAN.PDF", largest), QStringLiteral("SCAN.PDF"), std::nullopt};
    const std::optional<QJsonObject> media = test::runTask(service.pickAttachmentToLocal(QStringLiteral("entry1")));
    ASSERT_TRUE(media);
    const QString copy = media->value("localPath").toString();
    EXPECT_EQ(QFileInfo(copy).dir().path(), QDir(documents.path()).filePath("food_safety_media/entry1"));
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".pdf")));
    // The copy does not take its name from SCAN.PDF: its base name has 21 characters before the
    // extension.
    EXPECT_EQ(QFileInfo(copy).completeBaseName().size(), 21);
    EXPECT_EQ(QFileInfo(copy).size(), largest.size());
    // A null s3Key together with a localPath marks an item still waiting for upload.
    EXPECT_EQ(*media, (QJsonObject{{"kind", "attachment"}, {"s3Key", QJsonValue()}, {"localPath", copy},
                                   {"filename", "SCAN.PDF"}, {"mimeType", "application/pdf"},
                                   {"sizeBytes", largest.size()}}));

    // A folder name that could reach elsewhere is refused before anything is picked.
    const int asked = picker.asked;
    for (const QString& folder : {QStringLiteral("../x"), QStringLiteral("a/b"), QString()})
        EXPECT_THROW(test::runTask(service.pickAttachmentToLocal(folder)), FoodSafetyMediaException);
    // Two dots contain no slash, so looking for separators alone would let this through. The
    // refusal comes even though there is nothing to upload.
    EXPECT_THROW(test::runTask(service.uploadPendingMedia(QStringLiteral(".."), {})), FoodSafetyMediaException);
    EXPECT_EQ(picker.asked, asked);
}

TEST_F(FoodSafetyMedia, APhotoIsKeptCompressedWithItsThumbnailInTheMap)
{
    EXPECT_EQ(test::runTask(service.captureToLocal(QStringLiteral("supplier_s1"))), std::nullopt);
    // Larger than what is kept: 3000 pixels wide becomes 2000, a scale of two thirds.
    QImage photo(3000, 2000, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    const QString taken = picked.filePath("camera.jpg");
    ASSERT_TRUE(photo.save(taken, "JPEG"));
    camera.next = taken;
    const std::optional<QJsonObject> media = test::runTask(service.captureToLocal(QStringLiteral("supplier_s1")));
    ASSERT_TRUE(media);
    EXPECT_TRUE(media->value("s3Key").isNull());
    // The thumbnail travels inside the record as a data URI, so it needs no file of its own.
    EXPECT_TRUE(media->value("thumbnail").toString().startsWith(QStringLiteral("data:image/jpeg;base64,")));
    const QString evidence = media->value("localPath").toString();
    EXPECT_TRUE(evidence.endsWith(QStringLiteral("_evidence.jpg")));
    const QImage kept(evidence);
    EXPECT_EQ(kept.width(), 2000);
    EXPECT_TRUE(QFile::exists(taken)) << "the camera's own file is left to it";
    EXPECT_EQ(QDir(QFileInfo(evidence).dir()).entryList(QDir::Files).size(), 1) << "no thumbnail file stays";
}

TEST_F(FoodSafetyMedia, PendingMediaAreUploadedUnderTheFolderAndTheirFilesAreLeftForTheCaller)
{
    const QString folder = FoodSafetyMediaService::folderPath(QStringLiteral("entry1"));
    // QFile does not create missing folders, so this has to come before the files are written.
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto local = [&folder](const char* name, const QByteArray& bytes) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    };
    const QString photo = local("a_evidence.jpg", "jpeg bytes");
    const QString sheet = local("b.csv", "a,b\n");
    // An item that already has its key and no local file, which the upload must hand back
    // unchanged, as it must the bare number beside it.
    const QJsonObject sent{{"s3Key", "entry1/old.jpg"}, {"localPath", QJsonValue()}};
    const QJsonArray unchanged{sent, 3};
    // One value for each path through the upload: a pending item at the top level, one inside a
    // list next to plain text, one whose file is missing, a list with nothing pending, and a plain
    // number.
    const QJsonObject values{
        {"photo", QJsonObject{{"s3Key", QJsonValue()}, {"thumbnail", "t"}, {"localPath", photo}}},
        {"files", QJsonArray{QJsonObject{{"kind", "attachment"}, {"s3Key", QJsonValue()}, {"localPath", sheet},
                                         {"mimeType", "text/csv"}},
                             "note"}},
        {"gone", QJsonObject{{"s3Key", QJsonValue()}, {"localPath", QDir(folder).filePath("gone.jpg")}}},
        {"done", unchanged},
        {"temp", 4.5}};
    const QJsonObject after = test::runTask(service.uploadPendingMedia(QStringLiteral("entry1"), values));

    // The key is the folder name, a slash and the file's own name. Only s3Key and localPath
    // change; the thumbnail stays.
    EXPECT_EQ(after.value("photo").toObject(),
              (QJsonObject{{"s3Key", "entry1/a_evidence.jpg"}, {"thumbnail", "t"}, {"localPath", QJsonValue()}}));
    const QJsonArray files = after.value("files").toArray();
    EXPECT_EQ(files[0].toObject().value("s3Key").toString(), QStringLiteral("entry1/b.csv"));
    EXPECT_EQ(files[1].toString(), QStringLiteral("note"));
    // A missing file does not stop the other uploads; its item comes back without a key.
    EXPECT_EQ(after.value("gone"), values.value("gone"));
    EXPECT_EQ(after.value("done").toArray(), unchanged);
    EXPECT_EQ(after.value("temp").toDouble(), 4.5);
    EXPECT_EQ(bucket.get("entry1/a_evidence.jpg").body, QByteArray("jpeg bytes"));
    EXPECT_EQ(bucket.get("entry1/b.csv").header("Content-Type"), QByteArray("text/csv"));
    EXPECT_TRUE(QFile::exists(photo) && QFile::exists(sheet));

    // Without a bucket the upload fails and the item stays as it was, to be tried again.
    bucketName = QStringLiteral("brelvo-no-such-bucket");
    // The first input is used again, because in the returned map the photo already has its key and
    // would not be pending.
    const QJsonObject again = test::runTask(service.uploadPendingMedia(QStringLiteral("entry1"), values));
    EXPECT_EQ(again.value("photo"), values.value("photo"));
}

TEST_F(FoodSafetyMedia, FetchedObjectsAreCachedUpTo32MiBAndDeletesNeverFail)
{
    // Exactly the limit, so this object fits in the cache only when nothing else is there.
    const QByteArray largest(FoodSafetyMediaService::cacheLimitBytes, 'a');
    bucket.put("e1/big.jpg", largest);
    bucket.put("e1/bigger.jpg", largest + "b");
    bucket.put("e1/small.jpg", "small");
    EXPECT_EQ(test::runTask(service.fetchBytes("e1/small.jpg")), QByteArray("small"));
    EXPECT_EQ(test::runTask(service.fetchBytes("e1/bigger.jpg")).size(), largest.size() + 1);
    EXPECT_FALSE(service.isCached("e1/bigger.jpg")) << "one byte over the limit is never cached";
    // The 5 bytes of small.jpg plus this object exceed the limit, so the older entry has to go.
    EXPECT_EQ(test::runTask(service.fetchBytes("e1/big.jpg")).size(), largest.size());
    EXPECT_TRUE(service.isCached("e1/big.jpg"));
    EXPECT_FALSE(service.isCached("e1/small.jpg")) << "the least recently used went";
    EXPECT_EQ(service.cachedBytes(), largest.size());
    // With false as the second argument the bytes are fetched but not added to the cache.
    EXPECT_EQ(test::runTask(service.fetchBytes("e1/small.jpg", false)), QByteArray("small"));
    EXPECT_FALSE(service.isCached("e1/small.jpg"));

    // A delete the bucket refuses still removes the file and keeps the cached bytes.
    const QString folder = FoodSafetyMediaService::folderPath("e1");
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath("big.jpg");
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    bucketName = QStringLiteral("brelvo-no-such-bucket");
    test::runTask(service.deletePhoto("e1", QJsonObject{{"s3Key", "e1/big.jpg"}, {"localPath", file}}));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(service.isCached("e1/big.jpg"));
    // With the real name back, the same delete reaches the object, and only then do the cached
    // bytes go too.
    bucketName = bucket.name();
    test::runTask(service.deletePhoto("e1", QJsonObject{{"s3Key", "e1/big.jpg"}, {"localPath", QJsonValue()}}));
    EXPECT_FALSE(bucket.exists("e1/big.jpg"));
    EXPECT_FALSE(service.isCached("e1/big.jpg"));

    // Only a plain folder name is ever deleted.
    const QString keep = QDir(documents.path()).filePath("keep.db");
    QFile(keep).open(QIODevice::WriteOnly);
    // Under the media folder, two dots would mean the documents folder, which holds keep.db, and
    // an empty name the parent of the e1 folder. The two existence checks below cover those cases.
    for (const QString& name : {QStringLiteral(".."), QString(), QStringLiteral("../e1")})
        service.deleteEntryLocalMedia(name);
    EXPECT_TRUE(QFile::exists(keep) && QDir(folder).exists());
    service.deleteEntryLocalMedia("e1");
    EXPECT_FALSE(QDir(folder).exists());
}

}  // namespace
}  // namespace brelvo

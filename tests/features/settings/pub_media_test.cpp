/*
 * Runs the image service against a bucket on moto_server: the keys uploads get, deletes confined
 * to one site, the re-encoding of picked covers, and the moment a replaced cover is dropped.
 * PubMediaTest holds the bucket, a clock that tests move by hand, and a service that reaches both
 * through lambdas. CategoryCoverTest adds a scripted picker behind a container. CategoryImageTest
 * adds a stored site whose table writes pass through a relay, so a test can look at the bucket
 * during a write or refuse it. The lambdas capture the fixture, so members are declared before the
 * ones that use them.
 */
#include "features/settings/site_cloud.h"
#include "exif_jpeg.h"
#include "moto_bucket.h"
#include "peers.h"
#include "run_task.h"
#include "session/session_fixture.h"

#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "base/di/provider_container.h"
#include "features/settings/services/pub_media_service.h"
#include "features/settings/services/site_service.h"
#include "features/settings/ui/desktop_image_picker.h"
#include "utils/http_client.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// A bucket of its own on moto_server, and the media service over it.
class PubMediaTest : public ::testing::Test {
protected:
    std::unique_ptr<S3Client> client() const { return moto.client(clock); }
    HttpResponse head(const QString& key) const { return moto.get(key, "HEAD"); }
    bool exists(const QString& key) const { return moto.exists(key); }
    void put(const QString& key) const { test::runTask(client()->putObject(bucket, key, "jpeg", "image/jpeg")); }

    // The order matters: bucket takes its name from moto, and media holds lambdas over moto and
    // bucket as well as the clock, so it comes last and is destroyed first.
    test::MotoBucket moto{"brelvo-media"};
    QString bucket = moto.name();
    // Mutable so that the const helpers can hand it on as a non-const object. The milliseconds end
    // in 123, which the expected keys repeat.
    mutable test::FakeClock clock{QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC)};
    PubMediaService media{[this] { return client(); }, [this] { return bucket; }, clock};
};

TEST_F(PubMediaTest, UploadsUnderTheSitesFolderAsEncryptedJpeg)
{
    // The bytes are no decodable picture, so this passes only while uploadJpeg stores what it is
    // given without re-encoding it. The key is the base, a dash, the clock's milliseconds and
    // ".jpg".
    const QString key = test::runTask(media.uploadJpeg("\xFF\xD8 not really a photo", logoKeyBase("s1")));
    EXPECT_EQ(key, "site/s1/logo-1767225600123.jpg");
    const HttpResponse stored = head(key);
    ASSERT_EQ(stored.status, 200);
    EXPECT_EQ(stored.header("Content-Type"), "image/jpeg");
    EXPECT_EQ(stored.header("x-amz-server-side-encryption"), "AES256");
    // One millisecond takes the number in the key from ...123 to ...124, which shows that the name
    // is made from the clock at each upload.
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(test::runTask(media.uploadJpeg("x", heroKeyBase("s1"))), "site/s1/hero-1767225600124.jpg");
}

TEST_F(PubMediaTest, DeletesOnlyImagesOfTheSiteItIsGiven)
{
    put("site/abc/logo-1.jpg");
    put("site/s2/logo-1.jpg");
    put("site/s1/logo-1.jpg");
    // Four refusals: a site id that merely starts with the folder's name, a path that climbs from
    // s1 into s2, an empty path segment, and an empty site id. Each must also return normally,
    // because runTask rethrows and an exception would fail the test.
    test::runTask(media.deleteQuietly("site/abc/logo-1.jpg", "abcd"));
    test::runTask(media.deleteQuietly("site/s1/../s2/logo-1.jpg", "s1"));
    test::runTask(media.deleteQuietly("site/s1//logo-1.jpg", "s1"));
    test::runTask(media.deleteQuietly("site/s1/logo-1.jpg", ""));
    EXPECT_TRUE(exists("site/abc/logo-1.jpg"));
    EXPECT_TRUE(exists("site/s2/logo-1.jpg"));
    EXPECT_TRUE(exists("site/s1/logo-1.jpg"));
    // The same key goes once the right id comes with it, so the objects above survived because of
    // the check and not because deleting does nothing.
    test::runTask(media.deleteQuietly("site/s1/logo-1.jpg", "s1"));
    EXPECT_FALSE(exists("site/s1/logo-1.jpg"));
    // Failures are swallowed: a missing bucket setting, a missing object.
    PubMediaService unset{[this] { return client(); }, []() -> QString { throw std::runtime_error("no bucket"); }, clock};
    test::runTask(unset.deleteQuietly("site/s1/logo-1.jpg", "s1"));
    test::runTask(media.deleteQuietly("site/s1/never-there.jpg", "s1"));
}

TEST_F(PubMediaTest, TheClientRefusesAKeyItCannotSendAsGiven)
{
    // Collapsed, this key would be "site/s2/logo-1.jpg", another site's object. The client has to
    // throw before it sends anything, and the lookup below confirms that no such object appeared.
    EXPECT_THROW(test::runTask(client()->putObject(bucket, "site/s1/../s2/logo-1.jpg", "x", "image/jpeg")),
                 std::invalid_argument);
    EXPECT_THROW(test::runTask(client()->deleteObject(bucket, "site/./s2/logo-1.jpg")), std::invalid_argument);
    EXPECT_FALSE(exists("site/s2/logo-1.jpg"));
    put("site/s1/a b+c.jpg");   // encoded once, signed as sent
    // The listing shows the key as the server holds it. Had the client encoded it twice, the
    // server would decode it once and list "a%20b%2Bc.jpg" instead.
    QNetworkRequest list = moto.request();
    QUrl url = list.url();
    url.setQuery("prefix=site/s1/");
    list.setUrl(url);
    EXPECT_TRUE(test::sendBlocking(list, "GET").body.contains("<Key>site/s1/a b+c.jpg</Key>"));
}

TEST_F(PubMediaTest, TheClientStoresUserMetadataAndSendsTextBeyondAsciiAsAnEncodedWord)
{
    // Metadata travels as x-amz-meta- headers, whose names ignore case, so "siteName" is looked up
    // below as "sitename". The ASCII value is expected back unchanged, the accented one encoded.
    test::runTask(client()->putObject(bucket, "b.json", "{}", "application/json", {},
                                      {{"siteName", QStringLiteral("Caf\u00e9 Kereru")}, {"recordCount", "77"}}));
    const HttpResponse stored = head("b.json");
    EXPECT_EQ(stored.header("x-amz-meta-recordcount"), "77");
    const QByteArray name = stored.header("x-amz-meta-sitename");
    ASSERT_TRUE(name.startsWith("=?UTF-8?B?") && name.endsWith("?=")) << name.constData();
    // The prefix "=?UTF-8?B?" is 10 characters and the closing "?=" is 2, hence size minus 12. The
    // name is 12 bytes in UTF-8, so its base64 is 16 characters and the whole header value 28.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(name.mid(10, name.size() - 12))),
              QStringLiteral("Caf\u00e9 Kereru"));
}

// Hands back one file, or nothing when the user cancels.
class OneFilePicker : public ImagePicker {
public:
    // Reads path at each call, so a test can change the answer between two picks, and ignores the
    // source.
    QCoro::Task<std::optional<QString>> pickImage(ImageSource) override { co_return std::optional<QString>(path); }
    std::optional<QString> path;
};

// Covers picked through the picker the container binds, as the app binds its file dialog.
class CategoryCoverTest : public PubMediaTest {
protected:
    std::shared_ptr<OneFilePicker> picker = std::make_shared<OneFilePicker>();
    // The cast gives the override the interface type that the provider serves, while the fixture
    // keeps the concrete picker to set its path.
    ProviderContainer container{{imagePickerProvider.overrideWithValue(std::static_pointer_cast<ImagePicker>(picker))}};
    // Unlike media in the base class, this service gets a fourth argument, a way to reach the
    // picker. It goes through the container, which therefore has to be declared first.
    PubMediaService picking{[this] { return client(); }, [this] { return bucket; }, clock,
                            [this]() -> ImagePicker& { return container.read(imagePickerProvider); }};
    QTemporaryDir folder;
    // Counts the calls of the callback that pickCover passes in: none when the user cancels, one
    // for a cover that uploads.
    int picked = 0;

    std::optional<QString> pickCover()
    {
        return test::runTask(picking.pickAndUploadCategoryCover("c1", [this] { ++picked; }, "s1", ImageSource::gallery));
    }
    // The stored object's pixel size.
    QSize storedSize(const QString& key) const
    {
        QBuffer body;
        body.setData(moto.get(key).body);
        body.open(QIODevice::ReadOnly);
        // size() comes from the picture's header without decoding the pixels. The buffer is
        // declared before the reader and so outlives it.
        return QImageReader(&body).size();
    }
    // Files of the covers' own name left in the app's cache folder.
    QStringList leftInCache() const
    {
        // The trailing wildcard catches names with anything added after the category id.
        // QDir::System also lists entries such as broken links, which QDir::Files alone passes
        // over.
        return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
            .entryList({"pub_site_s1_category_c1*"}, QDir::Files | QDir::System);
    }
};

TEST_F(CategoryCoverTest, ACoverIsReencodedUploadedAndItsTemporaryFileRemoved)
{
    // path is still empty here, which the picker reports as a cancelled pick.
    EXPECT_EQ(pickCover(), std::nullopt);
    EXPECT_EQ(picked, 0);

    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    picker->path = folder.filePath("photo.png");
    ASSERT_TRUE(photo.save(*picker->path));
    const std::optional<QString> key = pickCover();
    EXPECT_EQ(key, "site/s1/category/c1-1767225600123.jpg");
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(head(*key).header("Content-Type"), "image/jpeg");
    EXPECT_EQ(storedSize(*key), QSize(40, 30));   // never enlarged
    EXPECT_TRUE(leftInCache().isEmpty());

    // A path to no file makes both entry points throw, the plain pick as well as the cover upload.
    picker->path = folder.filePath("missing.jpg");
    EXPECT_THROW(test::runTask(picking.pickImageBytes(ImageSource::camera)), PubMediaException);
    EXPECT_THROW(pickCover(), PubMediaException);
    picker->path = folder.filePath("photo.png");
    // Twenty bytes keep the 8-byte PNG signature but cut the 25-byte header chunk short, so the
    // file exists and opens yet cannot be decoded.
    QFile::resize(*picker->path, 20);
    try {
        pickCover();
        ADD_FAILURE() << "a broken picture was uploaded";
    } catch (const PubMediaException& failed) {
        EXPECT_EQ(failed.userMessage(), "Compression failed");
    }
    // Checked again after the failures, since the temporary file has to go on those paths too.
    EXPECT_TRUE(leftInCache().isEmpty());
}

// A phone's photo is too large for Qt to read whole; read at the size the cover needs, it uploads.
TEST_F(CategoryCoverTest, APhonesFortyEightMegapixelPhotoUploadsWithin1920By1080)
{
    picker->path = folder.filePath("phone.jpg");
    QFile file(*picker->path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::phonePhotoJpeg());
    // Closing flushes the buffered bytes to disk before the service opens the same path.
    file.close();
    const std::optional<QString> key = pickCover();
    ASSERT_TRUE(key.has_value());
    // The photo is 4:3, so the height is the limit that binds: 1080 * 4 / 3 = 1440, which is
    // within 1920.
    EXPECT_EQ(storedSize(*key), QSize(1440, 1080));
}

// The old fixed name in the shared temporary folder, planted as a link by another account: the
// upload neither writes through it nor removes it.
TEST_F(CategoryCoverTest, ALinkPlantedAtTheOldTemporaryNameIsLeftAlone)
{
    const QString planted = QDir(QDir::tempPath()).filePath("pub_site_s1_category_c1.jpg");
    const QString victim = folder.filePath("victim.txt");
    QFile target(victim);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("keep me");
    target.close();
    // Clears a link left by an earlier run, since QFile::link fails when the name is taken.
    // Removing a link leaves its target alone.
    QFile::remove(planted);
    ASSERT_TRUE(QFile::link(victim, planted));

    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    picker->path = folder.filePath("photo.png");
    ASSERT_TRUE(photo.save(*picker->path));
    EXPECT_TRUE(pickCover().has_value());

    // The link must still point at the victim, and the victim must still hold its text: the first
    // shows it was not removed or replaced, the second that nothing was written through it.
    EXPECT_EQ(QFileInfo(planted).symLinkTarget(), victim);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "keep me");
    // The shared temporary folder outlives the test, unlike the QTemporaryDir, so the link is
    // removed by hand.
    QFile::remove(planted);
}

// The app's own picker: a file dialog over every format Qt reads, answered here for the user.
TEST(DesktopImagePicker, OffersTheFormatsQtReadsAndAnswersThePickedFileOrNothing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("cover.png");
    QImage photo(8, 6, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(path));
    QStringList filters;
    // The picker calls this hook with its dialog before the user would answer it. The non-native
    // dialog is a Qt widget, so the test can select a file and close it from code.
    DesktopImagePicker picker([&](QFileDialog& dialog) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        filters = dialog.nameFilters();
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        // The zero timer fires once the event loop runs, after the hook has returned. With the
        // dialog as its context, it cannot fire on a dialog that is already destroyed.
        QTimer::singleShot(0, &dialog, [&dialog, path] {
            dialog.selectFile(path);
            // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the
            // call through the base still runs the file dialog's own version.
            static_cast<QDialog&>(dialog).accept();   // as the dialog's own Open button does
        });
    });
    EXPECT_EQ(test::runTask(picker.pickImage(ImageSource::gallery)), path);
    ASSERT_EQ(filters.size(), 1);
    for (const char* pattern : {"*.jpg", "*.jpeg", "*.png"})
        EXPECT_TRUE(filters[0].contains(pattern)) << filters[0].toStdString();

    // As the app's own event loop does between two picks: the answered dialog is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DesktopImagePicker cancelled([](QFileDialog& dialog) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
    });
    EXPECT_EQ(test::runTask(cancelled.pickImage(ImageSource::camera)), std::nullopt);
}

// Category covers: the replaced image goes only once the change is stored.
class CategoryImageTest : public PubMediaTest {
protected:
    // Site s1 starts with category c1 showing c1-1.jpg, and both that image and its replacement
    // c1-2.jpg are in the bucket. Clock and media are lent by address, so they have to outlive the
    // container.
    CategoryImageTest()
    {
        Site site = SiteRemoteRepository::fromDdb(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 1));
        Category drinks{.id = "c1", .name = "Drinks"};
        drinks.imgKey = "site/s1/category/c1-1.jpg";
        site.categories = {drinks};
        cloud.seed(SiteRemoteRepository::toDdb(site));
        // Reads the site back from the table, so the providers below hand out what is stored and
        // not the object built above.
        held = cloud.stored("a1", "s1");
        put(*drinks.imgKey);
        put("site/s1/category/c1-2.jpg");
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(test::lent(static_cast<Clock*>(&cloud.clock))),
            siteRemoteRepositoryProvider.overrideWithValue(cloud.sites),
            pubMediaServiceProvider.overrideWithValue(test::lent(&media)),
            currentSiteStreamProvider.overrideWith([this](Ref&, StreamSink<std::optional<Site>> sink) -> QCoro::Task<void> {
                sink.add(held);
                co_return;
            }),
            currentSiteProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::optional<Site>(held); }),
        });
        // The subscription is kept for the fixture's whole life, and the wait lets the coroutine
        // deliver the site before a test calls the service.
        kept = container->listen(currentSiteProvider, [](const auto&) {});
        test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); });
    }
    SiteService& service() { return container->read(siteServiceProvider); }

    test::SiteCloud cloud;
    std::optional<Site> held;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription kept;
};

TEST_F(CategoryImageTest, AReplacedImageGoesAfterTheWriteAndAnUnchangedOneStays)
{
    std::vector<bool> oldImageAtPut;
    // Notes, at the moment each PutItem passes, whether the old image still exists. Returning
    // nullopt lets the request go on to the table.
    cloud.relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (request.header("X-Amz-Target").endsWith(".PutItem"))
            oldImageAtPut.push_back(exists("site/s1/category/c1-1.jpg"));
        return std::nullopt;
    });
    test::runTask(service().setCategoryImage("c1", QString("site/s1/category/c1-1.jpg")));
    EXPECT_TRUE(exists("site/s1/category/c1-1.jpg"));
    // Setting the key that is already there still writes the site and raises its version, but the
    // image it names must not be deleted as a replaced one.
    EXPECT_EQ(cloud.stored("a1", "s1")->ver, 2);

    test::runTask(service().setCategoryImage("c1", QString("site/s1/category/c1-2.jpg")));
    EXPECT_EQ(cloud.stored("a1", "s1")->categories[0].imgKey, "site/s1/category/c1-2.jpg");
    // Two entries mean one put per call, and both being true means the old image was still there
    // when the second write, the one that replaced it, was sent.
    EXPECT_EQ(oldImageAtPut, (std::vector<bool>{true, true}));
    EXPECT_FALSE(exists("site/s1/category/c1-1.jpg"));
    EXPECT_TRUE(exists("site/s1/category/c1-2.jpg"));
}

TEST_F(CategoryImageTest, AFailedWriteRemovesNoImage)
{
    cloud.relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".PutItem"))
            return std::nullopt;
        return test::HttpRelay::Answer{400, R"({"__type":"com.amazonaws#ValidationException","message":"refused"})", "application/x-amz-json-1.0", false};
    });
    // nullopt takes the image off the category. The write is refused, so the stored site still
    // points at c1-1.jpg and the file has to stay.
    EXPECT_THROW(test::runTask(service().setCategoryImage("c1", std::nullopt)), DynamoException);
    EXPECT_TRUE(exists("site/s1/category/c1-1.jpg"));
}

}  // namespace

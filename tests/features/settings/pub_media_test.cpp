#include "features/settings/site_cloud.h"
#include "moto_bucket.h"
#include "peers.h"
#include "run_task.h"
#include "session/session_fixture.h"

#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "base/di/provider_container.h"
#include "features/settings/services/pub_media_service.h"
#include "features/settings/services/site_service.h"
#include "utils/http_client.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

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

    test::MotoBucket moto{"brelvo-media"};
    QString bucket = moto.name();
    mutable test::FakeClock clock{QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC)};
    PubMediaService media{[this] { return client(); }, [this] { return bucket; }, clock};
};

TEST_F(PubMediaTest, UploadsUnderTheSitesFolderAsEncryptedJpeg)
{
    const QString key = test::runTask(media.uploadJpeg("\xFF\xD8 not really a photo", logoKeyBase("s1")));
    EXPECT_EQ(key, "site/s1/logo-1767225600123.jpg");
    const HttpResponse stored = head(key);
    ASSERT_EQ(stored.status, 200);
    EXPECT_EQ(stored.header("Content-Type"), "image/jpeg");
    EXPECT_EQ(stored.header("x-amz-server-side-encryption"), "AES256");
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(test::runTask(media.uploadJpeg("x", heroKeyBase("s1"))), "site/s1/hero-1767225600124.jpg");
}

TEST_F(PubMediaTest, DeletesOnlyImagesOfTheSiteItIsGiven)
{
    put("site/abc/logo-1.jpg");
    put("site/s2/logo-1.jpg");
    put("site/s1/logo-1.jpg");
    test::runTask(media.deleteQuietly("site/abc/logo-1.jpg", "abcd"));
    test::runTask(media.deleteQuietly("site/s1/../s2/logo-1.jpg", "s1"));
    test::runTask(media.deleteQuietly("site/s1//logo-1.jpg", "s1"));
    test::runTask(media.deleteQuietly("site/s1/logo-1.jpg", ""));
    EXPECT_TRUE(exists("site/abc/logo-1.jpg"));
    EXPECT_TRUE(exists("site/s2/logo-1.jpg"));
    EXPECT_TRUE(exists("site/s1/logo-1.jpg"));
    test::runTask(media.deleteQuietly("site/s1/logo-1.jpg", "s1"));
    EXPECT_FALSE(exists("site/s1/logo-1.jpg"));
    // Failures are swallowed: a missing bucket setting, a missing object.
    PubMediaService unset{[this] { return client(); }, []() -> QString { throw std::runtime_error("no bucket"); }, clock};
    test::runTask(unset.deleteQuietly("site/s1/logo-1.jpg", "s1"));
    test::runTask(media.deleteQuietly("site/s1/never-there.jpg", "s1"));
}

TEST_F(PubMediaTest, TheClientRefusesAKeyItCannotSendAsGiven)
{
    EXPECT_THROW(test::runTask(client()->putObject(bucket, "site/s1/../s2/logo-1.jpg", "x", "image/jpeg")),
                 std::invalid_argument);
    EXPECT_THROW(test::runTask(client()->deleteObject(bucket, "site/./s2/logo-1.jpg")), std::invalid_argument);
    EXPECT_FALSE(exists("site/s2/logo-1.jpg"));
    put("site/s1/a b+c.jpg");   // encoded once, signed as sent
    QNetworkRequest list = moto.request();
    QUrl url = list.url();
    url.setQuery("prefix=site/s1/");
    list.setUrl(url);
    EXPECT_TRUE(test::sendBlocking(list, "GET").body.contains("<Key>site/s1/a b+c.jpg</Key>"));
}

TEST_F(PubMediaTest, TheClientStoresUserMetadataAndSendsTextBeyondAsciiAsAnEncodedWord)
{
    test::runTask(client()->putObject(bucket, "b.json", "{}", "application/json", {},
                                      {{"siteName", QStringLiteral("Caf\u00e9 Kereru")}, {"recordCount", "77"}}));
    const HttpResponse stored = head("b.json");
    EXPECT_EQ(stored.header("x-amz-meta-recordcount"), "77");
    const QByteArray name = stored.header("x-amz-meta-sitename");
    ASSERT_TRUE(name.startsWith("=?UTF-8?B?") && name.endsWith("?=")) << name.constData();
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(name.mid(10, name.size() - 12))),
              QStringLiteral("Caf\u00e9 Kereru"));
}

// Hands back one file, or nothing when the user cancels.
class OneFilePicker : public ImagePicker {
public:
    QCoro::Task<std::optional<QString>> pickImage(ImageSource) override { co_return std::optional<QString>(path); }
    std::optional<QString> path;
};

TEST_F(PubMediaTest, ACategoryCoverIsReencodedUploadedAndItsTemporaryFileRemoved)
{
    QTemporaryDir folder;
    OneFilePicker picker;
    PubMediaService picking{[this] { return client(); }, [this] { return bucket; }, clock,
                            [&picker]() -> ImagePicker& { return picker; }};
    int picked = 0;
    EXPECT_EQ(test::runTask(picking.pickAndUploadCategoryCover("c1", [&] { ++picked; }, "s1", ImageSource::gallery)),
              std::nullopt);
    EXPECT_EQ(picked, 0);

    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    picker.path = folder.filePath("photo.png");
    ASSERT_TRUE(photo.save(*picker.path));
    const std::optional<QString> key =
        test::runTask(picking.pickAndUploadCategoryCover("c1", [&] { ++picked; }, "s1", ImageSource::gallery));
    EXPECT_EQ(key, "site/s1/category/c1-1767225600123.jpg");
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(head(*key).header("Content-Type"), "image/jpeg");
    EXPECT_FALSE(QFile::exists(QDir(QDir::tempPath()).filePath("pub_site_s1_category_c1.jpg")));

    picker.path = folder.filePath("missing.jpg");
    EXPECT_THROW(test::runTask(picking.pickImageBytes(ImageSource::camera)), PubMediaException);
    EXPECT_THROW(test::runTask(picking.pickAndUploadCategoryCover("c1", {}, "s1", ImageSource::camera)), PubMediaException);
}

// Category covers: the replaced image goes only once the change is stored.
class CategoryImageTest : public PubMediaTest {
protected:
    CategoryImageTest()
    {
        Site site = SiteRemoteRepository::fromDdb(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 1));
        Category drinks{.id = "c1", .name = "Drinks"};
        drinks.imgKey = "site/s1/category/c1-1.jpg";
        site.categories = {drinks};
        cloud.seed(SiteRemoteRepository::toDdb(site));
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
    cloud.relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (request.header("X-Amz-Target").endsWith(".PutItem"))
            oldImageAtPut.push_back(exists("site/s1/category/c1-1.jpg"));
        return std::nullopt;
    });
    test::runTask(service().setCategoryImage("c1", QString("site/s1/category/c1-1.jpg")));
    EXPECT_TRUE(exists("site/s1/category/c1-1.jpg"));
    EXPECT_EQ(cloud.stored("a1", "s1")->ver, 2);

    test::runTask(service().setCategoryImage("c1", QString("site/s1/category/c1-2.jpg")));
    EXPECT_EQ(cloud.stored("a1", "s1")->categories[0].imgKey, "site/s1/category/c1-2.jpg");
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
    EXPECT_THROW(test::runTask(service().setCategoryImage("c1", std::nullopt)), DynamoException);
    EXPECT_TRUE(exists("site/s1/category/c1-1.jpg"));
}

}  // namespace

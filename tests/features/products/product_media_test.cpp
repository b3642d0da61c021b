/*
 * Runs ProductMediaService against a test bucket and follows a photo from private original to
 * cached bytes, published web rendition and the picture shown by ProductImage. The fixture lends
 * one service its bucket, clock, random source and client opener, and the counter in that opener
 * tells whether a call used the cache or went to storage. The clock stands still, so the published
 * key names can be compared exactly. Storage calls are tasks, driven to their end by runTask,
 * while the widget's fetches are awaited with waitUntil.
 */
#include "artifacts.h"
#include "exif_jpeg.h"
#include "moto_bucket.h"
#include "run_task.h"

#include "session/session_fixture.h"

#include "base/di/provider_container.h"
#include "common_widgets/product_image.h"
#include "features/products/products_module.h"
#include "features/products/services/product_media_service.h"
#include "utils/http_client.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// JPEG loses detail even at quality 90, so tests that look at pixels compare against thresholds,
// not exact colours.
QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Gives real JPEG bytes, needed wherever a photo is decoded. Tests that only move bytes around
// store plain text instead.
QByteArray plainPhoto(int width = 40, int height = 30)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return jpegOf(image);
}

// Counts the storage clients opened, so a test sees which calls reached the bucket.
class ProductMediaTest : public ::testing::Test {
protected:
    std::unique_ptr<S3Client> open()
    {
        ++opened;
        return bucket.client(clock);
    }

    // Members are built in this order and destroyed in reverse. The service is handed the clock
    // and the random source, and its callbacks use the bucket and the counter, so it must stay
    // last.
    test::MotoBucket bucket{"brelvo-media"};
    // These milliseconds reappear as the ending of each key published in these tests, as in
    // IMG_1-1767225600123.jpg.
    test::FakeClock clock{QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC)};
    SeededRandomSource random{7};
    int opened = 0;
    ProductMediaService media{[this] { return open(); }, [this] { return bucket.name(); }, clock, random};
};

TEST_F(ProductMediaTest, ReadsAnObjectOnceAndKeepsNothingOfAFailedRead)
{
    bucket.put("SITE#s1/p/a.jpg", "photo bytes");
    EXPECT_EQ(test::runTask(media.fetchBytes("SITE#s1/p/a.jpg")), "photo bytes");
    EXPECT_EQ(test::runTask(media.fetchBytes("SITE#s1/p/a.jpg")), "photo bytes");
    // One client for two reads: the second was answered from the cache.
    EXPECT_EQ(opened, 1);
    EXPECT_THROW(test::runTask(media.fetchBytes("SITE#s1/p/missing.jpg")), S3Exception);
    // A failed read leaves no entry behind that a later read could take for the photo.
    EXPECT_FALSE(media.cache().contains("SITE#s1/p/missing.jpg"));

    // Deleting must clear the cached bytes along with the object, or the service would go on
    // serving a photo that is gone.
    test::runTask(media.deleteObject("SITE#s1/p/a.jpg"));
    EXPECT_FALSE(bucket.exists("SITE#s1/p/a.jpg"));
    EXPECT_FALSE(media.cache().contains("SITE#s1/p/a.jpg"));
    // The bucket name callback throws here, and the test passes simply because nothing escapes
    // runTask. Deleting is best effort, unlike reading, which lets S3Exception through.
    ProductMediaService unset{[this] { return open(); }, []() -> QString { throw std::runtime_error("no bucket"); },
                              clock};
    test::runTask(unset.deleteObject("SITE#s1/p/b.jpg"));  // swallowed
}

TEST(MediaByteCache, HoldsAtMost32MiBAndDropsTheLeastRecentlyUsed)
{
    MediaByteCache cache;
    // The limit is inclusive: an entry of exactly limitBytes fits. One byte more is refused
    // outright, without first pushing out what is already held.
    cache.put("whole", QByteArray(MediaByteCache::limitBytes, 'x'));
    EXPECT_TRUE(cache.contains("whole"));
    cache.put("over", QByteArray(MediaByteCache::limitBytes + 1, 'x'));
    EXPECT_FALSE(cache.contains("over"));
    EXPECT_TRUE(cache.contains("whole"));

    // Division rounds down, so three thirds always fit under the limit and a fourth forces exactly
    // one entry out.
    const qint64 third = MediaByteCache::limitBytes / 3;
    cache.put("a", QByteArray(third, 'a'));  // pushes the whole one out
    EXPECT_FALSE(cache.contains("whole"));
    cache.put("b", QByteArray(third, 'b'));
    cache.put("c", QByteArray(third, 'c'));
    // Despite its name, take leaves the entry in place and marks it as just used. Without this
    // call a would be the oldest and would be dropped in place of b.
    ASSERT_TRUE(cache.take("a"));  // a is now the newest, b the oldest
    cache.put("d", QByteArray(third, 'd'));
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("a"));
    EXPECT_EQ(cache.heldBytes(), 3 * third);
}

TEST_F(ProductMediaTest, CopiesAPhotoToTheTargetPrefixWithEachSegmentEncoded)
{
    try {
        test::runTask(media.copyPrivateOriginal("nofolder.jpg", "ACCOUNT#a1/"));
        // FAIL returns from the test and throws nothing, so the catch below cannot hide it.
        FAIL() << "copied";
    } catch (const ProductMediaException& error) {
        EXPECT_EQ(error.toString(), "ProductMediaException: Malformed image key: nofolder.jpg");
    }
    // A key already under the target prefix is handed back as it is. Together with the malformed
    // key above, it is settled before any client is opened, which the zero count shows.
    EXPECT_EQ(test::runTask(media.copyPrivateOriginal("ACCOUNT#a1/p/x.jpg", "ACCOUNT#a1/")), "ACCOUNT#a1/p/x.jpg");
    EXPECT_EQ(opened, 0);

    // The space and the # are the point of this key. In a URL an unencoded # starts the fragment,
    // so the storage would be asked for a cut-off name. The copy swaps only the first segment and
    // keeps the folder and file name.
    bucket.put("SITE#s1/my photos/a b#1.jpg", "original");
    EXPECT_EQ(test::runTask(media.copyPrivateOriginal("SITE#s1/my photos/a b#1.jpg", "ACCOUNT#a1/")),
              "ACCOUNT#a1/my photos/a b#1.jpg");
    EXPECT_EQ(bucket.get("ACCOUNT#a1/my photos/a b#1.jpg").body, "original");
    EXPECT_TRUE(bucket.exists("SITE#s1/my photos/a b#1.jpg"));

    // The storage failure arrives wrapped in the service's own exception, whose user message names
    // the source key.
    try {
        test::runTask(media.copyPrivateOriginal("SITE#s1/gone.jpg", "ACCOUNT#a1/"));
        FAIL() << "copied";
    } catch (const ProductMediaException& error) {
        EXPECT_TRUE(error.userMessage().startsWith("Could not copy SITE#s1/gone.jpg: "))
            << error.userMessage().toStdString();
    }
}

TEST_F(ProductMediaTest, PublishesAnUprightRenditionWithItsShortSideAt800)
{
    // Orientation 6 means the viewer must turn the image a quarter clockwise, so the 3000 by 2000
    // photo stands as 2000 by 3000. Bringing the short side to 800 scales by 0.4 and gives 800 by
    // 1200.
    QImage sideways(3000, 2000, QImage::Format_RGB32);  // red on the left, blue on the right
    sideways.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is encoded.
    QPainter(&sideways).fillRect(0, 0, 1500, 2000, Qt::red);
    bucket.put("SITE#s1/p/IMG_1.jpg", test::withOrientation6(jpegOf(sideways)));

    const QString key = test::runTask(media.publishWebRendition("SITE#s1/p/IMG_1.jpg", "p1", "s1"));
    EXPECT_EQ(key, "site/s1/product/p1/IMG_1-1767225600123.jpg");
    HttpClient http;
    const HttpResponse stored = test::runTask(http.send(bucket.request(key), "HEAD", {}, std::chrono::seconds(10)));
    EXPECT_EQ(stored.header("Content-Type"), "image/jpeg");
    EXPECT_EQ(stored.header("x-amz-server-side-encryption"), "AES256");
    QImage upright;
    ASSERT_TRUE(upright.loadFromData(bucket.get(key).body));
    EXPECT_EQ(upright.size(), QSize(800, 1200));
    // The red half now covers rows 0 to 599 and the blue half 600 to 1199, so both probes lie well
    // away from the border.
    EXPECT_GT(qRed(upright.pixel(400, 100)), 200);  // turned clockwise: the left side is on top
    EXPECT_GT(qBlue(upright.pixel(400, 1100)), 200);

    // A file name with nothing before its extension offers no image id, so the service makes one
    // of 21 characters. publishedImageId reads it back by cutting the time from the key.
    bucket.put("SITE#s1/p/.jpg", plainPhoto());
    const QString fresh = test::runTask(media.publishWebRendition("SITE#s1/p/.jpg", "p1", "s1"));
    const std::optional<QString> id = ProductMediaService::publishedImageId(fresh);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->size(), 21);

    // The object can be read but not decoded, and that too must surface as a
    // ProductMediaException.
    bucket.put("SITE#s1/p/words.jpg", "not a picture");
    EXPECT_THROW(test::runTask(media.publishWebRendition("SITE#s1/p/words.jpg", "p1", "s1")), ProductMediaException);
}

TEST(ProductMediaKeys, PrefixesAndImageIds)
{
    // The account's folder is used when there is an account id; an empty one falls back to the
    // site's folder.
    EXPECT_EQ(ProductMediaService::privatePrefix("a1", "s1"), "ACCOUNT#a1/");
    EXPECT_EQ(ProductMediaService::privatePrefix("", "s1"), "SITE#s1/");
    // Only the last extension is cut, so dots inside the id survive.
    EXPECT_EQ(ProductMediaService::sourceImageId("SITE#s1/p/abc.def.jpg"), "abc.def");
    EXPECT_EQ(ProductMediaService::sourceImageId("SITE#s1/p/.jpg"), std::nullopt);
    // The id ends at the last dash, since the id may hold dashes itself: ab-c-123 gives ab-c. A
    // key with nothing before that dash, or with no dash, has no id.
    EXPECT_EQ(ProductMediaService::publishedImageId("site/s1/product/p/ab-c-123.jpg"), "ab-c");
    EXPECT_EQ(ProductMediaService::publishedImageId("site/s1/product/p/-123.jpg"), std::nullopt);
    EXPECT_EQ(ProductMediaService::publishedImageId("site/s1/product/p/abc.jpg"), std::nullopt);
}

TEST_F(ProductMediaTest, ReconcilingReusesRenditionsAndReportsTheOnesNoLongerNeeded)
{
    bucket.put("SITE#s1/p/one.jpg", plainPhoto());
    bucket.put("SITE#s1/p/two.jpg", plainPhoto());
    const QStringList current{"site/s1/product/p1/one-5.jpg", "site/s1/product/p1/old-4.jpg"};

    // The final false keeps the product from being published: no keys come back and both current
    // renditions are reported as orphans. The thumbnail is still made anew, although the two lists
    // of sources are equal.
    const PublishedMedia hidden =
        test::runTask(media.reconcilePublished({"SITE#s1/p/one.jpg"}, {"SITE#s1/p/one.jpg"}, "p1", current, "s1",
                                               QString("data:old"), false));
    EXPECT_TRUE(hidden.keys.isEmpty());
    EXPECT_EQ(hidden.orphans, current);
    ASSERT_TRUE(hidden.thumb);
    EXPECT_TRUE(hidden.thumb->startsWith("data:image/jpeg;base64,"));

    // The rendition one-5 carries the image id of one.jpg, so it is kept under its old key instead
    // of being uploaded again.
    const PublishedMedia same = test::runTask(media.reconcilePublished({"SITE#s1/p/one.jpg"}, {"SITE#s1/p/one.jpg"},
                                                                       "p1", {current[0]}, "s1", std::nullopt, true));
    EXPECT_EQ(same.keys, QStringList{current[0]});
    EXPECT_TRUE(same.orphans.isEmpty());
    EXPECT_EQ(bucket.keys().filter("site/").size(), 0);  // nothing uploaded

    // The rendition of one.jpg has no source in the new list and becomes an orphan. A source that
    // cannot be read costs only its own rendition, not the whole call.
    const PublishedMedia replaced =
        test::runTask(media.reconcilePublished({"SITE#s1/p/two.jpg", "SITE#s1/p/missing.jpg"}, {"SITE#s1/p/one.jpg"},
                                               "p1", {current[0]}, "s1", std::nullopt, true));
    EXPECT_EQ(replaced.keys, QStringList{"site/s1/product/p1/two-1767225600123.jpg"});  // the missing one is skipped
    EXPECT_EQ(replaced.orphans, QStringList{current[0]});
    EXPECT_TRUE(bucket.exists(replaced.keys[0]));

    // With no photos left the old thumbnail is cleared. Below, a photo is listed but cannot be
    // read, and there the old thumbnail is kept.
    const PublishedMedia cleared = test::runTask(
        media.reconcilePublished({}, {"SITE#s1/p/two.jpg"}, "p1", replaced.keys, "s1", QString("data:old"), true));
    EXPECT_EQ(cleared.thumb, std::nullopt);
    EXPECT_EQ(cleared.orphans, replaced.keys);
    const PublishedMedia badThumb = test::runTask(
        media.reconcilePublished({"SITE#s1/p/missing.jpg"}, {}, "p1", {}, "s1", QString("data:kept"), false));
    EXPECT_EQ(badThumb.thumb, "data:kept");
}

TEST(ProductImageDataUri, DecodesOnlyAWellFormedBase64Address)
{
    EXPECT_EQ(ProductImage::decodeDataUri(QString("data:image/jpeg;base64,aGVsbG8=")), QByteArray("hello"));
    EXPECT_EQ(ProductImage::decodeDataUri(std::nullopt), std::nullopt);
    EXPECT_EQ(ProductImage::decodeDataUri(QString("")), std::nullopt);
    EXPECT_EQ(ProductImage::decodeDataUri(QString("no comma")), std::nullopt);
    // An address with nothing after the comma counts as no picture, not as an empty one.
    EXPECT_EQ(ProductImage::decodeDataUri(QString("data:image/jpeg;base64,")), std::nullopt);
    EXPECT_EQ(ProductImage::decodeDataUri(QString("data:x,!!not base64!!")), std::nullopt);
}

// The picture fetches through the one media service, so a second picture of a key reads the
// cache; a changed thumbnail alone never fetches again.
TEST_F(ProductMediaTest, APictureShowsItsThumbnailUntilTheStoredPhotoArrives)
{
    bucket.put("SITE#s1/p/a.jpg", plainPhoto(60, 60));
    // The pictures get the fixture's own service through this override, so their fetches count in
    // opened and share its cache.
    std::vector<Override> overrides{productMediaServiceProvider.overrideWithValue(test::lent(&media))};
    productsModule.addOverrides(overrides);
    ProviderContainer container{std::move(overrides)};
    const QString thumb = "data:image/jpeg;base64," + QString::fromLatin1(plainPhoto(10, 10).toBase64());

    // Without a thumbnail or a key there is nothing to show, and a thumbnail that cannot be
    // decoded counts the same as none.
    ProductImage placeholder(container, {.width = 40, .height = 40});
    EXPECT_EQ(placeholder.shown(), ProductImage::Shown::placeholder);
    ProductImage badThumb(container, {.thumbB64 = QString("data:x,????"), .width = 40, .height = 40});
    EXPECT_EQ(badThumb.shown(), ProductImage::Shown::placeholder);

    ProductImage picture(
        container,
        {.thumbB64 = thumb, .imageKey = QString("SITE#s1/p/a.jpg"), .width = 40, .height = 40, .fetchStored = true});
    // The thumbnail is up as soon as the widget is built, while the fetch is still under way.
    EXPECT_EQ(picture.shown(), ProductImage::Shown::thumbnail);
    ASSERT_TRUE(test::waitUntil([&] { return !picture.fetchPending(); }));
    EXPECT_EQ(picture.shown(), ProductImage::Shown::photo);
    picture.grab().save(BRELVO_ARTIFACTS_DIR + "/product_image.png");

    ProductImage again(container, {.imageKey = QString("SITE#s1/p/a.jpg"), .fetchStored = true});
    ASSERT_TRUE(test::waitUntil([&] { return !again.fetchPending(); }));
    EXPECT_EQ(again.shown(), ProductImage::Shown::photo);
    // The second picture had no thumbnail and still reached the photo without another client, so
    // its bytes came from the cache.
    EXPECT_EQ(opened, 1);

    // Only the thumbnail differs and the key is the same, so no new fetch may be pending right
    // after the inputs are set.
    ProductImageInputs changed = again.inputs();
    changed.thumbB64 = thumb;
    again.setInputs(changed);
    EXPECT_FALSE(again.fetchPending());

    ProductImage missing(container,
                         {.thumbB64 = thumb, .imageKey = QString("SITE#s1/p/gone.jpg"), .fetchStored = true});
    ASSERT_TRUE(test::waitUntil([&] { return !missing.fetchPending(); }));
    // A failed fetch leaves the thumbnail standing. The count of 2 shows that the fetch did try
    // the storage.
    EXPECT_EQ(missing.shown(), ProductImage::Shown::thumbnail);
    EXPECT_EQ(opened, 2);
}

}  // namespace

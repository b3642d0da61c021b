/*
 * Feeds generated pictures through the image helpers and checks the format, size and, for
 * rotation, the colours of what comes back. Pictures are encoded in memory, passed as bytes to a
 * helper, and the resulting JPEG is read back for its header. Damaged and non-image input checks
 * which kind of error each helper reports. The crop geometry is tested as plain arithmetic, apart
 * from any picture, and the larger photo goes through four helpers because each one needs a
 * different size.
 */
#include "exceptions/format_exception.h"
#include "exif_jpeg.h"
#include "run_task.h"
#include "utils/image_helpers.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

QByteArray photo(int width, int height, const char* format = "JPEG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return encoded(image, format);
}

struct Decoded {
    QByteArray format;
    QSize size;
    bool operator==(const Decoded&) const = default;
};

// Only the header is read, not the pixels. The size is the stored one, before any EXIF turn, so an
// upright size here means that the pixels themselves were turned.
Decoded read(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return {reader.format(), reader.size()};
}

using test::withOrientation6;

struct PrepareCase {
    QSize in;
    QSize out;
};
class PrepareForCrop : public ::testing::TestWithParam<PrepareCase> {};

TEST_P(PrepareForCrop, CapsTheLongerSideAt2000)
{
    const PreparedImage prepared = prepareForCrop(photo(GetParam().in.width(), GetParam().in.height(), "PNG"));
    const Decoded decoded = read(prepared.jpeg);
    EXPECT_EQ(decoded.format, "jpeg");
    EXPECT_EQ(decoded.size, GetParam().out);
    EXPECT_EQ(prepared.size, QSizeF(GetParam().out));
}

// The longer side is brought to 2000 and the other follows: 4000 x 3000 is halved to 2000 x 1500.
// A picture already at the limit keeps its size. The input is PNG, so the format check also proves
// the conversion.
INSTANTIATE_TEST_SUITE_P(Sizes, PrepareForCrop, ::testing::Values(
    PrepareCase{{4000, 3000}, {2000, 1500}}, PrepareCase{{3000, 4000}, {1500, 2000}}, PrepareCase{{2000, 1000}, {2000, 1000}}));

TEST(ImageDecoding, ExifOrientationSixComesOutUpright)
{
    QImage sideways(40, 20, QImage::Format_RGB32);   // red on the left, blue on the right
    sideways.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the image is encoded.
    QPainter(&sideways).fillRect(0, 0, 20, 20, Qt::red);
    const QByteArray bytes = withOrientation6(encoded(sideways, "JPEG"));

    const PreparedImage prepared = prepareForCrop(bytes);
    ASSERT_EQ(prepared.size, QSizeF(20, 40));
    QImage upright;
    ASSERT_TRUE(upright.loadFromData(prepared.jpeg));
    // JPEG is lossy, so the colour is tested against a threshold and at a point well away from the
    // border between the halves.
    EXPECT_GT(qRed(upright.pixel(10, 5)), 200);     // turned clockwise: the left side is on top
    EXPECT_GT(qBlue(upright.pixel(10, 35)), 200);
    EXPECT_EQ(read(compressJpegForWeb(bytes, 1600, 80)).size, QSize(20, 40));
}

TEST(ImageDecoding, NoImageAtAllIsAFormatError)
{
    const QByteArray text("just some words, not a picture");
    try {
        prepareForCrop(text);
        FAIL() << "no error";
    } catch (const FormatException& error) {
        EXPECT_EQ(error.userMessage(), "Unsupported or corrupt image");
    }
    EXPECT_THROW(cropJpeg(text, 640, QRectF(0, 0, 10, 10)), FormatException);
    EXPECT_THROW(compressJpegForWeb(text, 1600, 80), FormatException);
}

TEST(ImageDecoding, ABrokenPictureCarriesTheDecodersWords)
{
    // Sixty bytes still hold the 8-byte PNG signature and the 25-byte header chunk, so the format
    // is recognised and the failure comes from decoding. That is what separates this case from
    // plain text.
    const QByteArray broken = photo(64, 64, "PNG").left(60);
    try {
        prepareForCrop(broken);
        FAIL() << "no error";
    } catch (const FormatException& error) {
        EXPECT_TRUE(error.userMessage().startsWith("Unsupported or corrupt image (")) << error.userMessage().toStdString();
    }
    // The web compression passes the decoder's own failure on.
    try {
        // A FormatException is caught first and fails the test; only another runtime_error passes.
        // prepareForCrop above wraps the same damage in a FormatException, so callers of the two
        // need different handlers.
        compressJpegForWeb(broken, 1600, 80);
        FAIL() << "no error";
    } catch (const FormatException&) {
        FAIL() << "reported as unrecognised";
    } catch (const std::runtime_error&) {
    }
}

struct LargePhotoCase {
    const char* name;
    bool turned;   // EXIF orientation 6
    QSize forCrop;
    QSize forAi;
    QSize forWeb;   // shorter side 800
    QSize forCover;   // within 1920 x 1080, turned with the picture
};

// GoogleTest finds this function by its name and prints the case with it, instead of dumping the
// bytes of the struct.
void PrintTo(const LargePhotoCase& c, std::ostream* out)
{
    *out << c.name;
}

class LargePhoto : public ::testing::TestWithParam<LargePhotoCase> {};

TEST_P(LargePhoto, IsReadAtTheSizeEachHelperNeeds)
{
    // Static, so the photo is made once and shared by both cases.
    static const QByteArray photo = test::phonePhotoJpeg();
    const QByteArray bytes = GetParam().turned ? withOrientation6(photo) : photo;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // A precondition on the test photo itself: in another pixel format the cases would no longer
    // stand for a colour picture of 4 bytes a pixel.
    ASSERT_EQ(QImageReader(&buffer).imageFormat(), QImage::Format_RGB32);   // colour, 4 bytes a pixel

    const PreparedImage prepared = prepareForCrop(bytes);
    EXPECT_EQ(read(prepared.jpeg).size, GetParam().forCrop);
    EXPECT_EQ(prepared.size, QSizeF(GetParam().forCrop));
    EXPECT_EQ(read(compressJpegForWeb(bytes, 800, 75)).size, GetParam().forWeb);
    EXPECT_EQ(read(test::runTask(shrinkForAi(bytes))).size, GetParam().forAi);
    EXPECT_EQ(read(compressJpegWithin(bytes, QSize(1920, 1080), 90)).size, GetParam().forCover);
}

// The sides keep their 4:3 ratio: a shorter side of 800 gives 1066.7, rounded to 1067, and 1600
// gives 2133. For the cover, the height of 1080 is the limit and gives 1440. The limits turn with
// the upright picture; unturned they would give 810 x 1080.
INSTANTIATE_TEST_SUITE_P(ImageHelpers, LargePhoto, ::testing::Values(
    LargePhotoCase{"landscape", false, {2000, 1500}, {2133, 1600}, {1067, 800}, {1440, 1080}},
    LargePhotoCase{"held upright", true, {1500, 2000}, {1600, 2133}, {800, 1067}, {1080, 1440}}));

TEST(CropGeometry, CoverScaleClampAndRect)
{
    const QSizeF image(1000, 500);
    const QSizeF viewport(400, 400);
    // The viewport needs 0.4 of the width and 0.8 of the height; the larger factor is the smallest
    // scale that leaves no gap. A picture with a zero side gives 1, not a division by zero.
    EXPECT_DOUBLE_EQ(minCoverScale(image, viewport), 0.8);
    EXPECT_EQ(minCoverScale(QSizeF(0, 500), viewport), 1);

    // At 0.8 the picture is 800 x 400, so x may run from 400 - 800 = -400 to 0, while y can only
    // be 0.
    EXPECT_EQ(clampCropOffset(image, QPointF(-900, -30), viewport, 0.8), QPointF(-400, 0));
    EXPECT_EQ(clampCropOffset(image, QPointF(25, 5), viewport, 0.8), QPointF(0, 0));
    EXPECT_EQ(clampCropOffset(image, QPointF(-250, -30), viewport, 0.8), QPointF(-250, 0));
    // An image smaller than the viewport may not move at all.
    EXPECT_EQ(clampCropOffset(image, QPointF(-10, -10), viewport, 0.2), QPointF(0, 0));

    // Dividing by the scale turns viewport units into picture pixels: the offset of 100 becomes
    // 125 and the side of 400 becomes 500. With a scale of 0 that division is impossible, and the
    // whole picture is returned.
    const QRectF rect = cropRectFor(image, QPointF(-100, 0), viewport, 0.8);
    EXPECT_DOUBLE_EQ(rect.left(), 125);
    EXPECT_DOUBLE_EQ(rect.top(), 0);
    EXPECT_DOUBLE_EQ(rect.width(), 500);
    EXPECT_DOUBLE_EQ(rect.height(), 500);
    EXPECT_EQ(cropRectFor(image, QPointF(-100, 0), viewport, 0), QRectF(0, 0, 1000, 500));
    // Past the right edge the width shrinks to what is left, but never below one pixel.
    EXPECT_DOUBLE_EQ(cropRectFor(image, QPointF(-799.6, 0), viewport, 0.8).width(), 1);
}

TEST(CropJpeg, CutsTheRectangleAndCapsItsWidth)
{
    const QByteArray prepared = prepareForCrop(photo(2000, 1500)).jpeg;
    // The width of 1600 is reduced to 640 and the height follows from 800 to 320. The next
    // rectangle is narrower than the limit and is not enlarged.
    EXPECT_EQ(read(cropJpeg(prepared, 640, QRectF(200, 100, 1600, 800))).size, QSize(640, 320));
    EXPECT_EQ(read(cropJpeg(prepared, 640, QRectF(200, 100, 500, 500))).size, QSize(500, 500));
    // A rectangle reaching past the picture is cut at its edges.
    EXPECT_EQ(read(cropJpeg(prepared, 4000, QRectF(1800, 1400, 500, 500))).size, QSize(200, 100));
}

TEST(CompressJpegForWeb, LimitsTheShorterSideOnly)
{
    const Decoded big = read(compressJpegForWeb(photo(4000, 3000), 1600, 80));
    EXPECT_EQ(big.format, "jpeg");
    EXPECT_EQ(big.size.height(), 1600);
    // The exact width is 2133.3, so one pixel of rounding either way is accepted.
    EXPECT_NEAR(big.size.width(), 2133, 1);
    EXPECT_EQ(read(compressJpegForWeb(photo(3000, 4000), 800, 75)).size.width(), 800);
    // A picture below the limit keeps its size but is still written as JPEG.
    EXPECT_EQ(read(compressJpegForWeb(photo(1200, 900, "PNG"), 1600, 80)), (Decoded{"jpeg", QSize(1200, 900)}));
}

TEST(ShrinkForAi, CompressesOnAWorkerAndReportsItsFailure)
{
    const QByteArray shrunk = test::runTask(shrinkForAi(photo(3000, 4000)));
    EXPECT_EQ(read(shrunk).size.width(), 1600);
    // The failure arises inside the task and must reach whoever waits for it with its type intact.
    EXPECT_THROW(test::runTask(shrinkForAi(QByteArray("not an image"))), FormatException);
}

}  // namespace

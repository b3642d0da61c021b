/*
 * Checks how a picked picture becomes the logo kept for receipts, and how that kept text is read
 * back. Pictures are drawn in memory, encoded as a file and passed to ReceiptLogo::fromPicked,
 * which gives base64 text or nothing; storedLogo then loads the PNG inside, so the tests can
 * measure its size and count its dots. The expected sizes show a box of 384 by 160 dots, with
 * widths padded to a multiple of eight. The tests share no state and can run in any order.
 */
#include "features/print/services/documents/receipt_logo.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The buffer writes straight into bytes, so no file on disk is involved. A failed save is reported
// with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value; the
// caller then still gets whatever was written.
QByteArray pictureFile(const QImage& picture, const char* format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, format));
    return bytes;
}

QImage filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    // A new QImage has uninitialised pixels, so the fill must come before any reading or painting.
    QImage picture(width, height, format);
    picture.fill(colour);
    return picture;
}

// The stored logo read back as it is kept: one grey channel.
QImage storedLogo(const QImage& picked, const char* format = "PNG")
{
    const std::optional<QString> text = ReceiptLogo::fromPicked(pictureFile(picked, format));
    EXPECT_TRUE(text.has_value());
    QImage stored;
    stored.loadFromData(ReceiptLogo::bytes(text).value(), "PNG");
    return stored;
}

int blackDots(const QImage& logo)
{
    int black = 0;
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x)
            black += qGray(logo.pixel(x, y)) == 0 ? 1 : 0;
    }
    return black;
}

bool columnIsWhite(const QImage& logo, int x)
{
    for (int y = 0; y < logo.height(); ++y) {
        if (qGray(logo.pixel(x, y)) != 255)
            return false;
    }
    return true;
}

}  // namespace

TEST(ReceiptLogo, StoredAsAGreyPngOfOnlyBlackAndWhite)
{
    QImage picture = filled(200, 100, Qt::white);
    {
        // The inner scope destroys the painter, which ends the painting before the picture is
        // encoded.
        QPainter painter(&picture);
        // This colour has a qGray value of 107, so it can pass the check below only if it was
        // turned into black and white dots.
        painter.fillRect(20, 20, 60, 60, QColor(90, 90, 200));
    }
    const QImage logo = storedLogo(picture);
    EXPECT_TRUE(logo.isGrayscale());
    EXPECT_EQ(logo.format(), QImage::Format_Grayscale8);
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            const int grey = qGray(logo.pixel(x, y));
            ASSERT_TRUE(grey == 0 || grey == 255) << x << "," << y;
        }
    }
}

TEST(ReceiptLogo, ShrinksToFitNeverEnlargesAndPadsToWholeBytes)
{
    struct Case {
        int width, height;
        int storedWidth, storedHeight;
        int whiteLeft, whiteRight;
    };
    // 1000 x 200 is scaled by 384/1000, and 76.8 rounds to 77. 200 x 800 is held by the height
    // instead: 160/800 gives 40 x 160. 5000 x 3 would be 0.23 high, but one row is kept. 100 is
    // not enlarged, only padded by 4 to 104, two columns a side; 101 needs 3, and the odd column
    // goes to the right.
    for (const Case& c : {Case{1000, 200, 384, 77, 0, 0}, Case{100, 50, 104, 50, 2, 2}, Case{101, 50, 104, 50, 1, 2},
                          Case{200, 800, 40, 160, 0, 0}, Case{5000, 3, 384, 1, 0, 0}}) {
        const QImage logo = storedLogo(filled(c.width, c.height, Qt::black));
        ASSERT_EQ(logo.size(), QSize(c.storedWidth, c.storedHeight)) << c.width << "x" << c.height;
        for (int x = 0; x < c.whiteLeft; ++x)
            EXPECT_TRUE(columnIsWhite(logo, x)) << c.width << " left " << x;
        EXPECT_FALSE(columnIsWhite(logo, c.whiteLeft)) << c.width;
        for (int x = 0; x < c.whiteRight; ++x)
            EXPECT_TRUE(columnIsWhite(logo, logo.width() - 1 - x)) << c.width << " right " << x;
        EXPECT_FALSE(columnIsWhite(logo, logo.width() - 1 - c.whiteRight)) << c.width;
    }
}

TEST(ReceiptLogo, WhiteBlackGreyAndTransparentPictures)
{
    EXPECT_EQ(blackDots(storedLogo(filled(64, 32, Qt::white))), 0);
    EXPECT_EQ(blackDots(storedLogo(filled(64, 32, Qt::black))), 64 * 32);
    EXPECT_EQ(blackDots(storedLogo(filled(64, 32, Qt::transparent, QImage::Format_ARGB32))), 0)
        << "transparent parts are white";

    // Half of the 2048 dots is 1024, and the check allows 102 either way, as the exact count
    // depends on the dithering.
    const int grey = blackDots(storedLogo(filled(64, 32, QColor(128, 128, 128))));
    EXPECT_NEAR(grey, 64 * 32 / 2, 64 * 32 / 20) << "an even mid-grey dithers to about half black";
}

TEST(ReceiptLogo, ShrinkingAveragesFineDetailIntoGrey)
{
    // One-dot stripes halved in width: a nearest-pixel pick keeps only one colour of them, an
    // average gives grey, which dithers to about half black.
    QImage stripes(768, 40, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x) {
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    const QImage logo = storedLogo(stripes);
    ASSERT_EQ(logo.size(), QSize(384, 20));
    EXPECT_NEAR(blackDots(logo), 384 * 20 / 2, 384 * 20 / 20);
}

TEST(ReceiptLogo, ReadsCommonPictureFormats)
{
    for (const char* format : {"PNG", "JPG", "BMP"})
        EXPECT_EQ(storedLogo(filled(16, 8, Qt::black), format).size(), QSize(16, 8)) << format;
    // Unreadable and empty input both give no logo rather than an empty text.
    EXPECT_EQ(ReceiptLogo::fromPicked(QByteArray("not a picture")), std::nullopt);
    EXPECT_EQ(ReceiptLogo::fromPicked(QByteArray()), std::nullopt);
}

TEST(ReceiptLogo, DecodesToFourChannelsOrNothing)
{
    const std::optional<QString> text = ReceiptLogo::fromPicked(pictureFile(filled(100, 50, Qt::black)));
    const std::optional<QImage> picture = ReceiptLogo::decode(text);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->format(), QImage::Format_RGBA8888);
    EXPECT_EQ(picture->size(), QSize(104, 50));
    EXPECT_EQ(picture->pixel(0, 0), qRgba(255, 255, 255, 255));
    // The width of 100 was padded to 104, so columns 0 and 1 are white and the picture itself
    // starts at column 2.
    EXPECT_EQ(picture->pixel(2, 0), qRgba(0, 0, 0, 255));

    // A stored picture that is not a multiple of eight wide is padded on reading.
    const QString narrow = QString::fromLatin1(pictureFile(filled(13, 4, Qt::black, QImage::Format_Grayscale8)).toBase64());
    EXPECT_EQ(ReceiptLogo::decode(narrow)->size(), QSize(16, 4));

    for (const std::optional<QString>& bad :
         {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>("***not base64***"),
          std::optional<QString>(QString::fromLatin1(QByteArray("plain text").toBase64()))})
        EXPECT_EQ(ReceiptLogo::decode(bad), std::nullopt) << bad.value_or("none").toStdString();
    EXPECT_EQ(ReceiptLogo::bytes(QStringLiteral("***")), std::nullopt);
    // bytes only undoes the base64 and does not ask for a picture, while decode above refuses text
    // that is valid base64 but holds no picture.
    EXPECT_EQ(ReceiptLogo::bytes(QStringLiteral("aGk=")), QByteArray("hi"));
}

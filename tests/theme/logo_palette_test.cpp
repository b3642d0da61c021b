/*
 * Draws small logos in memory, encodes them as PNG and checks which accent colour is proposed for
 * them, or that none is. Quantizing and scoring are also tested on their own with pixel lists
 * whose counts are known, and so is the choice from a ready list of colours. Reading a logo is a
 * task, so those tests run it to its end with runTask, which also lets its exception reach the
 * test.
 */
#include "core/theme/logo_palette.h"
#include "exceptions/app_exception.h"
#include "run_task.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// PNG is lossless and keeps alpha, so the painted colours and the transparent pixels are the ones
// that the decoder gets back.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage transparentCanvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it has to be filled before anything is drawn on
    // part of it.
    image.fill(Qt::transparent);
    return image;
}

const QColor kTeal(0x2A, 0x9D, 0x8F);

TEST(LogoPalette, LargeTealFieldBeatsSmallRedMark)
{
    QImage image = transparentCanvas(300, 200);
    QPainter painter(&image);
    painter.fillRect(20, 20, 260, 160, kTeal);
    // The red covers 24 x 24 = 576 pixels against 41,024 of teal left visible, so area must
    // outweigh the stronger colour.
    painter.fillRect(40, 40, 24, 24, QColor(0xE6, 0x20, 0x20));
    // The painter has to let go of the image before it is encoded.
    painter.end();

    const std::optional<Oklch> accent = test::runTask(accentFromLogo(png(image)));
    ASSERT_TRUE(accent.has_value());
    // Lightness is set to 0.6 whatever the logo's own is, and chroma is held between 0.09 and
    // 0.16; only the hue follows the logo.
    EXPECT_NEAR(accent->l, 0.6, 1e-9);
    EXPECT_NEAR(accent->h, Oklch::fromColor(kTeal).h, 3);
    EXPECT_GE(accent->c, 0.09);
    EXPECT_LE(accent->c, 0.16);
}

TEST(LogoPalette, BlackAndGreyLogoProposesNothing)
{
    QImage image = transparentCanvas(200, 200);
    QPainter painter(&image);
    painter.fillRect(0, 0, 200, 120, Qt::black);
    painter.fillRect(0, 120, 200, 80, QColor(0x88, 0x88, 0x88));
    painter.end();
    EXPECT_FALSE(test::runTask(accentFromLogo(png(image))).has_value());
}

TEST(LogoPalette, TransparentImageProposesNothing)
{
    EXPECT_FALSE(test::runTask(accentFromLogo(png(transparentCanvas(64, 64)))).has_value());
}

TEST(LogoPalette, UnreadableBytesAreReported)
{
    EXPECT_THROW(test::runTask(accentFromLogo(QByteArray("not an image"))), AppException);
}

TEST(LogoPalette, QuantizerKeepsDistinctColoursAndTheirCounts)
{
    QList<QRgb> pixels;
    for (int i = 0; i < 300; ++i)
        pixels.append(0xFF2A9D8F);
    for (int i = 0; i < 100; ++i)
        pixels.append(0xFFE62020);
    for (int i = 0; i < 50; ++i)
        pixels.append(0xFF000000);
    const QList<QuantizedColour> colours = quantizeColours(pixels);
    // Three colours are well below the limit, so none may be merged and the counts must be exact.
    ASSERT_EQ(colours.size(), 3);
    QHash<QRgb, qint64> counts;
    for (const QuantizedColour& c : colours)
        counts[c.argb] = c.count;
    EXPECT_EQ(counts.value(0xFF2A9D8F), 300);
    EXPECT_EQ(counts.value(0xFFE62020), 100);
    EXPECT_EQ(counts.value(0xFF000000), 50);
}

TEST(LogoPalette, QuantizerStopsAtTheLimit)
{
    QList<QRgb> pixels;
    // 32 x 32 = 1024 different colours, far more than the 16 allowed, so the quantizer has to
    // merge.
    for (int r = 0; r < 256; r += 8)
        for (int g = 0; g < 256; g += 8)
            pixels.append(qRgb(r, g, 128));
    const QList<QuantizedColour> colours = quantizeColours(pixels, 16);
    EXPECT_EQ(colours.size(), 16);
    qint64 total = 0;
    for (const QuantizedColour& c : colours)
        total += c.count;
    // Merging may move pixels between colours but must not lose one.
    EXPECT_EQ(total, pixels.size());
    EXPECT_TRUE(quantizeColours({}).isEmpty());
}

TEST(LogoPalette, ScorerSpreadsHuesAndFallsBackWhenEmpty)
{
    const QList<QRgb> ranked = scoreColours({{0xFF2A9D8F, 500}, {0xFF2BA090, 400}, {0xFFE62020, 100}});
    ASSERT_EQ(ranked.size(), 2);   // the two teals are one hue family: only one is picked
    EXPECT_NEAR(Oklch::fromColor(QColor::fromRgba(ranked[0])).h, Oklch::fromColor(kTeal).h, 2);
    EXPECT_EQ(ranked[1], 0xFFE62020u);
    EXPECT_EQ(scoreColours({}), QList<QRgb>{kScoreFallbackColour});
}

TEST(LogoPalette, AccentTakesTheFirstColourfulCandidate)
{
    const QColor teal(0, 255, 190);
    // Makes sure that the example is above the chroma limit, as otherwise the 0.16 below would not
    // show the clamping.
    ASSERT_GT(Oklch::fromColor(teal).c, 0.16);
    const auto accent = accentFromColors({Qt::black, Qt::white, teal});
    ASSERT_TRUE(accent.has_value());
    EXPECT_NEAR(accent->l, 0.6, 1e-12);
    EXPECT_NEAR(accent->c, 0.16, 1e-12);
    EXPECT_NEAR(accent->h, Oklch::fromColor(teal).h, 1e-12);
    EXPECT_FALSE(accentFromColors({Qt::black, QColor(128, 128, 128), Qt::white}).has_value());
}

}  // namespace
}  // namespace brelvo

/*
 * Reduces a picked picture to printable dots stored as text, and reads that text back for
 * printing. When a picture is picked, the steps run in a fixed order: flatten, shrink, pad,
 * dither, encode. Dithering has to follow the shrinking, since averaging finished dots would bring
 * greys back. On the way back decode relies on bytes, so both refuse the same unreadable text.
 */
#include "features/print/services/documents/receipt_logo.h"

#include "utils/image_helpers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brelvo {

namespace {

// Transparent areas take on the white beneath them. Without this, the colour hidden under full
// transparency, often black, could come out as printed dots once the alpha channel is dropped.
QImage flattenOnWhite(const QImage& picture)
{
    QImage flat(picture.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    return flat;
}

// Each target pixel is the mean of the source pixels its area covers, so thin lines and small
// text keep their weight instead of vanishing as with a nearest-pixel pick.
QImage shrinkByAveraging(const QImage& source, int width, int height)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    QImage target(width, height, QImage::Format_RGB888);
    const int sourceWidth = rgb.width();
    const int sourceHeight = rgb.height();
    for (int y = 0; y < height; ++y) {
        // Source ranges meet without gap or overlap when shrinking: 10 rows to 4 gives 0-2, 2-5,
        // 5-7 and 7-10, the end excluded. The product is taken in 64 bits so it cannot overflow,
        // and the max keeps at least one row, so the count divided by below is not zero.
        const int y0 = int(qint64(y) * sourceHeight / height);
        const int y1 = std::max(y0 + 1, int(qint64(y + 1) * sourceHeight / height));
        uchar* out = target.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int x0 = int(qint64(x) * sourceWidth / width);
            const int x1 = std::max(x0 + 1, int(qint64(x + 1) * sourceWidth / width));
            qint64 sums[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uchar* in = rgb.constScanLine(sy);
                for (int sx = x0; sx < x1; ++sx) {
                    for (int c = 0; c < 3; ++c)
                        sums[c] += in[sx * 3 + c];
                }
            }
            const qint64 count = qint64(y1 - y0) * (x1 - x0);
            // Adding half the count rounds to the nearest value instead of down: a sum of 5 over 2
            // pixels gives 3.
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = uchar((sums[c] + count / 2) / count);
        }
    }
    return target;
}

int roundedSide(double side, int most)
{
    return std::clamp(int(std::round(side)), 1, most);
}

// Centres the picture as nearly as whole dots allow: a width of 381 lacks 3, so 1 column goes left
// and 2 right. As maxWidth is itself a multiple of 8, a picture that fits it still fits after
// padding.
QImage padToEight(const QImage& picture)
{
    const int remainder = picture.width() % 8;
    if (remainder == 0)
        return picture;
    const int missing = 8 - remainder;
    QImage padded(picture.width() + missing, picture.height(), picture.format());
    padded.fill(Qt::white);
    QPainter painter(&padded);
    // Copies the pixels with their alpha as they are; the default mode would blend transparent
    // ones into the white.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(missing / 2, 0, picture);
    return padded;
}

// Floyd-Steinberg over the luminance, so a grey area prints as a pattern of dots.
QImage blackAndWhite(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    // Kept as doubles because the errors added later are fractions and can push a level below 0 or
    // above 255.
    std::vector<double> level(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const uchar* in = rgb.constScanLine(y);
        for (int x = 0; x < width; ++x)
            level[size_t(y) * width + x] = 0.299 * in[x * 3] + 0.587 * in[x * 3 + 1] + 0.114 * in[x * 3 + 2];
    }
    QImage result(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* out = result.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const double value = level[size_t(y) * width + x];
            const double chosen = value >= 128 ? 255 : 0;
            out[x] = uchar(chosen);
            const double error = value - chosen;
            // Passes the rounding error on to neighbours not yet visited. A level of 100 prints
            // black and leaves an error of 100: 43.75 goes right, 18.75 below left, 31.25 below
            // and 6.25 below right. Shares that fall outside the picture are dropped.
            auto spread = [&](int dx, int dy, double share) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx >= 0 && nx < width && ny < height)
                    level[size_t(ny) * width + nx] += error * share;
            };
            spread(1, 0, 7.0 / 16);
            spread(-1, 1, 3.0 / 16);
            spread(0, 1, 5.0 / 16);
            spread(1, 1, 1.0 / 16);
        }
    }
    return result;
}

}  // namespace

namespace ReceiptLogo {

std::optional<QString> fromPicked(const QByteArray& bytes)
{
    QImage picture;
    if (!picture.loadFromData(bytes) || picture.isNull())
        return std::nullopt;
    QImage flat = flattenOnWhite(picture);
    // The tighter limit decides for both sides, which keeps the proportions: 1000 x 800 allows
    // 0.384 by width and 0.2 by height, so it becomes 200 x 160.
    const double factor = std::min({double(maxWidth) / flat.width(), double(maxHeight) / flat.height(), 1.0});
    if (factor < 1)
        flat = shrinkByAveraging(flat, roundedSide(flat.width() * factor, maxWidth),
                                 roundedSide(flat.height() * factor, maxHeight));
    const QImage dots = blackAndWhite(padToEight(flat));
    return QString::fromLatin1(encodePng(dots).toBase64());
}

std::optional<QImage> decode(const std::optional<QString>& text)
{
    const std::optional<QByteArray> png = bytes(text);
    if (!png)
        return std::nullopt;
    QImage picture;
    if (!picture.loadFromData(*png, "PNG") || picture.isNull())
        return std::nullopt;
    // Four channels first: padding draws on the picture's own format, which may be a palette.
    return padToEight(picture.convertToFormat(QImage::Format_RGBA8888));
}

std::optional<QByteArray> bytes(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // Without the abort option the decoder skips invalid characters and returns bytes even for
    // damaged text.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

}  // namespace ReceiptLogo

}  // namespace brelvo

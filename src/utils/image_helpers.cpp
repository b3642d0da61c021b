/*
 * Decodes pictures, reduces them and writes them out as JPEG or PNG. A sizing rule is handed to
 * the decoder, which asks the reader for the reduced size before any pixels are read. For
 * cropping, prepareForCrop gives an upright JPEG with its size, the scale and offset functions
 * keep a pan and zoom within bounds, cropRectFor turns these into a rectangle in image pixels, and
 * cropJpeg cuts it out. Pictures that cannot be read or written end in an exception, not in an
 * empty result.
 */
#include "image_helpers.h"

#include "base/async/on_worker.h"
#include "exceptions/format_exception.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <stdexcept>

namespace brelvo {

namespace {

const QString unsupportedImage = QStringLiteral("Unsupported or corrupt image");

// Picks the exception when reading the pixels fails: FormatException, or a std::runtime_error with
// the reader's own text. Bytes of an unrecognised format give FormatException either way.
enum class DecodeFailure { asFormatError, passedOn };

// The size a caller wants for an upright picture of the given size; the same size keeps it.
using ImageFit = std::function<QSize(QSize upright)>;

// One side set, the other in proportion (rounded), never below one pixel.
QSize imageWithWidth(QSize size, int width)
{
    // 4000x3000 at width 2000 becomes 2000x1500. The division needs a width above zero; a very
    // flat picture would round to height 0 without the lower bound.
    return {width, std::max(1, int(std::lround(double(size.height()) * width / size.width())))};
}

QSize imageWithHeight(QSize size, int height)
{
    return {std::max(1, int(std::lround(double(size.width()) * height / size.height()))), height};
}

// A portrait picture (narrower than high) is fitted by its height, any other by its width.
QSize imageLongerSideAtMost(QSize size, int limit)
{
    if (std::max(size.width(), size.height()) <= limit)
        return size;
    return size.width() < size.height() ? imageWithHeight(size, limit) : imageWithWidth(size, limit);
}

// The counterpart for the short side, so the long one may stay above the limit: 4000x3000 with
// limit 1600 becomes 2133x1600.
QSize imageShorterSideAtMost(QSize size, int limit)
{
    if (std::min(size.width(), size.height()) <= limit)
        return size;
    return size.width() < size.height() ? imageWithWidth(size, limit) : imageWithHeight(size, limit);
}

// Reads the picture at the size `fit` asks for, so a large photo is never decoded whole (Qt
// refuses images above its allocation limit, and a phone's 48-megapixel photo is one). The
// reader's scaled size is in the stored orientation, before the EXIF turn.
QImage decodeImage(const QByteArray& bytes, bool upright, DecodeFailure failure, const ImageFit& fit = {})
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);   // the format comes from the bytes, not a name
    reader.setAutoTransform(upright);
    if (!reader.canRead())
        throw FormatException(unsupportedImage);
    const QSize stored = reader.size();
    // Every quarter turn, to either side and mirrored or not, contains the Rotate90 bit, and
    // exactly these swap width and height. A stored 4000x3000 is then fitted as 3000x4000, and the
    // wanted size is transposed back for the reader.
    const bool turned = upright && (reader.transformation() & QImageIOHandler::TransformationRotate90);
    if (fit && stored.width() > 0 && stored.height() > 0) {
        const QSize wanted = fit(turned ? stored.transposed() : stored);
        if (wanted != (turned ? stored.transposed() : stored)) {
            reader.setScaledSize(turned ? wanted.transposed() : wanted);
            reader.setQuality(0);   // nearest-pixel sampling where the reader itself resizes
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (failure == DecodeFailure::passedOn)
            throw std::runtime_error(reader.errorString().toStdString());
        throw FormatException(unsupportedImage + QStringLiteral(" (") + reader.errorString() + QLatin1Char(')'));
    }
    if (!fit)
        return image;
    // A reader that could not tell the size beforehand gave the whole picture.
    const QSize wanted = fit(image.size());
    // If the reader has already scaled, the rule finds its limits met and returns the same size,
    // so the picture is not resampled twice.
    if (wanted != image.size())
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

QByteArray encodeJpeg(const QImage& image, int quality)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "JPEG", quality))
        throw FormatException(QStringLiteral("The image could not be written as JPEG"));
    return jpeg;
}

}  // namespace

PreparedImage prepareForCrop(const QByteArray& bytes)
{
    const QImage image = decodeImage(bytes, true, DecodeFailure::asFormatError,
                                     [](QSize size) { return imageLongerSideAtMost(size, 2000); });
    // The size is that of the reduced picture, so crop coordinates worked out from it fit the
    // returned JPEG and not the original bytes.
    return {encodeJpeg(image, 90), QSizeF(image.width(), image.height())};
}

double minCoverScale(const QSizeF& image, const QSizeF& viewport)
{
    if (image.width() <= 0 || image.height() <= 0)
        return 1;
    // The larger ratio leaves no gap on either axis: 2000x1500 in a 300x300 viewport gives
    // max(0.15, 0.2) = 0.2, drawn as 400x300.
    return std::max(viewport.width() / image.width(), viewport.height() / image.height());
}

QPointF clampCropOffset(const QSizeF& image, const QPointF& offset, const QSizeF& viewport, double scale)
{
    const auto clampAxis = [](double value, double viewportExtent, double imageExtent) {
        // An offset is the image's left or top edge relative to the viewport, so it is zero or
        // negative. With 400 drawn in 300 it ranges from -100 to 0; an image smaller than the
        // viewport is pinned to 0.
        const double lower = std::min(0.0, viewportExtent - imageExtent);
        return std::clamp(value, lower, 0.0);
    };
    return {clampAxis(offset.x(), viewport.width(), image.width() * scale),
            clampAxis(offset.y(), viewport.height(), image.height() * scale)};
}

QRectF cropRectFor(const QSizeF& image, const QPointF& offset, const QSizeF& viewport, double scale)
{
    if (scale <= 0)
        return QRectF(0, 0, image.width(), image.height());
    // Dividing by the scale turns viewport units into image pixels. For a 2000 wide image at scale
    // 0.2 in a 300 wide viewport, offset -50 gives left 250 and width 1500, within the 1750 that
    // remain.
    const double left = std::clamp(-offset.x() / scale, 0.0, image.width());
    const double top = std::clamp(-offset.y() / scale, 0.0, image.height());
    const double width = std::max(1.0, std::min(viewport.width() / scale, image.width() - left));
    const double height = std::max(1.0, std::min(viewport.height() / scale, image.height() - top));
    return QRectF(left, top, width, height);
}

QByteArray cropJpeg(const QByteArray& jpeg, int maxWidth, const QRectF& rect)
{
    // No EXIF turn is applied here, so `rect` counts in stored pixels. The JPEG from
    // prepareForCrop has its pixels turned already.
    const QImage image = decodeImage(jpeg, false, DecodeFailure::asFormatError);
    const double imageWidth = image.width();
    const double imageHeight = image.height();
    const int x = int(std::lround(std::clamp(rect.left(), 0.0, imageWidth)));
    const int y = int(std::lround(std::clamp(rect.top(), 0.0, imageHeight)));
    const auto extent = [](double wanted, double room) {
        if (wanted < 1)
            return 1.0;
        return std::min(wanted, room);
    };
    // The room is measured from the rounded corner, so rounding the corner up cannot push the cut
    // past the far edge.
    const int w = int(std::lround(extent(rect.width(), imageWidth - x)));
    const int h = int(std::lround(extent(rect.height(), imageHeight - y)));
    QImage cut = image.copy(x, y, w, h);
    // Only ever reduces; a cut narrower than the limit keeps its own pixels.
    if (cut.width() > maxWidth)
        cut = cut.scaledToWidth(maxWidth, Qt::FastTransformation);
    return encodeJpeg(cut, 85);
}

QByteArray compressJpegForWeb(const QByteArray& bytes, int shortSideLimit, int quality)
{
    const QImage image = decodeImage(bytes, true, DecodeFailure::passedOn, [shortSideLimit](QSize size) {
        return imageShorterSideAtMost(size, shortSideLimit);
    });
    return encodeJpeg(image, quality);
}

QByteArray compressJpegWithin(const QByteArray& bytes, QSize frame, int quality)
{
    // The frame's orientation is ignored, so 1920x1080 bounds a portrait picture as well:
    // 3000x4000 becomes 1440x1920 by the long side, then 1080x1440 by the short one.
    const int longSide = std::max(frame.width(), frame.height());
    const int shortSide = std::min(frame.width(), frame.height());
    const QImage image = decodeImage(bytes, true, DecodeFailure::passedOn, [longSide, shortSide](QSize size) {
        return imageShorterSideAtMost(imageLongerSideAtMost(size, longSide), shortSide);
    });
    return encodeJpeg(image, quality);
}

QCoro::Task<QByteArray> shrinkForAi(QByteArray bytes)
{
    // The lambda holds its own QByteArray, so the work does not depend on the coroutine's
    // parameter staying alive.
    QCoro::Task<QByteArray> work = onWorker([bytes] { return compressJpegForWeb(bytes, 1600, 80); });
    QByteArray jpeg = co_await std::move(work);
    co_return jpeg;
}

QByteArray encodePng(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        throw FormatException(QStringLiteral("The image could not be written as PNG"));
    return png;
}

}  // namespace brelvo

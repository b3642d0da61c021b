#include "image_helpers.h"

#include "core/async/on_worker.h"
#include "exceptions/format_exception.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace brelvo {

namespace {

const QString unsupported = QStringLiteral("Unsupported or corrupt image");

enum class DecodeFailure { asFormatError, passedOn };

QImage decode(const QByteArray& bytes, bool upright, DecodeFailure failure)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);   // the format comes from the bytes, not a name
    reader.setAutoTransform(upright);
    if (!reader.canRead())
        throw FormatException(unsupported);
    QImage image = reader.read();
    if (image.isNull()) {
        if (failure == DecodeFailure::passedOn)
            throw std::runtime_error(reader.errorString().toStdString());
        throw FormatException(unsupported + QStringLiteral(" (") + reader.errorString() + QLatin1Char(')'));
    }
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
    QImage image = decode(bytes, true, DecodeFailure::asFormatError);
    constexpr int longestSide = 2000;
    if (std::max(image.width(), image.height()) > longestSide) {
        image = image.width() < image.height() ? image.scaledToHeight(longestSide, Qt::FastTransformation)
                                               : image.scaledToWidth(longestSide, Qt::FastTransformation);
    }
    return {encodeJpeg(image, 90), QSizeF(image.width(), image.height())};
}

double minCoverScale(const QSizeF& image, const QSizeF& viewport)
{
    if (image.width() <= 0 || image.height() <= 0)
        return 1;
    return std::max(viewport.width() / image.width(), viewport.height() / image.height());
}

QPointF clampCropOffset(const QSizeF& image, const QPointF& offset, const QSizeF& viewport, double scale)
{
    const auto clampAxis = [](double value, double viewportExtent, double imageExtent) {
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
    const double left = std::clamp(-offset.x() / scale, 0.0, image.width());
    const double top = std::clamp(-offset.y() / scale, 0.0, image.height());
    const double width = std::max(1.0, std::min(viewport.width() / scale, image.width() - left));
    const double height = std::max(1.0, std::min(viewport.height() / scale, image.height() - top));
    return QRectF(left, top, width, height);
}

QByteArray cropJpeg(const QByteArray& jpeg, int maxWidth, const QRectF& rect)
{
    const QImage image = decode(jpeg, false, DecodeFailure::asFormatError);
    const double imageWidth = image.width();
    const double imageHeight = image.height();
    const int x = int(std::lround(std::clamp(rect.left(), 0.0, imageWidth)));
    const int y = int(std::lround(std::clamp(rect.top(), 0.0, imageHeight)));
    const auto extent = [](double wanted, double room) {
        if (wanted < 1)
            return 1.0;
        return std::min(wanted, room);
    };
    const int w = int(std::lround(extent(rect.width(), imageWidth - x)));
    const int h = int(std::lround(extent(rect.height(), imageHeight - y)));
    QImage cut = image.copy(x, y, w, h);
    if (cut.width() > maxWidth)
        cut = cut.scaledToWidth(maxWidth, Qt::FastTransformation);
    return encodeJpeg(cut, 85);
}

QByteArray compressJpegForWeb(const QByteArray& bytes, int shortSideLimit, int quality)
{
    QImage image = decode(bytes, true, DecodeFailure::passedOn);
    if (std::min(image.width(), image.height()) > shortSideLimit) {
        image = image.width() < image.height() ? image.scaledToWidth(shortSideLimit, Qt::FastTransformation)
                                               : image.scaledToHeight(shortSideLimit, Qt::FastTransformation);
    }
    return encodeJpeg(image, quality);
}

QCoro::Task<QByteArray> shrinkForAi(QByteArray bytes)
{
    QCoro::Task<QByteArray> work = onWorker([bytes] { return compressJpegForWeb(bytes, 1600, 80); });
    QByteArray jpeg = co_await std::move(work);
    co_return jpeg;
}

}  // namespace brelvo

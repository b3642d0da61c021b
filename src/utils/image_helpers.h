#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <QCoro/QCoroTask>

namespace brelvo {

// Photos picked by staff become the JPEG files the system stores or sends. Every decode of an
// outside photo turns its pixels upright by the EXIF orientation first; every resize keeps the
// aspect ratio and samples the nearest pixel. Undecodable input throws FormatException with
// "Unsupported or corrupt image".

struct PreparedImage {
    QByteArray jpeg;
    QSizeF size;   // image pixels of the encoded JPEG
};

// Upright, the longer side at most 2000 pixels, JPEG at quality 90: what the crop dialog shows.
PreparedImage prepareForCrop(const QByteArray& bytes);

// The picture as a PNG file. Throws FormatException when it cannot be written.
QByteArray encodePng(const QImage& image);

// The crop viewport's geometry. `scale` is viewport pixels per image pixel; `offset` is where
// the image's top-left corner lies in the viewport (both coordinates at most 0 when valid).
double minCoverScale(const QSizeF& image, const QSizeF& viewport);
QPointF clampCropOffset(const QSizeF& image, const QPointF& offset, const QSizeF& viewport, double scale);
QRectF cropRectFor(const QSizeF& image, const QPointF& offset, const QSizeF& viewport, double scale);

// Cuts `rect` (image pixels) out of a prepared JPEG, no wider than `maxWidth`, at quality 85.
QByteArray cropJpeg(const QByteArray& jpeg, int maxWidth, const QRectF& rect);

// Upright, the shorter side at most `shortSideLimit`, JPEG at `quality` (1 to 100). Only input
// that no decoder recognises is a FormatException; a decoder's own failure is passed on as
// std::runtime_error with its words.
QByteArray compressJpegForWeb(const QByteArray& bytes, int shortSideLimit, int quality);

// Upright, within `frame` turned to the picture's own orientation (a portrait photo fits a
// portrait frame), never enlarged, JPEG at `quality`. Errors as compressJpegForWeb.
QByteArray compressJpegWithin(const QByteArray& bytes, QSize frame, int quality);

// compressJpegForWeb(bytes, 1600, 80) on a worker thread, so large photos for the AI do not
// stall the screen. Its failure is the task's failure.
QCoro::Task<QByteArray> shrinkForAi(QByteArray bytes);

}  // namespace brelvo

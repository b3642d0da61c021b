#pragma once

// JPEG fixtures of the kinds phones make: turned by EXIF, and too large to read whole.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <algorithm>

namespace brelvo::test {

// A JPEG whose EXIF block says "turn me 90 degrees clockwise" (orientation 6): a camera held
// upright stores the picture lying on its side.
inline QByteArray withOrientation6(const QByteArray& jpeg)
{
    QByteArray tiff("MM\0*\0\0\0\x08", 8);                         // big-endian, first directory at 8
    tiff += QByteArray("\0\x01", 2);                               // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12);  // Orientation, SHORT, 1, 6
    tiff += QByteArray(4, '\0');                                   // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = qToBigEndian<quint16>(quint16(payload.size() + 2));
    segment += QByteArray(reinterpret_cast<const char*>(&length), 2) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);  // right after the start-of-image marker
}

// A phone's 48-megapixel photo (8064 x 6048), in colour: whole, it is more than Qt will allocate
// for one image. Made from an indexed picture so the test itself stays small.
inline QByteArray phonePhotoJpeg()
{
    QImage image(8064, 6048, QImage::Format_Indexed8);
    image.setColorTable({qRgb(40, 110, 60), qRgb(200, 60, 40)});
    image.fill(0);
    for (int y = 0; y < image.height(); y += 2)
        std::fill_n(image.scanLine(y), image.width() / 2, uchar(1));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

}  // namespace brelvo::test

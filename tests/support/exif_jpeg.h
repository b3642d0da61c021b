#pragma once

#include <QByteArray>
#include <QtEndian>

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

}  // namespace brelvo::test

#pragma once

#include <QImage>
#include <QStringList>

namespace brelvo {

// The raw values of the retail and shipping barcodes in `image` (EAN-13, EAN-8, UPC-A, UPC-E,
// Code 128, Code 39, ITF-14), in reading order. Other symbols, QR codes among them, are not
// read; codes that fail their check are left out.
QStringList readBarcodes(const QImage& image);

}  // namespace brelvo

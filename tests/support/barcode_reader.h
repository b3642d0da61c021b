#pragma once

// Reads back the barcodes and QR codes we render, with a decoder that shares no code with the
// encoder, so a test proves the image scans.

#include <QImage>
#include <QString>

#include <optional>

namespace brelvo::test {

enum class Symbology { qrCode, ean13, code128, any };

// The text of the one code found in `image`, or none.
std::optional<QString> readBarcode(const QImage& image, Symbology symbology = Symbology::any);

}  // namespace brelvo::test

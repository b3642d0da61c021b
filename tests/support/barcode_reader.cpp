// Wraps a grey copy of the image in a ZXing view and decodes it, limited to the asked symbology.
// The define comes before the ZXing header so that text() gives the UTF-8 std::string that
// fromStdString takes.
#define ZX_USE_UTF8 1
#include "barcode_reader.h"

#include <ZXing/ReadBarcode.h>

namespace brelvo::test {

std::optional<QString> readBarcode(const QImage& image, Symbology symbology)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows grey's pixels, so grey must outlive the decoding. QImage pads rows to four
    // bytes: 101 pixels take 104 bytes.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    switch (symbology) {
    case Symbology::qrCode:
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        break;
    case Symbology::ean13:
        hints.setFormats(ZXing::BarcodeFormat::EAN13);
        break;
    case Symbology::code128:
        hints.setFormats(ZXing::BarcodeFormat::Code128);
        break;
    case Symbology::any:
        break;
    }
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    return QString::fromStdString(result.text());
}

}  // namespace brelvo::test

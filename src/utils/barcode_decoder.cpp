// Turns an image into greyscale, lets ZXing search it for the chosen formats and keeps the texts
// that pass. The define must come before the ZXing header, because result.text() has to be a
// std::string here.
#define ZX_USE_UTF8 1
#include "utils/barcode_decoder.h"

#include <ZXing/ReadBarcode.h>

namespace brelvo {

QStringList readBarcodes(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view does not own the pixels, so grey must outlive it. The row stride is passed because
    // QImage pads rows to four bytes: a width of 101 takes 104.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::UPCA
                     | ZXing::BarcodeFormat::UPCE | ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::Code39
                     | ZXing::BarcodeFormat::ITF);
    QStringList values;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        const QString text = QString::fromStdString(result.text());
        if (result.format() == ZXing::BarcodeFormat::ITF && text.size() != 14)
            continue;   // only the 14-digit shipping form of interleaved 2 of 5
        values.append(text);
    }
    return values;
}

}  // namespace brelvo

#include "qr_code.h"

#include "exceptions/app_exception.h"

#include <QPainter>

#include <zint.h>

#include <memory>

namespace brelvo {

QrCode QrCode::encode(const QByteArray& data)
{
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol)
        throw AppException(QStringLiteral("The QR code could not be made"));
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = DATA_MODE;
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    if (status >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0)
        throw AppException(QStringLiteral("The QR code could not be made: %1").arg(QString::fromUtf8(symbol->errtxt)));

    QrCode code;
    const double width = symbol->vector->width;
    const double height = symbol->vector->height;
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next)
        if (rect->colour < 0)   // -1 is the foreground; QR codes have no other colours
            code.m_modules.append(QRectF(rect->x / width, rect->y / height, rect->width / width, rect->height / height));
    return code;
}

void QrCode::paint(QPainter& painter, const QRectF& target, const QColor& colour) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF& module : m_modules)
        painter.fillRect(QRectF(target.x() + module.x() * target.width(), target.y() + module.y() * target.height(),
                                module.width() * target.width(), module.height() * target.height()),
                         colour);
    painter.restore();
}

}  // namespace brelvo

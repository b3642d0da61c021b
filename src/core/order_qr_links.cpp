/*
 * Builds the links that order QR codes carry, reads an order id back out of a scanned one, and
 * draws a link as a PNG for the share sheet. orderQrPayload() encodes the id and scannedOrderId()
 * decodes it, so the two must change together. Changing orderHost() also changes which printed
 * codes are accepted.
 */
#include "order_qr_links.h"

#include "core/connectivity/staff_sentence.h"
#include "utils/error_logger.h"
#include "utils/image_helpers.h"
#include "utils/log_categories.h"
#include "utils/qr_code.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

namespace brelvo {

QString orderHost()
{
    return QStringLiteral("order.brelvo.app");
}

QString orderSecondHost()
{
    return QStringLiteral("brelvo.app");
}

std::optional<QString> scannedOrderId(const QString& text)
{
    const QString https = QStringLiteral("https://");
    const bool link = text.startsWith(https + orderHost() + QStringLiteral("/orders/"))
                      || text.startsWith(https + orderSecondHost() + QStringLiteral("/order/"));
    if (!link)
        return std::nullopt;
    // Printed links carry the id percent-encoded ("%23" for "#"); older receipts carry it raw.
    const QString id = QUrl::fromPercentEncoding(text.mid(text.lastIndexOf(u'/') + 1).toUtf8());
    // A link that stops at the last slash carries no id.
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

QString tableOrderUrl(const QString& siteId, const QString& tableId)
{
    return QStringLiteral("https://") + orderHost() + QStringLiteral("/?site=") + siteId + QStringLiteral("&t=") + tableId;
}

QString orderQrPayload(const QString& cartId)
{
    // Encoded: a raw "#" would end the path there and the page would get half the id.
    return QStringLiteral("https://") + orderHost() + QStringLiteral("/orders/")
           + QString::fromLatin1(QUrl::toPercentEncoding(cartId));
}

QString fileSafe(const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9 &\\-]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString cleaned = name;
    // Removal comes first, so the gaps it leaves are closed next: "Bar / Grill" loses the slash,
    // then its two spaces become one, giving "Bar Grill".
    cleaned.remove(unsafe);
    cleaned.replace(spaces, QStringLiteral(" "));
    return cleaned.trimmed();
}

QByteArray qrPng(const QString& data)
{
    const QrCode code = QrCode::encode(data.toUtf8());
    // The code is drawn in the middle 1000 pixels, which leaves a white margin of 100 on every
    // side.
    QImage image(1200, 1200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&image);
        code.paint(painter, QRectF(100, 100, 1000, 1000), Qt::black);
    }
    return encodePng(image);
}

QCoro::Task<void> saveQrPng(QString data, QString fileName, ShareSheet& shareSheet,
                            std::function<void(const QString&, bool failed)> showSnackBar)
{
    QByteArray png;
    try {
        png = qrPng(data);
    } catch (...) {
        // The callback may be empty; the message is then skipped and the task still ends normally.
        if (showSnackBar)
            showSnackBar(staffSentence(std::current_exception(), QStringLiteral("Could not save the QR code."),
                                       lcApp()),
                         true);
        co_return;
    }
    co_await shareSaying(shareSheet, png, fileName, QStringLiteral("image/png"), data,
                         QStringLiteral("Could not save the QR code: "), std::move(showSnackBar));
}

}  // namespace brelvo

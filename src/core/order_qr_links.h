#pragma once

#include "utils/share_sheet.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

// The host of the web ordering site; receipts point to the same host.
QString orderHost();

// The web ordering's second host; its order pages are "/order/" and the id.
QString orderSecondHost();

// The order id of a scanned order link: an https address on `orderHost()` under "/orders/" or on
// `orderSecondHost()` under "/order/", the id being what follows the last "/". None for
// anything else, and for a link that ends in "/".
std::optional<QString> scannedOrderId(const QString& text);

// The address a table's QR code opens. The ids are record ids (letters and digits) and go in as
// they are.
QString tableOrderUrl(const QString& siteId, const QString& tableId);

// The order's own page, which a receipt's QR code opens unless its template names another text.
QString orderQrPayload(const QString& cartId);

// A name fit for a file: only letters, digits, spaces, "&" and "-", single spaces, trimmed.
QString fileSafe(const QString& name);

// The QR code of `data` as a 1200 × 1200 PNG with a 100-pixel white quiet zone, for print.
QByteArray qrPng(const QString& data);

// Renders the QR code and offers it as one PNG file with `data` as its text. Never throws: says
// through `showSnackBar` "Saved " and the file's name, or "Could not save the QR code: " and the
// error (`failed`).
QCoro::Task<void> saveQrPng(QString data, QString fileName, ShareSheet& shareSheet,
                            std::function<void(const QString&, bool failed)> showSnackBar);

}  // namespace brelvo

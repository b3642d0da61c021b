#pragma once

#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

namespace brelvo {

class Router;

// The sheet for a scanned code that matches nothing the shop sells. "Set up a new product"
// copies the code, says so and opens the new-product page; "Not now" or a tap outside does
// nothing. Completes once the sheet has closed and its follow-up is done; a code that could not
// be put on the clipboard fails the task before anything opens.
QCoro::Task<void> showUnknownBarcodeSheet(QWidget* screen, QString code, Router* router);

}  // namespace brelvo

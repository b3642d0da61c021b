/*
 * Fails each opening-stock post with an exception, so a caller awaiting the task sees no success.
 */
#include "features/inventory/services/stock_adjustment_service.h"

#include "exceptions/app_exception.h"

namespace brelvo {

QCoro::Task<void> NoStockAdjustments::postOpening(StockItem, QString, double)
{
    throw AppException(QStringLiteral("Opening stock is not recorded on this till yet"));
    // Makes the function a coroutine, so the exception travels in the task and surfaces when it is
    // awaited.
    co_return;
}

}  // namespace brelvo

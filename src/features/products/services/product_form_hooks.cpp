/*
 * Fails each request for a barcode.
 */
#include "features/products/services/product_form_hooks.h"

#include "exceptions/app_exception.h"

namespace brelvo {

QCoro::Task<QString> noFreeBarcode(QSet<QString>)
{
    throw AppException(QStringLiteral("Barcodes are not made on this till"));
    // Never reached, but makes this a coroutine, so awaiting it throws.
    co_return QString();
}

}  // namespace brelvo

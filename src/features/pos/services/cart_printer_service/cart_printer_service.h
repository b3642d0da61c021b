#pragma once

// Puts a cart on paper: the kitchen docket on the register's docket printers. Order acceptance
// calls it for an accepted online order's docket.

#include "core/di/provider.h"
#include "features/pos/model/cart.h"

#include <QCoro/QCoroTask>

namespace brelvo {

// What a docket print covers: the changes since the last docket (recorded as sent), the kitchen
// copy again, or every docket line.
enum class DocketPrint { changes, copy, whole };

class CartPrinterService {
public:
    virtual ~CartPrinterService() = default;
    // Completes when every docket printer has been tried; fails with "Print failed with: " and
    // the printers' errors.
    virtual QCoro::Task<void> printDocket(Cart cart, bool autoOnly = false,
                                          DocketPrint what = DocketPrint::changes) = 0;
};

// Until the printing service is built, a print fails, and callers report it as a failed print.
inline const Provider<CartPrinterService> cartPrinterServiceProvider{
    MustOverride{"The cart printer service is not built yet"}};

}  // namespace brelvo

/*
 * Completes at once with `current`, so the caller sees no change.
 */
#include "features/pos/ui/cart/number_dialog.h"

namespace brelvo {

QCoro::Task<std::optional<double>> getDoubleValDialog(QWidget*, std::optional<double> current, QList<double>)
{
    co_return current;
}

}  // namespace brelvo

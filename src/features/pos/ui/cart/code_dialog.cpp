#include "features/pos/ui/cart/code_dialog.h"

namespace brelvo {

QCoro::Task<void> showCodeDialog(ProviderContainer&, QWidget*, Cart)
{
    co_return;
}

}  // namespace brelvo

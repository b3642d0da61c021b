/*
 * The default test label: a coroutine whose refusal reaches whoever awaits it.
 */
#include "features/print/services/setup/print_setup_hooks.h"

namespace brelvo {

QCoro::Task<void> noTestLabel(PrinterDevice)
{
    throw PrinterNotReadyException(QStringLiteral("Label printing is not part of this app."));
    co_return;
}

}  // namespace brelvo

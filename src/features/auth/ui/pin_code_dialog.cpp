#include "features/auth/ui/pin_code_dialog.h"

#include "core/di/provider_container.h"

namespace brelvo {

QCoro::Task<std::optional<bool>> showPinCodeDialog(ProviderContainer& container, QWidget* context,
                                                   PinCodeOptions options)
{
    PinCodeDialogOpener& opener = container.read(pinCodeDialogProvider);
    QCoro::Task<std::optional<bool>> opening = opener.open(context, std::move(options));
    co_return co_await opening;
}

}  // namespace brelvo

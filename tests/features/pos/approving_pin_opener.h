#pragma once

// A staff PIN dialog that approves every request and notes what each one asked for.

#include "features/auth/ui/pin_code_hooks.h"

#include <optional>
#include <vector>

namespace brelvo::test {

struct ApprovingPinOpener : PinCodeDialogOpener {
    std::vector<PinCodeOptions> asked;
    QCoro::Task<std::optional<bool>> open(QWidget*, PinCodeOptions options) override
    {
        asked.push_back(std::move(options));
        co_return true;
    }
};

}  // namespace brelvo::test

#pragma once

#include "app_exception.h"

namespace brelvo {

// A provider whose value only start-up can make (it needs asynchronous construction) was read
// in a container that was not given it.
class ProviderNotOverriddenException : public AppException {
public:
    using AppException::AppException;
};

}  // namespace brelvo

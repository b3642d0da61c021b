#pragma once

// Refusals of the account screens.

#include "exceptions/app_exception.h"

namespace brelvo {

class UserNotFoundException : public AppException {
public:
    UserNotFoundException() : AppException(QStringLiteral("User not found")) {}
};

class WeakPasswordException : public AppException {
public:
    WeakPasswordException() : AppException(QStringLiteral("Password is too weak")) {}
};

}  // namespace brelvo

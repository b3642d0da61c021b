#pragma once

// Refusals of the account screens.

#include "exceptions/app_exception.h"

namespace brelvo {

class UserNotFoundException : public AppException {
public:
    UserNotFoundException() : AppException(QStringLiteral("User not found")) {}
    // A user record looked up by id.
    explicit UserNotFoundException(const QString& userId) : AppException(QStringLiteral("User not found: ") + userId) {}
};

class EmailInUseException : public AppException {
public:
    EmailInUseException() : AppException(QStringLiteral("Email already in use")) {}
};

class WeakPasswordException : public AppException {
public:
    WeakPasswordException() : AppException(QStringLiteral("Password is too weak")) {}
};

}  // namespace brelvo

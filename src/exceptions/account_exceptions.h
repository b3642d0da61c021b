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

// The sign-in service refused a sign-in (or declared the session invalid): the pair is wrong, as
// opposed to a sign-in that got no answer.
class SignInRefusedException : public AppException {
public:
    using AppException::AppException;
};

class WeakPasswordException : public AppException {
public:
    WeakPasswordException() : AppException(QStringLiteral("Password is too weak")) {}
};

}  // namespace brelvo

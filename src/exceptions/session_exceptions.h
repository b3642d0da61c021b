#pragma once

// The failures of the signed-in session and its cloud credentials.

#include "exceptions/app_exception.h"

#include <optional>
#include <stdexcept>

namespace brelvo {

// The sign-in service declared the session invalid: the user must sign in again.
class SessionInvalidException : public AppException {
public:
    explicit SessionInvalidException(std::optional<QString> reason);
    const std::optional<QString>& reason() const { return m_reason; }

private:
    std::optional<QString> m_reason;
};

// The credentials ran out and the sign-in service cannot be reached to renew them. Its text says
// "network is unreachable", so it counts as being offline.
class SignInServiceUnreachableException : public AppException {
public:
    SignInServiceUnreachableException();
};

// The operating system's credential store cannot be reached (none, no session bus, locked or
// refused), so what it holds can be neither read nor forgotten.
class CredentialStoreUnavailableException : public AppException {
public:
    using AppException::AppException;
};

// A sign-out that ran every step but could not finish one: the session is gone from the app,
// but the store may still hold it or the sign-in service was not told.
class SignOutIncompleteException : public AppException {
public:
    explicit SignOutIncompleteException(const QString& reason);
};

// The request signer asked for credentials while there is no session to give them.
class InvalidCredentialsException : public AppException {
public:
    using AppException::AppException;
};

// A real cloud client was reached without a credential provider: a wiring fault.
class NoCredentialProviderError : public std::logic_error {
public:
    NoCredentialProviderError();
};

}  // namespace brelvo

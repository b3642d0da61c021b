/*
 * Composes the texts of the session failures, adding the caller's reason where one is taken.
 */
#include "session_exceptions.h"

namespace brelvo {

// A missing reason leaves the brackets empty, while reason() still tells it from an empty text.
// The base is built first, so the reason is copied into the sentence before it is moved.
SessionInvalidException::SessionInvalidException(std::optional<QString> reason)
    : AppException(QStringLiteral("SessionInvalidException(%1)").arg(reason.value_or(QString()))),
      m_reason(std::move(reason))
{
}

SignInServiceUnreachableException::SignInServiceUnreachableException()
    : AppException(QStringLiteral("SignInServiceUnreachableException: network is unreachable, the sign-in service "
                                  "could not renew the AWS credential"))
{
}

SignOutIncompleteException::SignOutIncompleteException(const QString& reason)
    : AppException(QStringLiteral("Signed out, but this computer could not forget the session: ") + reason)
{
}

// Not an AppException, so handlers for refusals shown to staff do not catch it.
NoCredentialProviderError::NoCredentialProviderError()
    : std::logic_error("NoCredentialProviderError: no AwsCredentialProvider is registered, but a real cloud client "
                       "was reached without one")
{
}

}  // namespace brelvo

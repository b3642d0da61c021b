#pragma once

// The refusals of the register operations.

#include "exceptions/app_exception.h"

#include <QString>

namespace brelvo {

class RegisterNotFoundException : public AppException {
public:
    explicit RegisterNotFoundException(const QString& registerId)
        : AppException(QStringLiteral("Register not found: ") + registerId)
    {
    }
};

// A site without a single register: no till can sell.
class NoRegisterException : public AppException {
public:
    NoRegisterException() : AppException(QStringLiteral("This site has no register")) {}
};

// A register that was never opened has no session.
class RegisterStateMissingException : public AppException {
public:
    explicit RegisterStateMissingException(const QString& registerId)
        : AppException(QStringLiteral("Register %1 has never been opened").arg(registerId))
    {
    }
};

// An open register's takings are still to be counted: it cannot be deleted before its close.
class RegisterStillOpenException : public AppException {
public:
    explicit RegisterStillOpenException(const QString& name)
        : AppException(QStringLiteral("Close ") + name + QStringLiteral(" first. Its cash has not been counted."))
    {
    }
};

// The register's session that a close counted has ended: closed, or opened again since.
class RegisterNotOpenException : public AppException {
public:
    explicit RegisterNotOpenException(const QString& name)
        : AppException(QStringLiteral("Register %1 is not open").arg(name))
    {
    }
};

class NoSignedInUserException : public AppException {
public:
    NoSignedInUserException() : AppException(QStringLiteral("No user is signed in")) {}
};

}  // namespace brelvo

#pragma once

// The words a settings page shows for a failure: an app exception's message for people, any
// other exception's own text, or "unknown error".

#include "exceptions/app_exception.h"

#include <QString>

#include <exception>

namespace brelvo {

inline QString settingsFailureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& failure) {
        return failure.userMessage();
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace brelvo

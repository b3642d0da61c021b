#pragma once

// Where a screen tells staff of a failed action by its fixed lead followed by the failure: the
// lead, then the error's text (an AppException's own sentence, or the technical text). Screens
// with no such lead of their own tell staff through staffSentence instead.

#include "utils/error_logger.h"

#include <QString>

#include <exception>

namespace brelvo {

//   SnackBar::showOn(this, failureAfterLead(QStringLiteral("Print error: "), failure), SnackBar::Tone::danger);
inline QString failureAfterLead(const QString& lead, const std::exception_ptr& failure)
{
    return lead + ErrorLogger::errorText(failure);
}

}  // namespace brelvo

#pragma once

// A failure told after what was done or meant, for a sentence staff still need whole ("Logged
// 2, then could not log the rest.", "Could not print on Back bench.").

#include "core/connectivity/staff_sentence.h"

#include <QLatin1Char>

namespace brelvo {

// `lead`, then the failure's own sentence when it has one (an AppException's, or the offline
// sentence); the technical text of any other failure is logged to `category`.
inline QString staffSentenceAfter(const std::exception_ptr& failure, const QString& lead,
                                  const QLoggingCategory& category)
{
    const QString own = staffSentence(failure, lead, category);
    return own == lead ? lead : lead + QLatin1Char(' ') + own;
}

}  // namespace brelvo

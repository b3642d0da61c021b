#pragma once

#include "base/clock.h"

#include <QDateTime>
#include <QString>

namespace brelvo {

// How long ago `value` was, in words: "just now", "a minute ago", "3 hours ago", "2 years ago".
QString timeAgo(const QDateTime& value, const Clock& clock);

}  // namespace brelvo

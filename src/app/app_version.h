#pragma once

#include <QString>

namespace brelvo {

// The version before "+", the build number after it.
inline const QString applicationVersionText = QStringLiteral("1.5.0+91");

}  // namespace brelvo

/*
 * Hands out texts fixed at compile time; the two macros must expand to string literals, since
 * QStringLiteral takes nothing else.
 */
#include "build_stamp.h"

#include "build_stamp_revision.h"

namespace brelvo {

QString BuildStamp::appVersion()
{
    return QStringLiteral(BRELVO_APP_VERSION);
}

QString BuildStamp::appRevision()
{
    return QStringLiteral(BRELVO_APP_REVISION);
}

QString BuildStamp::environment()
{
    return QStringLiteral("prod");
}

}  // namespace brelvo

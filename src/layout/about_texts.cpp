/*
 * Builds the app's name, version and revision texts; forThisBuild passes the build stamp's values
 * through of, so the wording lives in one place.
 */
#include "layout/about_texts.h"

#include "core/build_stamp.h"

namespace brelvo {

AboutTexts AboutTexts::of(const QString& versionText, const QString& revisionStamp)
{
    return {QStringLiteral("Brelvo App"), versionText,
            {QStringLiteral("Version: ") + versionText, QStringLiteral("Revision: ") + revisionStamp,
             QStringLiteral("Environment: prod")}};
}

AboutTexts AboutTexts::forThisBuild() { return of(BuildStamp::appVersion(), BuildStamp::appRevision()); }

}  // namespace brelvo

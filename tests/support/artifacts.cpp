/*
 * Chooses the output folder from the environment, treating an empty value as unset.
 */
#include "artifacts.h"

#include <QDir>

namespace brelvo::test {

QString artifactsDir()
{
    const QString chosen = qEnvironmentVariable("BRELVO_ARTIFACTS_DIR");
    return chosen.isEmpty() ? QString::fromUtf8(kBuildArtifactsDir) : QDir::cleanPath(chosen);
}

}  // namespace brelvo::test

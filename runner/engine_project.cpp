/*
 * Derives every path from one data folder by plain concatenation, leaving entrypointName empty so
 * that Engine::load falls back to BRELVO_ENTRY_SYMBOL.
 */
#include "engine_project.h"

namespace brelvo {

EngineProject EngineProject::forDataFolder(const QString& dataFolder)
{
    EngineProject project;
    project.assetsPath = dataFolder + QStringLiteral("/assets");
    project.icuDataPath = dataFolder + QStringLiteral("/icudtl.dat");
    project.applicationLibraryPath = dataFolder + QStringLiteral("/app.so");
    return project;
}

}  // namespace brelvo

#pragma once

#include <QString>

#include <string>
#include <vector>

namespace brelvo {

// What the engine needs to start the application. Paths are relative to the program's directory.
struct EngineProject {
    QString assetsPath;
    QString icuDataPath;
    QString applicationLibraryPath;
    QString entrypointName;                          // empty: the application's default entry
    std::vector<std::string> entrypointArguments;    // UTF-8, in command-line order

    static EngineProject forDataFolder(const QString& dataFolder);
};

}  // namespace brelvo

// Entry of the application library: the host program resolves this one symbol in data/app.so.

#include "runner/engine_abi.h"
#include "src/app/application_start.h"

#include <QString>

extern "C" __attribute__((visibility("default"))) int brelvo_main(int argc, char** argv,
                                                                   const BrelvoHostContext* host)
{
    if (host == nullptr || host->abiVersion != BRELVO_ENGINE_ABI_VERSION)
        return 2;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(QString::fromUtf8(argv[i]));
    QStringList plugins;
    for (int i = 0; i < host->pluginCount; ++i)
        plugins.push_back(QString::fromUtf8(host->plugins[i]));
    try {
        return brelvo::startApplication(std::make_unique<brelvo::HostEnvironment>(arguments, plugins, host->view))
                   ? 0
                   : 1;
    } catch (...) {
        // Nothing may unwind into the host program.
        return 1;
    }
}

#pragma once

#include "engine_abi.h"
#include "engine_project.h"
#include "native_plugins.h"

#include <QLibrary>
#include <QString>

#include <memory>

class QWidget;

namespace brelvo {

// Loads the application library named by the project and runs its entry inside a view.
class Engine {
public:
    // Null, with the reason in `error`, when the library or its entry cannot be found.
    static std::unique_ptr<Engine> load(const EngineProject& project, const QString& programDir, QString* error);

    NativePluginRegistry& plugins() { return m_plugins; }

    // Runs the application's entry; true when it started and filled the view.
    bool run(QWidget* view, QString* error);

private:
    Engine(EngineProject project, BrelvoMainFunction entry);

    EngineProject m_project;
    BrelvoMainFunction m_entry;
    NativePluginRegistry m_plugins;
    std::vector<const char*> m_pluginNames;
};

}  // namespace brelvo

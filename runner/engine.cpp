/*
 * Resolves the application library's entry function and calls it through the C contract of
 * engine_abi.h. Engine::load is the only way to get an engine, so run can rely on m_entry not
 * being null. Plug-ins have to be registered between the two calls, since run takes their names as
 * they stand at that moment.
 */
#include "engine.h"

#include <QDir>

namespace brelvo {

Engine::Engine(EngineProject project, BrelvoMainFunction entry)
    : m_project(std::move(project)), m_entry(entry)
{
}

std::unique_ptr<Engine> Engine::load(const EngineProject& project, const QString& programDir, QString* error)
{
    // The library is looked up beside the program, never from the working directory.
    const QString path = QDir(programDir).absoluteFilePath(project.applicationLibraryPath);
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("application library not found: %1").arg(path);
        return nullptr;
    }
    // Kept loaded for the life of the process: the application's objects outlive the engine object.
    QLibrary library(path);
    // Unresolved symbols make load() fail here, where the reason can be reported, instead of at
    // some later call.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        *error = library.errorString();
        return nullptr;
    }
    const QString symbol = project.entrypointName.isEmpty() ? QString::fromLatin1(BRELVO_ENTRY_SYMBOL)
                                                            : project.entrypointName;
    auto entry = reinterpret_cast<BrelvoMainFunction>(library.resolve(symbol.toLatin1().constData()));
    if (entry == nullptr) {
        *error = QStringLiteral("entry %1 not found in %2").arg(symbol, path);
        return nullptr;
    }
    return std::unique_ptr<Engine>(new Engine(project, entry));
}

bool Engine::run(QWidget* view, QString* error)
{
    std::vector<char*> argv;
    // Fills the argv[0] slot: the project's arguments come without the program path, and the entry
    // starts reading at index 1.
    std::string programName = "brelvo_app";
    argv.push_back(programName.data());
    // A copy, so the entry gets writable char pointers without reaching m_project. It must not
    // grow once data() has been taken, and like argv and the context it lives only until run
    // returns.
    std::vector<std::string> arguments = m_project.entrypointArguments;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Rebuilt on each run, because the c_str() pointers hold only while the registry's names stay
    // unchanged.
    m_pluginNames.clear();
    for (const std::string& name : m_plugins.names())
        m_pluginNames.push_back(name.c_str());
    const BrelvoHostContext context{BRELVO_ENGINE_ABI_VERSION, view, m_pluginNames.data(),
                                    static_cast<int>(m_pluginNames.size())};

    // The closing null is not counted: two arguments make four entries and an argc of 3.
    const int result = m_entry(static_cast<int>(argv.size() - 1), argv.data(), &context);
    if (result != 0) {
        *error = QStringLiteral("application entry failed with %1").arg(result);
        return false;
    }
    return true;
}

}  // namespace brelvo

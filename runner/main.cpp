#include "command_line.h"
#include "engine_project.h"
#include "host_window.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    // Qt may strip its own options from argv; the application gets the command line as it came.
    const std::vector<std::string> arguments = brelvo::commandLineArguments(argc, argv);

    QApplication application(argc, argv);
    brelvo::EngineProject project = brelvo::EngineProject::forDataFolder(QStringLiteral("data"));
    project.entrypointArguments = arguments;

    // "--full-screen" starts the till over the whole screen, as a counter's dedicated screen wants.
    const bool fullScreen = std::find(arguments.begin(), arguments.end(), "--full-screen") != arguments.end();
    brelvo::HostWindow window(project, QCoreApplication::applicationDirPath());
    if (!window.open(QStringLiteral("Brelvo"), QPoint(10, 10), QSize(1280, 720), fullScreen)) {
        std::fprintf(stderr, "brelvo_app: %s\n", qPrintable(window.lastError()));
        return 1;
    }
    application.exec();
    return 0;
}

// Stands in for the application library: writes what the host handed it to the file named by
// BRELVO_PROBE_OUT, then closes the window once it has been shown.

#include "runner/engine_abi.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#ifndef BRELVO_PROBE_FAILS
namespace {

void writeProbe(const QJsonObject& report)
{
    QFile out(QString::fromLocal8Bit(qgetenv("BRELVO_PROBE_OUT")));
    if (out.open(QIODevice::WriteOnly))
        out.write(QJsonDocument(report).toJson());
}

}  // namespace
#endif

extern "C" __attribute__((visibility("default"))) int brelvo_main(int argc, char** argv, const BrelvoHostContext* host)
{
#ifdef BRELVO_PROBE_FAILS
    (void)argc;
    (void)argv;
    (void)host;
    return 3;
#else
    QJsonObject report;
    QJsonArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromUtf8(QByteArray(argv[i]).toHex()));
    report["argumentsHex"] = arguments;
    QJsonArray plugins;
    for (int i = 0; i < host->pluginCount; ++i)
        plugins.append(QString::fromUtf8(host->plugins[i]));
    report["plugins"] = plugins;
    QWidget* window = host->view->window();
    report["visibleDuringEntry"] = window->isVisible();
    report["title"] = window->windowTitle();

    auto* layout = new QVBoxLayout(host->view);
    layout->addWidget(new QLabel(QStringLiteral("probe"), host->view));

    QTimer::singleShot(0, window, [window, report]() mutable {
        QWindow* handle = window->windowHandle();
        report["visibleAfterEntry"] = window->isVisible();
        report["fullScreen"] = window->isFullScreen();
        const QRect frame = window->frameGeometry();
        const qreal ratio = handle ? handle->devicePixelRatio() : 1.0;
        report["native"] = QJsonArray{qRound(frame.x() * ratio), qRound(frame.y() * ratio),
                                      qRound(frame.width() * ratio), qRound(frame.height() * ratio)};
        writeProbe(report);
        window->close();
    });
    return 0;
#endif
}

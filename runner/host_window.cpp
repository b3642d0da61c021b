#include "host_window.h"

#include "window_geometry.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace brelvo {

HostWindow::HostWindow(EngineProject project, QString programDir)
    : m_project(std::move(project)), m_programDir(std::move(programDir))
{
}

HostWindow::~HostWindow()
{
    onClosing();
}

bool HostWindow::open(const QString& title, QPoint origin, QSize size)
{
    onClosing();
    setWindowTitle(title);
    // The outer size is what is asked for: the frame, when a window manager adds one, comes out of it.
    winId();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    QRect outer(origin, size);
    const QScreen* screen = QGuiApplication::screenAt(origin);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        outer = fitOnScreen(outer, screen->availableGeometry());
    resize(outer.width() - frame.left() - frame.right(), outer.height() - frame.top() - frame.bottom());
    move(outer.topLeft());
    return onOpened();
}

bool HostWindow::onOpened()
{
    m_engine = Engine::load(m_project, m_programDir, &m_error);
    if (!m_engine)
        return false;
    registerNativePlugins(m_engine->plugins());
    m_view = new QWidget(this);
    m_view->setObjectName(QStringLiteral("engineView"));
    attachContent(m_view);
    if (!m_engine->run(m_view, &m_error)) {
        onClosing();
        return false;
    }
    // The view holds the application's first content now, so the first paint is never empty.
    show();
    return true;
}

void HostWindow::attachContent(QWidget* child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
    child->setFocus();
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    onClosing();
    event->accept();
}

void HostWindow::onClosing()
{
    if (m_view) {
        delete m_view;
        m_view = nullptr;
        delete layout();
    }
    m_engine.reset();
}

}  // namespace brelvo

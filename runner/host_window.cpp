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

bool HostWindow::open(const QString& title, QPoint origin, QSize size, bool fullScreen)
{
    onClosing();
    m_fullScreen = fullScreen;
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
    if (m_fullScreen) {
        showFullScreen();
        return true;
    }
    // A window manager adds its frame only once the window is mapped, so the size asked for
    // before may hang off the bottom of a small screen: it is fitted again when first exposed.
    if (QWindow* handle = windowHandle())
        handle->installEventFilter(this);
    show();
    return true;
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_fitted && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        m_fitted = true;
        fitFrameOnScreen();
    }
    return QWidget::eventFilter(watched, event);
}

void HostWindow::fitFrameOnScreen()
{
    const QScreen* shown = screen();
    if (!shown || isFullScreen() || isMaximized())
        return;
    const QRect frame = frameGeometry();
    const QRect fitted = fitOnScreen(frame, shown->availableGeometry());
    if (fitted == frame)
        return;
    resize(size() - (frame.size() - fitted.size()));
    move(fitted.topLeft());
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

/*
 * Turns Qt's application focus changes and one window's events into a lifecycle state and signals.
 * The focus handler and the event filter share m_state: while it is hidden or paused, focus
 * changes are ignored, and restoring the window is what resumes.
 */
#include "core/session/app_lifecycle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace brelvo {

AppLifecycle::AppLifecycle(QObject* parent) : QObject(parent) {}

AppLifecycle::~AppLifecycle()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void AppLifecycle::watch(QWidget* window)
{
    // m_window is a QPointer, so a window that has been destroyed reads as null and is not
    // touched.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    // The application is connected to once, however often the window changes; a second connection
    // would emit resumed twice for one focus gain.
    if (!m_followsApplication) {
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            m_followsApplication = true;
            connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                // A minimised window keeps its own state; focus changes then say nothing new.
                if (m_state == LifecycleState::paused || m_state == LifecycleState::hidden)
                    return;
                if (state == Qt::ApplicationActive)
                    resume();
                else if (state == Qt::ApplicationInactive)
                    deactivate();
            });
        }
    }
}

void AppLifecycle::resume()
{
    m_state = LifecycleState::resumed;
    emit resumed();
}

// Changes the state without a signal, so a mere loss of focus is not taken for a pause.
void AppLifecycle::deactivate() { m_state = LifecycleState::inactive; }

void AppLifecycle::hide()
{
    m_state = LifecycleState::hidden;
    emit hidden();
}

void AppLifecycle::pause()
{
    m_state = LifecycleState::paused;
    emit paused();
}

void AppLifecycle::requestExit() { emit exitRequested(); }

bool AppLifecycle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::WindowStateChange) {
            const bool minimised = m_window->isMinimized();
            // Maximising raises this event too. The check keeps hide and pause to once for each
            // minimise, and resume to a real restore.
            const bool away = m_state == LifecycleState::hidden || m_state == LifecycleState::paused;
            if (minimised && !away) {
                hide();
                pause();
            } else if (!minimised && away) {
                resume();
            }
        } else if (event->type() == QEvent::Close) {
            requestExit();   // never holds the close back
        }
    }
    // False lets the event go on to the window.
    return false;
}

}  // namespace brelvo

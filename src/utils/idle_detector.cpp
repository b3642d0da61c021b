#include "idle_detector.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

namespace brelvo {

IdleDetector::IdleDetector(Clock& clock, Clock::Duration timeout, std::function<void()> onIdle,
                           std::function<void()> onActive, QObject* parent)
    : QObject(parent), m_clock(clock), m_timeout(timeout), m_onIdle(std::move(onIdle)), m_onActive(std::move(onActive))
{
}

IdleDetector::~IdleDetector()
{
    if (m_started && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void IdleDetector::start()
{
    if (m_started)
        return;
    m_started = true;
    // An application-wide filter sees every event before its receiver and never consumes it,
    // so a key still types into the focused field.
    QCoreApplication::instance()->installEventFilter(this);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                activity();
        });
    }
    restartTimer();
}

bool IdleDetector::eventFilter(QObject* watched, QEvent* event)
{
    // Events reach the filter once per receiver as they propagate; only window-level delivery
    // counts, so one mouse move is one restart.
    if (watched->isWindowType()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            activity();
            break;
        default:
            break;
        }
    }
    return false;
}

void IdleDetector::activity()
{
    restartTimer();
    if (m_idle) {
        m_idle = false;
        if (m_onActive)
            m_onActive();
    }
}

void IdleDetector::restartTimer()
{
    m_timer = m_clock.singleShot(m_timeout, [this] {
        m_idle = true;
        if (m_onIdle)
            m_onIdle();
    });
}

}  // namespace brelvo

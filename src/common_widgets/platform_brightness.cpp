#include "common_widgets/platform_brightness.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>

namespace brelvo {

namespace {

bool paletteLooksDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// Qt before 6.5 names no colour scheme, so the platform's own palette tells. Our theme sets
// every colour of the application's palette, hiding the platform's: it is lifted for the one
// reading and put back before anything repaints.
bool platformPaletteLooksDark()
{
    if (!QCoreApplication::testAttribute(Qt::AA_SetPalette))
        return paletteLooksDark(QApplication::palette());
    const QPalette ours = QApplication::palette();
    QPalette none;
    none.setResolveMask(0);
    QApplication::setPalette(none);
    const bool dark = paletteLooksDark(QApplication::palette());
    QApplication::setPalette(ours);
    return dark;
}

}  // namespace

PlatformBrightness::PlatformBrightness() : QObject(qApp), m_dark(platformPaletteLooksDark())
{
    qApp->installEventFilter(this);
}

PlatformBrightness& PlatformBrightness::instance()
{
    static QPointer<PlatformBrightness> shared;
    if (!shared)
        shared = new PlatformBrightness;
    return *shared;
}

bool PlatformBrightness::isDark()
{
    return instance().m_dark;
}

void PlatformBrightness::setDarkForTests(bool dark)
{
    instance().take(dark);
}

bool PlatformBrightness::eventFilter(QObject* watched, QEvent* event)
{
    // Every window hears of one change: read once, after Qt has taken up the platform's palette.
    if (event->type() == QEvent::ThemeChange && !m_readPending) {
        m_readPending = true;
        QMetaObject::invokeMethod(this, &PlatformBrightness::readAgain, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void PlatformBrightness::readAgain()
{
    m_readPending = false;
    take(platformPaletteLooksDark());
}

void PlatformBrightness::take(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed(dark);
}

}  // namespace brelvo

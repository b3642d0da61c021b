/*
 * Provides zero-height banners as defaults and a scrim that carries one line drawer at a time.
 * Setting a drawer makes it a child of the scrim, places it and shows both; setting none hides the
 * scrim. A click outside the drawer calls the dismiss callback, which leaves it to the owner to
 * take the drawer away.
 */
#include "features/pos/ui/till_stand_ins.h"

#include <QMouseEvent>
#include <QPainter>

namespace brelvo {

namespace {

// Takes no room until the real banner shows something.
QWidget* emptyBanner(const QString& name)
{
    auto* banner = new QWidget;
    banner->setObjectName(name);
    banner->setFixedHeight(0);
    return banner;
}

}  // namespace

TillStandIns TillStandIns::defaults()
{
    return TillStandIns{
        .onlineOrderBanner = [](ProviderContainer&) { return emptyBanner(QStringLiteral("OnlineOrderBanner")); },
        .appUpdateBanner = [](ProviderContainer&) { return emptyBanner(QStringLiteral("AppUpdateBanner")); },
    };
}

LineDrawerScrim::LineDrawerScrim(std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("LineDrawerScrim"));
    hide();
}

void LineDrawerScrim::setDrawer(QWidget* drawer)
{
    // Without this return, passing the current drawer again would schedule the deletion of the
    // very widget that is to be shown.
    if (m_drawer == drawer)
        return;
    if (m_drawer)
        m_drawer->deleteLater();
    m_drawer = drawer;
    if (drawer) {
        drawer->setParent(this);
        drawer->setAutoFillBackground(true);
        // Changing a widget's parent hides it, so it has to be shown explicitly.
        drawer->show();
        place();
        show();
        raise();
    } else {
        hide();
    }
}

void LineDrawerScrim::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 60));
}

void LineDrawerScrim::mousePressEvent(QMouseEvent* event)
{
    event->accept();  // so that the release comes here
}

void LineDrawerScrim::mouseReleaseEvent(QMouseEvent* event)
{
    // The drawer's geometry is in the scrim's coordinates, as is the event position, so the two
    // compare directly. Other buttons do not dismiss.
    if (event->button() == Qt::LeftButton && !(m_drawer && m_drawer->geometry().contains(event->position().toPoint()))
        && m_onDismiss)
        m_onDismiss();
}

void LineDrawerScrim::resizeEvent(QResizeEvent*)
{
    place();
}

void LineDrawerScrim::place()
{
    if (!m_drawer)
        return;
    // On a scrim 800 wide the drawer starts at x = 440; on one 300 wide it shrinks to 300 and
    // starts at 0.
    const int width = std::min(drawerWidth, this->width());
    m_drawer->setGeometry(this->width() - width, 0, width, height());
}

}  // namespace brelvo

#include "common_widgets/responsive_center.h"

#include <QEvent>

#include <algorithm>

namespace brelvo {

ResponsiveCenter::ResponsiveCenter(QWidget* child, int maxContentWidth, QMargins insets, QWidget* parent)
    : QWidget(parent), m_child(child), m_maxContentWidth(maxContentWidth), m_insets(insets)
{
    child->setParent(this);
    markHeightForWidth(QSizePolicy::Preferred);
}

// A scroll area and a layout read the policy's flag, not the virtual, to ask the height for the
// width: without it they size the column by its minimum and squeeze what wraps.
void ResponsiveCenter::markHeightForWidth(QSizePolicy::Policy vertical)
{
    QSizePolicy policy(QSizePolicy::Preferred, vertical);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QRect ResponsiveCenter::childRect(const QRect& space) const
{
    const int boxWidth = std::min(space.width(), m_maxContentWidth);
    const QRect box(space.left() + (space.width() - boxWidth) / 2, space.top(), boxWidth, space.height());
    return box.marginsRemoved(m_insets);
}

void ResponsiveCenter::resizeEvent(QResizeEvent*)
{
    m_child->setGeometry(childRect(rect()));
}

bool ResponsiveCenter::event(QEvent* event)
{
    // The child's hints changed (a row opened inside it, a text grew): without a layout of our
    // own nobody else tells the layout above, and the child keeps its old height.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        m_child->setGeometry(childRect(rect()));
    }
    return QWidget::event(event);
}

QSize ResponsiveCenter::sizeHint() const
{
    const QSize inner = m_child->sizeHint();
    return {std::min(inner.width() + m_insets.left() + m_insets.right(), m_maxContentWidth),
            inner.height() + m_insets.top() + m_insets.bottom()};
}

QSize ResponsiveCenter::minimumSizeHint() const
{
    const QSize inner = m_child->minimumSizeHint().expandedTo(m_child->minimumSize());
    return {inner.width() + m_insets.left() + m_insets.right(), inner.height() + m_insets.top() + m_insets.bottom()};
}

int ResponsiveCenter::heightForWidth(int width) const
{
    const int inner = std::min(width, m_maxContentWidth) - m_insets.left() - m_insets.right();
    const int childHeight = m_child->hasHeightForWidth() ? m_child->heightForWidth(inner) : m_child->sizeHint().height();
    return childHeight + m_insets.top() + m_insets.bottom();
}

ResponsiveSliverCenter::ResponsiveSliverCenter(QWidget* child, QMargins insets, QWidget* parent)
    : ResponsiveCenter(child, usualWidth, insets, parent)
{
    markHeightForWidth(QSizePolicy::Maximum);
}

}  // namespace brelvo

#pragma once

// A widget that answers a tap: a left press released inside it, as a button would.

#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace brelvo {

class TapArea : public QWidget {
public:
    explicit TapArea(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace brelvo

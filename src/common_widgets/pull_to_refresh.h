#pragma once

// Pulling a scroll area down past its top edge, by touch or a held mouse button, asks for a
// refresh. The area can always be pulled, also when what it holds is shorter than it.

#include <QObject>

#include <functional>

class QScrollArea;

namespace brelvo {

class PullToRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int kPullDistance = 72;   // px past the top edge that arm it

    // `refresh` runs after the pull is let go, from the event loop: it may replace the area.
    PullToRefresh(QScrollArea* area, std::function<void()> refresh);

    bool armed() const { return m_armed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* m_area;
    std::function<void()> m_refresh;
    bool m_armed = false;
};

}  // namespace brelvo

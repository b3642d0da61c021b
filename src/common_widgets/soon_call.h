#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace brelvo {

// Work asked for many times in one turn of the event loop (a burst of changes, or from inside
// the container's own notifications) runs once, on the next turn, while its owner lives.
class SoonCall {
public:
    SoonCall(QObject* owner, std::function<void()> work) : m_owner(owner), m_work(std::move(work)) {}

    void ask()
    {
        if (m_queued)
            return;
        m_queued = true;
        QTimer::singleShot(0, m_owner, [this] {
            m_queued = false;
            m_work();
        });
    }

private:
    QObject* m_owner;
    std::function<void()> m_work;
    bool m_queued = false;
};

}  // namespace brelvo

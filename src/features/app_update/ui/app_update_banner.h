#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"

#include <QWidget>

class QPushButton;

namespace brelvo {

class StatusBanner;

// The offer of a downloaded update at the top of the till. It takes no room while nothing is
// ready or staff chose "Later"; "Install now" asks first, and a refused installer leaves it up.
class AppUpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit AppUpdateBanner(ProviderContainer& container, QWidget* parent = nullptr);

    bool offers() const;
    StatusBanner* banner() const { return m_banner; }
    QPushButton* laterButton() const { return m_later; }
    QPushButton* installButton() const { return m_install; }

private:
    QCoro::Task<void> confirmInstall();

    ProviderContainer& m_container;
    QWidget* m_body;
    StatusBanner* m_banner;
    QPushButton* m_later;
    QPushButton* m_install;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo

#pragma once

#include "common_widgets/connectivity_watch.h"
#include "base/clock.h"
#include "core/connectivity/connectivity_indicator.h"
#include "base/di/provider_consumer.h"

#include <QWidget>

namespace brelvo {

// The app bar's mark of the online state and of the changes waiting to be sent. A tap checks the
// connection again and opens the details.
class ConnectivityDot : public QWidget {
    Q_OBJECT
public:
    explicit ConnectivityDot(ProviderContainer& container, QWidget* parent = nullptr);

    const ConnectivityIndicator& shown() const { return m_shown; }
    QSize sizeHint() const override;

signals:
    void detailsRequested();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    ProviderConsumer m_consumer;
    Clock& m_clock;
    ConnectivityView m_view;
    ConnectivityIndicator m_shown;
    TimerHandle m_lookTimer;
};

}  // namespace brelvo

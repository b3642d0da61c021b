#pragma once

#include "base/di/provider_consumer.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace brelvo {

// One order's audit trail, oldest first, as a page of a side panel. Whoever opens it
// invalidates `cartAuditEventsProvider` of the order first, so each opening reads afresh.
class CartHistoryScreen : public QWidget {
    Q_OBJECT
public:
    CartHistoryScreen(ProviderContainer& container, QString orderId, std::function<void()> onBack,
                      QWidget* parent = nullptr);

    const QString& orderId() const { return m_orderId; }

private:
    ProviderConsumer m_consumer;
    QString m_orderId;
};

}  // namespace brelvo

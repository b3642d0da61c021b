#pragma once

// The one delivery settings item of a site: read with its defaults, checked and written whole.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "features/online/model/delivery_config.h"
#include "utils/dynamo_service.h"

#include <QCoro/QCoroTask>

namespace brelvo {

// What a save stores besides the options.
struct DeliverySettings {
    int cutoffDaysBefore = 1;
    QString cutoffTime = QStringLiteral("18:00");
    std::optional<double> freeOver{};
    int horizonDays = 21;
    std::optional<QString> note{};
};

class DeliveryConfigRepository {
public:
    explicit DeliveryConfigRepository(DynamoService table) : m_table(std::move(table)) {}

    // The default settings when the site has none yet.
    QCoro::Task<DeliveryConfig> fetch(QString siteId);
    // DeliveryConfigException with the first rule broken, before anything is sent. Given `read`,
    // the settings as the screen read them, the save lands only on that version, else
    // DeliveryConfigException "Delivery options changed on another device": options are money at
    // checkout, so a stale screen never undoes another's save. Without, it is written as it stands.
    QCoro::Task<void> save(QString siteId, QList<DeliveryOptionConfig> options, DeliverySettings settings,
                           std::optional<DeliveryConfig> read = std::nullopt);

    // The first rule the settings break, as a sentence for the shop.
    static std::optional<QString> problemOf(const QList<DeliveryOptionConfig>& options, const DeliverySettings& settings);

private:
    DynamoService m_table;
};

extern const Provider<DeliveryConfigRepository> deliveryConfigRepositoryProvider;
extern const FutureProviderFamily<DeliveryConfig, QString> siteDeliveryConfigProvider;

}  // namespace brelvo

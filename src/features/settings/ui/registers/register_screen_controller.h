#pragma once

// A register's card-terminal operations: pair, save typed credentials, set up the practice
// terminal, disconnect. Each ends in one save with the sign-in service and a re-read of the site.

#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/settings/model/site.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class PaymentApi;

class RegisterScreenController {
public:
    // The driver to pair with, by provider name; the factory's by default.
    using DriverFor = std::function<std::unique_ptr<PaymentApi>(const QString& provider)>;

    explicit RegisterScreenController(ProviderContainer& container, DriverFor driverFor = {});

    // Pairs and saves what the pairing returns. A pairing that returns no configuration throws
    // PaymentConfigException: nothing would be connected.
    QCoro::Task<void> connectPaymentApi(QString provider, QString merchantName, QString code, Register till,
                                        std::optional<QString> merchantId = std::nullopt,
                                        std::optional<QString> registerName = std::nullopt);
    QCoro::Task<void> connectWindcavePaymentApi(QString hitKey, QString hitUserId, Register till, QString stationId);
    QCoro::Task<void> connectVirtualTerminalPaymentApi(Register till, QString scenario);
    QCoro::Task<void> disconnectPaymentApi(QString registerId);

private:
    QCoro::Task<void> save(QString registerId, QString providerType, QJsonObject config);

    ProviderContainer& m_container;
    DriverFor m_driverFor;
};

inline const Provider<RegisterScreenController> registerScreenControllerProvider{
    [](Ref& ref) { return std::make_unique<RegisterScreenController>(ref.container()); }};

}  // namespace brelvo

/*
 * Connects a register to a card terminal or disconnects it, by storing a provider name and a JSON
 * configuration. Pairing first asks a driver for the configuration, while the other operations
 * build it from their arguments. All of them end in save(), which writes the configuration and
 * then has the site read again.
 */
#include "features/settings/ui/registers/register_screen_controller.h"

#include "features/payments/model/payment_api_config.h"
#include "features/payments/services/payment_api.h"
#include "features/payments/services/payment_api_factory.h"
#include "features/payments/services/register_payment_config.h"
#include "features/settings/services/site_service.h"

namespace brelvo {

RegisterScreenController::RegisterScreenController(ProviderContainer& container, DriverFor driverFor)
    : m_container(container), m_driverFor(std::move(driverFor))
{
    // Without a given driver source the factory is asked at each pairing. The lambda keeps a
    // reference to the container, which must outlive this controller.
    if (!m_driverFor)
        m_driverFor = [&container](const QString& provider) {
            return container.read(paymentApiFactoryProvider).createByName(provider);
        };
}

QCoro::Task<void> RegisterScreenController::connectPaymentApi(QString provider, QString merchantName, QString code,
                                                              Register till, std::optional<QString> merchantId,
                                                              std::optional<QString> registerName)
{
    // Held by the coroutine until it ends, so the driver outlives the wait for pair(). A null
    // driver means the name is unknown, and nothing has been sent or saved by then.
    const std::unique_ptr<PaymentApi> driver = m_driverFor(provider);
    if (!driver)
        throw PaymentConfigException(QStringLiteral("Invalid payment type: ") + provider);
    // Only a missing name falls back to the register's own. An empty string that is passed in is
    // used as it is.
    const QString name = registerName.value_or(till.name);
    const PaymentApiConfig paired = co_await driver->pair(till.id, merchantId, merchantName, code, name);
    const QJsonObject config = paymentApiConfigTo(paired);
    // Checked before saving, so a pairing without a result leaves the stored configuration as it
    // was.
    if (config.isEmpty())
        throw PaymentConfigException(QStringLiteral("The terminal did not pair. Try again."));
    co_await save(till.id, provider, config);
}

QCoro::Task<void> RegisterScreenController::connectWindcavePaymentApi(QString hitKey, QString hitUserId, Register till,
                                                                      QString stationId)
{
    return save(till.id, QStringLiteral("windcave"),
                QJsonObject{{QStringLiteral("hitUserId"), hitUserId},
                            {QStringLiteral("hitKey"), hitKey},
                            {QStringLiteral("stationId"), stationId}});
}

QCoro::Task<void> RegisterScreenController::connectVirtualTerminalPaymentApi(Register till, QString scenario)
{
    return save(till.id, QStringLiteral("virtual-terminal"), QJsonObject{{QStringLiteral("scenario"), scenario}});
}

// An empty provider name with an empty configuration is how a disconnected register is stored.
QCoro::Task<void> RegisterScreenController::disconnectPaymentApi(QString registerId)
{
    return save(std::move(registerId), QString(), QJsonObject());
}

// The parameters are taken by value so that the coroutine owns them while it waits, even after its
// caller has returned.
QCoro::Task<void> RegisterScreenController::save(QString registerId, QString providerType, QJsonObject config)
{
    QCoro::Task<void> saving = saveRegisterPaymentConfig(m_container, providerType, config, registerId);
    co_await std::move(saving);
    // Runs only once the write has finished. If the write throws, the site is not read again and
    // the error goes to the caller.
    m_container.read(siteServiceProvider).refreshSite();
}

}  // namespace brelvo

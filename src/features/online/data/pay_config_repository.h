#pragma once

// The shop's online payment settings item and its payment-account link: reads the item the pay
// service keeps, writes the three settings chosen here, and makes the single-use state values
// the pay service checks when the shop connects or disconnects its account.

#include "base/clock.h"
#include "base/di/provider.h"
#include "base/random_source.h"
#include "exceptions/app_exception.h"
#include "features/online/model/pay_config.h"
#include "utils/dynamo_service.h"

#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class HttpClient;

class PayConnectException : public AppException {
public:
    using AppException::AppException;
};

// The two settings the link needs, as the session's settings map gives them.
struct PaySettings {
    QString payApiUrl{};
    QString stripeClientId{};
};

class PayConfigRepository {
public:
    static constexpr double kMaxFeePct = 5;
    // The payment processor's authorisation page.
    static constexpr const char* connectAuthorizeUrl = "https://connect.stripe.com/oauth/authorize";

    PayConfigRepository(DynamoService table, std::function<PaySettings()> settings, Clock& clock,
                        RandomSource& random = RandomSource::secure(), std::shared_ptr<HttpClient> http = {});

    static bool isConfigured(const PaySettings& settings)
    {
        return !settings.stripeClientId.isEmpty() && !settings.payApiUrl.isEmpty();
    }
    // Whether this build's settings name both the pay service and the payment account's app.
    bool isConfigured() const { return isConfigured(m_settings()); }
    // The pay service's address without one trailing "/".
    static QString payApiBase(const PaySettings& settings);
    // Each stored attribute as a plain value: lists as their texts, numbers as decimal text, texts
    // and booleans as they are; anything else is left out.
    static QJsonObject flatten(const QJsonObject& item);

    QCoro::Task<std::optional<PayConfig>> fetch(QString siteId);
    // Only "pickup", "delivery" and "dineIn" are kept, stored in character order.
    QCoro::Task<void> updatePrepayFor(QString siteId, QSet<QString> kinds);
    QCoro::Task<void> updateTablePay(QString siteId, TablePay choice, QSet<QString> currentPrepayFor);
    // On, the percentage must be above 0 and at most 5.
    QCoro::Task<void> updateCardFee(QString siteId, bool on, double pct);
    // The authorisation address, its state value stored first; works once, for 15 minutes.
    QCoro::Task<QString> buildConnectUrl(QString siteId, std::optional<QString> userId);
    // Completes once the pay service has confirmed the account is disconnected.
    QCoro::Task<void> disconnect(QString siteId, std::optional<QString> userId);

private:
    QCoro::Task<QString> mintNonce(QString op, QString siteId, std::optional<QString> userId);
    QCoro::Task<void> updateSettings(QString siteId, QString expression, QJsonObject values);

    DynamoService m_table;
    std::function<PaySettings()> m_settings;
    Clock& m_clock;
    RandomSource& m_random;
    std::shared_ptr<HttpClient> m_http;
};

extern const Provider<PayConfigRepository> payConfigRepositoryProvider;

}  // namespace brelvo

#pragma once

// Verifone's cloud: a payment or refund is one JSON request that the cloud answers when the
// paired terminal has finished. Pairing, the status of an earlier transaction and the pairing
// check go through the partner API.

#include "base/di/provider_container.h"
#include "features/payments/services/payment_api.h"

#include <QJsonObject>

#include <chrono>

namespace brelvo {

class VerifoneService : public PaymentApi {
public:
    static inline const QString name = QStringLiteral("verifone");
    // The whole payment request; there is no polling.
    static constexpr std::chrono::seconds paymentLimit{40};
    // The partner API has no deadline of its own; a call without one could wait for ever.
    static constexpr std::chrono::seconds partnerLimit{40};

    VerifoneService(ProviderContainer& container, PaymentApiConfig config);

    QString apiName() const override { return name; }
    PaymentReports pay(double amount, std::optional<double> cashAmount = std::nullopt) override;
    PaymentReports refund(double amount) override;
    QCoro::Task<PaymentApiResult> check(QString reference) override;
    QCoro::Task<PaymentApiConfig> pair(QString connectionId, std::optional<QString> merchantId, QString merchantName,
                                       QString pairingCode, QString registerName) override;
    QCoro::Task<TerminalSelfTest> selfTest() override;

    static QString pullReceipt(const QJsonObject& apiData);
    // Maps one answer; `txRef` is the reference a check asked about. Throws on a body that is
    // not a JSON object.
    static PaymentApiResult handlePayResponse(int status, const QByteArray& body, std::optional<QString> txRef);

private:
    PaymentReports transaction(bool refund, double amount, std::optional<double> cashAmount);

    ProviderContainer& m_container;
    PaymentApiConfig m_config;
};

}  // namespace brelvo

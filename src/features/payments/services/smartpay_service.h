#pragma once

// Smartpay's cloud: a transaction is a form post answered at once with a transaction id and a
// polling address, which the driver reads every few seconds until the terminal has an outcome.

#include "base/di/provider_container.h"
#include "features/payments/services/payment_api.h"

#include <QJsonObject>

#include <chrono>

namespace brelvo {

class SmartpayService : public PaymentApi {
public:
    static inline const QString name = QStringLiteral("smartpay");
    static inline const QString vendorName = QStringLiteral("Brelvo");
    static constexpr std::chrono::seconds requestTimeout{15};
    static constexpr int maxPolls = 20;
    // Pairing and the self-test have no deadline of their own; a call without one could wait for ever.
    static constexpr std::chrono::seconds untimedLimit{60};

    SmartpayService(ProviderContainer& container, PaymentApiConfig config);

    QString apiName() const override { return name; }
    PaymentReports pay(double amount, std::optional<double> cashAmount = std::nullopt) override;
    PaymentReports refund(double amount) override;
    // Throws for a reference that is neither an address nor JSON.
    QCoro::Task<PaymentApiResult> check(QString reference) override;
    QCoro::Task<PaymentApiConfig> pair(QString connectionId, std::optional<QString> merchantId, QString merchantName,
                                       QString pairingCode, QString registerName) override;
    QCoro::Task<TerminalSelfTest> selfTest() override;

    static QString pullReceipt(const QJsonObject& apiData);
    // Maps one status answer.
    static PaymentApiResult statusReport(const QJsonObject& answer);

private:
    struct PollOutcome {
        bool tooManyAttempts = false;
        bool connectionLost = false;
        PaymentApiResult result;
    };

    PaymentReports transaction(bool refund, double amount, std::optional<double> cashAmount);
    QCoro::Task<PollOutcome> readStatus(QString pollingUrl, std::optional<QString> reference);
    QByteArray form(const QList<QPair<QString, QString>>& extra, const QString& registerId,
                    const QString& businessName) const;

    ProviderContainer& m_container;
    PaymentApiConfig m_config;
};

}  // namespace brelvo

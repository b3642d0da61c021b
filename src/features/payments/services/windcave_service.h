#pragma once

// Windcave's HIT interface: every operation is one XML document posted to the HIT service,
// which relays it to the register's terminal by its station number. A payment is started and
// then polled until the terminal has an outcome.

#include "base/di/provider_container.h"
#include "features/payments/model/windcave_hit_result.h"
#include "features/payments/services/payment_api.h"
#include "utils/http_client.h"

#include <QJsonObject>

#include <chrono>

namespace brelvo {

class WindcaveService : public PaymentApi {
public:
    static inline const QString name = QStringLiteral("windcave");
    static constexpr std::chrono::seconds startTimeout{15};
    static constexpr std::chrono::seconds pollDeadline{180};

    WindcaveService(ProviderContainer& container, PaymentApiConfig config);

    QString apiName() const override { return name; }
    // The first report, CONNECTING with {"src", "transactionId", "stationId"}, comes before
    // anything is sent, so the caller can keep the pending payment before the terminal starts.
    PaymentReports pay(double amount, std::optional<double> cashAmount = std::nullopt) override;
    PaymentReports refund(double amount) override;
    QCoro::Task<PaymentApiResult> check(QString reference) override;
    QCoro::Task<PaymentApiConfig> pair(QString connectionId, std::optional<QString> merchantId, QString merchantName,
                                       QString pairingCode, QString registerName) override;
    QCoro::Task<TerminalSelfTest> selfTest() override;
    QCoro::Task<PaymentApiResult> pressUiButton(QString transactionId, QString buttonName, QString buttonValue);

    static QString pullReceipt(const QJsonObject& apiData);

    // The documents, byte for byte as the HIT service gets them.
    static QString transactionDocument(const QString& user, const QString& key, const QString& txnType, double amount,
                                       std::optional<double> cashAmount, const QString& currency,
                                       const QString& station, const QString& reference);
    static QString statusDocument(const QString& user, const QString& key, const QString& station,
                                  const QString& reference);
    static QString buttonDocument(const QString& user, const QString& key, const QString& station,
                                  const QString& buttonName, const QString& buttonValue, const QString& reference);

    // How long a status request waits: the announced "Tmo" + 5 s within 30..90 s, else 30 s.
    std::chrono::seconds statusTimeout() const;
    // Maps one HIT answer to a report (and keeps its "Tmo").
    PaymentApiResult handleHitResponse(const QString& answer, const QString& reference);

private:
    struct StatusOutcome {
        bool tooManyAttempts = false;
        PaymentApiResult result;
    };

    PaymentReports transaction(QString txnType, double amount, std::optional<double> cashAmount);
    QCoro::Task<StatusOutcome> statusCheck(QString reference, QString station);
    QCoro::Task<HttpResponse> post(QString document, std::chrono::milliseconds timeout);
    PaymentApiResult report(const QString& result, const QString& message, const QString& reference,
                            std::optional<QString> json = std::nullopt) const;
    QString url() const;
    QString currency() const;
    void trace(const QString& line) const;

    ProviderContainer& m_container;
    PaymentApiConfig m_config;
    QString m_user;
    QString m_key;
    QString m_station;
    std::optional<int> m_announcedTimeout;
};

}  // namespace brelvo

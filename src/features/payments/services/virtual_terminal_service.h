#pragma once

// The practice terminal: no network, no money. It plays a scripted transaction on the clock so
// that staff can learn the till, declines, cancellations and unknown outcomes included.

#include "base/clock.h"
#include "features/payments/services/payment_api.h"

namespace brelvo {

enum class VirtualTerminalScenario { successFast, successSlow, declined, cancelled, timeoutUnknown };

// "success_fast", ..., "timeout_unknown", trimmed and in any case; anything else is successFast.
VirtualTerminalScenario virtualTerminalScenarioFrom(const QString& name);
QString virtualTerminalScenarioName(VirtualTerminalScenario scenario);  // "successSlow"

class VirtualTerminalService : public PaymentApi {
public:
    static inline const QString name = QStringLiteral("virtual-terminal");

    VirtualTerminalService(PaymentApiConfig config, Clock& clock);

    QString apiName() const override { return name; }
    PaymentReports pay(double amount, std::optional<double> cashAmount = std::nullopt) override;
    PaymentReports refund(double amount) override;
    QCoro::Task<PaymentApiResult> check(QString reference) override;
    QCoro::Task<PaymentApiConfig> pair(QString connectionId, std::optional<QString> merchantId, QString merchantName,
                                       QString pairingCode, QString registerName) override;
    bool refundsOnTerminal() const override { return true; }
    QCoro::Task<TerminalSelfTest> selfTest() override;

    VirtualTerminalScenario defaultScenario() const { return m_scenario; }

private:
    PaymentApiConfig m_config;
    Clock& m_clock;
    VirtualTerminalScenario m_scenario;
};

}  // namespace brelvo

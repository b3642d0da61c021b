#pragma once

// Turns a register's terminal configuration into its driver, reads a stored payment's terminal
// receipt, and works out the live status of a register's terminal.

#include "base/async/cancellation_token.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "base/di/provider_family.h"
#include "core/session/current_session.h"
#include "features/payments/services/payment_api.h"
#include "features/pos/model/cart_payment.h"
#include "features/print/model/setup_status.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace brelvo {

class PaymentApiFactory {
public:
    explicit PaymentApiFactory(ProviderContainer& container) : m_container(container) {}

    // None for no configuration. An unknown provider throws "Invalid payment type: "...
    std::unique_ptr<PaymentApi> create(const std::optional<PaymentApiConfig>& config) const;
    // The driver of a paired configuration with only this name (before pairing).
    std::unique_ptr<PaymentApi> createByName(const QString& provider) const;
    // The driver named by the stored JSON's "src" ("{}" when absent).
    std::unique_ptr<PaymentApi> createByApiData(const std::optional<QString>& apiData) const;
    // For re-checking a pending card payment: the driver of the payment's register, built from
    // that register's configuration when its provider made the payment, so it has the
    // register's credentials; otherwise as createByApiData.
    QCoro::Task<std::unique_ptr<PaymentApi>> createForPending(CartPayment payment) const;

    // The terminal's customer receipt of a finished payment, ready to print; empty when none.
    static QString pullReceipt(const std::optional<QString>& apiData);

private:
    std::unique_ptr<PaymentApi> build(const PaymentApiConfig& config) const;

    ProviderContainer& m_container;
};

// A new factory for every current site.
inline const Provider<PaymentApiFactory> paymentApiFactoryProvider{[](Ref& ref) {
    ref.watch(currentSiteIdProvider);
    return std::make_unique<PaymentApiFactory>(ref.container());
}};

// The register's terminal configuration once its read has settled; a failure is rethrown.
QCoro::Task<std::optional<PaymentApiConfig>> settledRegisterConfig(ProviderContainer& container, QString registerId);

bool isVirtualTerminalConfig(const std::optional<PaymentApiConfig>& config);
inline bool isPracticeTerminal(const std::optional<PaymentApiConfig>& config)
{
    return isVirtualTerminalConfig(config);
}
// "Windcave", "Smartpay", "Verifone", "Practice terminal"; another name in lower case.
QString terminalProviderName(const QString& provider);

// A failure's text as a sentence for staff.
QString terminalErrorText(const QString& errorText);
QString terminalSettingsErrorText(const std::exception_ptr& error);

// The driver's self-test; a failure becomes a failed result, never an error.
QCoro::Task<TerminalSelfTest> runSelfTest(PaymentApi& api);
// The self-test of a register's terminal from its settings, read once they have settled; never
// an error. Once `token` is cancelled it stops before reaching the terminal.
QCoro::Task<TerminalSelfTest> registerSelfTest(ProviderContainer& container, QString registerId,
                                               CancellationToken token);

enum class TerminalStatus { notSetUp, unavailable, online, offline };

struct TerminalStatusReport {
    std::optional<QString> reason;
    TerminalStatus status = TerminalStatus::notSetUp;

    bool operator==(const TerminalStatusReport&) const = default;
};

QCoro::Task<TerminalStatusReport> terminalStatus(Ref& ref, const QString& registerId);

// Computed when a screen first watches it, and again when the site or the register's
// configuration changes or the screen refreshes it.
// (Called by name: the setup verdicts have a `terminalStatus` of their own.)
inline const FutureProviderFamily<TerminalStatusReport, QString> terminalStatusProvider{
    AutoDispose, [](Ref& ref, const QString& registerId) { return terminalStatus(ref, registerId); }};

// The printer setup's view of a register's terminal: its status, and its key from the settings
// (none while they are read, or when they cannot be).
QCoro::Task<TerminalCheckResult> setupTerminalCheck(Ref& ref, const QString& registerId);
QCoro::Task<std::optional<QString>> setupTerminalKey(Ref& ref, const QString& registerId);

}  // namespace brelvo

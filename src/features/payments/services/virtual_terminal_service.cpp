/*
 * Plays a card payment from a fixed script: a scenario picks the delays, the number of progress
 * reports and the outcome, and the injected clock does the waiting. The scenario comes from the
 * settings, but a few special amounts override it. For a non-zero amount pay yields CONNECTING,
 * SENT, some PROCESSING reports and one final report; SENT and the final one carry JSON with the
 * reference, amounts and scenario. check reads that JSON back and replays the outcome, except that
 * a payment left unknown is then accepted.
 */
#include "virtual_terminal_service.h"

#include "features/payments/services/terminal_support.h"

#include <QJsonValue>

namespace brelvo {

namespace {

using namespace std::chrono_literals;

// A run of pay waits for first, then for step before each of the processingReports, then for step
// once more before the outcome. successSlow therefore takes 600 + 5 × 850 + 850 = 5700 ms,
// successFast 120 + 160 + 160 = 440 ms.
struct PracticeScript {
    std::chrono::milliseconds first;
    int processingReports;
    std::chrono::milliseconds step;
    const char* result;
    const char* message;
};

PracticeScript scriptOf(VirtualTerminalScenario scenario)
{
    switch (scenario) {
    case VirtualTerminalScenario::successFast: return {120ms, 1, 160ms, "SUCCESS", "ACCEPTED (virtual)"};
    case VirtualTerminalScenario::successSlow: return {600ms, 5, 850ms, "SUCCESS", "ACCEPTED (virtual)"};
    case VirtualTerminalScenario::declined: return {150ms, 2, 240ms, "FAILED", "DECLINED (virtual)"};
    case VirtualTerminalScenario::cancelled: return {150ms, 2, 240ms, "CANCELLED", "CANCELLED (virtual)"};
    case VirtualTerminalScenario::timeoutUnknown:
        return {400ms, 4, 700ms, "UNKNOWN", "Timed out (virtual). Check pending payment status."};
    }
    return {120ms, 1, 160ms, "SUCCESS", "ACCEPTED (virtual)"};
}

// Compares money text, since equality on doubles can miss after arithmetic. The whole text has to
// match, so 10.75 triggers nothing.
std::optional<VirtualTerminalScenario> triggeredScenario(double amount)
{
    const QString text = terminal::money(amount);
    if (text == QLatin1String("0.75"))
        return VirtualTerminalScenario::declined;
    if (text == QLatin1String("0.76"))
        return VirtualTerminalScenario::cancelled;
    if (text == QLatin1String("0.77"))
        return VirtualTerminalScenario::timeoutUnknown;
    if (text == QLatin1String("0.78"))
        return VirtualTerminalScenario::successSlow;
    return std::nullopt;
}

struct PracticeState {
    QString reference;
    double total = 0;
    std::optional<double> cash;
    VirtualTerminalScenario scenario = VirtualTerminalScenario::successFast;
};

// check reads transactionId, totalAmount, cashAmount and scenario back from this object, so a
// renamed key must change in both places.
OrderedJsonObject practiceJson(const PracticeState& state)
{
    OrderedJsonObject map;
    map.insert(QStringLiteral("src"), VirtualTerminalService::name);
    map.insert(QStringLiteral("transactionId"), state.reference);
    map.insert(QStringLiteral("totalAmount"), state.total);
    map.insert(QStringLiteral("cashAmount"), state.cash ? QJsonValue(*state.cash) : QJsonValue(QJsonValue::Null));
    map.insert(QStringLiteral("scenario"), virtualTerminalScenarioName(state.scenario));
    return map;
}

PaymentApiResult report(const QString& result, const QString& message, const QString& reference,
                        std::optional<QString> json = std::nullopt)
{
    return PaymentApiResult{VirtualTerminalService::name, result, message, std::nullopt, reference, std::move(json)};
}

PaymentApiResult finalReport(const PracticeState& state)
{
    const PracticeScript script = scriptOf(state.scenario);
    const QString message = QString::fromLatin1(script.message);
    OrderedJsonObject json = practiceJson(state);
    json.insert(QStringLiteral("result"), QString::fromLatin1(script.result));
    // Only the stored JSON has the shorter text for the unknown outcome; the report keeps the
    // script's message, which points to the pending payment.
    json.insert(QStringLiteral("message"), state.scenario == VirtualTerminalScenario::timeoutUnknown
                                               ? QStringLiteral("Timed out (virtual)")
                                               : message);
    PaymentApiResult result =
        report(QString::fromLatin1(script.result), message, state.reference, terminal::jsonText(json));
    // Success states a surcharge of 0; the other outcomes leave it unset.
    if (result.isSuccess())
        result.surchargeAmount = 0.0;
    return result;
}

}  // namespace

VirtualTerminalScenario virtualTerminalScenarioFrom(const QString& name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("success_slow"))
        return VirtualTerminalScenario::successSlow;
    if (key == QLatin1String("declined"))
        return VirtualTerminalScenario::declined;
    if (key == QLatin1String("cancelled"))
        return VirtualTerminalScenario::cancelled;
    if (key == QLatin1String("timeout_unknown"))
        return VirtualTerminalScenario::timeoutUnknown;
    return VirtualTerminalScenario::successFast;
}

// Gives the spelling used in stored JSON, "timeoutUnknown", not the settings' "timeout_unknown".
// virtualTerminalScenarioFrom does not read this spelling back: it would turn "timeoutUnknown"
// into successFast.
QString virtualTerminalScenarioName(VirtualTerminalScenario scenario)
{
    switch (scenario) {
    case VirtualTerminalScenario::successFast: return QStringLiteral("successFast");
    case VirtualTerminalScenario::successSlow: return QStringLiteral("successSlow");
    case VirtualTerminalScenario::declined: return QStringLiteral("declined");
    case VirtualTerminalScenario::cancelled: return QStringLiteral("cancelled");
    case VirtualTerminalScenario::timeoutUnknown: return QStringLiteral("timeoutUnknown");
    }
    return QStringLiteral("successFast");
}

// config is already moved from when the scenario is read, so that initialiser uses m_config; this
// works because the class declares m_config before m_scenario.
VirtualTerminalService::VirtualTerminalService(PaymentApiConfig config, Clock& clock)
    : m_config(std::move(config)),
      m_clock(clock),
      m_scenario(virtualTerminalScenarioFrom(m_config.config.contains(QStringLiteral("scenario"))
                                                 ? m_config.configText(QStringLiteral("scenario"))
                                                 : QStringLiteral("success_fast")))
{
}

PaymentReports VirtualTerminalService::pay(double amount, std::optional<double> cashAmount)
{
    if (amount == 0) {
        {
            PaymentApiResult yielded = PaymentApiResult{name, QStringLiteral("INVALID"),
                                                        QStringLiteral("Invalid amount: ") + QString::number(amount)};
            co_yield yielded;
        }
        co_return;
    }
    // The amount wins over the settings: on a terminal set to success_slow, 0.75 is still
    // declined.
    PracticeState state{terminal::newReference(), amount, cashAmount, triggeredScenario(amount).value_or(m_scenario)};
    const PracticeScript script = scriptOf(state.scenario);
    {
        PaymentApiResult yielded =
            report(QStringLiteral("CONNECTING"), QStringLiteral("Connecting to virtual terminal..."), state.reference);
        co_yield yielded;
    }
    co_await m_clock.sleep(script.first);
    {
        // The first report with JSON goes out before the processing waits, so a payment broken off
        // during them can still be checked with its amount and scenario.
        PaymentApiResult yielded = report(QStringLiteral("SENT"), QStringLiteral("Connected (virtual)"),
                                          state.reference, terminal::jsonText(practiceJson(state)));
        co_yield yielded;
    }
    for (int i = 0; i < script.processingReports; ++i) {
        co_await m_clock.sleep(script.step);
        {
            PaymentApiResult yielded =
                report(QStringLiteral("PROCESSING"), QStringLiteral("Processing (virtual)..."), state.reference);
            co_yield yielded;
        }
    }
    co_await m_clock.sleep(script.step);
    {
        PaymentApiResult yielded = finalReport(state);
        co_yield yielded;
    }
}

// Runs the same script as a payment, so the special amounts work for refunds too, and nothing in
// the reports marks them as refunds.
PaymentReports VirtualTerminalService::refund(double amount)
{
    return pay(amount, std::nullopt);
}

QCoro::Task<PaymentApiResult> VirtualTerminalService::check(QString reference)
{
    // Starting point for a bare reference: no amounts and the configured scenario. Stored JSON
    // replaces these values below.
    PracticeState state{reference, 0, std::nullopt, m_scenario};
    if (const auto json = terminal::referenceJson(reference)) {
        state.total = json->value(QStringLiteral("totalAmount")).toDouble(0);
        const QJsonValue cash = json->value(QStringLiteral("cashAmount"));
        state.cash = cash.isDouble() ? std::optional<double>(cash.toDouble()) : std::nullopt;
        const QString stored = terminal::textOf(*json, QStringLiteral("scenario"));
        state.scenario = m_scenario;
        // Compares with the names practiceJson writes, because the parser for the settings expects
        // another spelling. An unknown or missing name leaves the configured scenario in place.
        for (VirtualTerminalScenario candidate :
             {VirtualTerminalScenario::successFast, VirtualTerminalScenario::successSlow,
              VirtualTerminalScenario::declined, VirtualTerminalScenario::cancelled,
              VirtualTerminalScenario::timeoutUnknown})
            if (virtualTerminalScenarioName(candidate) == stored)
                state.scenario = candidate;
        // Same precedence as in pay: a stored total of 0.76 is cancelled whatever scenario the
        // JSON names.
        state.scenario = triggeredScenario(state.total).value_or(state.scenario);
        const QString id = terminal::textOf(*json, QStringLiteral("transactionId"));
        state.reference = id.isEmpty() ? terminal::newReference() : id;
    }
    co_await m_clock.sleep(scriptOf(state.scenario).first);
    // Other outcomes come out as they did in pay. The unknown one is settled here: 0.77 ends as
    // UNKNOWN in pay after 400 + 4 × 700 + 700 = 3900 ms, and a check of it returns SUCCESS after
    // 400 ms.
    if (state.scenario != VirtualTerminalScenario::timeoutUnknown)
        co_return finalReport(state);
    const QString message = QStringLiteral("ACCEPTED (virtual check)");
    OrderedJsonObject json = practiceJson(state);
    json.insert(QStringLiteral("result"), QStringLiteral("SUCCESS"));
    json.insert(QStringLiteral("message"), message);
    json.insert(QStringLiteral("resolvedFromPending"), true);
    co_return PaymentApiResult{name, QStringLiteral("SUCCESS"), message,
                               0.0,  state.reference,           terminal::jsonText(json)};
}

QCoro::Task<PaymentApiConfig> VirtualTerminalService::pair(QString connectionId, std::optional<QString> merchantId,
                                                           QString merchantName, QString pairingCode, QString)
{
    // A name set in m_config takes precedence over this class's own. Nothing is exchanged, so any
    // pairing code is accepted.
    co_return PaymentApiConfig::paired(m_config.name.value_or(name), pairingCode, connectionId, merchantId,
                                       merchantName);
}

QCoro::Task<TerminalSelfTest> VirtualTerminalService::selfTest()
{
    co_return TerminalSelfTest{true, QStringLiteral("Practice terminal: no real card terminal or money is used.")};
}

}  // namespace brelvo

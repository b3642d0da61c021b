/*
 * Stands in for a payment driver: paying and refunding note their amounts, then run the same
 * coroutine over the script. The counter and the gate are shared pointers, so the test and a
 * running stream see the same objects. The gate and its position are copied at the call, so they
 * must be set before it.
 */
#pragma once

// A terminal that plays a list of reports, counting how many were asked for, optionally holding
// one back until the test opens its gate.

#include "base/async/shared_result.h"
#include "features/payments/services/payment_api.h"

#include <memory>
#include <vector>

namespace brelvo::test {

class ScriptedTerminal : public PaymentApi {
public:
    explicit ScriptedTerminal(std::vector<PaymentApiResult> script) : m_script(std::move(script)) {}

    QString apiName() const override { return QStringLiteral("scripted"); }
    PaymentReports pay(double amount, std::optional<double> cashAmount) override
    {
        paid.push_back({amount, cashAmount});
        return play(m_script, asked, gate, gateBefore);
    }
    PaymentReports refund(double amount) override
    {
        refunded.push_back(amount);
        return play(m_script, asked, gate, gateBefore);
    }
    // Answers with checkAnswer whatever the reference, which is kept for the test to compare.
    QCoro::Task<PaymentApiResult> check(QString reference) override
    {
        checked.push_back(reference);
        co_return checkAnswer;
    }
    QCoro::Task<PaymentApiConfig> pair(QString, std::optional<QString>, QString, QString, QString) override
    {
        co_return PaymentApiConfig{};
    }
    bool refundsOnTerminal() const override { return refunds; }
    QCoro::Task<TerminalSelfTest> selfTest() override { co_return TerminalSelfTest{}; }

    struct Paid {
        double amount;
        std::optional<double> cashAmount;
    };
    std::vector<Paid> paid;
    std::vector<double> refunded;
    std::vector<QString> checked;
    PaymentApiResult checkAnswer;
    bool refunds = false;
    // Runs on across calls: a script of three reports paid and then refunded to the end leaves 6.
    std::shared_ptr<int> asked = std::make_shared<int>(0);
    // When set, the report at `gateBefore` waits for the gate.
    std::shared_ptr<SharedResult<bool>> gate;
    // -1 matches no index, so a gate alone holds nothing back; 0 holds the first report.
    int gateBefore = -1;

private:
    // Static and fed by value, so the coroutine owns what it uses and does not depend on the
    // driver staying alive.
    static PaymentReports play(std::vector<PaymentApiResult> script, std::shared_ptr<int> asked,
                               std::shared_ptr<SharedResult<bool>> gate, int gateBefore)
    {
        for (int i = 0; i < int(script.size()); ++i) {
            // The wait comes before the count: with gateBefore at 1, a first play held at the gate
            // has asked at 1.
            if (gate && i == gateBefore)
                co_await *gate;
            ++*asked;
            co_yield script[i];
        }
    }

    std::vector<PaymentApiResult> m_script;
};

// Without JSON, apiResponseJson stays unset. The state goes into the JSON text as it is, so it
// must not contain quotes.
inline PaymentApiResult report(const QString& state, const QString& message = {}, bool withJson = true,
                               const QString& txn = QStringLiteral("TXN-1"), std::optional<double> surcharge = {})
{
    PaymentApiResult result{.src = QStringLiteral("scripted"), .result = state, .message = message};
    result.surchargeAmount = surcharge;
    result.pendingTxnId = txn;
    if (withJson)
        result.apiResponseJson = QStringLiteral(R"({"src":"scripted","result":"%1"})").arg(state);
    return result;
}

}  // namespace brelvo::test

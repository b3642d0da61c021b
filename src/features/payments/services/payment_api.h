#pragma once

// What the payment screens see of every card terminal: one interface, one report type.

#include "features/payments/model/payment_api_config.h"
#include "features/payments/model/payment_api_result.h"

#include <QString>

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// A transaction's reports, in order, ending right after the first final one. Nothing is sent
// before the first report is asked for, and nothing after the consumer stops asking.
using PaymentReports = QCoro::AsyncGenerator<PaymentApiResult>;

// What every terminal driver throws of its own: a refusal of `pair`, a failing `selfTest`, an
// unknown terminal type. The text is the sentence to show.
class PaymentTerminalException : public AppException {
public:
    using AppException::AppException;
};

// The vendor answered, but not as its interface says: a status it should not give, a body that
// is not what it must be. Inside `pay`, `refund` and `check` it becomes a report with its text.
class TerminalAnswerException : public PaymentTerminalException {
public:
    using PaymentTerminalException::PaymentTerminalException;
};

// One register's terminal, driven with that register's configuration. `pay`, `refund` and
// `check` never throw for network or vendor failures: those become reports.
class PaymentApi {
public:
    virtual ~PaymentApi() = default;

    virtual QString apiName() const = 0;
    // `amount` includes any cash-out; `cashAmount` is the part paid out in cash.
    virtual PaymentReports pay(double amount, std::optional<double> cashAmount = std::nullopt) = 0;
    virtual PaymentReports refund(double amount) = 0;
    // `reference` is a bare reference or the whole JSON of an earlier report ("{...}").
    virtual QCoro::Task<PaymentApiResult> check(QString reference) = 0;
    virtual QCoro::Task<PaymentApiConfig> pair(QString connectionId, std::optional<QString> merchantId,
                                               QString merchantName, QString pairingCode, QString registerName) = 0;
    virtual bool refundsOnTerminal() const { return false; }
    virtual QCoro::Task<TerminalSelfTest> selfTest() = 0;
};

}  // namespace brelvo

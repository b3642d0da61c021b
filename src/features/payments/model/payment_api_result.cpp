/*
 * Sorts a terminal's report by its result text, ignoring case, and prints it for logs. A result
 * that is neither a success nor undecided is left for the caller to treat as final.
 */
#include "payment_api_result.h"

#include <QStringList>

namespace brelvo {

bool PaymentApiResult::isSuccess() const
{
    return result.toUpper() == QLatin1String("SUCCESS");
}

bool PaymentApiResult::isUnknown() const
{
    // "ERROR" and "TIMEOUT" belong here because neither tells whether the card was charged.
    static const QStringList undecided{"PROCESSING", "PENDING", "UNKNOWN", "ERROR", "TIMEOUT"};
    return undecided.contains(result.toUpper());
}

QString PaymentApiResult::toString() const
{
    const auto text = [](const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); };
    return QStringLiteral("PaymentApiResult(src: %1, result: %2, message: %3, surchargeAmount: %4, pendingTxnId: %5, "
                          "apiResponseJson: %6, isSuccess: %7)")
        .arg(src, result, message, surchargeAmount ? QString::number(*surchargeAmount) : QStringLiteral("null"),
             text(pendingTxnId), text(apiResponseJson), isSuccess() ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace brelvo

#include "features/online/model/pay_config.h"

#include <QRegularExpression>

namespace brelvo {

std::optional<QString> PayConfig::dashboardUrlFor(const std::optional<QString>& paymentRef) const
{
    static const QRegularExpression intent(QRegularExpression::anchoredPattern(QStringLiteral("pi_[A-Za-z0-9]+")));
    if (!paymentRef || !intent.match(*paymentRef).hasMatch())
        return std::nullopt;
    const QString payments = mode == PayMode::live ? QStringLiteral("payments") : QStringLiteral("test/payments");
    return QString::fromLatin1(dashboardBase) + payments + u'/' + *paymentRef;
}

}  // namespace brelvo

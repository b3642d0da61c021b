#pragma once

// What the online payments screen shows for the site's features and a read of its Stripe
// connection: which connection body, the card's words, and each setting with its state and
// whether it can be changed now. Card payments are live only while the site takes orders and
// takes them by card over an active connection; a setting's choice is kept while it is not.

#include "base/di/async_value.h"
#include "features/online/model/pay_config.h"
#include "features/settings/model/site.h"

#include <QString>

#include <optional>

namespace brelvo {

enum class PaymentsConnectionBody { unavailable, readError, loading, card };

struct OnlinePaymentsView {
    PaymentsConnectionBody connection = PaymentsConnectionBody::loading;
    bool connected = false;
    bool testOnly = false;
    QString cardTitle;
    QString cardText;
    QString connectText;  // while not connected
    bool paymentsOn = false;
    bool paymentsEnabled = false;
    QString paymentsSubtitle;
    bool feeOn = false;
    QString feePct;  // empty without a fee set
    QString feeSubtitle;
    QString prepayText;
    bool prepayPickup = false;
    bool prepayDelivery = false;
    QString tableText;
    TablePay tablePay = TablePay::either;
    bool settingsEnabled = false;  // the fee, prepay and table choices

    // `configured`: the build has a payments service at all; `saving`: a setting is being saved.
    static OnlinePaymentsView of(const std::optional<Site>& site, bool configured,
                                 const AsyncValue<std::optional<PayConfig>>& read, bool saving);
    bool operator==(const OnlinePaymentsView&) const = default;
};

// The stored connection of a read, none while it fails or has not answered.
std::optional<PayConfig> storedPayConfig(const AsyncValue<std::optional<PayConfig>>& read);

// 3 shows as 3.0, 2.5 as 2.5.
QString shortestPercent(double pct);

}  // namespace brelvo

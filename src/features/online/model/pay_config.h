#pragma once

// The shop's online card payments settings: the connection the pay service stored when the
// shop linked its payment account, and the three settings the shop chooses here.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

enum class PayMode { live, test };
enum class PayConnectionStatus { active, revoked };
// How a table's order pays: at the counter, by card when ordering, or as the customer chooses.
enum class TablePay { counter, whenOrdering, either };

// Exact comparisons: only "live" is live and only "active" is active.
PayMode parsePayMode(const QString& text);
PayConnectionStatus parsePayConnectionStatus(const QString& text);
QString toString(PayMode mode);
QString toString(PayConnectionStatus status);
QString toString(TablePay choice);

struct PayConfig {
    // The payment processor's dashboard; it ends in "/".
    static constexpr const char* dashboardBase = "https://dashboard.stripe.com/";

    QString acct{};   // the connected account, never empty
    PayMode mode = PayMode::test;
    PayConnectionStatus status = PayConnectionStatus::revoked;
    QString provider = QStringLiteral("stripe");
    std::optional<QString> descr{};
    QStringList prepayFor{};        // fulfilment kinds paid when ordering, in stored order
    QStringList counterOnlyFor{};   // fulfilment kinds paid only at the counter
    bool feeOn = false;
    double feePct = 0;

    TablePay tablePay() const;
    bool isTestOnly() const { return status == PayConnectionStatus::active && mode == PayMode::test; }
    // "PayConfig(stripe, acct_1, PayConnectionStatus.active, PayMode.live)".
    QString toString() const;

    // The dashboard page of a payment intent ("pi_" and letters and digits only, so the id can
    // never reach another path of the dashboard); none for any other reference.
    std::optional<QString> dashboardUrlFor(const std::optional<QString>& paymentRef) const;

    // The flattened settings item: none without an account; a text setting of another kind is a
    // FormatException.
    static std::optional<PayConfig> fromMap(const QJsonObject& map);

    bool operator==(const PayConfig&) const = default;
};

}  // namespace brelvo

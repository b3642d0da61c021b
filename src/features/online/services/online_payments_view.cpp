/*
 * Derives the whole payments screen from the site's features, the stored payment settings and
 * whether a save is running. Three facts carry most of it: checkout is on, an account is
 * connected, and card payments are on; where all three hold the screen is live. Stored choices are
 * still shown when it is not live, and only the texts and enabled flags change around them.
 */
#include "features/online/services/online_payments_view.h"

namespace brelvo {

// Three cases end as nullopt: a failed read (even with an older value held), no value yet, and a
// read that found no settings. A caller that must tell them apart has to look at the read itself.
std::optional<PayConfig> storedPayConfig(const AsyncValue<std::optional<PayConfig>>& read)
{
    const std::optional<PayConfig>* value = read.hasError() ? nullptr : read.latestValue();
    return value ? *value : std::nullopt;
}

QString shortestPercent(double pct)
{
    // Fifteen significant digits drop binary rounding noise: 0.1 + 0.2 gives "0.3". A whole number
    // gains a decimal, so 3 gives "3.0", while exponent forms are left as they are.
    QString text = QString::number(pct, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

OnlinePaymentsView OnlinePaymentsView::of(const std::optional<Site>& site, bool configured,
                                          const AsyncValue<std::optional<PayConfig>>& read, bool saving)
{
    OnlinePaymentsView view;
    const bool checkoutOn = site && site->enabledFeatures.contains(SiteFeature::onlineCheckout);
    const std::optional<PayConfig> stored = storedPayConfig(read);
    view.paymentsOn = site && site->enabledFeatures.contains(SiteFeature::onlinePayments);
    view.connected = stored && stored->status == PayConnectionStatus::active;
    const bool live = view.paymentsOn && view.connected && checkoutOn;

    // The order matters: an unconfigured setup wins over any read state, and a failed read being
    // retried is not shown as an error. The last test asks whether a value arrived at all; one
    // that holds no settings still leads to the card.
    if (!configured)
        view.connection = PaymentsConnectionBody::unavailable;
    else if (read.hasError() && !read.isLoading())
        view.connection = PaymentsConnectionBody::readError;
    else if (!read.latestValue())
        view.connection = PaymentsConnectionBody::loading;
    else
        view.connection = PaymentsConnectionBody::card;
    // Being connected implies stored settings, so dereferencing them is allowed here and in the
    // branch below.
    view.testOnly = view.connected && stored->isTestOnly();
    if (view.connected) {
        view.cardTitle =
            stored->descr ? QStringLiteral("Connected to ") + *stored->descr : QStringLiteral("Stripe connected");
        view.cardText = QStringLiteral("Payments go straight to this Stripe account. Refunds and payouts are managed "
                                       "from your own Stripe dashboard.");
    } else {
        view.cardTitle =
            stored ? QStringLiteral("Stripe account disconnected") : QStringLiteral("No Stripe account connected");
        view.cardText = QStringLiteral("You will be taken to Stripe to sign in and approve the connection. If you do "
                                       "not have a Stripe account you can create one there.");
        view.connectText = stored ? QStringLiteral("Reconnect Stripe") : QStringLiteral("Connect Stripe");
    }

    // This leaves out whether payments are on; requiring that would lock the switch that turns
    // them on.
    view.paymentsEnabled = view.connected && checkoutOn;
    view.paymentsSubtitle = !checkoutOn ? QStringLiteral("Nothing to pay for while you are closed for orders. Your "
                                                         "setting is kept for when you reopen.")
                            : view.connected ? QStringLiteral("Customers can choose to pay by card at checkout.")
                                             : QStringLiteral("Connect a Stripe account first.");

    view.settingsEnabled = live && !saving;
    view.feeOn = stored && stored->feeOn;
    const double pct = stored ? stored->feePct : 0;
    // The text stays empty for zero, but a positive rate is shown even while the fee is off.
    if (pct > 0)
        view.feePct = shortestPercent(pct);
    // With the fee on at 2.5, the sum is 20 + 20 * 2.5 / 100, shown as "$20.50".
    view.feeSubtitle =
        !live ? QStringLiteral("Nothing is charged while card payments are off.")
        : view.feeOn && pct > 0
            ? QStringLiteral("A $20 order pays $") + QString::number(20 + 20 * pct / 100, 'f', 2) + QStringLiteral(".")
            : QStringLiteral("Customers pay the order total, with nothing added.");

    view.prepayText = live ? QStringLiteral("Tick a collection method to make it prepaid only — customers choosing "
                                            "it pay by card at checkout, and \"pay when you collect\" is not offered "
                                            "for it. Leave them all unticked and every customer gets the choice.")
                           : QStringLiteral("Nothing is required up front while card payments are off — every order "
                                            "is paid on collection. Your ticks are kept.");
    // Read whether or not the screen is live, so ticks survive payments being off. Entries match
    // by exact lower-case name, and others are ignored.
    const QStringList prepayFor = stored ? stored->prepayFor : QStringList();
    view.prepayPickup = prepayFor.contains(QStringLiteral("pickup"));
    view.prepayDelivery = prepayFor.contains(QStringLiteral("delivery"));

    view.tableText = live ? QStringLiteral("For orders from the QR code on a table.")
                          : QStringLiteral("Every table order is paid at the counter while card payments are off. "
                                           "Your choice is kept.");
    view.tablePay = stored ? stored->tablePay() : TablePay::either;
    return view;
}

}  // namespace brelvo

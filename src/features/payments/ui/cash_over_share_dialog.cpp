/*
 * Asks the cashier what to do with cash beyond the payer's share and turns the press into a
 * CashOverShare. The constructor works out both kinds of change once and writes them into the
 * button texts, so the amounts are settled before a press. Each button ends the dialog with its
 * own Outcome, which showCashOverShareDialog awaits and maps. Cancelling and losing the window
 * both come back as no choice.
 */
#include "cash_over_share_dialog.h"

#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "utils/double_extensions.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

CashOverShareDialog::CashOverShareDialog(const CurrencyFormatter& money, double cash, double balance, double share,
                                         QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr)
{
    QFrame* card = inWindowCard(this);
    setModal(true);
    // Amounts are rounded before they are subtracted, to keep floating-point residue out of the
    // change. With 30 cash on a 20 share of a 50 balance, shareChange is 10 and billChange is -20.
    const double tendered = roundToPrecision10(cash);
    const double shareChange = toTwoDecimals(tendered - roundToPrecision10(share));
    const double billChange = toTwoDecimals(tendered - roundToPrecision10(balance));
    const QString title = money.format(tendered) + QStringLiteral(" cash on a ") + money.format(share) + QStringLiteral(" share");
    setWindowTitle(title);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(title);
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    heading->setWordWrap(true);
    column->addWidget(heading);

    // Change is offered here only when the cash exceeds the whole balance: 60 on a balance of 50
    // pays it off with 10 change, while 30, or exactly 50, is put on the bill.
    m_bill = new QPushButton(billChange > 0 ? QStringLiteral("Pay off the bill, give ") + money.format(billChange) + QStringLiteral(" change")
                                            : QStringLiteral("Put ") + money.format(tendered) + QStringLiteral(" on the bill"));
    m_change = new QPushButton(QStringLiteral("Give ") + money.format(shareChange) + QStringLiteral(" change"));
    m_change->setProperty("variant", "outlined");
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setProperty("variant", "text");
    column->addWidget(m_bill);
    column->addWidget(m_change);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(m_cancel);
    column->addLayout(actions);
    card->setMinimumWidth(320);
    card->setMaximumWidth(520);
    connect(m_bill, &QPushButton::clicked, this, [this] { done(onTheBill); });
    connect(m_change, &QPushButton::clicked, this, [this] { done(change); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(cancelled); });
}

QCoro::Task<std::optional<CashOverShare>> showCashOverShareDialog(QWidget* context, const CurrencyFormatter& money,
                                                                  double cash, double balance, double share)
{
    QPointer<CashOverShareDialog> dialog = new CashOverShareDialog(money, cash, balance, share, context);
    const std::optional<int> outcome = co_await awaitDialogOrItsEnd(dialog);
    if (!outcome)
        co_return std::nullopt;   // it went with its window: nothing of it may be touched
    if (dialog)
        dialog->deleteLater();
    if (outcome == CashOverShareDialog::onTheBill)
        co_return CashOverShare::onTheBill;
    if (outcome == CashOverShareDialog::change)
        co_return CashOverShare::change;
    // What remains is cancelled, 0, the same value as QDialog's Rejected, so Escape counts as
    // Cancel.
    co_return std::nullopt;
}

}  // namespace brelvo

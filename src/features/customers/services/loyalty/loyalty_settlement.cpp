/*
 * Turns the rewards on a completed cart into redemption entries and books them one after another.
 * settleForCompletedOrder collects the freed lines and money rewards, loads programmes and cards
 * for the site, and counts a projected balance down per programme. Each entry then goes to settle,
 * which writes it and interprets the outcome. Freed lines come before money rewards, and both draw
 * on the same projected balances.
 */
#include "features/customers/services/loyalty/loyalty_settlement.h"

#include "base/clock_provider.h"
#include "core/audit/audit_service.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "utils/double_extensions.h"
#include "utils/log_categories.h"

#include <QHash>

namespace brelvo {

namespace {

// The part both kinds of redemption share. Stamps leave the card as a negative delta, so a
// threshold of 10 is booked as -10, whatever the reward was worth; the worth is kept apart as the
// reward cost.
LoyaltyTransaction loyaltyRedeemEntry(const Cart& cart, const LoyaltyProgram& program, QString id, int stampsAfter,
                                      double cost, QString note, std::optional<QString> userId, QString timestamp)
{
    return LoyaltyTransaction{.id = std::move(id),
                              .customerId = cart.account ? cart.account->id : QString(),
                              .programId = program.id,
                              .type = LoyaltyEventType::redeem,
                              .delta = -program.threshold,
                              .stampsAfter = stampsAfter,
                              .orderId = cart.id,
                              .rewardCost = cost,
                              .note = std::move(note),
                              .userId = std::move(userId),
                              .timestamp = std::move(timestamp)};
}

}  // namespace

// The id is built only from the order and the line, never from the time or a random value.
// Settling the same cart again therefore gives the same id, which is how a repeat can be
// recognised. Changing its format would make an order already booked look new.
LoyaltyTransaction LoyaltyRedemptionSettleService::freedLineEntry(const Cart& cart, const CartItem& line,
                                                                  const LoyaltyProgram& program, int stampsAfter,
                                                                  std::optional<QString> userId, QString timestamp)
{
    return loyaltyRedeemEntry(cart, program,
                              LoyaltyTransaction::orderKey(cart.id) + QStringLiteral("#rdm") + line.id.value_or(QString()), stampsAfter,
                              line.totalUnit(), QStringLiteral("Free item: ") + program.rewardLabel.value_or(program.name),
                              std::move(userId), std::move(timestamp));
}

// The id carries the programme instead of a line, which fits the rule of one money reward per
// programme on a cart. The cost is the amount the cart recorded, which can be below the
// programme's reward value when the order had less left to pay.
LoyaltyTransaction LoyaltyRedemptionSettleService::valueRewardEntry(const Cart& cart, const CartLoyaltyReward& reward,
                                                                    const LoyaltyProgram& program, int stampsAfter,
                                                                    std::optional<QString> userId, QString timestamp)
{
    return loyaltyRedeemEntry(cart, program,
                              LoyaltyTransaction::orderKey(cart.id) + QStringLiteral("#rdmv")
                                  + LoyaltyTransaction::programKey(program.id),
                              stampsAfter, reward.amount, QStringLiteral("Reward: ") + program.name, std::move(userId),
                              std::move(timestamp));
}

QCoro::Task<void> LoyaltyRedemptionSettleService::settleForCompletedOrder(Cart cart, QString siteId,
                                                                          std::optional<QString> userId)
{
    // Both early returns come before the first read, so an order without a customer or without
    // rewards costs no request.
    if (!cart.account)
        co_return;
    QList<CartItem> freed;
    for (const CartItem& line : cart.items)
        if (line.loyaltyProgramId)
            freed.append(line);
    if (freed.isEmpty() && cart.loyaltyRewards.isEmpty())
        co_return;

    ProviderContainer& container = m_container;
    // The repository is looked up anew for each call, so no reference to it is held across an
    // await.
    const auto repository = [&container]() -> LoyaltyRemoteRepository& { return container.read(loyaltyRemoteRepositoryProvider); };
    // Inactive programmes are asked for too, so that a reward taken before its programme was
    // switched off can still be settled.
    const bool activeOnly = false;
    QCoro::Task<QList<LoyaltyProgram>> readingPrograms = repository().fetchPrograms(activeOnly, siteId);
    const QList<LoyaltyProgram> programList = co_await std::move(readingPrograms);
    // Lines and rewards name their programme only by id, so both loops look it up here.
    QHash<QString, LoyaltyProgram> programs;
    for (const LoyaltyProgram& program : programList)
        programs.insert(program.id, program);
    const QString customerId = cart.account->id;
    QCoro::Task<QList<LoyaltyEnrollment>> readingCards = repository().fetchCustomerEnrollments(customerId, siteId);
    const QList<LoyaltyEnrollment> cards = co_await std::move(readingCards);
    // Starts from the stamps as read and is then lowered by each redemption. A programme without a
    // card starts at 0, so its projected balance goes negative.
    QHash<QString, int> balance;
    for (const LoyaltyEnrollment& card : cards)
        balance.insert(card.programId, card.stamps);

    const Clock& clock = container.read(clockProvider);
    for (const CartItem& line : freed) {
        const auto program = programs.constFind(*line.loyaltyProgramId);
        // Without its programme the stamps to take are unknown, and without a line id the entry
        // would have no id of its own. Such a line is logged and passed over so that the others
        // still settle.
        if (program == programs.constEnd() || line.id.value_or(QString()).isEmpty()) {
            qCInfo(lcCustomers).noquote() << QStringLiteral("LoyaltyRedemptionSettle: skip freed line (program ")
                                                 + *line.loyaltyProgramId + QStringLiteral(", line ") + line.id.value_or(QString())
                                                 + QStringLiteral(") - unresolved");
            continue;
        }
        // The balance is lowered before the entry is built, so each entry carries what should be
        // left after it. With 25 stamps and a threshold of 10, two freed lines give 15 and then 5.
        const int after = (balance[program->id] -= program->threshold);
        // Each write is awaited before the next starts, which keeps the bookings in the order the
        // balance was counted down.
        co_await settle(cart, freedLineEntry(cart, line, *program, after, userId, clock.now().toUTC().toString(Qt::ISODateWithMs)),
                        siteId);
    }
    for (const CartLoyaltyReward& reward : cart.loyaltyRewards) {
        const auto program = programs.constFind(reward.programId);
        // A money reward has no line, so the programme is all that must be found.
        if (program == programs.constEnd()) {
            qCInfo(lcCustomers).noquote() << QStringLiteral("LoyaltyRedemptionSettle: skip value reward (program ")
                                                 + reward.programId + QStringLiteral(") - unresolved");
            continue;
        }
        const int after = (balance[program->id] -= program->threshold);
        co_await settle(cart, valueRewardEntry(cart, reward, *program, after, userId, clock.now().toUTC().toString(Qt::ISODateWithMs)),
                        siteId);
    }
}

// The cart and site id are references and must outlive this coroutine. They do because the caller
// awaits it at once and holds both in its own frame. An exception from the write is not caught
// here and ends the caller's loop.
QCoro::Task<void> LoyaltyRedemptionSettleService::settle(const Cart& cart, LoyaltyTransaction entry, const QString& siteId)
{
    ProviderContainer& container = m_container;
    // The entry is moved into the write, so this copy is what the log and the audit read
    // afterwards.
    const LoyaltyTransaction sent = entry;
    QCoro::Task<LoyaltyWriteOutcome> writing = container.read(loyaltyRemoteRepositoryProvider).settleRedeem(std::move(entry), siteId);
    const LoyaltyWriteOutcome outcome = co_await std::move(writing);
    if (outcome == LoyaltyWriteOutcome::written)
        co_return;
    // Outcomes other than written and shortfall are all reported as already booked.
    const QString reason = outcome == LoyaltyWriteOutcome::shortfall
                               ? QStringLiteral("the card holds fewer stamps than the reward takes")
                               : QStringLiteral("already booked");
    qCInfo(lcCustomers).noquote() << QStringLiteral("LoyaltyRedemptionSettle: absorbed/skipped redeem ") + sent.programId
                                         + QStringLiteral(" on order ") + cart.id + QStringLiteral(": ") + reason;
    // A repeat changes nothing on the card, so the log line is enough; only a shortfall goes on to
    // the audit.
    if (outcome != LoyaltyWriteOutcome::shortfall)
        co_return;
    // The reward stays given; the trail says the card could not pay for it.
    QJsonObject details{{"customerId", sent.customerId},
                        {"programId", sent.programId},
                        {"stampsAsked", -sent.delta},
                        {"ledgerId", sent.id}};
    // The cost is optional on an entry, and the key is left out when there is none instead of
    // being sent as zero.
    if (sent.rewardCost)
        details.insert("rewardCost", plainDecimal(*sent.rewardCost));
    details.insert("reason", reason);
    // Fetching the audit service is inside the try as well, so a failure there is swallowed like
    // one from the logging itself.
    try {
        QCoro::Task<void> auditing = container.read(auditServiceProvider)
                                         .logEvent(AuditAction::loyaltyRedeemRejected, std::move(details),
                                                   QStringLiteral("ORDER"), cart.id);
        co_await std::move(auditing);
    } catch (...) {
        // An audit that fails never holds the sale's bookkeeping back.
    }
}

}  // namespace brelvo

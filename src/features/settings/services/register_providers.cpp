/*
 * Picks registers out of the site record and gathers the payments of one register's session.
 * registerPayments follows the current site, finds the register, takes the start of the window
 * from its state through sessionReadStart and watches the payments list for that window. While the
 * site or the payments are still loading it waits to be replaced. sessionStartOf works on the
 * finished pair.
 */
#include "features/settings/services/register_providers.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "exceptions/app_exception.h"
#include "features/pos/services/payments_list_provider.h"
#include "features/settings/model/register_exceptions.h"
#include "utils/date_extensions.h"

#include <algorithm>

namespace brelvo {

QList<Register> registersToSellOn(const std::optional<Site>& site)
{
    QList<Register> registers;
    if (!site)
        return registers;
    for (const Register& till : site->registers) {
        // With A on, B off but still open and C off and closed, the result is A and B.
        if (!till.switchedOff || till.isOpen())
            registers.push_back(till);
    }
    return registers;
}

Register currentRegisterOf(const std::optional<Site>& site, const std::optional<QString>& chosenId)
{
    if (!site)
        return placeholderRegister();
    const QList<Register>& registers = site->registers;
    const auto find = [&](auto matches) { return std::find_if(registers.begin(), registers.end(), matches); };
    // A chosen id that the site does not hold is passed over without an error, and the choice
    // falls to the open register.
    if (chosenId) {
        if (const auto chosen = find([&](const Register& held) { return held.id == *chosenId; }); chosen != registers.end())
            return *chosen;
    }
    if (const auto open = find([](const Register& held) { return held.isOpen(); }); open != registers.end())
        return *open;
    // Checked only here because both searches above simply find nothing in an empty list; first()
    // needs at least one entry.
    if (registers.isEmpty())
        throw NoRegisterException();
    return registers.first();
}

QDateTime sessionReadStart(const RegisterState& state, const QTimeZone& zone)
{
    // Wall-clock times as written, whatever offset the writing till had.
    if (state.name == QLatin1String("OPEN") && state.since)
        if (const std::optional<QDateTime> closed = DateTimeTz::tryParseToSame(*state.since, zone))
            return *closed;
    // Reached for a state other than OPEN, and for an open one whose `since` is missing or
    // unreadable.
    return DateTimeTz::parseToSame(state.date, zone);
}

QString sessionStartOf(const RegisterSession& session, const QTimeZone& zone)
{
    QString start = session.first.state ? session.first.state->date : QString();
    std::optional<QDateTime> earliest = DateTimeTz::tryParseToSame(start, zone);
    for (const CartPayment& payment : session.second) {
        const std::optional<QDateTime> taken = DateTimeTz::tryParseToSame(payment.timestamp, zone);
        // Times are compared parsed, but the stored text is what is returned. An opening at 09:00
        // with payments at 09:30 and 08:50 gives the 08:50 text. If the opening cannot be read,
        // the first readable payment time takes its place.
        if (taken && (!earliest || *taken < *earliest)) {
            earliest = taken;
            start = payment.timestamp;
        }
    }
    return start;
}

QCoro::Task<std::optional<RegisterSession>> registerPayments(Ref& ref, const RegisterPaymentsKey& key)
{
    const QString registerId = key.first;
    const QDateTime until = key.second;
    const AsyncValue<std::optional<Site>>& siteValue = ref.watch(currentSiteProvider);
    const std::optional<Site>* held = siteValue.latestValue();
    // Waits only when no site is held yet. A reload goes on with the held site, and a load that
    // ended without one reaches the throw below.
    if (!held && siteValue.isLoading()) {
        co_await untilReplaced(ref);
        co_return std::nullopt;
    }
    if (!held || !*held)
        throw AppException(QStringLiteral("Current site not found"));
    const QList<Register>& registers = (*held)->registers;
    const auto found = std::find_if(registers.begin(), registers.end(),
                                    [&](const Register& candidate) { return candidate.id == registerId; });
    if (found == registers.end())
        co_return std::nullopt;
    const Register reg = *found;
    // An unknown id is an ordinary empty result, but a register without a state has no session
    // start to read from.
    if (!reg.state)
        throw RegisterStateMissingException(registerId);

    const QDateTime start = sessionReadStart(*reg.state, ref.read(clockProvider).timeZone());
    // Keeps the window from running backwards: a start of 09:00 with `until` at 08:55 gives 09:00
    // to 09:00. Both ends are part of the key of the watched list, so another `until` asks for
    // another list.
    const QDateTime end = until > start ? until : start;
    const QList<CartPayment>* payments = settled(ref.watch(paymentsListFutureProvider(PaymentsRange{registerId, start, end})));
    if (!payments) {
        co_await untilReplaced(ref);
        co_return std::nullopt;
    }
    co_return RegisterSession{reg, *payments};
}

}  // namespace brelvo

#pragma once

// What a customer's page shows of its four reads: the customer (kept through a re-read or a
// failure after one), the shop's active programmes and the customer's cards, and the merged
// history. Each section is a run of parts, each with a key of its own, so the page keeps a
// part's widget for as long as its key stays and its look is unchanged.

#include "base/di/async_value.h"
#include "core/connectivity/failure_after_lead.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/loyalty.h"
#include "features/customers/services/customers/customer_activity.h"
#include "features/customers/services/record_page_view.h"
#include "utils/currency_formatter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace brelvo {

inline const QString kCustomerEditProfile = QStringLiteral("Edit profile");
inline const QString kCustomerEditAccount = QStringLiteral("Edit account");
inline const QString kCustomerAdjustLoyalty = QStringLiteral("Adjust loyalty");
inline const QString kCustomerDelete = QStringLiteral("Delete customer");

// The page's menu entries, in order, as their conditions allow.
inline QStringList customerDetailMenuEntries(const Customer& customer, bool shopHasLoyalty)
{
    QStringList entries{kCustomerEditProfile};
    if (customer.accountEnabled)
        entries.append(kCustomerEditAccount);
    if (shopHasLoyalty)
        entries.append(kCustomerAdjustLoyalty);
    if (!customer.accountEnabled)
        entries.append(kCustomerDelete);
    return entries;
}

// The name, the contact line (blank ones left out) and the notes.
struct CustomerDetailHeader {
    QString name;
    QString phone{};
    QString email{};
    QString notes{};
    QString id{};

    static CustomerDetailHeader of(const Customer& customer)
    {
        const auto trimmed = [](const std::optional<QString>& text) { return text ? text->trimmed() : QString(); };
        return {customer.name, trimmed(customer.phone), trimmed(customer.email), trimmed(customer.notes), customer.id};
    }
    bool operator==(const CustomerDetailHeader&) const = default;
};

// The charge account's figures, or the offer to enable one.
struct CustomerDetailAccount {
    enum class Sign { none, owes, credit };
    bool enabled = false;
    QString balance{};
    Sign sign = Sign::none;
    QString balanceNote{};  // "owes", "in credit", empty at 0
    QString limit{};
    QString limitNote{};  // "can owe" or "pay in full"

    static CustomerDetailAccount of(const Customer& customer, const CurrencyFormatter& money)
    {
        CustomerDetailAccount view{.enabled = customer.accountEnabled};
        if (!view.enabled)
            return view;
        const double balance = customer.balance.value_or(0);
        const double limit = customer.creditAllowance();
        view.balance = money.format(balance);
        view.sign = balance < 0 ? Sign::owes : balance > 0 ? Sign::credit : Sign::none;
        view.balanceNote = balance < 0 ? QStringLiteral("owes") : balance > 0 ? QStringLiteral("in credit") : QString();
        view.limit = money.format(limit);
        view.limitNote = limit > 0 ? QStringLiteral("can owe") : QStringLiteral("pay in full");
        return view;
    }
    bool operator==(const CustomerDetailAccount&) const = default;
};

// One part of the loyalty card: the progress bar while a read runs, the failure, or a programme
// with the customer's card in it (a programme the customer never joined reads enrolled, 0 stamps).
struct CustomerLoyaltyPart {
    enum class Kind { loading, error, program };
    Kind kind = Kind::loading;
    QString message{};
    LoyaltyProgram program{};
    LoyaltyEnrollment enrollment{};

    QString key() const
    {
        return kind == Kind::program ? program.id
               : kind == Kind::error ? QStringLiteral("error")
                                     : QStringLiteral("loading");
    }
    bool operator==(const CustomerLoyaltyPart&) const = default;
};

// Whether the shop runs a programme at all: the card is left out until it does.
inline bool customerDetailShowsLoyalty(const AsyncValue<QList<LoyaltyProgram>>& programs)
{
    return programs.hasValue() && !programs.value().isEmpty();
}

inline QList<CustomerLoyaltyPart> customerLoyaltyParts(const QString& customerId,
                                                       const AsyncValue<QList<LoyaltyProgram>>& programs,
                                                       const AsyncValue<QList<LoyaltyEnrollment>>& cards)
{
    using Kind = CustomerLoyaltyPart::Kind;
    if (programs.isLoading() || cards.isLoading())
        return {CustomerLoyaltyPart{}};
    if (programs.hasError() || cards.hasError())
        return {
            CustomerLoyaltyPart{.kind = Kind::error,
                                .message = failureAfterLead(QStringLiteral("Error: "),
                                                            programs.hasError() ? programs.error() : cards.error())}};
    QList<CustomerLoyaltyPart> parts;
    for (const LoyaltyProgram& program : programs.value()) {
        CustomerLoyaltyPart part{.kind = Kind::program,
                                 .program = program,
                                 .enrollment = LoyaltyEnrollment{.customerId = customerId, .programId = program.id}};
        for (const LoyaltyEnrollment& held : cards.value())
            if (held.programId == program.id)
                part.enrollment = held;
        parts.append(part);
    }
    return parts;
}

// The newest entries of the history, or why there are none, and the way to the whole of it.
struct CustomerDetailActivity {
    static constexpr int kPreviewRows = 4;
    enum class Body { loading, error, empty, entries };
    Body body = Body::loading;
    QString message{};
    QList<ActivityEvent> entries{};  // the newest, at most kPreviewRows
    QString seeAll{};                // "See all activity (6) →"

    static CustomerDetailActivity of(const AsyncValue<QList<ActivityEvent>>& read)
    {
        CustomerDetailActivity view;
        if (read.isLoading() && !read.latestValue())
            return view;
        if (read.hasError()) {
            view.body = Body::error;
            view.message = failureAfterLead(QStringLiteral("Error: "), read.error());
            return view;
        }
        const QList<ActivityEvent>& events = *read.latestValue();
        if (events.isEmpty()) {
            view.body = Body::empty;
            view.message = QStringLiteral("No activity yet");
            return view;
        }
        view.body = Body::entries;
        view.entries = events.mid(0, std::min<qsizetype>(kPreviewRows, events.size()));
        view.seeAll = QStringLiteral("See all activity (%1) ").arg(events.size()) + QChar(0x2192);
        return view;
    }
};

// A history entry's key on the page: its source and id.
inline QString customerActivityKey(const ActivityEvent& event)
{
    return (event.source == ActivitySource::account ? QStringLiteral("account:") : QStringLiteral("loyalty:"))
           + event.id();
}

}  // namespace brelvo

#pragma once

#include "base/clock.h"
#include "base/random_source.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

enum class TransactionType { debit, credit, override };

QString dbName(TransactionType type);   // "DR", "CR", "OVERRIDE"
namespace TransactionTypes {
std::optional<TransactionType> fromDbName(const std::optional<QString>& text);   // any letter case
}

// One entry of a customer's account ledger. A debit is an account payment, a credit a top-up.
struct CustomerTransaction {
    QString id{};   // time-ordered
    std::optional<TransactionType> type{};
    QString customerId{};
    std::optional<QString> orderId{};
    std::optional<QString> paymentId{};
    QString note{};
    std::optional<double> amount{};
    double balance = 0;   // the account's balance after the entry, as the till saw it
    QString timestamp{};
    std::optional<QString> userId{};

    static CustomerTransaction make(QString customerId, QString note, std::optional<TransactionType> type,
                                    double balance, const Clock& clock = Clock::system(),
                                    RandomSource& random = RandomSource::secure());

    // A time-ordered id that is the same for every entry made for one line of one order: the
    // order's 14 digits (or now's, for an order id without them), "#", and 8 characters of the
    // pair's hash.
    static QString keyedId(const QString& orderId, const QString& lineId, const Clock& clock = Clock::system());

    // What the entry moves the balance by: a debit takes its amount off (a negative one, a
    // refund, puts it back), anything else adds its amount as signed.
    double signedAmount() const;

    // The entry turned into a credit of `amount` with that note and balance; same ids and time,
    // user empty text.
    CustomerTransaction copyWith(QString note, double amount, double balance) const;

    // All ten keys, unset ones null.
    QJsonObject toMap() const;
    QByteArray toJson() const;
    // Throws FormatException without text "id", "customerId" and "timestamp", a number
    // "balance" and a "type" naming a known type; the same for a text that is no object.
    static CustomerTransaction fromMap(const QJsonObject& map);
    static CustomerTransaction fromJson(const QByteArray& json);

    bool operator==(const CustomerTransaction&) const = default;
};

// The ledger newest first, by when each entry was booked. The id's time is not that: a top-up
// is keyed to its order's time, which can be long before an account sale booked after it.
// Entries booked in one millisecond follow their balances (the later starts from the balance
// the earlier left); an entry whose time cannot be read keeps its place after the ones that can.
QList<CustomerTransaction> newestFirst(QList<CustomerTransaction> ledger);

}  // namespace brelvo

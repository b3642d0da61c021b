/*
 * Builds account ledger entries, turns them into JSON and back, and puts a ledger in booking
 * order. An entry made by make gets a fresh id, while keyedId gives a repeatable one for an order
 * line. toJson wraps toMap, and fromJson parses the text and leaves the checking of its fields to
 * fromMap. newestFirst sorts by timestamp, then settles ties by following the balances, for which
 * it relies on signedAmount.
 */
#include "features/customers/model/customer_transaction.h"

#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"
#include "utils/id_gen.h"
#include "utils/json_fields.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brelvo {

QString dbName(TransactionType type)
{
    switch (type) {
    case TransactionType::debit: return QStringLiteral("DR");
    case TransactionType::credit: return QStringLiteral("CR");
    case TransactionType::override: return QStringLiteral("OVERRIDE");
    }
    // Reached only for a value outside the enum. With no default case above, a compiler can warn
    // when a new enumerator has no name.
    return {};
}

std::optional<TransactionType> TransactionTypes::fromDbName(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Each name is taken from dbName, so reading and writing can't drift apart. A new type has to
    // be added to this list too, or its stored name reads as none.
    for (TransactionType type : {TransactionType::debit, TransactionType::credit, TransactionType::override})
        if (text->compare(dbName(type), Qt::CaseInsensitive) == 0)
            return type;
    return std::nullopt;
}

CustomerTransaction CustomerTransaction::make(QString customerId, QString note, std::optional<TransactionType> type,
                                              double balance, const Clock& clock, RandomSource& random)
{
    // Amount, order id, payment id and user stay unset here; the caller fills in what applies.
    CustomerTransaction entry;
    entry.id = timeOrderedId(clock, random);
    entry.type = type;
    entry.customerId = std::move(customerId);
    entry.note = std::move(note);
    entry.balance = balance;
    entry.timestamp = toIso8601WithTz(clock.now());
    return entry;
}

QString CustomerTransaction::keyedId(const QString& orderId, const QString& lineId, const Clock& clock)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{14}$"));
    // The time is the part before the first "#": "20240102030405#AB12CD34" gives "20240102030405".
    // Anything but 14 digits there falls back to the clock, and then the id repeats only while the
    // clock gives the same digits.
    QString time = orderId.section(QLatin1Char('#'), 0, 0);
    if (!digits.match(time).hasMatch())
        time = timeOrderedId(clock).left(14);
    // The bar keeps the two ids apart: without it "a1" with "2" and "a" with "12" would hash the
    // same text.
    const QByteArray hash =
        QCryptographicHash::hash((orderId + QLatin1Char('|') + lineId).toUtf8(), QCryptographicHash::Sha256);
    return time + QLatin1Char('#') + QString::fromLatin1(hash.toHex().left(8)).toUpper();
}

QList<CustomerTransaction> newestFirst(QList<CustomerTransaction> ledger)
{
    QList<std::pair<qint64, CustomerTransaction>> keyed;
    keyed.reserve(ledger.size());
    for (CustomerTransaction& entry : ledger) {
        const QDateTime at = QDateTime::fromString(entry.timestamp, Qt::ISODateWithMs);
        // An unreadable time gets the lowest key, which puts the entry last in the descending
        // sort.
        keyed.append({at.isValid() ? at.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), std::move(entry)});
    }
    // The sort has to be stable, since a tie that the balances can't settle keeps the order it has
    // here.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The parsed times are kept by index, because the entries move back into the ledger without
    // them.
    QList<qint64> bookedAt;
    bookedAt.reserve(keyed.size());
    for (qsizetype i = 0; i < keyed.size(); ++i) {
        bookedAt.append(keyed[i].first);
        ledger[i] = std::move(keyed[i].second);
    }
    // Runs of one millisecond are put in order oldest run first, so each starts from the balance
    // the entry before it (already in place) left, or from an opened account's nothing.
    QList<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype start = 0; start < ledger.size();) {
        qsizetype end = start + 1;
        while (end < ledger.size() && bookedAt[end] == bookedAt[start])
            ++end;
        if (end - start > 1)
            runs.append({start, end});
        start = end;
    }
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        const auto [start, end] = *run;
        // The run is worked on as a copy, so the ledger stays untouched if the chain breaks off.
        QList<CustomerTransaction> left(ledger.begin() + start, ledger.begin() + end);
        QList<CustomerTransaction> oldestFirst;
        double balance = end < ledger.size() ? ledger[end].balance : 0.0;
        while (!left.isEmpty()) {
            // Picks the entry that starts from the running balance. From 10.00, a credit of 5.00
            // with balance 15.00 fits (15 - 5 = 10), then a debit of 8.00 with balance 7.00 (7 + 8
            // = 15). The half cent of tolerance absorbs the rounding of doubles.
            const auto next = std::find_if(left.begin(), left.end(), [&](const CustomerTransaction& entry) {
                return entry.type != TransactionType::override
                       && std::abs(entry.balance - entry.signedAmount() - balance) < 0.005;
            });
            if (next == left.end())
                break;
            balance = next->balance;
            oldestFirst.append(*next);
            left.erase(next);
        }
        // Written back only when every entry found its place, in reverse to give newest first. An
        // override is never picked, so a run that holds one keeps its sorted order.
        if (left.isEmpty())
            std::copy(oldestFirst.crbegin(), oldestFirst.crend(), ledger.begin() + start);
    }
    return ledger;
}

double CustomerTransaction::signedAmount() const
{
    // As the entry states it: a debit of -8.00 (an account refund) gives the 8.00 back.
    const double value = amount.value_or(0);
    return type == TransactionType::debit ? -value : value;
}

QJsonObject CustomerTransaction::toMap() const
{
    const auto orNull = [](const auto& value) { return value ? QJsonValue(*value) : QJsonValue(); };
    return {{"id", id},
            {"type", type ? QJsonValue(dbName(*type)) : QJsonValue()},
            {"customerId", customerId},
            {"orderId", orNull(orderId)},
            {"paymentId", orNull(paymentId)},
            {"note", note},
            {"amount", orNull(amount)},
            {"balance", balance},
            {"timestamp", timestamp},
            {"userId", orNull(userId)}};
}

QByteArray CustomerTransaction::toJson() const
{
    // QJsonObject keeps its keys sorted, so the text doesn't follow the order in which toMap lists
    // them.
    return QJsonDocument(toMap()).toJson(QJsonDocument::Compact);
}

CustomerTransaction CustomerTransaction::copyWith(QString newNote, double newAmount, double newBalance) const
{
    CustomerTransaction credit = *this;
    credit.type = TransactionType::credit;
    credit.note = std::move(newNote);
    credit.amount = newAmount;
    credit.balance = newBalance;
    // Empty text, not none: toMap then writes "" instead of null, and ledgerUser takes a set user
    // as it is, without putting the signed-in one in its place.
    credit.userId = QStringLiteral("");
    return credit;
}

CustomerTransaction CustomerTransaction::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map);
    CustomerTransaction entry;
    entry.id = fields.required<QString>(QStringLiteral("id"));
    const QString type = fields.required<QString>(QStringLiteral("type"));
    entry.type = TransactionTypes::fromDbName(type);
    // A type is required here though the field is optional, so an entry written with a null type
    // can't be read back.
    if (!entry.type)
        throw FormatException(QStringLiteral("\"type\" names no transaction type: ") + type);
    entry.customerId = fields.required<QString>(QStringLiteral("customerId"));
    entry.orderId = fields.optional<QString>(QStringLiteral("orderId"));
    entry.paymentId = fields.optional<QString>(QStringLiteral("paymentId"));
    entry.note = fields.optional<QString>(QStringLiteral("note")).value_or(QString());
    entry.amount = fields.optional<double>(QStringLiteral("amount"));
    entry.balance = fields.required<double>(QStringLiteral("balance"));
    entry.timestamp = fields.required<QString>(QStringLiteral("timestamp"));
    entry.userId = fields.optional<QString>(QStringLiteral("userId"));
    return entry;
}

CustomerTransaction CustomerTransaction::fromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Malformed JSON gives a null document, so it ends in this exception just as an array does.
    if (!document.isObject())
        throw FormatException(QStringLiteral("A customer transaction is not an object"));
    return fromMap(document.object());
}

}  // namespace brelvo

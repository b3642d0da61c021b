#pragma once

// Cash-ups in the cloud table: one item per close, "SITE#" + site / "CASHUP#" + id.

#include "base/clock.h"
#include "exceptions/app_exception.h"
#include "features/settings/model/cashup.h"
#include "utils/dynamo_service.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace brelvo {

// The stored cash-up is no longer the copy a correction was made from.
class CashupChangedException : public AppException {
public:
    CashupChangedException()
        : AppException(QStringLiteral("The cash-up was corrected on another device at the same time. Try again."))
    {
    }
};

class CashupRemoteRepository {
public:
    static inline const QString skPrefix = QStringLiteral("CASHUP#");

    CashupRemoteRepository(DynamoService table, const Clock& clock) : m_table(std::move(table)), m_clock(clock) {}
    virtual ~CashupRemoteRepository() = default;

    // Newest first: ids begin with the UTC creation time.
    virtual QCoro::Task<QList<Cashup>> fetchCashups(QString siteId) const;
    // Newest first, the cash-ups made from a day before `from` to a day after `to`: a key range
    // of the ids, wide enough for a timestamp written in any time zone to fall on the days asked.
    virtual QCoro::Task<QList<Cashup>> fetchCashupsAround(QString siteId, QDateTime from, QDateTime to) const;
    // `timestamp` takes no part in the lookup; it only tells apart the callers' keys.
    virtual QCoro::Task<std::optional<Cashup>> fetchCashup(QString siteId, QString id, QString timestamp,
                                                           bool consistentRead = false) const;
    // Writes only over the stored copy `cashup` was read from (its `edit`; no item at all when
    // it has none). Throws CashupChangedException.
    virtual QCoro::Task<Cashup> replaceCashup(Cashup cashup, QString userId) const;
    // The put that creates the cash-up inside a transaction, only while no item has its key, and
    // the cash-up as it will be stored.
    std::pair<TransactPut, Cashup> creation(Cashup cashup, const QString& userId) const;

    static QJsonObject toDdb(const Cashup& cashup, const QString& editStamp);
    // What is missing takes its default; a missing "date" reads as now.
    static Cashup fromDdb(const QJsonObject& item, const Clock& clock = Clock::system());

private:
    QCoro::Task<QList<Cashup>> fetchList(QString siteId, FetchListOptions options) const;

    DynamoService m_table;
    const Clock& m_clock;
};

}  // namespace brelvo

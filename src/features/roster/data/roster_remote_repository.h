#pragma once

// The site's shifts in the cloud table, one item per shift under "SITE#<site>" / "SHIFT#<date>#<id>".
// Shifts have no local copy and are never queued: every read asks the table and every write goes
// at once, its failure reported to the caller, so nothing resends a shift after a crash.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "exceptions/app_exception.h"
#include "features/roster/model/roster_actuals.h"
#include "features/roster/model/shift.h"
#include "utils/dynamo_service.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

class ProviderContainer;

// A shift move refused because the stored shift is no longer the one the screen read.
class ShiftChangedElsewhereException : public AppException {
public:
    ShiftChangedElsewhereException();
};

class RosterRemoteRepository {
public:
    // The current site, staff member and clock are read from `container` when each call starts.
    RosterRemoteRepository(ProviderContainer& container, DynamoService table);

    static QString sortKey(const Shift& shift);
    // Monday's key to Sunday's key + "~", which sorts after every shift of the Sunday.
    static QPair<QString, QString> weekRange(const QDate& date);
    static QPair<QString, QString> forwardRange(const QDate& from, int days);

    // Every result page; a page that fails fails the whole read. Empty without a site.
    QCoro::Task<QList<Shift>> fetchWeek(QDate date);
    // `from` to `from` + `days`, both days included.
    QCoro::Task<QList<Shift>> fetchForward(QDate from, int days);
    // Stamped with the time and the current staff member, and put whole.
    QCoro::Task<void> upsertShift(Shift shift);
    // All at once; after every one ended, the first failure, though others may be written.
    QCoro::Task<void> upsertShifts(QList<Shift> shifts);
    QCoro::Task<void> deleteShift(Shift shift);
    // `shift` as read (its old date and "ts") with any other change. Another date moves it in one
    // transaction. Only over the stored shift of that "ts": one edited, moved or deleted
    // meanwhile gives ShiftChangedElsewhereException, with nothing written.
    QCoro::Task<void> moveShift(Shift shift, QString newDate);
    // Publishes the drafts of the week whose ids the screen shows, so a draft written meanwhile
    // by another device stays a draft until someone has seen it. The number published.
    QCoro::Task<int> publishWeek(QDate date, QSet<QString> shownDraftIds);

private:
    QString requiredSiteId() const;
    Shift stamped(Shift shift) const;
    QCoro::Task<QList<Shift>> fetchRange(QPair<QString, QString> range);
    // Their frames hold what they use, so a repository rebuilt meanwhile is never touched.
    static QCoro::Task<QList<Shift>> fetchRangeOf(DynamoService table, QString siteId, QPair<QString, QString> range);
    static QCoro::Task<void> putAll(DynamoService table, QList<QJsonObject> items);

    ProviderContainer* m_container;
    DynamoService m_table;
};

// Rebuilt when the current site changes.
extern const Provider<RosterRemoteRepository> rosterRemoteRepositoryProvider;
// By the week's Monday "YYYY-MM-DD"; a key that is no date gives an empty list without a read.
extern const FutureProviderFamily<QList<Shift>, QString> rosterWeekProvider;
// The week's clock records of the site's staff; empty for a key that is no date.
extern const FutureProviderFamily<RosterActuals, QString> rosterWeekActualsProvider;
// Published shifts from today for that many days; empty on any failure or after 4 s.
extern const FutureProviderFamily<QList<Shift>, int> rosterUpcomingProvider;

}  // namespace brelvo

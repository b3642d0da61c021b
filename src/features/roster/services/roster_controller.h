#pragma once

// The one way the roster screen changes shifts. Each operation shows as loading, settles idle or
// failed, and makes every loaded week reload; failures come back as none or no for the screen to
// word. Beside it, what the manager is looking at: the week, the lens and two toggles.

#include "base/di/async_value.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "features/roster/model/autofill.h"
#include "features/roster/model/shift.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <variant>

namespace brelvo {

class ProviderContainer;

class RosterController : public Notifier<AsyncValue<std::monostate>> {
public:
    // `weekStart` is any day of the week. Only the drafts among `shownDraftIds` are published.
    QCoro::Task<std::optional<int>> publish(QDate weekStart, QSet<QString> shownDraftIds);
    QCoro::Task<std::optional<AutofillResult>> autofill(QDate weekStart);
    // Last week's shifts as new manual drafts on the same weekdays of this week.
    QCoro::Task<std::optional<int>> copyLastWeek(QDate weekStart);
    QCoro::Task<bool> save(Shift shift);
    QCoro::Task<bool> saveAll(QList<Shift> shifts);
    QCoro::Task<bool> move(Shift shift, QString newDate);
    QCoro::Task<bool> remove(Shift shift);

    // The shifts of the week before `weekStart`'s, put on this week's days with new ids.
    static QList<Shift> copiedIntoWeek(const QList<Shift>& lastWeek, const QDate& weekStart);

protected:
    AsyncValue<std::monostate> build(Ref& ref) override;

private:
    template <typename T>
    QCoro::Task<std::optional<T>> valued(QCoro::Task<T> work);
    QCoro::Task<bool> run(QCoro::Task<void> work);
};

inline const NotifierProvider<RosterController> rosterControllerProvider{AutoDispose};

// Reads the week and the staff fresh, fills its open shifts by the fixed rules and writes the
// filled ones; the caller reloads the weeks.
QCoro::Task<AutofillResult> autofillRosterWeek(ProviderContainer& container, QDate weekStart);

enum class RosterLens { people, coverage };
QString label(RosterLens lens);   // "People", "Coverage"

// Kept for the life of the application, so coming back to the roster shows the same view.
class RosterWeekStart : public Notifier<QDate> {
public:
    void set(QDate day) { setState(startOfRosterWeek(day)); }

protected:
    QDate build(Ref& ref) override;
};
inline const NotifierProvider<RosterWeekStart> rosterWeekStartProvider;

template <typename T>
class RosterViewValue : public Notifier<T> {
public:
    void set(T value) { this->setState(std::move(value)); }
};
class RosterLensState : public RosterViewValue<RosterLens> {
protected:
    RosterLens build(Ref&) override { return RosterLens::people; }
};
class RosterToggle : public RosterViewValue<bool> {
protected:
    bool build(Ref&) override { return false; }
};
inline const NotifierProvider<RosterLensState> rosterLensProvider;
inline const NotifierProvider<RosterToggle> rosterShowDemandProvider;
inline const NotifierProvider<RosterToggle> rosterShowActualsProvider;
// Yes while the week's PDF is built and shared: one of the action bar's busy flags.
inline const NotifierProvider<RosterToggle> rosterSharingProvider;

}  // namespace brelvo

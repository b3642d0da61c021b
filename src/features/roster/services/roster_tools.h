#pragma once

// The four tools that let a language model work on the roster: read a week, read how busy the
// shop has been and how it was staffed, add open draft shifts, and fill open shifts by the fixed
// rules. None of them publishes. Every handler acts for the current site only, and while a draft
// runs only on the week being drafted.

#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "features/ai/model/tool_spec.h"
#include "features/roster/services/roster_controller.h"
#include "features/settings/model/staff.h"
#include "features/settings/model/staff_time.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

class ToolRegistry;

// The Monday of the week being drafted, none outside a draft. The tools registered once per
// process read it at each call, since the model's input may name any date.
class RosterDraftWeek : public RosterViewValue<std::optional<QDate>> {
protected:
    std::optional<QDate> build(Ref&) override { return std::nullopt; }
};
inline const NotifierProvider<RosterDraftWeek> rosterDraftWeekProvider;

// The Monday of the week of `value` as a date text; the current week's when it is missing or no date.
QDate rosterToolWeekFrom(const QJsonValue& value, const QDate& today);

// The average number of people on the clock per ISO weekday and local hour over `weeks` weeks:
// {"weekday", "hour", "staff"} by weekday, then hour.
QJsonArray staffedByWeekdayHour(const QList<StaffTime>& records, int weeks);

// "any", "off", or the day's windows "HH:MM-HH:MM" joined by ", ", the end within the day.
QString rosterAvailabilityLabel(const Staff& staff, const QDate& day);

// "roster.week", "roster.demand", "roster.propose" and "roster.autofill", in that order; their
// handlers read the site, the clock and the repositories from `container` at each call.
QList<ToolDefinition> rosterTools(ProviderContainer& container);
void registerRosterTools(ToolRegistry& registry, ProviderContainer& container);

// Read before every draft: registers the tools the first time, for the container's life.
extern const Provider<bool> rosterToolsRegistrarProvider;

}  // namespace brelvo

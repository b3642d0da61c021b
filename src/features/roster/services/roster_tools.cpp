/*
 * Runs the four roster tools a language model can call and hands their results back as JSON. A
 * call first settles which site and week it may touch, then works through the repositories, and a
 * refusal comes back as an object with an "error" key. The draft week, read afresh at each call,
 * narrows reading, proposing and autofilling to that one week, while the demand figures ignore it.
 * Proposing comes before autofilling: the first writes shifts with nobody on them, the second puts
 * people on them. After either changes something, the cached roster weeks are dropped so that they
 * load afresh.
 */
#include "features/roster/services/roster_tools.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/clients/dsql_http_client.h"
#include "core/session/current_session.h"
#include "core/session/staff_list.h"
#include "features/ai/services/tool_registry.h"
#include "features/food_safety/model/day_key.h"
#include "features/roster/data/roster_remote_repository.h"
#include "features/roster/model/autofill.h"
#include "features/roster/model/demand_curve.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/data/staff_remote_repository.h"
#include "utils/ordered_json.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// The schema text in rosterTools() spells this limit out as "40", so the two have to change
// together.
constexpr int kMostProposed = 40;

const QString kWeekStartDescription = QStringLiteral("Any date in the week, yyyy-MM-dd. Defaults to this week.");

// The value as the model's text: a text as it is, a number in its shortest form, null as "null".
QString rosterToolText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // A missing key reads as the text "null" as well, so a field the model left out reaches the
    // parsers as a text they can turn down.
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("null");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromUtf8(compactJson(value));
}

// Goes through the text form, so 30 and "30" both give 30, while 2.5, "two", null, a missing key
// or a number too large for an int give none. Each caller chooses its own fallback.
std::optional<int> rosterToolInteger(const QJsonValue& value)
{
    bool ok = false;
    const int number = rosterToolText(value).toInt(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// `numerator` / `denominator` to one decimal, halves away from zero: whole minutes over 6 are
// tenths of an hour, exact at every half.
double rosterToolTenths(qint64 numerator, qint64 denominator)
{
    // For 465 minutes, 465 / 6 is 77.5, which rounds to 78 and comes out as 7.8 hours. The
    // denominator must not be zero.
    return std::round(static_cast<double>(numerator) / static_cast<double>(denominator)) / 10.0;
}

// All four tools answer with this when no site is selected, before they read or write a shift.
QJsonObject rosterNoSite()
{
    return QJsonObject{{"error", "No active site."}};
}

// Expects a Monday and does not check it; six days on is the Sunday that closes the week.
QString rosterWeekSpan(const QDate& monday)
{
    return dayKey(monday) + QStringLiteral(" to ") + dayKey(monday.addDays(6));
}

// The week a tool works on: the one asked for, or during a draft only the draft's, which a
// missing or unreadable "weekStart" means. Refused without a site, before anything else.
struct RosterToolWeek {
    // Not to be used once `refusal` is set: it is then an invalid date (no site) or the very week
    // that was turned down. Callers test `refusal` first.
    QDate monday;
    std::optional<QJsonObject> refusal{};
};

RosterToolWeek rosterToolWeek(ProviderContainer& container, const QJsonObject& input)
{
    if (!container.read(currentSiteIdProvider))
        return {QDate(), rosterNoSite()};
    const QJsonValue asked = input.value(QStringLiteral("weekStart"));
    const QDate today = container.read(clockProvider).now().date();
    const std::optional<QDate> drafting = container.read(rosterDraftWeekProvider);
    // Outside a draft every week is open to the tools, and a missing or unreadable date means the
    // current one.
    if (!drafting)
        return {rosterToolWeekFrom(asked, today)};
    // This test has to come before rosterToolWeekFrom(), which would put today in place of an
    // unreadable date. With a draft open for next week, a call that named no week would then be
    // refused instead of working on the draft.
    if (asked.isUndefined() || asked.isNull() || !rosterDay(rosterToolText(asked)))
        return {*drafting};
    // Mondays are compared, so any day of the drafted week is accepted: a Thursday is first moved
    // back to its Monday.
    const QDate monday = rosterToolWeekFrom(asked, today);
    if (monday == *drafting)
        return {monday};
    return {monday, QJsonObject{{"error", QStringLiteral("Only the week being drafted (") + rosterWeekSpan(*drafting) +
                                              QStringLiteral(") can be used.")}}};
}

// Adds up minutes and rounds once at the end: three shifts of 20 paid minutes make 60 and give
// 1.0, where rounding each to 0.3 would give 0.9. Open shifts never match, as an empty staff id
// equals no text, and shifts with a problem add nothing.
double rosterHoursFor(const QList<Shift>& shifts, const QString& staffId, const QTimeZone& zone)
{
    qint64 minutes = 0;
    for (const Shift& shift : shifts)
        if (shift.staffId == staffId && !shift.problem())
            minutes += shift.paidMinutes(zone);
    return rosterToolTenths(minutes, 6);
}

// `input` is taken by value, here and in the other tool coroutines, because the task can go on
// after its caller has returned. `container` is only a reference and has to outlive the task.
QCoro::Task<QJsonValue> rosterWeekTool(ProviderContainer& container, QJsonObject input)
{
    const RosterToolWeek week = rosterToolWeek(container, input);
    if (week.refusal)
        co_return *week.refusal;
    RosterRemoteRepository repository = container.read(rosterRemoteRepositoryProvider);
    const QList<Shift> shifts = co_await repository.fetchWeek(week.monday);
    const QList<Staff> staff = co_await settledValue(container, staffListFutureProvider);
    const QList<QDate> days = rosterWeekDays(week.monday);

    // Holds enabled staff even when they are off the roster, since such a person can still have a
    // shift this week. A shift of someone disabled finds no name and is listed with a null
    // "staff", which is not the same as "OPEN".
    QHash<QString, QString> names;
    for (const Staff& member : staff)
        if (member.enabled)
            names.insert(member.id, member.displayName());
    QJsonArray people;
    // Only people who can be given shifts are offered to the model: enabled and on the roster.
    for (const Staff& member : staff) {
        if (!member.enabled || !member.onRoster)
            continue;
        QJsonObject person{{"id", member.id},
                           {"name", member.displayName()},
                           {"roles", QJsonArray::fromStringList(member.roles)},
                           {"hoursRostered",
                            rosterHoursFor(shifts, member.id, container.read(clockProvider).timeZone())}};
        // The key is left out when no cap is set, so that a missing cap cannot be read as a cap of
        // zero hours.
        if (member.maxHoursPerWeek)
            person.insert("maxHoursPerWeek", *member.maxHoursPerWeek);
        QJsonObject availability;
        for (const QDate& day : days)
            availability.insert(dayKey(day), rosterAvailabilityLabel(member, day));
        person.insert("availability", availability);
        people.append(person);
    }
    QJsonArray listed;
    int open = 0;
    // Shifts with a problem are listed here although they add nothing to "hoursRostered", so the
    // listed times need not add up to those hours.
    for (const Shift& shift : shifts) {
        QJsonObject item{{"id", shift.id}, {"date", shift.date}, {"from", shift.from}, {"to", shift.to}};
        // The open case has to be split off first, because the other branch dereferences the staff
        // id.
        if (shift.isOpen()) {
            item.insert("staff", "OPEN");
            ++open;
        } else {
            item.insert("staff", names.contains(*shift.staffId) ? QJsonValue(names.value(*shift.staffId))
                                                                 : QJsonValue(QJsonValue::Null));
        }
        if (shift.role)
            item.insert("role", *shift.role);
        item.insert("status", dbName(shift.status));
        item.insert("source", dbName(shift.source));
        listed.append(item);
    }
    QJsonArray dayKeys;
    for (const QDate& day : days)
        dayKeys.append(dayKey(day));
    co_return QJsonObject{{"weekStart", dayKey(week.monday)},
                          {"days", dayKeys},
                          {"staff", people},
                          {"shifts", listed},
                          {"openShifts", open}};
}

// Sets the orders, which come from a query, against the clock records, which come from the staff
// repository, over one trailing window. The draft week plays no part, as the window ends today
// whatever week is being drafted.
QCoro::Task<QJsonValue> rosterDemandTool(ProviderContainer& container, QJsonObject input)
{
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId)
        co_return rosterNoSite();
    // A missing or unreadable number becomes 4, and the clamp then pulls the rest into range: 0
    // gives 1 and 12 gives 4.
    const int weeks = std::clamp(rosterToolInteger(input.value(QStringLiteral("weeks"))).value_or(4), 1, 4);
    Clock& clock = container.read(clockProvider);
    const QDate to = clock.now().date();
    const QDate from = to.addDays(-7 * weeks);
    const std::shared_ptr<DsqlHttpClient> client = co_await settledValue(container, dsqlClientProvider);
    DsqlResult answer;
    // Only a DsqlQueryException becomes an error the model can read, and the clock records are
    // then not fetched at all. Other exceptions leave through the task.
    try {
        answer = co_await client->reportingQuery(rosterDemandSql(from, to), {*siteId});
    } catch (const DsqlQueryException& refused) {
        co_return QJsonObject{{"error", refused.message()}};
    }
    StaffRemoteRepository staffTimes = container.read(staffRemoteRepositoryProvider);
    const QTimeZone zone = clock.timeZone();
    // Both bounds are built in the clock's zone, from midnight on the first day to the last second
    // of today, so that local days are not cut by an offset.
    const QList<QList<StaffTime>> groups =
        co_await staffTimes.fetchAllStaffTimeList(QDateTime(from, QTime(0, 0), zone), QDateTime(to, QTime(23, 59, 59), zone));
    QList<StaffTime> records;
    for (const QList<StaffTime>& group : groups)
        records.append(group);

    QMap<int, qint64> byWeekday;
    qint64 total = 0;
    for (const StaffTime& record : records) {
        // Someone still on the clock has no end time yet and counts in none of the figures.
        const std::optional<QDateTime> out = record.timeOutRnd();
        if (!out)
            continue;
        const qint64 minutes = record.timeInRnd().secsTo(*out) / 60;
        if (minutes < 1)
            continue;
        // The whole stretch is booked on the weekday it began: Friday 22:00 to Saturday 02:00 adds
        // 240 minutes to day 5 and none to day 6. staffedByWeekdayHour() splits the same stretch
        // by the hour, so the two results can differ for a weekday.
        byWeekday[record.timeInRnd().date().dayOfWeek()] += minutes;
        total += minutes;
    }
    QJsonObject clocked;
    // A weekday without clocked minutes has no key here, rather than a zero.
    for (auto it = byWeekday.cbegin(); it != byWeekday.cend(); ++it)
        clocked.insert(QString::number(it.key()), rosterToolTenths(it.value(), 6));
    QJsonArray rows;
    qint64 orders = 0;
    for (const QJsonObject& row : answer.rows) {
        rows.append(row);
        // The count may come as a number or as text; one that cannot be read adds 0 to the total,
        // while its row is still passed on unchanged.
        orders += rosterToolInteger(row.value(QStringLiteral("orders"))).value_or(0);
    }
    // For 300 orders in 2400 minutes, that is 40 hours, this gives 7.5, kept to two decimals. With
    // nothing clocked the answer is null, which avoids dividing by zero.
    const QJsonValue perHour = total > 0 ? QJsonValue(std::round(static_cast<double>(orders) / (total / 60.0) * 100.0) / 100.0)
                                         : QJsonValue(QJsonValue::Null);
    co_return QJsonObject{{"window", QJsonObject{{"from", dayKey(from)}, {"to", dayKey(to)}, {"weeks", weeks}}},
                          {"ordersByWeekdayHour", rows},
                          {"clockedHoursByWeekday", clocked},
                          {"staffedByWeekdayHour", staffedByWeekdayHour(records, weeks)},
                          {"totalOrders", orders},
                          {"totalClockedHours", rosterToolTenths(total, 6)},
                          {"ordersPerClockedHour", perHour},
                          {"weekdayKey", "ISO, Monday = 1"}};
}

// Checks the call as a whole first, then entry by entry, so one bad entry is reported with its
// reason and does not hold back the good ones. Nothing is written until every entry has been
// sorted, and the accepted ones then go out in a single upsert.
QCoro::Task<QJsonValue> rosterProposeTool(ProviderContainer& container, QJsonObject input)
{
    if (!container.read(currentSiteIdProvider))
        co_return rosterNoSite();
    const QJsonValue list = input.value(QStringLiteral("shifts"));
    if (!list.isArray() || list.toArray().isEmpty())
        co_return QJsonObject{{"error", "shifts must be a non-empty array"}};
    const QJsonArray entries = list.toArray();
    if (entries.size() > kMostProposed)
        co_return QJsonObject{{"error", QStringLiteral("At most %1 shifts per call, got %2").arg(kMostProposed).arg(entries.size())}};
    const std::optional<QDate> drafting = container.read(rosterDraftWeekProvider);

    QList<Shift> accepted;
    QJsonArray rejected;
    for (const QJsonValue& entry : entries) {
        if (!entry.isObject()) {
            rejected.append(QJsonObject{{"shift", rosterToolText(entry)}, {"why", "not an object"}});
            continue;
        }
        const QJsonObject fields = entry.toObject();
        const QJsonValue role = fields.value(QStringLiteral("role"));
        // No staff id is set, and status and source are fixed here. A name or a published status
        // that the model adds to an entry is therefore never read.
        const Shift shift = Shift::create(ShiftFields{
            .date = rosterToolText(fields.value(QStringLiteral("date"))),
            .from = rosterToolText(fields.value(QStringLiteral("from"))),
            .to = rosterToolText(fields.value(QStringLiteral("to"))),
            .role = role.isUndefined() ? std::nullopt : std::optional(rosterToolText(role)),
            .breakMinutes = rosterToolInteger(fields.value(QStringLiteral("breakMinutes"))),
            .status = ShiftStatus::draft,
            .source = ShiftSource::ai,
        });
        // This has to run before the week check, which dereferences rosterDay(shift.date) and so
        // relies on a date that can be read.
        if (const std::optional<QString> problem = shift.problem()) {
            rejected.append(QJsonObject{{"shift", shift.toString()}, {"why", *problem}});
            continue;
        }
        // Written only where the manager is looking: the model may give any valid date.
        if (drafting && startOfRosterWeek(*rosterDay(shift.date)) != *drafting) {
            rejected.append(QJsonObject{
                {"shift", shift.toString()},
                {"why", QStringLiteral("Outside the week being drafted (") + rosterWeekSpan(*drafting) + QLatin1Char(')')}});
            continue;
        }
        accepted.append(shift);
    }
    // The cached weeks are dropped only once the write has finished, since a reload started
    // earlier could still fetch the old rows. When nothing was accepted, neither step runs and
    // "created" is 0.
    if (!accepted.isEmpty()) {
        RosterRemoteRepository repository = container.read(rosterRemoteRepositoryProvider);
        co_await repository.upsertShifts(accepted);
        rosterWeekProvider.invalidateAll(container);
    }
    QJsonArray written;
    for (const Shift& shift : accepted)
        written.append(QJsonObject{{"id", shift.id}, {"date", shift.date}, {"from", shift.from}, {"to", shift.to}});
    QJsonObject result{{"created", static_cast<int>(accepted.size())}, {"shifts", written}};
    if (!rejected.isEmpty())
        result.insert("rejected", rejected);
    co_return result;
}

// Leaves the choice of people to autofillRosterWeek(). What remains here is the week check before
// it, dropping the cached weeks if any shift was filled, and turning the result into names and
// counts.
QCoro::Task<QJsonValue> rosterAutofillTool(ProviderContainer& container, QJsonObject input)
{
    const RosterToolWeek week = rosterToolWeek(container, input);
    if (week.refusal)
        co_return *week.refusal;
    const AutofillResult result = co_await autofillRosterWeek(container, week.monday);
    if (!result.filled.isEmpty())
        rosterWeekProvider.invalidateAll(container);
    const QList<Staff> staff = co_await settledValue(container, staffListFutureProvider);
    // Disabled staff are kept here, unlike in rosterWeekTool(), and an id that is not in the list
    // is shown as it is.
    QHash<QString, QString> names;
    for (const Staff& member : staff)
        names.insert(member.id, member.displayName());
    QJsonArray assigned;
    for (const Shift& shift : result.filled) {
        const QString id = shift.staffId.value_or(QString());
        assigned.append(QJsonObject{
            {"date", shift.date}, {"from", shift.from}, {"to", shift.to}, {"staff", names.value(id, id)}});
    }
    QJsonArray stillOpen;
    for (const Shift& shift : result.leftOpen)
        stillOpen.append(QJsonObject{{"date", shift.date}, {"from", shift.from}, {"to", shift.to}});
    QJsonObject why;
    for (const auto& [block, count] : result.blocks)
        why.insert(valueName(block), count);
    co_return QJsonObject{{"weekStart", dayKey(week.monday)},
                          {"summary", result.summary()},
                          {"assigned", assigned},
                          {"stillOpen", stillOpen},
                          {"why", why}};
}

QJsonObject rosterTextProperty(const QString& description)
{
    return QJsonObject{{"type", "string"}, {"description", description}};
}

}  // namespace

// Falls back to today first and moves to the start of the week afterwards, so both paths end on a
// Monday: a Thursday gives the day three days earlier.
QDate rosterToolWeekFrom(const QJsonValue& value, const QDate& today)
{
    const std::optional<QDate> day = value.isUndefined() ? std::nullopt : rosterDay(rosterToolText(value));
    return startOfRosterWeek(day ? *day : today);
}

// Walks each finished record from hour to hour and credits the minutes to the weekday and hour
// they fell in. 09:40 to 11:15 gives 20 minutes to hour 9, 60 to hour 10 and 15 to hour 11. The
// minutes of people present together add up, which is what turns the sum into a head count.
QJsonArray staffedByWeekdayHour(const QList<StaffTime>& records, int weeks)
{
    QMap<int, QMap<int, qint64>> minutes;
    for (const StaffTime& record : records) {
        const std::optional<QDateTime> out = record.timeOutRnd();
        if (!out)
            continue;
        QDateTime at = record.timeInRnd();
        while (at < *out) {
            // The next top of the hour; offsets move by whole hours, so elapsed time finds it.
            const QTime clock = at.time();
            // At 09:40:30 this adds 20 * 60 - 30 = 1170 seconds and lands on 10:00:00.
            const QDateTime nextHour = at.addSecs(qint64(60 - clock.minute()) * 60 - clock.second());
            const QDateTime end = std::min(nextHour, *out);
            if (end <= at)
                break;
            const qint64 piece = at.secsTo(end) / 60;
            // Skipping pieces under a minute also keeps hours with zero minutes from getting an
            // entry in the map.
            if (piece >= 1)
                minutes[at.date().dayOfWeek()][clock.hour()] += piece;
            at = end;
        }
    }
    QJsonArray staffed;
    // The sorted keys of the maps give the order by weekday, then hour; hours nobody worked are
    // absent. 300 minutes in one slot over 4 weeks is 300 / 24 = 12.5, rounded to 13, so 1.3
    // people. A week count below 1 is taken as 1, which keeps the divisor above zero.
    for (auto day = minutes.cbegin(); day != minutes.cend(); ++day)
        for (auto hour = day->cbegin(); hour != day->cend(); ++hour)
            staffed.append(QJsonObject{{"weekday", day.key()},
                                       {"hour", hour.key()},
                                       {"staff", rosterToolTenths(hour.value(), 6 * qint64(std::max(weeks, 1)))}});
    return staffed;
}

QString rosterAvailabilityLabel(const Staff& staff, const QDate& day)
{
    const DayAvailability availability = staff.availabilityFor(day);
    if (availability.kind() == DayAvailability::Kind::unconstrained)
        return QStringLiteral("any");
    // A restricted day without a single window counts as off; otherwise the label would come out
    // empty.
    if (availability.kind() == DayAvailability::Kind::off || availability.spans().isEmpty())
        return QStringLiteral("off");
    const auto clock = [](int minutes) {
        // Minutes may run past midnight and are wrapped into the day: 1080 to 1560 reads
        // "18:00-02:00", and 1440 reads "00:00".
        minutes %= 1440;
        return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    };
    QStringList windows;
    for (const MinuteSpan& span : availability.spans())
        windows.append(clock(span.start) + QLatin1Char('-') + clock(span.end));
    return windows.join(QStringLiteral(", "));
}

// Each handler is a plain lambda that starts a coroutine and is not one itself, so a running task
// does not depend on the lambda's captures. It keeps its own input and a reference to `container`,
// which has to outlive the definitions.
QList<ToolDefinition> rosterTools(ProviderContainer& container)
{
    const QJsonObject weekSchema{{"type", "object"},
                                 {"properties", QJsonObject{{"weekStart", rosterTextProperty(kWeekStartDescription)}}}};
    const QJsonObject shiftObject{
        {"type", "object"},
        {"properties",
         QJsonObject{{"date", rosterTextProperty(QStringLiteral("yyyy-MM-dd"))},
                     {"from", rosterTextProperty(QStringLiteral("HH:MM, 24 hour"))},
                     {"to", rosterTextProperty(QStringLiteral("HH:MM, 24 hour. Earlier than \"from\" runs past midnight."))},
                     {"role", rosterTextProperty(QStringLiteral("Optional. Use a role the site already uses; read roster.week first."))},
                     {"breakMinutes", QJsonObject{{"type", "integer"}}}}},
        {"required", QJsonArray{"date", "from", "to"}}};
    // The model goes by these descriptions, so they have to keep in step with the handlers; "1 to
    // 4", for one, repeats the clamp in rosterDemandTool().
    return {
        {QStringLiteral("roster.week"),
         QStringLiteral("Read one week of the roster: the shifts on it, who can be rostered, the hours each person is "
                        "available, and their weekly cap. An open shift is one with no staff on it. Use this before "
                        "proposing anything."),
         weekSchema, [&container](QJsonObject input) { return rosterWeekTool(container, std::move(input)); }},
        {QStringLiteral("roster.demand"),
         QStringLiteral("How busy the shop has actually been, by weekday and hour, over the last few weeks; how many "
                        "people were on the clock, on average, at each weekday and hour; and how many orders one "
                        "clocked hour of staff time has handled. Order counts are totals over the whole window, not "
                        "per week."),
         QJsonObject{{"type", "object"},
                     {"properties",
                      QJsonObject{{"weeks", QJsonObject{{"type", "integer"},
                                                        {"description", "How many trailing weeks to read, 1 to 4. Defaults to 4."}}}}}},
         [&container](QJsonObject input) { return rosterDemandTool(container, std::move(input)); }},
        {QStringLiteral("roster.propose"),
         QStringLiteral("Add OPEN shifts to the roster - the shape of the week, with nobody on them yet. They are "
                        "written as drafts and staff cannot see them. Call roster.autofill afterwards to put people "
                        "into them. You cannot publish; the manager does that."),
         QJsonObject{{"type", "object"},
                     {"properties", QJsonObject{{"shifts", QJsonObject{{"type", "array"},
                                                                        {"description", "Up to 40 open shifts."},
                                                                        {"items", shiftObject}}}}},
                     {"required", QJsonArray{"shifts"}}},
         [&container](QJsonObject input) { return rosterProposeTool(container, std::move(input)); }},
        {QStringLiteral("roster.autofill"),
         QStringLiteral("Put people into the open shifts of one week, by availability, role and their weekly hours "
                        "cap, spreading the hours fairly. Leaves a shift open rather than breaking one of those, and "
                        "says why. It does not publish."),
         weekSchema, [&container](QJsonObject input) { return rosterAutofillTool(container, std::move(input)); }},
    };
}

void registerRosterTools(ToolRegistry& registry, ProviderContainer& container)
{
    // The range-for keeps the temporary list alive until the loop ends, so its entries can be
    // moved out one by one.
    for (ToolDefinition& tool : rosterTools(container))
        registry.registerTool(std::move(tool));
}

// The value itself carries no information; reading the provider is what registers the tools.
const Provider<bool> rosterToolsRegistrarProvider{[](Ref& ref) {
    registerRosterTools(ref.read(toolRegistryProvider), ref.container());
    return true;
}};

}  // namespace brelvo

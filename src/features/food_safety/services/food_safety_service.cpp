/*
 * Keeps a site's temperature-controlled units on the device and in the cloud, and files
 * temperature readings as entries of a built-in form. Unit changes are written to both stores, and
 * a failure in one does not stop the other; reads prefer the cloud and fall back to the device.
 * Readings go through prepareReading, which builds the entry, and fileReading, which makes sure of
 * the form and saves. Coroutines take a cancellation token before they wait and test it before
 * touching the container again. The providers at the end rerun these reads when the site changes,
 * and those built on checks also when the entries do.
 */
#include "features/food_safety/services/food_safety_service.h"

#include "base/clock_provider.h"
#include "core/app_tasks.h"
#include "core/session/current_session.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/data/food_safety_local_repository.h"
#include "features/food_safety/data/food_safety_remote_repository.h"
#include "features/food_safety/data/form_entry_local_repository.h"
#include "features/food_safety/data/form_remote_repository.h"
#include "features/food_safety/model/day_key.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/form_service.h"
#include "utils/error_handlers.h"
#include "utils/http_client.h"
#include "utils/log_categories.h"

#include <QDebug>
#include <QJsonArray>
#include <QUuid>

#include <algorithm>
#include <exception>
#include <vector>

namespace brelvo {

namespace {

// Seven days of 86400 seconds.
constexpr qint64 kWeekSeconds = 604800;

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Awaits every write, then raises the first failure: writes that succeeded stand.
QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> writes, std::exception_ptr failure = {})
{
    // QCoro tasks start running when they are created, so the writes overlap and this loop merely
    // collects their results in order. A failure passed in by the caller counts as the first and
    // is the one raised.
    for (QCoro::Task<void>& write : writes) {
        try {
            co_await std::move(write);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    // Raised only after the last write has ended, so none is still running when the caller sees
    // the error.
    if (failure)
        std::rethrow_exception(failure);
}

QString errorText(const std::exception& error)
{
    // An AppException carries a sentence meant for users; other exceptions give their what() text.
    if (const auto* app = dynamic_cast<const AppException*>(&error))
        return app->userMessage();
    return QString::fromUtf8(error.what());
}

}  // namespace

QString FoodSafetyService::requireSite() const
{
    // For actions that make no sense without a site. The two list reads, getActiveUnits and
    // temperatureChecksSince, read the provider themselves and return an empty list instead.
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        throw AppException(QStringLiteral("No site selected"));
    return *siteId;
}

// The container is held by reference and must outlive the service. Tokens from m_tasks let a
// coroutine that resumes late find out that the service is gone.
FoodSafetyService::FoodSafetyService(ProviderContainer& container)
    : m_container(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "FoodSafetyService"); })
{
}

QCoro::Task<void> FoodSafetyService::writeUnits(QString siteId, QList<FoodSafetyUnit> units)
{
    FoodSafetyLocalRepository& local = m_container.read(foodSafetyLocalRepositoryProvider);
    FoodSafetyRemoteRepository& remote = m_container.read(foodSafetyRemoteRepositoryProvider);
    std::vector<QCoro::Task<void>> writes;
    // Starts the cloud writes before the device is touched, so a device failure cannot keep them
    // from being tried.
    for (const FoodSafetyUnit& unit : units)
        writes.push_back(remote.saveUnit(siteId, unit));
    std::exception_ptr failure;
    for (const FoodSafetyUnit& unit : units) {
        // Caught per unit, so one that fails to save does not stop those after it.
        try {
            local.saveUnit(unit);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    // A device failure takes precedence over cloud ones. If this throws, whatever was written
    // stays written; nothing is rolled back.
    co_await awaitAll(std::move(writes), failure);
}

QCoro::Task<FoodSafetyUnit> FoodSafetyService::createUnit(QString name, UnitType type, double minTemp, double maxTemp,
                                                          std::optional<QString> location)
{
    const QString siteId = requireSite();
    const QDateTime now = m_container.read(clockProvider).now();
    // Both stamps take the same moment. A new unit has no sensor; linkSensorToUnit attaches one
    // later.
    const FoodSafetyUnit unit{.id = newUuid(), .siteId = siteId, .name = name, .type = type, .minTemp = minTemp,
                              .maxTemp = maxTemp, .location = location, .sensorId = std::nullopt, .isActive = true,
                              .createdAt = now, .updatedAt = now};
    co_await writeUnits(siteId, {unit});
    co_return unit;
}

QCoro::Task<FoodSafetyUnit> FoodSafetyService::updateUnit(QString unitId, QString name, UnitType type, double minTemp,
                                                          double maxTemp, std::optional<QString> location)
{
    const QString siteId = requireSite();
    // The starting point is the device's copy, so a unit the device does not hold cannot be edited
    // even if the cloud has it.
    const std::optional<FoodSafetyUnit> before = m_container.read(foodSafetyLocalRepositoryProvider).getUnit(unitId);
    if (!before)
        throw AppException(QStringLiteral("Unit not found"));
    const FoodSafetyUnit after = before->copyWith(
        m_container.read(clockProvider).now(),
        UnitChanges{.name = name, .type = type, .minTemp = minTemp, .maxTemp = maxTemp, .location = location});
    // Taken before the wait, because afterwards m_tasks may no longer exist to ask.
    const CancellationToken alive = m_tasks.token();
    co_await writeUnits(siteId, {after});
    // Runs only once both stores have the unit, as writeUnits throws otherwise. A sensor update
    // that fails is logged there and does not undo the edit.
    if (!alive.isCancelled())
        co_await syncLinkedSensor(siteId, *before, after);
    co_return after;
}

QCoro::Task<void> FoodSafetyService::syncLinkedSensor(QString siteId, FoodSafetyUnit before, FoodSafetyUnit after)
{
    if (!after.sensorId)
        co_return;
    // The sensor's configuration mirrors just these four values, so a change of unit type alone
    // sends nothing. Moving the maximum from 5 to 8 does.
    if (after.name == before.name && after.location == before.location && after.minTemp == before.minTemp
        && after.maxTemp == before.maxTemp)
        co_return;
    const CancellationToken alive = m_tasks.token();
    try {
        FoodSafetyRemoteRepository& remote = m_container.read(foodSafetyRemoteRepositoryProvider);
        const QList<SensorConfig> configs = co_await remote.fetchSensorConfigs(siteId);
        if (alive.isCancelled())
            co_return;
        // A linked sensor without a configuration is left alone; none is created for it.
        const auto sensor = std::find_if(configs.begin(), configs.end(),
                                         [&](const SensorConfig& config) { return config.sensorId == *after.sensorId; });
        if (sensor == configs.end())
            co_return;
        // The limits are replaced as numbers, while the sensor's own temperature unit is kept and
        // no conversion is made.
        co_await remote.saveSensorConfig(
            siteId, sensor->copyWith(after.location, after.name,
                                     SensorThresholds{after.minTemp, after.maxTemp, sensor->thresholds.unit},
                                     m_container.read(clockProvider).nowUtc()));
    } catch (const std::exception& error) {
        qCDebug(lcFoodSafety).noquote() << QStringLiteral("unit ") + after.id
                                               + QStringLiteral(": linked sensor not updated (") + errorText(error)
                                               + QStringLiteral(")");
    }
}

QCoro::Task<void> FoodSafetyService::deleteUnit(QString unitId)
{
    const QString siteId = requireSite();
    // The cloud deletion is already under way when the device copy is removed, and it is awaited
    // whatever happens there.
    QCoro::Task<void> cloud = m_container.read(foodSafetyRemoteRepositoryProvider).deleteUnit(siteId, unitId);
    std::exception_ptr failure;
    try {
        m_container.read(foodSafetyLocalRepositoryProvider).deleteUnit(unitId);
    } catch (...) {
        // Held rather than thrown at once, so that the cloud task is still awaited below.
        failure = std::current_exception();
    }
    std::vector<QCoro::Task<void>> writes;
    writes.push_back(std::move(cloud));
    co_await awaitAll(std::move(writes), failure);
}

QCoro::Task<void> FoodSafetyService::linkSensorToUnit(QString sensorId, std::optional<QString> unitId)
{
    const QString siteId = requireSite();
    const QDateTime now = m_container.read(clockProvider).now();
    QList<FoodSafetyUnit> changed;
    // Moves the sensor in one pass, leaving at most the named unit holding it. Moving it from A to
    // B clears A and sets B, two writes; passing no unit just clears A.
    for (const FoodSafetyUnit& unit : m_container.read(foodSafetyLocalRepositoryProvider).getUnitsForSite(siteId)) {
        const bool holds = unit.sensorId == sensorId;
        if (unitId && unit.id == *unitId) {
            // A unit that already holds the sensor is not written again, so repeating a link
            // changes nothing and writeUnits gets an empty list.
            if (!holds)
                changed.append(unit.copyWith(now, UnitChanges{.sensorId = sensorId}));
        } else if (holds) {
            changed.append(unit.copyWith(now, UnitChanges{.clearSensorId = true}));
        }
    }
    co_await writeUnits(siteId, changed);
}

QCoro::Task<QList<FoodSafetyUnit>> FoodSafetyService::getActiveUnits()
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return QList<FoodSafetyUnit>{};
    // A read that ends after the service went touches nothing.
    const CancellationToken alive = m_tasks.token();
    // Empty means the fetch failed; a fetched list without units is a valid answer and must not
    // trigger the device fallback.
    std::optional<QList<FoodSafetyUnit>> units;
    try {
        units = co_await m_container.read(foodSafetyRemoteRepositoryProvider).fetchUnits(*siteId);
    } catch (const std::exception& error) {
        qCDebug(lcFoodSafety).noquote() << QStringLiteral("units read from the device: ") + errorText(error);
    }
    if (alive.isCancelled())
        co_return QList<FoodSafetyUnit>{};
    FoodSafetyLocalRepository& local = m_container.read(foodSafetyLocalRepositoryProvider);
    if (!units)
        co_return local.getActiveUnitsForSite(*siteId);
    QList<FoodSafetyUnit> active;
    for (const FoodSafetyUnit& unit : *units) {
        // Inactive units are saved as well, so the device copy learns that they were switched off,
        // but they are left out of the result.
        local.saveUnit(unit);
        if (unit.isActive)
            active.append(unit);
    }
    co_return active;
}

QCoro::Task<void> FoodSafetyService::ensureManualForm(QString siteId)
{
    // Remembers just the last confirmed site: going from A to B and back to A checks A again.
    if (m_confirmedFormSite == siteId)
        co_return;
    const CancellationToken alive = m_tasks.token();
    try {
        FormRemoteRepository& remote = m_container.read(formRemoteRepositoryProvider);
        const FoodSafetyForm& current = ManualTemperatureForm::form();
        const std::optional<FoodSafetyForm> stored = co_await remote.getFormForSite(siteId, ManualTemperatureForm::id);
        if (alive.isCancelled())
            co_return;
        // Saved when the site has no such form or its copy is older than the built-in one; an
        // equal or newer copy is left as it is.
        if (!stored || stored->updatedAt < current.updatedAt) {
            FoodSafetyForm form = current.copyWith({.siteId = siteId});
            // The category stored for the site is carried over, since the replacement would
            // otherwise overwrite it.
            if (stored && stored->categoryId)
                form = form.copyWith({.categoryId = *stored->categoryId});
            co_await remote.saveForm(form);
            if (alive.isCancelled())
                co_return;
            // Form lists loaded before the save no longer match, so they are made to load again.
            m_container.invalidate(formsProvider);
        }
        // Set only after the check, and the save if one was needed, went through; a failure or
        // cancellation leaves it unset and the next reading tries again.
        m_confirmedFormSite = siteId;
    } catch (const std::exception& error) {
        // Being offline must not stop a reading, so this is logged and fileReading carries on to
        // save the entry.
        qCDebug(lcFoodSafety).noquote() << QStringLiteral("could not check the by-hand temperature form: ")
                                               + errorText(error);
    }
}

FormEntry FoodSafetyService::prepareReading(const FoodSafetyUnit& unit, double temperature,
                                            std::optional<CorrectiveActionType> action, std::optional<QString> notes,
                                            std::optional<FormEntry> pass) const
{
    // Builds the entry without saving anything, and throws when no site is selected.
    const QString siteId = requireSite();
    const FoodSafetyForm form = ManualTemperatureForm::form().copyWith({.siteId = siteId});
    const QDateTime now = m_container.read(clockProvider).now();
    const QJsonObject row = TemperatureCheck::row(action ? std::optional(displayName(*action)) : std::nullopt, now,
                                                  notes, unit, temperature);
    // With an entry already begun, the reading becomes one more row of it: two rows become three,
    // and no new id is made. A missing "units" value counts as an empty array.
    if (pass) {
        QJsonArray rows = pass->fieldValues.value("units").toArray();
        rows.append(row);
        return pass->copyWith({.fieldValues = QJsonObject{{"units", rows}}});
    }
    const FormService& forms = m_container.read(formServiceProvider);
    FormEntry entry;
    entry.id = newUuid();
    entry.siteId = siteId;
    entry.formId = form.id;
    entry.formName = form.name;
    entry.submittedByUserId = forms.currentActorId();
    entry.submittedByName = forms.currentActorName();
    entry.verifiedBy = entry.submittedByName;
    // The row, the submission and the recorded time share one clock reading, so they cannot fall
    // on different sides of midnight.
    entry.submittedAt = now;
    entry.recordedFor = now;
    entry.fieldValues = QJsonObject{{"units", QJsonArray{row}}};
    entry.isComplete = true;
    entry.syncStatus = SyncStatus::pending;
    entry.createdVia = EntryCreatedVia::manual;
    // The entry carries the form it was filled with, so it can be read without the current
    // definition.
    entry.formSnapshot = form.toJson();
    return entry;
}

QCoro::Task<FormEntry> FoodSafetyService::fileReading(FormEntry entry)
{
    // Read again here, because the site may have changed since the entry was prepared; without
    // one, nothing is saved.
    const QString siteId = requireSite();
    const CancellationToken alive = m_tasks.token();
    co_await ensureManualForm(siteId);
    // Throws instead of returning, as a returned entry would tell the caller that the reading had
    // been saved.
    if (alive.isCancelled())
        throw RequestCancelledException("the app closed before the reading was filed");
    const FoodSafetyForm form = ManualTemperatureForm::form().copyWith({.siteId = siteId});
    co_await m_container.read(formServiceProvider).saveEntry(entry, form);
    co_return entry;
}

QCoro::Task<FormEntry> FoodSafetyService::recordTemperature(FoodSafetyUnit unit, double temperature,
                                                            std::optional<CorrectiveActionType> action,
                                                            std::optional<QString> notes, std::optional<FormEntry> pass)
{
    // prepareReading finishes first, so an error there leaves nothing filed.
    co_return co_await fileReading(prepareReading(unit, temperature, action, std::move(notes), std::move(pass)));
}

QCoro::Task<QList<TemperatureCheck>> FoodSafetyService::temperatureChecksSince(QDateTime since)
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return QList<TemperatureCheck>{};
    const CancellationToken alive = m_tasks.token();
    std::optional<QList<FormEntry>> entries;
    try {
        entries = co_await m_container.read(formServiceProvider).entriesSince(*siteId, since);
    } catch (const std::exception& error) {
        qCDebug(lcFoodSafety).noquote() << QStringLiteral("temperature checks read from the device: ")
                                               + errorText(error);
    }
    if (alive.isCancelled())
        co_return QList<TemperatureCheck>{};
    // Used only when the fetch failed; an empty result from it is kept as the answer.
    if (!entries)
        entries = m_container.read(formEntryLocalRepositoryProvider).getEntriesForSite(*siteId, since);
    QList<TemperatureCheck> checks;
    // One entry can hold rows taken at different times, so each check is tested by its own time
    // and not by its entry's.
    for (const TemperatureCheck& check : TemperatureCheck::fromEntries(*entries, m_container.read(clockProvider).timeZone()))
        if (check.at >= since)
            checks.append(check);
    co_return checks;
}

std::unique_ptr<FoodSafetyService> makeFoodSafetyService(Ref& ref)
{
    return std::make_unique<FoodSafetyService>(ref.container());
}

const FutureProvider<QList<FoodSafetyUnit>> activeUnitsProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<FoodSafetyUnit>> {
        // The value is not used; watching it is what makes the list load again when the site
        // changes.
        ref.watch(currentSiteIdProvider);
        co_return co_await ref.read(foodSafetyServiceProvider).getActiveUnits();
    }};

const FutureProvider<QList<TemperatureCheck>> todaysChecksProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<TemperatureCheck>> {
        ref.watch(currentSiteIdProvider);
        // Makes the checks load again whenever the entries revision changes, such as after a new
        // filing.
        ref.watch(entriesRevisionProvider);
        co_return co_await ref.read(foodSafetyServiceProvider).temperatureChecksSince(startOfDay(ref.read(clockProvider).now()));
    }};

const FutureProvider<QList<TemperatureCheck>> recentExceptionsProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<TemperatureCheck>> {
        ref.watch(currentSiteIdProvider);
        ref.watch(entriesRevisionProvider);
        QList<TemperatureCheck> exceptions;
        // The window is the 604800 seconds before now, not a calendar week, and readings within
        // range are dropped.
        for (const TemperatureCheck& check : co_await ref.read(foodSafetyServiceProvider)
                                                 .temperatureChecksSince(ref.read(clockProvider).now().addSecs(-kWeekSeconds)))
            if (check.outOfRange)
                exceptions.append(check);
        co_return exceptions;
    }};

const FutureProvider<QList<UnitCheckStatus>> unitCheckStatusesProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<UnitCheckStatus>> {
        ref.watch(currentSiteIdProvider);
        ref.watch(entriesRevisionProvider);
        FoodSafetyService& service = ref.read(foodSafetyServiceProvider);
        // Taken once, so the week's window and the sorting below judge by the same moment.
        const QDateTime now = ref.read(clockProvider).now();
        const CancellationToken alive = ref.read(appTasksProvider).token();
        const QList<FoodSafetyUnit> units = co_await service.getActiveUnits();
        // `service` is used again after this wait, so it must not be touched once the app is
        // closing.
        if (alive.isCancelled())
            co_return QList<UnitCheckStatus>{};
        const QList<TemperatureCheck> checks = co_await service.temperatureChecksSince(now.addSecs(-kWeekSeconds));
        QList<UnitCheckStatus> statuses;
        for (const FoodSafetyUnit& unit : units) {
            // Checks are matched by unit name, not id. The first match is taken as the latest,
            // which relies on the checks coming newest first.
            const auto latest = std::find_if(checks.begin(), checks.end(),
                                             [&](const TemperatureCheck& check) { return check.unitName == unit.name; });
            // A unit without a check in the past week still gets a status, with no latest check.
            statuses.append(UnitCheckStatus{unit, latest == checks.end() ? std::nullopt : std::optional(*latest)});
        }
        // Units not yet checked today come first, then by name: with "Bar" checked and "Walk-in"
        // and "Cellar" not, the order is Cellar, Walk-in, Bar. Units with equal names keep the
        // order they were fetched in.
        std::stable_sort(statuses.begin(), statuses.end(), [&](const UnitCheckStatus& a, const UnitCheckStatus& b) {
            if (a.checkedToday(now) != b.checkedToday(now))
                return !a.checkedToday(now);
            return a.unit.name < b.unit.name;
        });
        co_return statuses;
    }};

}  // namespace brelvo

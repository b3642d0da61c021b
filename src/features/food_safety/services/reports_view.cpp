/*
 * Decides what the reports page shows for a fetch and runs the sending of its records.
 * reportsViewOf maps the request's state to one body and, once the entries are there, builds the
 * report with its lines. RecordsSendController::send is a coroutine that waits for the same
 * request, counts what can be sent, lets the page choose, zips and shares the choice, then files a
 * note. The page may vanish at any wait, so cancellation is checked after the waits and before the
 * page is used again.
 */
#include "features/food_safety/services/reports_view.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/food_safety/data/food_safety_remote_repository.h"
#include "features/food_safety/services/form_export_service.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/record_form.h"
#include "features/food_safety/services/sensor_export.h"
#include "features/food_safety/services/sent_records_trace_service.h"
#include "utils/error_logger.h"
#include "utils/string_extensions.h"

#include <algorithm>

namespace brelvo {

QString reportsBodyName(ReportsBody body)
{
    switch (body) {
    case ReportsBody::none:
        return QStringLiteral("none");
    case ReportsBody::loading:
        return QStringLiteral("loading");
    case ReportsBody::error:
        return QStringLiteral("error");
    case ReportsBody::empty:
        return QStringLiteral("empty");
    case ReportsBody::report:
        return QStringLiteral("report");
    }
    // Reached only by a value outside the enumerators; with no default case, the compiler can warn
    // when a new one is not handled.
    return {};
}

// The order of the checks matters: no request, still running, failed, and only then the entries,
// which are sure to hold a value once the request is done without a failure.
ReportsView reportsViewOf(const ReportsRequest* request, const QList<FoodSafetyForm>& forms,
                          const QList<FormCategory>& categories, const QDate& from, const QDate& to,
                          const QTimeZone& zone)
{
    ReportsView view;
    if (!request)
        return view;
    if (!request->isDone()) {
        view.body = ReportsBody::loading;
        return view;
    }
    if (request->failure) {
        view.body = ReportsBody::error;
        view.error = failureAfterLead(QStringLiteral("Error loading records: "), request->failure);
        return view;
    }
    view.report = ReportBuilder::build(*request->entries, forms, QDateTime(from, QTime(0, 0), zone),
                                       QDateTime(to, QTime(0, 0), zone));
    // The lookups are filled before the empty check, so an empty report carries them too.
    for (const FormEntry& entry : *request->entries)
        view.entriesById.insert(entry.id, entry);
    for (const FormCategory& category : categories)
        view.categoriesById.insert(category.id, category);
    if (view.report.isEmpty()) {
        view.body = ReportsBody::empty;
        return view;
    }
    view.body = ReportsBody::report;
    view.adherenceSubtitle = view.report.bucket == ReportBucket::week ? QStringLiteral("One column per week")
                                                                      : QStringLiteral("One column per day");
    // Left without a value when there are no exceptions, which differs from an empty line.
    if (!view.report.exceptions.isEmpty())
        view.exceptionsSubtitle =
            QString::number(view.report.exceptions.size()) + QStringLiteral(" in this period, most recent first");
    view.browseText = countOf(view.report.totals.records, QStringLiteral("record")) + QStringLiteral(" across ")
                      + countOf(view.report.totals.daysWithRecords, QStringLiteral("day"))
                      + QStringLiteral(" — day by day, with search and filters");
    return view;
}

// ---- "Send records" ----

QString recordsDayText(const QDate& date)
{
    // Only the month is padded, so 5 March 2026 gives "5/03/2026".
    return QString::number(date.day()) + QLatin1Char('/')
           + QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + QLatin1Char('/')
           + QString::number(date.year());
}

QString recordsPeriodText(const QDate& from, const QDate& to)
{
    return recordsDayText(from) + QStringLiteral(" to ") + recordsDayText(to);
}

// The parameters are taken by value because they must outlive the caller's scope while the
// coroutine is suspended. The shared pointer likewise keeps this request alive if the page starts
// another fetch.
QCoro::Task<void> RecordsSendController::send(std::shared_ptr<ReportsRequest> request, QDate from, QDate to,
                                              CancellationToken alive)
{
    if (!request)
        co_return;
    ProviderContainer& container = m_container;
    QList<FormEntry> records;
    try {
        // A failed fetch ends the send without a message, since ReportsRequest::fail also stores
        // the failure that reportsViewOf turns into the error body.
        records = co_await request->settled;
    } catch (...) {
        co_return;
    }
    if (alive.isCancelled())
        co_return;
    Clock& clock = container.read(clockProvider);
    const QTimeZone zone = clock.timeZone();
    const QList<FoodSafetyForm>* listed = container.read(formsProvider).valueOrNull();
    // Copies the list before the next wait, because the pointer belongs to the provider and its
    // value may change meanwhile. No value means the forms were not loaded, which the choice can
    // tell from an empty list.
    const std::optional<QList<FoodSafetyForm>> forms =
        listed ? std::optional(*listed) : std::optional<QList<FoodSafetyForm>>();
    const ExportRange range{QDateTime(from, QTime(0, 0), zone), QDateTime(to, QTime(0, 0), zone)};
    QHash<QString, int> counts = FormExportService::countsByForm(records, range, zone);

    // Stays notAsked when there is no current site.
    AlertsLookup lookup = AlertsLookup::notAsked;
    QList<SensorAlert> alerts;
    if (const std::optional<QString> siteId = container.read(currentSiteIdProvider)) {
        try {
            alerts = co_await SensorExport::loadAlerts(container.read(foodSafetyRemoteRepositoryProvider), *siteId,
                                                       range, zone);
            lookup = AlertsLookup::known;
        } catch (...) {
            // Missing alerts do not stop the records from being sent; the state is handed to the
            // page with the choice.
            lookup = AlertsLookup::failed;
            qCDebug(lcFoodSafety).noquote()
                << "records export: alerts not loaded (" + ErrorLogger::errorText(std::current_exception()) + ")";
        }
        if (alive.isCancelled())
            co_return;
    }
    // The count is added only after a successful lookup, so a known zero differs from an absent
    // entry.
    if (lookup == AlertsLookup::known)
        counts.insert(RecordsSendChoice::alertsKey, int(alerts.size()));
    // Also true for an empty map, so having no counts at all ends here as well.
    if (std::all_of(counts.cbegin(), counts.cend(), [](int count) { return count == 0; })) {
        m_screen.showMessage(QStringLiteral("No records in this period to send."),
                             RecordsSendScreenPort::Tone::standard);
        co_return;
    }

    const std::optional<QSet<QString>> chosen = co_await m_screen.choose({forms, counts, from, to, lookup});
    // Gone with its window: nothing of the page may be touched.
    if (alive.isCancelled() || !chosen || chosen->isEmpty())
        co_return;
    const QSet<QString>& keys = *chosen;

    QList<FoodSafetyForm> chosenForms;
    QStringList included;
    int recordCount = 0;
    // Follows the order of the forms list, because a set has no dependable order for the files and
    // the note.
    for (const FoodSafetyForm& form : forms.value_or(QList<FoodSafetyForm>{}))
        if (keys.contains(form.id)) {
            chosenForms.append(form);
            included.append(form.name);
        }
    // Alerts are left out of the record count: with 3 records of one form and 4 alerts chosen, the
    // note says 3.
    for (const QString& key : keys)
        if (key != RecordsSendChoice::alertsKey)
            recordCount += counts.value(key);
    const bool withAlerts = lookup == AlertsLookup::known && keys.contains(RecordsSendChoice::alertsKey);
    if (keys.contains(RecordsSendChoice::alertsKey))
        included.append(QStringLiteral("Fridge alerts"));

    // The catch only stores the text; it is shown after the cancellation check below, since the
    // page may have gone during the share.
    std::optional<QString> failure;
    ShareResult shared;
    try {
        QList<BundleFile> files = FormExportService::bundleFiles(records, chosenForms, range, zone);
        if (withAlerts)
            files.append({FormExportService::csvBytes(SensorExport::alertsCsv(alerts, zone)),
                          SensorExport::alertsFileName(range)});
        // Two levels can be missing: the pointer is null without a loaded value, and the loaded
        // optional may hold no site. The name stays empty in both cases.
        const std::optional<Site>* site = container.read(currentSiteProvider).valueOrNull();
        const QString siteName = site && *site ? (*site)->name : QString();
        const QString name = FormExportService::zipFileName(siteName, range);
        const QByteArray archive = FormExportService::zipBundle(files, clock.now());
        shared = co_await m_screen.share(archive, name);
    } catch (...) {
        failure = failureAfterLead(QStringLiteral("Send failed: "), std::current_exception());
    }
    if (alive.isCancelled())
        co_return;
    if (failure) {
        m_screen.showMessage(*failure, RecordsSendScreenPort::Tone::danger);
        co_return;
    }
    // A share that was dropped ends quietly, with no success message and no note of a send that
    // did not happen.
    if (shared.outcome != ShareOutcome::shared)
        co_return;
    // Filed only after the share succeeded. If noting fails with false, the message still reports
    // success, because the archive has already gone out, but it leaves out the mention of the
    // note.
    const bool noted =
        co_await container.read(sentRecordsTraceServiceProvider)
            .file(included, recordsPeriodText(from, to), recordCount, QStringLiteral("Shared from this device"));
    if (alive.isCancelled())
        co_return;
    m_screen.showMessage(noted ? savedFileText(shared) + QStringLiteral(" — noted in Records as \"Sent records\".")
                               : savedFileText(shared),
                         RecordsSendScreenPort::Tone::success);
}

}  // namespace brelvo

#include "features/food_safety/services/reports_view.h"

#include "core/connectivity/staff_sentence.h"
#include "features/food_safety/services/record_form.h"
#include "utils/log_categories.h"
#include "utils/string_extensions.h"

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
    return {};
}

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
        view.error = staffSentence(request->failure, QStringLiteral("Error loading records."), lcFoodSafety());
        return view;
    }
    view.report = ReportBuilder::build(*request->entries, forms, QDateTime(from, QTime(0, 0), zone),
                                       QDateTime(to, QTime(0, 0), zone));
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
    if (!view.report.exceptions.isEmpty())
        view.exceptionsSubtitle =
            QString::number(view.report.exceptions.size()) + QStringLiteral(" in this period, most recent first");
    view.browseText = countOf(view.report.totals.records, QStringLiteral("record")) + QStringLiteral(" across ")
                      + countOf(view.report.totals.daysWithRecords, QStringLiteral("day"))
                      + QStringLiteral(" — day by day, with search and filters");
    return view;
}

}  // namespace brelvo

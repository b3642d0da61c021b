#pragma once

// What the reports page shows of one fetch of a period's records: which body, the failure told in
// one sentence, and the report with the lines its bands read and the records and categories its
// day sheet looks up.

#include "base/async/shared_result.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/food_safety_report.h"
#include "features/food_safety/model/form_entry.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <exception>
#include <optional>

namespace brelvo {

// One fetch of the period's records: what it gave once done, and a result the export awaits.
struct ReportsRequest {
    SharedResult<QList<FormEntry>> settled;
    std::optional<QList<FormEntry>> entries;
    std::exception_ptr failure;

    bool isDone() const { return entries.has_value() || failure; }
    void finish(QList<FormEntry> value)
    {
        entries = value;
        settled.setValue(std::move(value));
    }
    void fail(std::exception_ptr error)
    {
        failure = error;
        settled.setError(error);
    }
};

enum class ReportsBody { none, loading, error, empty, report };
// "none" before the first load, "loading", "error", "empty" or "report".
QString reportsBodyName(ReportsBody body);

struct ReportsView {
    ReportsBody body = ReportsBody::none;
    QString error{};   // error
    // empty and report:
    FoodSafetyReport report{};
    QHash<QString, FormEntry> entriesById{};
    QHash<QString, FormCategory> categoriesById{};
    // report:
    QString adherenceSubtitle{};
    std::optional<QString> exceptionsSubtitle{};   // none when nothing failed
    QString browseText{};

    bool operator==(const ReportsView&) const = default;
};

// `request` is null before the first load; the period runs from the midnight of `from` to that
// of `to` in `zone`.
ReportsView reportsViewOf(const ReportsRequest* request, const QList<FoodSafetyForm>& forms,
                          const QList<FormCategory>& categories, const QDate& from, const QDate& to,
                          const QTimeZone& zone);

}  // namespace brelvo

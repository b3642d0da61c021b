#pragma once

// What the reports page shows of one fetch of a period's records: which body, the failure told in
// one sentence, and the report with the lines its bands read and the records and categories its
// day sheet looks up; and the controller behind "Send records", which asks the page what to send,
// builds the archive, shares it and notes the send.

#include "base/async/cancellation_token.h"
#include "base/async/shared_result.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/food_safety_report.h"
#include "features/food_safety/model/form_entry.h"
#include "utils/share_sheet.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <QSet>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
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

class ProviderContainer;

// What became of the fridge alerts' lookup.
enum class AlertsLookup { known, notAsked, failed };

// What "Send records" offers: the period's forms and fridge alerts with their records.
struct RecordsSendChoice {
    static inline const QString alertsKey = QStringLiteral("_fridge_alerts");

    std::optional<QList<FoodSafetyForm>> forms;
    QHash<QString, int> counts;   // form id (and the alerts key) to records
    QDate from;
    QDate to;
    AlertsLookup alerts = AlertsLookup::notAsked;
};
// "5/03/2026".
QString recordsDayText(const QDate& date);
// "5/03/2026 to 2/06/2026".
QString recordsPeriodText(const QDate& from, const QDate& to);

// What the controller asks of the page it serves.
class RecordsSendScreenPort {
public:
    enum class Tone { standard, danger, success };
    virtual ~RecordsSendScreenPort() = default;
    // The keys chosen to send; none when nothing was chosen or the page went with its window.
    virtual QCoro::Task<std::optional<QSet<QString>>> choose(RecordsSendChoice choice) = 0;
    // Hands the archive on (saved, sent or dropped); throws when that fails.
    virtual QCoro::Task<ShareResult> share(QByteArray archive, QString fileName) = 0;
    virtual void showMessage(const QString& text, Tone tone) = 0;
};

class RecordsSendController {
public:
    RecordsSendController(ProviderContainer& container, RecordsSendScreenPort& screen)
        : m_container(container), m_screen(screen)
    {
    }

    // The records `request` gives describe the choice, the files and the note alike, whatever
    // the page loads meanwhile; from midnight of `from` to that of `to`. After `alive` is
    // cancelled (the page went) nothing more is touched.
    QCoro::Task<void> send(std::shared_ptr<ReportsRequest> request, QDate from, QDate to, CancellationToken alive);

private:
    ProviderContainer& m_container;
    RecordsSendScreenPort& m_screen;
};

}  // namespace brelvo

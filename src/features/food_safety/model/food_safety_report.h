#pragma once

// A summary of a site's records over a run of local days, rebuilt from the records each time and
// never stored: how often each form was filed, the totals, the forms never filed and every
// failed check with what was done about it. Days are local midnights.

#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

struct ReportPeriod {
    QDateTime from;   // first day
    QDateTime to;     // last day
    int dayCount = 0;   // both ends included

    bool operator==(const ReportPeriod&) const = default;
};

// Day columns up to 92 days, week columns beyond.
enum class ReportBucket { day, week };
inline constexpr int kMaxDayColumns = 92;

struct ReportTotals {
    int records = 0;   // drafts included
    int drafts = 0;
    int exceptions = 0;   // complete records with a failed computed status
    int formsWithRecords = 0;
    int daysWithRecords = 0;
    int unresolvedExceptions = 0;

    bool operator==(const ReportTotals&) const = default;
};

enum class EntryState { exception, draft, filed };
enum class CellCoverage { filed, draft };

struct AdherenceCell {
    QDateTime start;
    int records = 0;
    int drafts = 0;
    int exceptions = 0;
    QStringList entryIds{};
    std::optional<CellCoverage> coverage{};   // none without records

    bool isEmpty() const { return records == 0; }
    bool operator==(const AdherenceCell&) const = default;
};

// One row per form name (trimmed, in any letter case).
struct AdherenceRow {
    QString formId;
    QString name;
    QList<AdherenceCell> cells{};   // beside the report's columns
    int records = 0;

    bool operator==(const AdherenceRow&) const = default;
};

struct ReportDay {
    QDateTime day;
    QList<FormEntry> entries{};   // earliest first

    bool operator==(const ReportDay&) const = default;
};

struct DormantForm {
    QString formId;
    QString name;

    bool operator==(const DormantForm&) const = default;
};

struct RelatedRecord {
    QString formName;
    QDateTime recordedAt;
    bool linked = false;   // it refers to the failed record; false: a corrective record of the same day

    bool operator==(const RelatedRecord&) const = default;
};

struct FailedDeclaration {
    QString id;
    QString label;

    bool operator==(const FailedDeclaration&) const = default;
};

struct CorrectiveAction {
    QString label;
    QString value;   // trimmed, never empty

    bool operator==(const CorrectiveAction&) const = default;
};

// One failed check.
struct ReportException {
    QString entryId;
    QString formName;
    QDateTime day;
    QDateTime recordedAt;
    std::optional<QDateTime> filedLateAt{};
    QString verifiedBy{};
    QString submittedByName{};
    QList<FailedDeclaration> failedDeclarations{};
    std::optional<CorrectiveAction> correctiveAction{};
    QList<RelatedRecord> relatedRecords{};   // only without a corrective action
    std::optional<QString> resolutionReason{};
    bool unresolved = false;   // nothing addresses the failure

    bool operator==(const ReportException&) const = default;
};

struct FoodSafetyReport {
    ReportPeriod period;
    ReportBucket bucket = ReportBucket::day;
    QList<QDateTime> columns{};   // each column's first day
    ReportTotals totals{};
    QList<AdherenceRow> rows{};
    QList<DormantForm> dormantForms{};
    QList<ReportException> exceptions{};   // unresolved first, then newest first
    QList<ReportDay> days{};
    QHash<QString, FoodSafetyForm> forms{};

    bool isEmpty() const { return totals.records == 0; }
    bool operator==(const FoodSafetyReport&) const = default;
};

}  // namespace brelvo

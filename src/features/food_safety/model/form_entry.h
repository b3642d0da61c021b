#pragma once

// One record of a food-safety form: a filed record or a draft still being filled in, with its
// answers, who filed it for which day, the computed pass/fail results, the form as it was when
// filed and the log of later amendments. The same JSON is used on the device, in the cloud
// table and by every reader.

#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/media_ref.h"
#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

enum class SyncStatus { pending, synced, syncFailed };
QString storedName(SyncStatus status);

enum class EntryCreatedVia { manual, voiceKeyword, voiceAgent, voiceAssisted, chatAgent, aiAssisted, sensors };
QString storedName(EntryCreatedVia via);
// Exact names; any other reads as manual.
EntryCreatedVia entryCreatedViaNamed(const QString& name);

// What staff did about an out-of-range manual temperature check; kept as its display name.
enum class CorrectiveActionType { recheck, adjustUnit, moveFood, callService, discard, other };
QString displayName(CorrectiveActionType action);

using ComputedStatuses = QMap<QString, ComputedStatusValue>;

// One answer before and after an amendment; an undefined or null value is none.
struct AmendedValue {
    QJsonValue from;
    QJsonValue to;

    QJsonObject toJson() const;
    // From a blank answer to one that is not.
    bool fillsBlank() const;

    bool operator==(const AmendedValue&) const = default;
};

// Element id to its change, in the order the comparison met them.
using AmendedChanges = QList<QPair<QString, AmendedValue>>;

struct EntryAmendment {
    QDateTime at;
    QString byUserId{};
    QString byName{};
    QString reason{};
    AmendedChanges changes{};
    ComputedStatuses statusesBefore{};

    static EntryAmendment fromJson(const QJsonObject& json, const QTimeZone& zone);
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    // Some status before the amendment was a fail.
    bool hadFailure() const;

    bool operator==(const EntryAmendment&) const = default;
};

// The elements whose value changed from `before` (the filed answers) to `after`, `before`'s keys
// first: none, blank texts and empty lists are alike, numbers compare by value, other values by
// their text form; both sides are kept without thumbnails.
AmendedChanges diffFieldValues(const QJsonObject& before, const QJsonObject& after);

// What a copy of a record changes; a change left out keeps the field, so no field is cleared.
struct FormEntryChanges {
    std::optional<QList<EntryAmendment>> amendments{};
    std::optional<ComputedStatuses> computedStatuses{};
    std::optional<QDateTime> draftUpdatedAt{};
    std::optional<QDateTime> editedAt{};
    std::optional<QJsonObject> fieldValues{};
    std::optional<bool> isComplete{};
    std::optional<SyncStatus> syncStatus{};
    std::optional<QDateTime> syncedAt{};
    std::optional<QString> verifiedBy{};
};

struct FormEntry {
    QString id;
    QString siteId;
    QString formId;
    QString formName;
    QString submittedByUserId;
    QString submittedByName;
    QString verifiedBy{};
    QDateTime submittedAt{};
    std::optional<QDateTime> recordedFor{};   // none: it covers submittedAt
    QJsonObject fieldValues{};                // element id to answer; media as MediaRef maps
    bool isComplete = false;                  // false: a draft
    SyncStatus syncStatus = SyncStatus::pending;
    EntryCreatedVia createdVia = EntryCreatedVia::manual;
    ComputedStatuses computedStatuses{};
    std::optional<QJsonObject> formSnapshot{};   // the form's JSON when filed
    std::optional<QString> notes{};
    std::optional<QDateTime> syncedAt{};
    std::optional<QDateTime> editedAt{};
    std::optional<QDateTime> draftUpdatedAt{};
    QList<EntryAmendment> amendments{};   // oldest first

    // Strict: a missing or mistyped required key, an unreadable time, an unknown sync status,
    // media kind or status name, or an amendment that is not a map throws FormatException.
    static FormEntry fromJson(const QJsonObject& json, const QTimeZone& zone);
    // "recordedFor" is always written: submittedAt when the record has none.
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    FormEntry copyWith(const FormEntryChanges& changes) const;

    // The time the record covers.
    QDateTime coveredAt() const { return recordedFor.value_or(submittedAt); }
    // Filed on another local calendar day than the one it covers; never for sensor records.
    bool isLate(const QTimeZone& zone) const;
    QString toString() const;

    bool operator==(const FormEntry&) const = default;
};

}  // namespace brelvo

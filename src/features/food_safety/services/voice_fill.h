#pragma once

// What the form entry screen asks of the food-safety assistant: the answers heard in a spoken
// text for the form on screen, and a review form's answers pencilled in from recent records.
// Neither stores anything. Bound to the assistant's services (voice_form_fill_service.cpp,
// review_head_start_service.cpp); tests of the form screens override them.

#include "base/di/provider.h"
#include "features/food_safety/model/food_safety_form.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// What the person sees when they tap the microphone inside a form.
struct FormOnScreen {
    QString pageTitle;          // the section shown
    QStringList pageFieldIds;   // its fields, without pictures, signatures, files and notes
    QJsonObject answers;        // the form's current answers, the same four kinds left out

    bool operator==(const FormOnScreen&) const = default;
};

struct VoiceFillResult {
    QJsonObject fieldValues;              // what was heard, by field id; empty when nothing
    std::optional<QString> verifiedBy{};  // the name of who completed the check, when said
    std::optional<QString> reply{};       // the assistant's closing words, trimmed; none when blank

    bool operator==(const VoiceFillResult&) const = default;
};

class VoiceFormFillService {
public:
    virtual ~VoiceFormFillService() = default;
    // Fails with "No active site — select a site before voice fill." without a site, and when
    // the assistant cannot be reached.
    virtual QCoro::Task<VoiceFillResult> extract(FoodSafetyForm form, QString transcript, FormOnScreen onScreen) = 0;
};

// The days a review covers: local midnight of the first and of the last (today).
struct ReviewPeriod {
    QDateTime start;
    QDateTime end;
    QString label;   // "the last 30 days", "since your last Walkthrough on …"

    bool operator==(const ReviewPeriod&) const = default;
};

struct ReviewHeadStart {
    QJsonObject values;   // pencilled-in answers by field id; tables as lists of row maps
    ReviewPeriod period;
    std::optional<QString> note{};   // the assistant's reply, trimmed; none when blank

    bool isEmpty() const { return values.isEmpty(); }
    bool operator==(const ReviewHeadStart&) const = default;
};

class ReviewHeadStartService {
public:
    virtual ~ReviewHeadStartService() = default;
    // Fails with "No active site — select a site before a head start." without a site, and when
    // the records or the assistant cannot be read.
    virtual QCoro::Task<ReviewHeadStart> draft(FoodSafetyForm form) = 0;

    // A table's rows made from whatever the model gave: maps keep only the table's columns, a
    // text goes into the first text column (else the first), anything else goes; rows with
    // nothing in them go too.
    static QJsonArray coerceRows(const FormElement& element, const QJsonValue& value);
};

extern const Provider<VoiceFormFillService> voiceFormFillServiceProvider;
extern const Provider<ReviewHeadStartService> reviewHeadStartServiceProvider;

}  // namespace brelvo

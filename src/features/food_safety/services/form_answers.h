#pragma once

// How the form entry screen stores and shows typed and picked answers: numbers typed as text,
// dates as local ISO texts without a zone mark. Pure.

#include <QDateTime>
#include <QJsonValue>
#include <QString>

namespace brelvo {

struct FormAnswers {
    // A text that reads as a decimal (at least one digit: "12", "12.", ".5") is that number;
    // another text ("-", ".", "-.") stays text; an empty one is null.
    static QJsonValue numberAnswer(const QString& text);
    // The picked local time to the minute: "2025-03-05T14:30:00.000"; a date alone at midnight.
    static QString dateAnswer(const QDateTime& picked);
    static QString dateAnswer(const QDate& day);
    // "05/03/2025", with " 14:30" for a date and time; a text that reads as no date is shown as is.
    static QString shownDate(const QString& stored, bool withTime);
    // The key of a sub-field's text editor in a repeatable row: "cooling__r2__temp".
    static QString rowKey(const QString& fieldId, int row, const QString& subFieldId);
};

}  // namespace brelvo

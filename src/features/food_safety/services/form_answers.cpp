/*
 * Converts entered answers into the values a form stores, and stored date texts back into
 * day-first ones. Text that cannot be read as a number or a date is passed through unchanged, so
 * nothing typed is lost.
 */
#include "features/food_safety/services/form_answers.h"

#include <QRegularExpression>

namespace brelvo {

QJsonValue FormAnswers::numberAnswer(const QString& text)
{
    if (text.isEmpty())
        return QJsonValue::Null;
    static const QRegularExpression decimal(QStringLiteral(R"(^-?(\d+\.?\d*|\.\d+)$)"));
    return decimal.match(text).hasMatch() ? QJsonValue(text.toDouble()) : QJsonValue(text);
}

QString FormAnswers::dateAnswer(const QDateTime& picked)
{
    // Seconds are dropped, not rounded: 14:30:45 is stored as 14:30:00.000.
    return picked.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm")) + QStringLiteral(":00.000");
}

QString FormAnswers::dateAnswer(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

QString FormAnswers::shownDate(const QString& stored, bool withTime)
{
    QDateTime time = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime(QDate::fromString(stored, Qt::ISODate), QTime(0, 0));
    if (!time.isValid())
        return stored;
    return time.toString(withTime ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy"));
}

QString FormAnswers::rowKey(const QString& fieldId, int row, const QString& subFieldId)
{
    return fieldId + QStringLiteral("__r") + QString::number(row) + QStringLiteral("__") + subFieldId;
}

}  // namespace brelvo

#pragma once

// The advisor's morning briefing of one shop as its service sends it: findings of what needs the
// owner now and of what is ahead, each with its figures and the records it points at.

#include "exceptions/app_exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace brelvo {

struct JsonKeyOrder;

// The advisor's one failure: a sentence for staff and, where the service gave one, a code the
// briefing screen words itself.
class AdvisorException : public AppException {
public:
    AdvisorException(QString error, std::optional<QString> code = std::nullopt);

    const QString& error() const { return userMessage(); }
    const std::optional<QString>& code() const { return m_code; }
    // "AdvisorException(" code "): " error
    const QString& toString() const { return m_text; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    std::optional<QString> m_code;
    QString m_text;
    QByteArray m_what;
};

enum class FindingHorizon { now, ahead };
// In rising order: the screen compares by it.
enum class FindingSeverity { low, medium, high };

QString toString(FindingHorizon horizon);     // "FindingHorizon.now"
QString toString(FindingSeverity severity);   // "FindingSeverity.high"

struct FindingRef {
    QString kind;
    QString id;

    bool operator==(const FindingRef&) const = default;
};

struct Finding {
    QString id;
    QString type;
    FindingHorizon horizon = FindingHorizon::now;
    FindingSeverity severity = FindingSeverity::low;
    std::optional<double> confidence;
    // In the order the service sent them; QJsonObject would sort the keys.
    std::vector<std::pair<QString, QJsonValue>> values;
    QList<FindingRef> refs;
    QJsonObject evidence;
    std::optional<bool> pinned;

    // The text form of each element of the list under "items"; empty without one.
    QStringList lines() const;
    // The text values other than "items", in the order of `values`.
    std::vector<std::pair<QString, QString>> facts() const;

    bool operator==(const Finding&) const = default;
};

struct Briefing {
    std::optional<QString> siteId;
    std::optional<QString> siteName;
    std::optional<QString> date;
    QString covers;   // ISO date; empty when absent
    QDateTime generatedAt;
    QList<Finding> now;
    QList<Finding> ahead;

    bool isQuiet() const { return now.isEmpty() && ahead.isEmpty(); }
};

// The "briefing" object of a reply, with the key orders of its text (`jsonKeyOrder`) so each
// finding's values keep the service's order. A key of the wrong type throws FormatException
// naming it. `decodedAt` stands in for a missing or unreadable "generatedAt".
Briefing briefingFromJson(const QJsonObject& json, const JsonKeyOrder& order, const QDateTime& decodedAt);

}  // namespace brelvo

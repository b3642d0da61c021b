#pragma once

// A staff member's pay rate, kept apart from the staff record so that only those who may view
// pay ever read it.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

enum class PayUnit { hour };

QString dbName(PayUnit unit);   // "hour"
// Any stored text, or none, reads as `hour`.
PayUnit payUnitFromDbName(const std::optional<QString>& name);

struct StaffPay {
    QString staffId;
    double rate = 0;   // money per unit, in the site's currency
    PayUnit unit = PayUnit::hour;
    std::optional<QString> from{};   // kept as stored; never set here

    // A rate that is missing or does not parse reads as 0.
    static StaffPay fromMap(const QString& staffId, const QJsonObject& map);
    QJsonObject toMap() const;   // "rate", "unit", "from" only when set
    QString toJson() const;
    QString toString() const;

    bool operator==(const StaffPay&) const = default;
};

}  // namespace brelvo

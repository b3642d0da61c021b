#include "features/customers/model/loyalty.h"

#include "exceptions/format_exception.h"
#include "utils/json_fields.h"

#include <QJsonArray>

namespace brelvo {

namespace {

[[noreturn]] void loyaltyFieldFailure(const QString& key, const QString& wanted)
{
    throw FormatException(QStringLiteral("Loyalty record: \"%1\" must be %2").arg(key, wanted));
}

}  // namespace

QString dbName(LoyaltyBasis basis)
{
    return basis == LoyaltyBasis::item ? QStringLiteral("item") : QStringLiteral("spend");
}

QString dbName(LoyaltyRewardKind kind)
{
    return kind == LoyaltyRewardKind::item ? QStringLiteral("item") : QStringLiteral("voucher");
}

std::optional<LoyaltyBasis> LoyaltyBases::fromDbName(const std::optional<QString>& text)
{
    for (LoyaltyBasis basis : {LoyaltyBasis::spend, LoyaltyBasis::item})
        if (dbName(basis).compare(text.value_or(QString()), Qt::CaseInsensitive) == 0)
            return basis;
    return std::nullopt;
}

LoyaltyRewardKind LoyaltyRewardKinds::fromDbName(const std::optional<QString>& text)
{
    return dbName(LoyaltyRewardKind::item).compare(text.value_or(QString()), Qt::CaseInsensitive) == 0
               ? LoyaltyRewardKind::item
               : LoyaltyRewardKind::voucher;
}

QJsonObject LoyaltyProgram::toMap() const
{
    QJsonObject map{{"id", id}, {"name", name}, {"basis", dbName(basis)}, {"per", per}};
    if (!categoryIds.isEmpty())
        map.insert("catIds", QJsonArray::fromStringList(categoryIds));
    map.insert("thresh", threshold);
    map.insert("rwKind", dbName(rewardKind));
    map.insert("rwVal", rewardValue);
    insertSet(map, "rwLabel", rewardLabel);
    insertSet(map, "expDays", expiryDays);
    insertSet(map, "icon", icon);
    if (voucherEnabled)
        map.insert("vchEn", true);
    map.insert("active", active);
    map.insert("createdAt", createdAt);
    map.insert("updAt", lastUpdatedAt);
    return map;
}

LoyaltyProgram LoyaltyProgram::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map, {.fail = &loyaltyFieldFailure});
    LoyaltyProgram program{
        .id = fields.required<QString>("id"),
        .name = fields.required<QString>("name"),
        .basis = LoyaltyBases::fromDbName(fields.optional<QString>("basis")).value_or(LoyaltyBasis::spend),
        .per = fields.valueOr<double>("per", 0),
        .threshold = int(fields.valueOr<double>("thresh", 0)),
        .rewardKind = LoyaltyRewardKinds::fromDbName(fields.optional<QString>("rwKind")),
        .rewardValue = fields.valueOr<double>("rwVal", 0),
        .rewardLabel = fields.optional<QString>("rwLabel"),
        .icon = fields.optional<QString>("icon"),
        .voucherEnabled = fields.valueOr<bool>("vchEn", false),
        .active = fields.valueOr<bool>("active", true),
        .createdAt = fields.valueOr<QString>("createdAt", QString()),
    };
    if (const std::optional<double> days = fields.optional<double>("expDays"))
        program.expiryDays = int(*days);
    program.lastUpdatedAt = fields.valueOr<QString>("updAt", program.createdAt);
    const QJsonValue list = map.value("catIds");
    if (list.isArray()) {
        for (const QJsonValue& element : list.toArray()) {
            const QString text = element.isDouble() ? QString::number(element.toDouble()) : element.toString();
            if (!text.isEmpty())
                program.categoryIds.append(text);
        }
    } else if (map.value("catId").isString() && !map.value("catId").toString().isEmpty()) {
        program.categoryIds = {map.value("catId").toString()};   // the older single category
    }
    return program;
}

QJsonObject LoyaltyEnrollment::toMap() const
{
    return QJsonObject{{"cId", customerId}, {"pId", programId}, {"stamps", stamps}, {"enrolled", enrolled}, {"updAt", updatedAt}};
}

LoyaltyEnrollment LoyaltyEnrollment::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map, {.fail = &loyaltyFieldFailure});
    return LoyaltyEnrollment{
        .customerId = fields.required<QString>("cId"),
        .programId = fields.required<QString>("pId"),
        .stamps = int(fields.valueOr<double>("stamps", 0)),
        .enrolled = fields.valueOr<bool>("enrolled", true),
        .updatedAt = fields.valueOr<QString>("updAt", QString()),
    };
}

}  // namespace brelvo

/*
 * Converts loyalty programs, a customer's enrollments and the entries of the stamp ledger to and
 * from JSON maps. Reading is strict about ids, a program's name and an entry's time, and fills
 * most other gaps with defaults, so the writers may leave out only what those defaults restore.
 * The three readers share one failure function, which gives their errors the same wording. Ledger
 * entries for earned stamps get an id derived from the order and the program.
 */
#include "features/customers/model/loyalty.h"

#include "exceptions/format_exception.h"
#include "utils/json_fields.h"

#include <QJsonArray>

namespace brelvo {

namespace {

// Handed to JsonFields by each fromMap in this namespace. It must not return, since the reader
// would have no value to go on with.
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

QString dbName(LoyaltyEventType type)
{
    switch (type) {
    case LoyaltyEventType::redeem:
        return QStringLiteral("redeem");
    case LoyaltyEventType::override_:
        return QStringLiteral("override");
    // Earn leaves the switch and shares the final return, which also covers a value outside the
    // enum.
    case LoyaltyEventType::earn:
        break;
    }
    return QStringLiteral("earn");
}

std::optional<LoyaltyEventType> LoyaltyEventTypes::fromDbName(const std::optional<QString>& text)
{
    for (LoyaltyEventType type : {LoyaltyEventType::earn, LoyaltyEventType::redeem, LoyaltyEventType::override_})
        if (dbName(type).compare(text.value_or(QString()), Qt::CaseInsensitive) == 0)
            return type;
    return std::nullopt;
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
    // Unlike the two lookups above, this one can't report an unknown name: whatever isn't "item",
    // a missing text included, counts as a voucher.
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
    // Left out when false, which is what fromMap assumes for a missing key. "active" has to be
    // written either way, because its absence reads as true.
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
    // Read apart from the initializer so that a missing key leaves the expiry unset instead of
    // turning it into zero days.
    if (const std::optional<double> days = fields.optional<double>("expDays"))
        program.expiryDays = int(*days);
    // The creation time stands in for a missing update time, so it has to be read first.
    program.lastUpdatedAt = fields.valueOr<QString>("updAt", program.createdAt);
    const QJsonValue list = map.value("catIds");
    // A list wins over the older key even when it is empty. Elements with no text form, such as
    // null or a map, come out empty and are dropped.
    if (list.isArray()) {
        for (const QJsonValue& element : list.toArray()) {
            const QString text = element.isDouble() ? QString::number(element.toDouble()) : element.toString();
            if (!text.isEmpty())
                program.categoryIds.append(text);
        }
    } else if (map.value("catId").isString() && !map.value("catId").toString().isEmpty()) {
        // toMap writes only the list form, so a program read this way is stored under "catIds" the
        // next time.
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

QString LoyaltyTransaction::orderKey(const QString& orderId)
{
    // Cuts at the first "#", while programKey takes what follows the last one. Either returns an
    // id without "#" whole.
    const qsizetype hash = orderId.indexOf(QLatin1Char('#'));
    return hash < 0 ? orderId : orderId.left(hash);
}

QString LoyaltyTransaction::programKey(const QString& programId)
{
    const qsizetype hash = programId.lastIndexOf(QLatin1Char('#'));
    return hash < 0 ? programId : programId.mid(hash + 1);
}

LoyaltyTransaction LoyaltyTransaction::earn(QString customerId, int stamps, QString orderId, QString programId,
                                            int stampsAfter, std::optional<QString> userId, QString timestamp)
{
    // The id has to be built before orderId and programId are moved from below; members initialize
    // in the order written. Order "20240102030405#AB12CD34" and program "20240101000000#9F3C21D0"
    // give "20240102030405#9F3C21D0". With no clock or random part, the same order and program
    // give the same id again.
    LoyaltyTransaction entry{
        .id = orderKey(orderId) + QLatin1Char('#') + programKey(programId),
        .customerId = std::move(customerId),
        .programId = std::move(programId),
        .type = LoyaltyEventType::earn,
        .delta = stamps,
        .stampsAfter = stampsAfter,
        .orderId = std::move(orderId),
        .userId = std::move(userId),
        .timestamp = std::move(timestamp),
    };
    return entry;
}

QJsonObject LoyaltyTransaction::toMap() const
{
    QJsonObject map{{"id", id},       {"cId", customerId}, {"pId", programId},
                    {"type", dbName(type)}, {"delta", delta}, {"after", stampsAfter}};
    // The time is written without a condition, since fromMap refuses an entry that lacks it.
    insertSet(map, "ordId", orderId);
    insertSet(map, "rwVId", rewardVoucherId);
    insertSet(map, "cost", rewardCost);
    insertSet(map, "note", note);
    insertSet(map, "user", userId);
    map.insert("ts", timestamp);
    return map;
}

LoyaltyTransaction LoyaltyTransaction::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map, {.fail = &loyaltyFieldFailure});
    return LoyaltyTransaction{
        .id = fields.required<QString>("id"),
        .customerId = fields.required<QString>("cId"),
        .programId = fields.required<QString>("pId"),
        .type = LoyaltyEventTypes::fromDbName(fields.optional<QString>("type")).value_or(LoyaltyEventType::earn),
        .delta = int(fields.valueOr<double>("delta", 0)),
        .stampsAfter = int(fields.valueOr<double>("after", 0)),
        .orderId = fields.optional<QString>("ordId"),
        .rewardVoucherId = fields.optional<QString>("rwVId"),
        .rewardCost = fields.optional<double>("cost"),
        .note = fields.optional<QString>("note"),
        .userId = fields.optional<QString>("user"),
        .timestamp = fields.required<QString>("ts"),
    };
}

QString LoyaltyTransaction::toString() const
{
    // The first call fills %1 to %4 together. Each later one fills the lowest marker left, so
    // delta has to come before stampsAfter.
    return QStringLiteral("LoyaltyTransaction(id: %1, customerId: %2, programId: %3, type: %4, delta: %5, stampsAfter: %6)")
        .arg(id, customerId, programId, dbName(type))
        .arg(delta)
        .arg(stampsAfter);
}

}  // namespace brelvo

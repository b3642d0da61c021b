/*
 * Makes floor-plan tables, copies them with changes and turns them into JSON and back. `toMap` and
 * `fromMap` are a pair and must change together: `toMap` leaves out a rotation or seat count of
 * zero and an unset colour, and `fromMap` fills the gaps with those same values. `toJson` is the
 * compact text of `toMap`.
 */
#include "features/tables/model/restaurant_table.h"

#include "utils/date_extensions.h"
#include "utils/id_gen.h"
#include "utils/json_fields.h"

#include <QJsonDocument>

namespace brelvo {

QString toString(TableShape shape)
{
    return shape == TableShape::circle ? QStringLiteral("circle") : QStringLiteral("rectangle");
}

RestaurantTable RestaurantTable::create(QString name, double x, double y, std::optional<QString> id,
                                        const Clock& clock, RandomSource& random)
{
    RestaurantTable table;
    // The random source is drawn on only when no id is given.
    table.id = id ? *id : idGen14(random);
    table.name = std::move(name);
    table.x = x;
    table.y = y;
    table.timestamp = toIso8601WithTz(clock.now());
    return table;
}

RestaurantTable RestaurantTable::copyWith(const Changes& changes) const
{
    RestaurantTable copy = *this;
    copy.name = changes.name.value_or(name);
    copy.x = changes.x.value_or(x);
    copy.y = changes.y.value_or(y);
    copy.width = changes.width.value_or(width);
    copy.height = changes.height.value_or(height);
    copy.shape = changes.shape.value_or(shape);
    copy.rotation = changes.rotation.value_or(rotation);
    copy.seats = changes.seats.value_or(seats);
    // The colour is itself optional, so there may be no plain value for `value_or` to fall back
    // on.
    if (changes.colorKey)
        copy.colorKey = changes.colorKey;
    return copy;
}

QJsonObject RestaurantTable::toMap() const
{
    QJsonObject map{{"id", id},         {"name", name},     {"x", x}, {"y", y}, {"width", width},
                    {"height", height}, {"shape", toString(shape)}};
    if (rotation != 0)
        map.insert("rotation", rotation);
    if (seats != 0)
        map.insert("seats", seats);
    insertSet(map, QStringLiteral("color"), colorKey);
    map.insert("timestamp", timestamp);
    return map;
}

QByteArray RestaurantTable::toJson() const
{
    return QJsonDocument(toMap()).toJson(QJsonDocument::Compact);
}

RestaurantTable RestaurantTable::fromMap(const QJsonObject& map, const Clock& clock)
{
    const JsonFields fields(map, kTolerantJson);
    RestaurantTable table;
    table.id = fields.required<QString>("id");
    table.name = fields.required<QString>("name");
    table.x = fields.valueOr<double>("x", 0);
    table.y = fields.valueOr<double>("y", 0);
    table.width = fields.valueOr<double>("width", 80);
    table.height = fields.valueOr<double>("height", 80);
    const QString shape = fields.valueOr<QString>("shape", {});
    // Any other text, or none, reads as a rectangle. An "oval" is written back as "circle".
    table.shape = shape == QLatin1String("circle") || shape == QLatin1String("oval") ? TableShape::circle
                                                                                      : TableShape::rectangle;
    table.rotation = fields.valueOr<double>("rotation", 0);
    // Read as a double and cut towards zero: 4.0 gives 4, and so does 4.7.
    table.seats = int(fields.valueOr<double>("seats", 0));
    table.colorKey = fields.optional<QString>("color");
    const std::optional<QString> stamp = fields.optional<QString>("timestamp");
    // Two reads of a map without a stamp can differ here, and the tables then compare unequal.
    table.timestamp = stamp ? *stamp : toIso8601WithTz(clock.now());
    return table;
}

}  // namespace brelvo

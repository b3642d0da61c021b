#include "features/tables/model/restaurant_table.h"

#include "utils/json_fields.h"

namespace brelvo {

QJsonObject RestaurantTable::toMap() const
{
    QJsonObject map{{"id", id},
                    {"name", name},
                    {"x", x},
                    {"y", y},
                    {"width", width},
                    {"height", height},
                    {"shape", shape == TableShape::circle ? QStringLiteral("circle") : QStringLiteral("rectangle")}};
    if (rotation != 0)
        map.insert("rotation", rotation);
    if (seats != 0)
        map.insert("seats", seats);
    if (color)
        map.insert("color", *color);
    map.insert("timestamp", timestamp);
    return map;
}

RestaurantTable RestaurantTable::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map, {.mistyped = Mistyped::readsAsAbsent});
    RestaurantTable table;
    table.id = fields.required<QString>("id");
    table.name = fields.required<QString>("name");
    table.x = fields.valueOr<double>("x", 0);
    table.y = fields.valueOr<double>("y", 0);
    table.width = fields.valueOr<double>("width", 80);
    table.height = fields.valueOr<double>("height", 80);
    const QString shape = fields.valueOr<QString>("shape", {});
    table.shape = shape == QLatin1String("circle") || shape == QLatin1String("oval") ? TableShape::circle
                                                                                      : TableShape::rectangle;
    table.rotation = fields.valueOr<double>("rotation", 0);
    table.seats = int(fields.valueOr<double>("seats", 0));
    table.color = fields.optional<QString>("color");
    table.timestamp = fields.valueOr<QString>("timestamp", {});
    return table;
}

}  // namespace brelvo

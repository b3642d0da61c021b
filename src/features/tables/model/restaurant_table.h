#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

enum class TableShape { rectangle, circle };

// A table of a floor plan; seating a cart copies it onto the cart.
struct RestaurantTable {
    QString id{};
    QString name{};
    double x = 0;
    double y = 0;
    double width = 80;
    double height = 80;
    TableShape shape = TableShape::rectangle;
    double rotation = 0;
    int seats = 0;
    std::optional<QString> color{};
    QString timestamp{};

    QJsonObject toMap() const;
    // "id" and "name" must be texts (FormatException otherwise); numbers default to 0, sides to 80.
    static RestaurantTable fromMap(const QJsonObject& map);

    bool operator==(const RestaurantTable&) const = default;
};

}  // namespace brelvo

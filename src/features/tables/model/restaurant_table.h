#pragma once

#include "base/clock.h"
#include "base/random_source.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

enum class TableShape { rectangle, circle };

QString toString(TableShape shape);

// A table of a floor plan, in plan units: (x, y) is its top-left corner before it is turned by
// `rotation` degrees about its centre. Seating a cart copies it onto the cart, and carts are
// matched to tables by `id` alone.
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
    std::optional<QString> colorKey{};   // a key of the layout palette
    QString timestamp{};                 // when the table was made, with its offset

    // What `copyWith` replaces; a field left out keeps its value, so a colour cannot be taken
    // away by copying.
    struct Changes {
        std::optional<QString> name{};
        std::optional<double> x{};
        std::optional<double> y{};
        std::optional<double> width{};
        std::optional<double> height{};
        std::optional<TableShape> shape{};
        std::optional<double> rotation{};
        std::optional<int> seats{};
        std::optional<QString> colorKey{};
    };

    // A new table, 80 by 80, with a new id unless one is given, stamped now.
    static RestaurantTable create(QString name, double x, double y, std::optional<QString> id = std::nullopt,
                                  const Clock& clock = Clock::system(), RandomSource& random = RandomSource::secure());

    // Keeps the id and the time stamp.
    RestaurantTable copyWith(const Changes& changes) const;

    // "rotation", "seats" and "color" only when set.
    QJsonObject toMap() const;
    QByteArray toJson() const;
    // "id" and "name" must be texts (FormatException otherwise); a missing position reads as 0,
    // a missing side as 80, "oval" as a circle, and a missing "timestamp" as the time of reading.
    static RestaurantTable fromMap(const QJsonObject& map, const Clock& clock = Clock::system());

    bool operator==(const RestaurantTable&) const = default;
};

}  // namespace brelvo

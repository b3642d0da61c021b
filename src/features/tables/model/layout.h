#pragma once

// A floor plan and the two kinds of drawing on it beside its tables: room shapes (walls are
// lines) and free text. Values changed by copying; a copy keeps the id and the time stamp.

#include "base/clock.h"
#include "base/random_source.h"
#include "features/tables/model/restaurant_table.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

enum class LayoutShapeForm { rectangle, circle, line };

QString toString(LayoutShapeForm form);

// A drawn shape of the room, its name written inside it (never inside a line).
struct LayoutObject {
    QString id{};
    QString name{};
    double x = 0;
    double y = 0;
    double width = 160;
    double height = 60;
    LayoutShapeForm form = LayoutShapeForm::rectangle;
    double rotation = 0;
    std::optional<QString> colorKey{};
    QString timestamp{};

    struct Changes {
        std::optional<QString> name{};
        std::optional<double> x{};
        std::optional<double> y{};
        std::optional<double> width{};
        std::optional<double> height{};
        std::optional<LayoutShapeForm> form{};
        std::optional<double> rotation{};
        std::optional<QString> colorKey{};
    };

    static LayoutObject create(QString name, double x, double y, double width, double height, LayoutShapeForm form,
                               const Clock& clock = Clock::system(), RandomSource& random = RandomSource::secure());
    LayoutObject copyWith(const Changes& changes) const;
    QJsonObject toMap() const;
    QByteArray toJson() const;
    // "id" and "name" texts and "x" and "y" numbers, else FormatException. An older record's
    // "kind": "wall" is a line whatever its form says.
    static LayoutObject fromMap(const QJsonObject& map, const Clock& clock = Clock::system());

    bool operator==(const LayoutObject&) const = default;
};

// Free text on the floor, `fontSize` in plan units.
struct LayoutLabel {
    QString id{};
    QString text{};
    double x = 0;
    double y = 0;
    double fontSize = 24;
    bool bold = true;
    double rotation = 0;
    std::optional<QString> colorKey{};
    QString timestamp{};

    struct Changes {
        std::optional<QString> text{};
        std::optional<double> x{};
        std::optional<double> y{};
        std::optional<double> fontSize{};
        std::optional<bool> bold{};
        std::optional<double> rotation{};
        std::optional<QString> colorKey{};
    };

    static LayoutLabel create(QString text, double x, double y, const Clock& clock = Clock::system(),
                              RandomSource& random = RandomSource::secure());
    LayoutLabel copyWith(const Changes& changes) const;
    QJsonObject toMap() const;
    QByteArray toJson() const;
    // "id" a text and "x" and "y" numbers, else FormatException.
    static LayoutLabel fromMap(const QJsonObject& map, const Clock& clock = Clock::system());

    bool operator==(const LayoutLabel&) const = default;
};

// One dining area of a site. Each list is in drawing order.
struct Layout {
    QString id{};
    QString name{};
    QList<RestaurantTable> tables{};
    QList<LayoutObject> objects{};
    QList<LayoutLabel> labels{};
    QString timestamp{};   // when the plan was made; edits keep it
    // The cloud item's "ver" this copy was read at; none for a plan never saved, or stored
    // before plans carried a version. A save is made only over the version it was read at.
    std::optional<qint64> version{};

    struct Changes {
        std::optional<QString> name{};
        std::optional<QList<RestaurantTable>> tables{};
        std::optional<QList<LayoutObject>> objects{};
        std::optional<QList<LayoutLabel>> labels{};
    };

    static Layout create(QString name, const Clock& clock = Clock::system(), RandomSource& random = RandomSource::secure());
    // Keeps the id, the time stamp and the version read.
    Layout copyWith(const Changes& changes) const;
    bool isEmpty() const { return tables.isEmpty() && objects.isEmpty() && labels.isEmpty(); }

    // All six keys, the lists also when empty; "ver" after them when the version is known.
    QJsonObject toMap() const;
    QByteArray toJson() const;
    static Layout fromMap(const QJsonObject& map, const Clock& clock = Clock::system());

    bool operator==(const Layout&) const = default;
};

}  // namespace brelvo

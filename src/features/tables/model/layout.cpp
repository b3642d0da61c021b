/*
 * Builds floor plans with their shapes and labels, copies them with changes, and converts them to
 * and from JSON maps. Layout's conversions call those of its tables, shapes and labels, so one
 * malformed element makes the whole plan unreadable. Reading fills in defaults for many missing
 * fields, which lets older or sparser records load, and throws for those a record cannot do
 * without. The same maps serve the local cache and, field by field, the cloud item.
 */
#include "features/tables/model/layout.h"

#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"
#include "utils/id_gen.h"
#include "utils/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brelvo {

namespace {

// A record without a time stamp gets the time of reading, so reading the same record twice can
// give two values that do not compare equal.
QString stampOf(const JsonFields& fields, const Clock& clock)
{
    const std::optional<QString> stamp = fields.optional<QString>("timestamp");
    return stamp ? *stamp : toIso8601WithTz(clock.now());
}

// Record needs a toMap method here and a static fromMap taking a clock in recordsOf; a new kind of
// element with both can use these helpers as they are.
template <typename Record>
QJsonArray mapsOf(const QList<Record>& records)
{
    QJsonArray maps;
    for (const Record& record : records)
        maps.append(record.toMap());
    return maps;
}

// Each entry must be a map of its kind: a list holding anything else cannot be read.
template <typename Record>
QList<Record> recordsOf(const JsonFields& fields, const QString& key, const Clock& clock)
{
    QList<Record> records;
    // A missing key gives an empty list, not an error.
    for (const QJsonValue& entry : fields.valueOr<QJsonArray>(key, {})) {
        if (!entry.isObject())
            throw FormatException(QStringLiteral("\"%1\" must be a list of maps").arg(key));
        records.append(Record::fromMap(entry.toObject(), clock));
    }
    return records;
}

QByteArray compact(const QJsonObject& map)
{
    return QJsonDocument(map).toJson(QJsonDocument::Compact);
}

}  // namespace

QString toString(LayoutShapeForm form)
{
    switch (form) {
    case LayoutShapeForm::circle: return QStringLiteral("circle");
    case LayoutShapeForm::line: return QStringLiteral("line");
    // Rectangle leaves the switch to share the final return, which also answers for a value
    // outside the enum.
    case LayoutShapeForm::rectangle: break;
    }
    return QStringLiteral("rectangle");
}

// ---- shapes ----

LayoutObject LayoutObject::create(QString name, double x, double y, double width, double height,
                                  LayoutShapeForm form, const Clock& clock, RandomSource& random)
{
    // Fields not named here keep their defaults from the struct: no rotation and no colour.
    return LayoutObject{.id = idGen14(random), .name = std::move(name), .x = x, .y = y, .width = width,
                        .height = height, .form = form, .timestamp = toIso8601WithTz(clock.now())};
}

// An empty field in the changes means "keep", so a colour can be set or replaced this way but not
// cleared; clearing it takes an assignment to colorKey on the copy.
LayoutObject LayoutObject::copyWith(const Changes& changes) const
{
    LayoutObject copy = *this;
    copy.name = changes.name.value_or(name);
    copy.x = changes.x.value_or(x);
    copy.y = changes.y.value_or(y);
    copy.width = changes.width.value_or(width);
    copy.height = changes.height.value_or(height);
    copy.form = changes.form.value_or(form);
    copy.rotation = changes.rotation.value_or(rotation);
    if (changes.colorKey)
        copy.colorKey = changes.colorKey;
    return copy;
}

QJsonObject LayoutObject::toMap() const
{
    QJsonObject map{{"id", id},         {"name", name},     {"x", x}, {"y", y}, {"width", width},
                    {"height", height}, {"form", toString(form)}};
    // An unrotated shape is stored without the key, and fromMap reads a missing rotation as 0, so
    // the value survives the round trip.
    if (rotation != 0)
        map.insert("rotation", rotation);
    insertSet(map, QStringLiteral("color"), colorKey);
    map.insert("timestamp", timestamp);
    return map;
}

QByteArray LayoutObject::toJson() const
{
    return compact(toMap());
}

LayoutObject LayoutObject::fromMap(const QJsonObject& map, const Clock& clock)
{
    const JsonFields fields(map, kTolerantJson);
    LayoutObject object;
    object.id = fields.required<QString>("id");
    object.name = fields.required<QString>("name");
    object.x = fields.required<double>("x");
    object.y = fields.required<double>("y");
    // These fallbacks match the defaults in the struct; change both together, or a shape lacking a
    // size will differ from a newly constructed one.
    object.width = fields.valueOr<double>("width", 160);
    object.height = fields.valueOr<double>("height", 60);
    const QString form = fields.valueOr<QString>("form", {});
    // The wall test comes first so that it wins over the form. "oval" is accepted as a circle and
    // written back as "circle"; an unknown or missing form becomes a rectangle.
    if (fields.valueOr<QString>("kind", {}) == QLatin1String("wall") || form == QLatin1String("line"))
        object.form = LayoutShapeForm::line;
    else if (form == QLatin1String("circle") || form == QLatin1String("oval"))
        object.form = LayoutShapeForm::circle;
    else
        object.form = LayoutShapeForm::rectangle;
    object.rotation = fields.valueOr<double>("rotation", 0);
    object.colorKey = fields.optional<QString>("color");
    object.timestamp = stampOf(fields, clock);
    return object;
}

// ---- labels ----

LayoutLabel LayoutLabel::create(QString text, double x, double y, const Clock& clock, RandomSource& random)
{
    return LayoutLabel{.id = idGen14(random), .text = std::move(text), .x = x, .y = y,
                       .timestamp = toIso8601WithTz(clock.now())};
}

LayoutLabel LayoutLabel::copyWith(const Changes& changes) const
{
    LayoutLabel copy = *this;
    copy.text = changes.text.value_or(text);
    copy.x = changes.x.value_or(x);
    copy.y = changes.y.value_or(y);
    copy.fontSize = changes.fontSize.value_or(fontSize);
    copy.bold = changes.bold.value_or(bold);
    copy.rotation = changes.rotation.value_or(rotation);
    // As with shapes, an empty colour in the changes keeps the present one.
    if (changes.colorKey)
        copy.colorKey = changes.colorKey;
    return copy;
}

QJsonObject LayoutLabel::toMap() const
{
    QJsonObject map{{"id", id}, {"text", text}, {"x", x}, {"y", y}, {"fontSize", fontSize}, {"bold", bold}};
    if (rotation != 0)
        map.insert("rotation", rotation);
    insertSet(map, QStringLiteral("color"), colorKey);
    map.insert("timestamp", timestamp);
    return map;
}

QByteArray LayoutLabel::toJson() const
{
    return compact(toMap());
}

LayoutLabel LayoutLabel::fromMap(const QJsonObject& map, const Clock& clock)
{
    const JsonFields fields(map, kTolerantJson);
    LayoutLabel label;
    label.id = fields.required<QString>("id");
    // Unlike a shape's name, the text may be missing: the label is then read as empty.
    label.text = fields.valueOr<QString>("text", {});
    label.x = fields.required<double>("x");
    label.y = fields.required<double>("y");
    label.fontSize = fields.valueOr<double>("fontSize", 24);
    label.bold = fields.valueOr<bool>("bold", true);
    label.rotation = fields.valueOr<double>("rotation", 0);
    label.colorKey = fields.optional<QString>("color");
    label.timestamp = stampOf(fields, clock);
    return label;
}

// ---- plans ----

Layout Layout::create(QString name, const Clock& clock, RandomSource& random)
{
    // The version stays empty, which makes the first save require that no versioned item exists
    // yet under this id.
    return Layout{.id = idGen14(random), .name = std::move(name), .timestamp = toIso8601WithTz(clock.now())};
}

Layout Layout::copyWith(const Changes& changes) const
{
    Layout copy = *this;
    // A list in the changes replaces the old one completely; an empty list therefore clears it,
    // while an absent one keeps it.
    copy.name = changes.name.value_or(name);
    copy.tables = changes.tables.value_or(tables);
    copy.objects = changes.objects.value_or(objects);
    copy.labels = changes.labels.value_or(labels);
    return copy;
}

QJsonObject Layout::toMap() const
{
    QJsonObject map{{"id", id},
                    {"name", name},
                    {"tables", mapsOf(tables)},
                    {"objects", mapsOf(objects)},
                    {"labels", mapsOf(labels)},
                    {"timestamp", timestamp}};
    // The cached copy needs the version too: a plan opened from the cache and then saved is
    // checked against it. For a plan without one the key is left out, and fromMap reads that back
    // as no version.
    if (version)
        map.insert("ver", *version);
    return map;
}

QByteArray Layout::toJson() const
{
    return compact(toMap());
}

Layout Layout::fromMap(const QJsonObject& map, const Clock& clock)
{
    const JsonFields fields(map, kTolerantJson);
    Layout layout;
    layout.id = fields.required<QString>("id");
    layout.name = fields.required<QString>("name");
    // An absent list reads as empty, but an entry that is not a map throws FormatException and the
    // plan is not returned.
    layout.tables = recordsOf<RestaurantTable>(fields, QStringLiteral("tables"), clock);
    layout.objects = recordsOf<LayoutObject>(fields, QStringLiteral("objects"), clock);
    layout.labels = recordsOf<LayoutLabel>(fields, QStringLiteral("labels"), clock);
    layout.timestamp = stampOf(fields, clock);
    layout.version = fields.optional<qint64>("ver");
    return layout;
}

}  // namespace brelvo

/*
 * Turns stock items and their parts into JSON and back, and answers questions about their units,
 * packs, costs and supplier codes. Units live in constant tables: an enum value indexes its table
 * on the way out, and a stored name is looked up on the way in. The copying methods change a copy
 * and return it, so the object they are called on stays as it was. Reading an item goes down
 * through its sites to their batches and hands one random source along, which supplies ids for
 * batches stored without one. A toJson and its fromJson must agree on key names and on what a
 * left-out key means.
 */
#include "features/inventory/model/stock_item.h"

#include "features/inventory/model/stored_names.h"

#include "utils/id_gen.h"
#include "utils/json_fields.h"
#include "utils/record_copy.h"

#include <QJsonArray>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace brelvo {

namespace {

// Used by each reader below: a value of the wrong JSON type counts as missing, so a "qty" held as
// text reads as 0 and one bad field does not cost the whole record.
constexpr FieldRules kTolerant{.mistyped = Mistyped::readsAsAbsent};

struct BaseUnitRow {
    BaseUnit value;
    const char* name;
};
// Rows must stand in the order of BaseUnit's enumerators, because dbName indexes by the enum's
// value. The names are what an item's "unit" key holds: change one, and records stored under the
// old name read as each.
constexpr std::array kBaseUnits{BaseUnitRow{BaseUnit::each, "each"}, BaseUnitRow{BaseUnit::g, "g"},
                                BaseUnitRow{BaseUnit::ml, "ml"}};

// `name` goes into records and `label` is the text shown; they differ for the litre, "l" and "L".
// A base quantity divided by `factor` gives the number to show.
struct DisplayUnitRow {
    DisplayUnit value;
    const char* name;
    const char* label;
    BaseUnit base;
    double factor;
};
// One row per DisplayUnit enumerator, in the same order, since rowOf finds a row by its position.
// A unit added to the enum needs its row at the matching place.
constexpr std::array kDisplayUnits{
    DisplayUnitRow{DisplayUnit::each, "each", "each", BaseUnit::each, 1},
    DisplayUnitRow{DisplayUnit::g, "g", "g", BaseUnit::g, 1},
    DisplayUnitRow{DisplayUnit::kg, "kg", "kg", BaseUnit::g, 1000},
    DisplayUnitRow{DisplayUnit::ml, "ml", "ml", BaseUnit::ml, 1},
    DisplayUnitRow{DisplayUnit::l, "l", "L", BaseUnit::ml, 1000},
};

const DisplayUnitRow& rowOf(DisplayUnit unit)
{
    return kDisplayUnits[static_cast<std::size_t>(unit)];
}

struct EntryUnitRow {
    const char* label;
    BaseUnit base;
    double factor;
};
// `factor` turns a typed amount into base units: 2 tbsp is 2 * 15 = 30 ml, and 3 dozen is 36 each.
// No enum indexes these rows; their order is the order in which entryUnitsFor lists them.
constexpr std::array kEntryUnits{
    EntryUnitRow{"ml", BaseUnit::ml, 1},         EntryUnitRow{"l", BaseUnit::ml, 1000},
    EntryUnitRow{"litre", BaseUnit::ml, 1000},   EntryUnitRow{"tsp", BaseUnit::ml, 5},
    EntryUnitRow{"tbsp", BaseUnit::ml, 15},      EntryUnitRow{"cup", BaseUnit::ml, 250},
    EntryUnitRow{"fl oz", BaseUnit::ml, 28.413}, EntryUnitRow{"pint", BaseUnit::ml, 568.261},
    EntryUnitRow{"g", BaseUnit::g, 1},           EntryUnitRow{"kg", BaseUnit::g, 1000},
    EntryUnitRow{"oz", BaseUnit::g, 28.3495},    EntryUnitRow{"lb", BaseUnit::g, 453.592},
    EntryUnitRow{"each", BaseUnit::each, 1},     EntryUnitRow{"dozen", BaseUnit::each, 12},
};

// The known keys of an item's map form, in their stored order.
const QStringList& itemKeys()
{
    // Must name every key StockItem::toJson writes by itself. A key missing here would also land
    // in `otherKeys` on reading, and after its field was cleared the old value would be written
    // back from there.
    static const QStringList keys{"id",        "name", "unit",     "packs",    "display", "category", "sites",
                                  "suppliers", "cost", "barcodes", "lastEdit", "taxRate", "shelfDays"};
    return keys;
}

// A missing or mistyped list reads as empty, because toArray gives an empty array for anything
// else. Entries that are not objects are skipped, so the result can be shorter than the stored
// array.
template <typename T, typename Read>
QList<T> listOf(const QJsonValue& value, Read read)
{
    QList<T> list;
    for (const QJsonValue& entry : value.toArray())
        if (entry.isObject())
            list.append(read(entry.toObject()));
    return list;
}

// The list's order is kept, and it matters for packs: buyPack and packForBarcode take the first
// match.
template <typename T>
QJsonArray arrayOf(const QList<T>& list)
{
    QJsonArray array;
    for (const T& entry : list)
        array.append(entry.toJson());
    return array;
}

}  // namespace

QString dbName(BaseUnit unit)
{
    return QString::fromLatin1(kBaseUnits[static_cast<std::size_t>(unit)].name);
}

QString label(BaseUnit unit)
{
    // Shown and stored text are one and the same here, so a new wording for display would also
    // change what records hold.
    return dbName(unit);
}

QString dbName(DisplayUnit unit)
{
    return QString::fromLatin1(rowOf(unit).name);
}

QString label(DisplayUnit unit)
{
    return QString::fromLatin1(rowOf(unit).label);
}

std::optional<BaseUnit> BaseUnits::fromDbName(const std::optional<QString>& text)
{
    // The caller picks the fallback for unknown text: StockItem::fromJson takes each for the base
    // unit but leaves the display unit unset.
    return storedNames::find(kBaseUnits, text);
}

std::optional<DisplayUnit> DisplayUnits::fromDbName(const std::optional<QString>& text)
{
    return storedNames::find(kDisplayUnits, text);
}

BaseUnit DisplayUnits::base(DisplayUnit unit)
{
    return rowOf(unit).base;
}

double DisplayUnits::factor(DisplayUnit unit)
{
    return rowOf(unit).factor;
}

DisplayUnit DisplayUnits::of(BaseUnit unit)
{
    switch (unit) {
    case BaseUnit::g: return DisplayUnit::g;
    case BaseUnit::ml: return DisplayUnit::ml;
    case BaseUnit::each: break;
    }
    return DisplayUnit::each;
}

QString Units::format(BaseUnit base, double quantity, std::optional<DisplayUnit> display)
{
    // `base` counts only when no display unit is given; a given one decides both the divisor and
    // the unit text.
    const DisplayUnit shown = display.value_or(DisplayUnits::of(base));
    // Three fixed decimals put a point in every finite number, so the zero stripping stops there
    // and cannot eat into the whole part. 1500 g in kg goes "1.500", "1.5"; 1000 g in g goes
    // "1000.000", "1000.", "1000".
    QString number = QString::number(quantity / DisplayUnits::factor(shown), 'f', 3);
    while (number.endsWith(QLatin1Char('0')))
        number.chop(1);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    // A tiny negative rounds to nothing, which reads as 0, not "-0".
    if (number == QLatin1String("-0"))
        number = QStringLiteral("0");
    if (shown == DisplayUnit::each)
        return number;
    return number + QLatin1Char(' ') + label(shown);
}

QList<EntryUnit> Units::entryUnitsFor(BaseUnit base)
{
    QList<EntryUnit> units;
    for (const EntryUnitRow& row : kEntryUnits)
        if (row.base == base)
            units.append(EntryUnit{QString::fromLatin1(row.label), row.base, row.factor});
    return units;
}

bool StockLot::isEmpty() const
{
    // An unset field and an empty text count the same. StockMovement::toJson relies on this to
    // leave out a blank lot.
    return code.value_or(QString()).isEmpty() && expiry.value_or(QString()).isEmpty();
}

std::optional<QDate> StockLot::expiryDate() const
{
    if (!expiry || expiry->isEmpty())
        return std::nullopt;
    // An ISO date takes ten characters (4 + 1 + 2 + 1 + 2), so a stamp with a time behind the date
    // passes here too. Its date is taken as written, without a change of time zone.
    QDate date = QDate::fromString(expiry->left(10), Qt::ISODate);
    if (!date.isValid()) {
        // Second try, on the whole text, when the first ten characters are no date. Text that
        // fails both gives none rather than an invalid QDate.
        const QDateTime time = QDateTime::fromString(*expiry, Qt::ISODateWithMs);
        if (!time.isValid())
            return std::nullopt;
        date = time.date();
    }
    return date;
}

QJsonObject StockLot::toJson() const
{
    QJsonObject json;
    insertSet(json, "code", code);
    insertSet(json, "exp", expiry);
    return json;
}

StockLot StockLot::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json, kTolerant);
    return {fields.optional<QString>("code"), fields.optional<QString>("exp")};
}

// An argument left out keeps its field. None is itself a valid cost, so `newLastCost` is a
// function: an empty one keeps the old cost, one that returns none clears it.
StockPack StockPack::copyWith(std::optional<double> newQtyBase, std::optional<bool> newDefaultBuy,
                              std::function<std::optional<double>()> newLastCost) const
{
    StockPack copy = *this;
    assignGiven(copy.qtyBase, newQtyBase);
    assignGiven(copy.defaultBuy, newDefaultBuy);
    assignGiven(copy.lastCost, newLastCost);
    return copy;
}

QJsonObject StockPack::toJson() const
{
    QJsonObject json{{"name", name}, {"qty", qtyBase}, {"buy", defaultBuy}};
    insertSet(json, "barcode", barcode);
    insertSet(json, "cost", lastCost);
    return json;
}

StockPack StockPack::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json, kTolerant);
    return {fields.valueOr<QString>("name", {}), fields.valueOr<double>("qty", 0), fields.optional<QString>("barcode"),
            fields.valueOr<bool>("buy", false), fields.optional<double>("cost")};
}

SupplierItem SupplierItem::copyWith(std::function<std::optional<QString>()> newSku,
                                    std::function<std::optional<QString>()> newPackName) const
{
    SupplierItem copy = *this;
    assignGiven(copy.supplierSku, newSku);
    assignGiven(copy.packName, newPackName);
    return copy;
}

QJsonObject SupplierItem::toJson() const
{
    QJsonObject json{{"supplierId", supplierId}};
    insertSet(json, "sku", supplierSku);
    insertSet(json, "pack", packName);
    return json;
}

SupplierItem SupplierItem::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json, kTolerant);
    return {fields.valueOr<QString>("supplierId", {}), fields.optional<QString>("sku"),
            fields.optional<QString>("pack")};
}

StockBatch StockBatch::create(std::optional<QString> id, StockLot lot, double qtyBase, std::optional<QString> receiptId,
                              RandomSource& random)
{
    // An id is drawn only when none is given; a given one is kept as it is, even if it is empty
    // text.
    return {id ? *id : idGen8(random), std::move(lot), qtyBase, std::move(receiptId)};
}

QJsonObject StockBatch::toJson() const
{
    // The lot's keys lie flat beside the batch's own, which is why fromJson hands the same object
    // to StockLot. A new batch key must therefore not be called "code" or "exp".
    QJsonObject json = lot.toJson();
    json.insert("id", id);
    json.insert("qty", qtyBase);
    insertSet(json, "rcpt", receiptId);
    return json;
}

// Two reads of the same stored batch without an id compare unequal, as each read draws its own.
// batchIndex in the merge allows for this.
StockBatch StockBatch::fromJson(const QJsonObject& json, RandomSource& random)
{
    const JsonFields fields(json, kTolerant);
    return create(fields.optional<QString>("id"), StockLot::fromJson(json), fields.valueOr<double>("qty", 0),
                  fields.optional<QString>("rcpt"), random);
}

StockSiteSettings StockSiteSettings::copyWith(const Changes& changes) const
{
    StockSiteSettings copy = *this;
    assignGiven(copy.track, changes.track);
    assignGiven(copy.location, changes.location);
    assignGiven(copy.reorderPoint, changes.reorderPoint);
    assignGiven(copy.orderUpTo, changes.orderUpTo);
    assignGiven(copy.capacity, changes.capacity);
    assignGiven(copy.archived, changes.archived);
    assignGiven(copy.batches, changes.batches);
    return copy;
}

QJsonObject StockSiteSettings::toJson() const
{
    QJsonObject json{{"track", track}};
    insertSet(json, "loc", location);
    insertSet(json, "reorder", reorderPoint);
    insertSet(json, "upTo", orderUpTo);
    insertSet(json, "cap", capacity);
    // `archived` and `batches` are written only when they differ from their defaults, and an
    // absent key reads back as that default. mergeSite keeps the same form by dropping an empty
    // "bat".
    if (archived)
        json.insert("arch", true);
    if (!batches.isEmpty())
        json.insert("bat", arrayOf(batches));
    return json;
}

StockSiteSettings StockSiteSettings::fromJson(const QJsonObject& json, RandomSource& random)
{
    const JsonFields fields(json, kTolerant);
    StockSiteSettings settings;
    settings.track = fields.valueOr<bool>("track", false);
    settings.location = fields.optional<QString>("loc");
    settings.reorderPoint = fields.optional<double>("reorder");
    settings.orderUpTo = fields.optional<double>("upTo");
    settings.capacity = fields.optional<double>("cap");
    settings.archived = fields.valueOr<bool>("arch", false);
    settings.batches = listOf<StockBatch>(json.value("bat"),
                                          [&random](const QJsonObject& b) { return StockBatch::fromJson(b, random); });
    return settings;
}

StockItem StockItem::copyWith(const Changes& changes) const
{
    // `id` and `otherKeys` have no counterpart in Changes, so they carry over. Lists and the site
    // map are replaced whole, not merged.
    StockItem copy = *this;
    assignGiven(copy.name, changes.name);
    assignGiven(copy.baseUnit, changes.baseUnit);
    assignGiven(copy.packs, changes.packs);
    assignGiven(copy.displayUnit, changes.displayUnit);
    assignGiven(copy.category, changes.category);
    assignGiven(copy.siteSettings, changes.siteSettings);
    assignGiven(copy.supplierItems, changes.supplierItems);
    assignGiven(copy.typedCost, changes.typedCost);
    assignGiven(copy.barcodes, changes.barcodes);
    assignGiven(copy.lastEdit, changes.lastEdit);
    assignGiven(copy.taxRate, changes.taxRate);
    assignGiven(copy.shelfLifeDays, changes.shelfLifeDays);
    return copy;
}

// The pointer leads into this item's own map, so it is good only while the item lives and its
// settings stay unchanged; do not keep one taken from a temporary item. Null means the site has no
// settings, which trackedAt and archivedAt turn into false.
const StockSiteSettings* StockItem::settingsFor(const QString& siteId) const
{
    const auto found = siteSettings.constFind(siteId);
    return found == siteSettings.constEnd() ? nullptr : &*found;
}

StockItem StockItem::withSiteSettings(const QString& siteId, const StockSiteSettings& settings) const
{
    StockItem copy = *this;
    // Replaces the site's earlier entry as a whole, batches included.
    copy.siteSettings.insert(siteId, settings);
    return copy;
}

bool StockItem::trackedAt(const QString& siteId) const
{
    const StockSiteSettings* settings = settingsFor(siteId);
    return settings && settings->track;
}

bool StockItem::archivedAt(const QString& siteId) const
{
    const StockSiteSettings* settings = settingsFor(siteId);
    return settings && settings->archived;
}

std::optional<StockPack> StockItem::buyPack() const
{
    // The mark decides alone: a marked pack is returned even without a cost or a size, so callers
    // must check both, as unitCost does.
    for (const StockPack& pack : packs)
        if (pack.defaultBuy)
            return pack;
    std::optional<StockPack> costed;
    for (const StockPack& pack : packs) {
        if (!pack.lastCost || pack.qtyBase <= 0)
            continue;
        // With two candidates the choice would be a guess, so the answer is none. Two unmarked
        // packs with costs and sizes give none; one with a cost and one without give the first of
        // these.
        if (costed)
            return std::nullopt;
        costed = pack;
    }
    return costed;
}

std::optional<double> StockItem::unitCost() const
{
    // The test is for presence, so a typed cost of 0 wins over any pack.
    if (typedCost)
        return typedCost;
    const std::optional<StockPack> pack = buyPack();
    // A case of 24 last bought at 12.00 gives 12 / 24 = 0.5 per base unit. The size test prevents
    // a division by zero for a marked pack that countedIn has set to size 0.
    if (pack && pack->lastCost && pack->qtyBase > 0)
        return *pack->lastCost / pack->qtyBase;
    return std::nullopt;
}

StockItem StockItem::countedIn(BaseUnit unit) const
{
    if (unit == baseUnit)
        return *this;
    StockItem copy = *this;
    copy.baseUnit = unit;
    // The display unit belongs to the old base: kg says nothing about an item now counted in ml.
    // Without one, Units::format shows the base unit.
    copy.displayUnit.reset();
    copy.typedCost.reset();
    for (StockPack& pack : copy.packs) {
        // A pack keeps its name, barcode and buy mark, while size 0 stands for "not known" until a
        // new one is entered.
        pack.qtyBase = 0;
        pack.lastCost.reset();
    }
    for (StockSiteSettings& settings : copy.siteSettings) {
        settings.reorderPoint.reset();
        settings.orderUpTo.reset();
        settings.capacity.reset();
    }
    return copy;
}

std::optional<StockPack> StockItem::packForBarcode(const QString& code) const
{
    // Looks at the packs only; the item's own `barcodes`, those of the single unit, are not
    // searched.
    const QString wanted = code.toLower();
    for (const StockPack& pack : packs)
        if (pack.barcode && pack.barcode->toLower() == wanted)
            return pack;
    return std::nullopt;
}

// Points into `supplierItems`, with the same limits on its life as the pointer from settingsFor.
// If a stored record names a supplier twice, the first entry is used.
const SupplierItem* StockItem::supplierItemFor(const std::optional<QString>& supplierId) const
{
    if (!supplierId)
        return nullptr;
    for (const SupplierItem& entry : supplierItems)
        if (entry.supplierId == *supplierId)
            return &entry;
    return nullptr;
}

bool StockItem::hasSupplierCode(const QString& supplierId, const QString& code) const
{
    const SupplierItem* entry = supplierItemFor(supplierId);
    if (!entry || !entry->supplierSku)
        return false;
    // Both sides are trimmed and lower-cased, so " AB12 " matches "ab12". A blank stored code
    // matches nothing; without that test it would match a blank `code`.
    const QString held = entry->supplierSku->trimmed().toLower();
    return !held.isEmpty() && held == code.trimmed().toLower();
}

StockItem StockItem::withSupplierItem(const SupplierItem& entry) const
{
    StockItem copy = *this;
    // Removing all of the supplier's entries first keeps the list at one per supplier. With A, B,
    // C held, a new A gives B, C, A.
    copy.supplierItems.removeIf([&entry](const SupplierItem& other) { return other.supplierId == entry.supplierId; });
    copy.supplierItems.append(entry);
    return copy;
}

QJsonObject StockItem::toJson() const
{
    // Unknown keys go in first, so a field written below wins if both use the same name.
    QJsonObject json = otherKeys;
    QJsonObject sites;
    for (auto it = siteSettings.constBegin(); it != siteSettings.constEnd(); ++it)
        sites.insert(it.key(), it.value().toJson());
    json.insert("id", id);
    json.insert("name", name);
    json.insert("unit", dbName(baseUnit));
    json.insert("packs", arrayOf(packs));
    // An unset optional leaves its key out, and the merge takes a key that was in the base and is
    // now gone as a removal.
    if (displayUnit)
        json.insert("display", dbName(*displayUnit));
    insertSet(json, "category", category);
    json.insert("sites", sites);
    json.insert("suppliers", arrayOf(supplierItems));
    insertSet(json, "cost", typedCost);
    json.insert("barcodes", QJsonArray::fromStringList(barcodes));
    insertSet(json, "lastEdit", lastEdit);
    insertSet(json, "taxRate", taxRate);
    if (shelfLifeDays)
        json.insert("shelfDays", *shelfLifeDays);
    return json;
}

StockItem StockItem::fromJson(const QJsonObject& json, RandomSource& random)
{
    const JsonFields fields(json, kTolerant);
    StockItem item;
    item.id = fields.valueOr<QString>("id", {});
    item.name = fields.valueOr<QString>("name", {});
    item.baseUnit = BaseUnits::fromDbName(fields.optional<QString>("unit")).value_or(BaseUnit::each);
    item.packs = listOf<StockPack>(json.value("packs"), &StockPack::fromJson);
    item.displayUnit = DisplayUnits::fromDbName(fields.optional<QString>("display"));
    item.category = fields.optional<QString>("category");
    const QJsonObject sites = json.value("sites").toObject();
    // An entry that is not an object is passed over, which leaves that site without settings.
    for (auto it = sites.constBegin(); it != sites.constEnd(); ++it)
        if (it.value().isObject())
            item.siteSettings.insert(it.key(), StockSiteSettings::fromJson(it.value().toObject(), random));
    item.supplierItems = listOf<SupplierItem>(json.value("suppliers"), &SupplierItem::fromJson);
    item.typedCost = fields.optional<double>("cost");
    for (const QJsonValue& code : json.value("barcodes").toArray())
        if (code.isString())
            item.barcodes.append(code.toString());
    item.lastEdit = fields.optional<QString>("lastEdit");
    item.taxRate = fields.optional<double>("taxRate");
    // Casting NaN or a double outside int's range is undefined, so non-finite values are dropped
    // and the rest cut toward zero and clamped first: 2.9 becomes 2, -2.9 becomes -2, and 1e12
    // becomes INT_MAX.
    if (const std::optional<double> days = fields.optional<double>("shelfDays"); days && std::isfinite(*days))
        item.shelfLifeDays = static_cast<int>(std::clamp(std::trunc(*days), double(INT_MIN), double(INT_MAX)));
    for (auto it = json.constBegin(); it != json.constEnd(); ++it)
        if (!itemKeys().contains(it.key()))
            item.otherKeys.insert(it.key(), it.value());
    return item;
}

}  // namespace brelvo

/*
 * Builds, edits, sums and stores a delivery and its lines. Edits return a changed copy and leave
 * the original as it was. The sums rest on exTaxUnitCost, which brings a line's cost to an ex-tax
 * basis; total, taxComputed and costChangeFractionOf use it, and expectedTotal and invoiceVariance
 * build on them. The toJson and fromJson pairs share their key names, so a key changed in one must
 * change in the other.
 */
#include "features/inventory/model/purchase.h"

#include "features/inventory/model/stored_names.h"
#include "features/inventory/model/supplier.h"

#include "utils/id_gen.h"
#include "utils/json_fields.h"
#include "utils/record_copy.h"

#include <QJsonArray>

#include <algorithm>
#include <array>
#include <cmath>

namespace brelvo {

namespace {

// A stored value of the wrong type is treated as missing, so one bad field falls back to its
// default instead of failing the whole record.
constexpr FieldRules kTolerantPurchase{.mistyped = Mistyped::readsAsAbsent};
// Below this a variance is rounding, not a difference staff should chase.
constexpr double kVarianceTolerance = 0.005;

struct PurchaseStatusRow {
    PurchaseStatus value;
    const char* name;
};
// Must list the statuses in the order the enum declares them, because dbName uses the enum value
// as an index. These names are what records store, so renaming one changes how existing records
// read.
constexpr std::array kPurchaseStatuses{
    PurchaseStatusRow{PurchaseStatus::draft, "draft"},         PurchaseStatusRow{PurchaseStatus::sent, "sent"},
    PurchaseStatusRow{PurchaseStatus::receiving, "receiving"}, PurchaseStatusRow{PurchaseStatus::received, "received"},
    PurchaseStatusRow{PurchaseStatus::closed, "closed"},       PurchaseStatusRow{PurchaseStatus::cancelled, "cancelled"},
};

}  // namespace

QString dbName(PurchaseStatus status)
{
    return QString::fromLatin1(kPurchaseStatuses[static_cast<std::size_t>(status)].name);
}

std::optional<PurchaseStatus> PurchaseStatuses::fromDbName(const std::optional<QString>& text)
{
    return storedNames::find(kPurchaseStatuses, text);
}

// Sets only the fields given here; pack, lot, supplier code and posted state keep their defaults
// until the caller fills them, as fromJson does. The random source is used only when no id is
// passed.
PurchaseLine PurchaseLine::create(QString itemId, double qtyBase, std::optional<double> unitCost,
                                  std::optional<double> wasCost, double taxRate, std::optional<QString> id,
                                  RandomSource& random)
{
    PurchaseLine line;
    line.id = id ? *id : idGen8(random);
    line.itemId = std::move(itemId);
    line.qtyBase = qtyBase;
    line.unitCost = unitCost;
    line.wasCost = wasCost;
    line.taxRate = taxRate;
    return line;
}

PurchaseLine PurchaseLine::copyWith(std::function<std::optional<double>()> newWasCost) const
{
    PurchaseLine copy = *this;
    assignGiven(copy.wasCost, newWasCost);
    return copy;
}

QJsonObject PurchaseLine::toJson() const
{
    QJsonObject json{{"id", id}, {"itemId", itemId}, {"qty", qtyBase}};
    insertSet(json, "packQty", packQty);
    insertSet(json, "packName", packName);
    insertSet(json, "packCost", packCost);
    insertSet(json, "unitCost", unitCost);
    insertSet(json, "wasCost", wasCost);
    json.insert("taxRate", taxRate);
    // Written only when true; fromJson reads a missing flag as false, so nothing is lost. The
    // posted flag below works the same way.
    if (pricedByOuter)
        json.insert("byOuter", true);
    // An empty lot is left out, so it reads back as no lot at all.
    if (lot && !lot->isEmpty())
        json.insert("lot", lot->toJson());
    if (supplierSku && !supplierSku->isEmpty())
        json.insert("sku", *supplierSku);
    if (posted)
        json.insert("posted", true);
    return json;
}

PurchaseLine PurchaseLine::fromJson(const QJsonObject& json, RandomSource& random)
{
    const JsonFields fields(json, kTolerantPurchase);
    PurchaseLine line = create(fields.valueOr<QString>("itemId", {}), fields.valueOr<double>("qty", 0),
                               fields.optional<double>("unitCost"), fields.optional<double>("wasCost"),
                               fields.valueOr<double>("taxRate", 0), fields.optional<QString>("id"), random);
    line.packQty = fields.optional<double>("packQty");
    line.packName = fields.optional<QString>("packName");
    line.packCost = fields.optional<double>("packCost");
    line.pricedByOuter = fields.valueOr<bool>("byOuter", false);
    if (const std::optional<QJsonObject> lot = fields.optional<QJsonObject>("lot"))
        line.lot = StockLot::fromJson(*lot);
    line.supplierSku = fields.optional<QString>("sku");
    line.posted = fields.valueOr<bool>("posted", false);
    return line;
}

QString PurchaseLine::toString() const
{
    return QStringLiteral("PurchaseLine(id: %1, itemId: %2, qtyBase: %3, packQty: %4, unitCost: %5, taxRate: %6)")
        .arg(id, itemId, QString::number(qtyBase), numberOrNull(packQty), numberOrNull(unitCost),
             QString::number(taxRate));
}

Purchase Purchase::start(QString siteId, std::optional<QString> supplierId, std::optional<QString> supplier,
                         const Clock& clock, RandomSource& random)
{
    Purchase purchase;
    purchase.id = timeOrderedId(clock, random);
    purchase.siteId = std::move(siteId);
    purchase.supplierId = std::move(supplierId);
    purchase.supplier = std::move(supplier);
    // Milliseconds and a trailing Z are kept, as in "2025-03-07T04:15:30.250Z".
    purchase.startedAt = clock.now().toUTC().toString(Qt::ISODateWithMs);
    return purchase;
}

// A field whose change is not given keeps its value. For those given as functions, an empty
// function means no change, while a function that returns none clears the field.
Purchase Purchase::copyWith(const Changes& changes) const
{
    Purchase copy = *this;
    assignGiven(copy.status, changes.status);
    assignGiven(copy.taxInclusive, changes.taxInclusive);
    assignGiven(copy.catchWeightByOuter, changes.catchWeightByOuter);
    assignGiven(copy.lines, changes.lines);
    assignGiven(copy.checkEntryId, changes.checkEntryId);
    assignGiven(copy.invoiceNumber, changes.invoiceNumber);
    assignGiven(copy.invoiceDate, changes.invoiceDate);
    assignGiven(copy.invoiceTotal, changes.invoiceTotal);
    assignGiven(copy.freight, changes.freight);
    assignGiven(copy.freightNote, changes.freightNote);
    assignGiven(copy.otherCharges, changes.otherCharges);
    assignGiven(copy.taxAmount, changes.taxAmount);
    assignGiven(copy.receivedAt, changes.receivedAt);
    assignGiven(copy.note, changes.note);
    return copy;
}

Purchase Purchase::withLine(const PurchaseLine& line) const
{
    Purchase copy = *this;
    // Looping by non-const reference detaches the copied list first, so the original delivery's
    // lines are not touched.
    for (PurchaseLine& held : copy.lines) {
        if (held.id == line.id) {
            held = line;
            return copy;
        }
    }
    copy.lines.append(line);
    return copy;
}

// An id that no line has gives back an equal copy.
Purchase Purchase::withoutLine(const QString& lineId) const
{
    Purchase copy = *this;
    copy.lines.removeIf([&lineId](const PurchaseLine& line) { return line.id == lineId; });
    return copy;
}

Purchase Purchase::keepingPosted(const Purchase& stored) const
{
    Purchase copy = *this;
    // Posted lines overwrite their edited version, or are appended at the end if the edit had
    // removed them. Unposted stored lines are not brought back. With A posted and B open in the
    // store, an edit holding a changed A and a new C ends as stored A and C.
    for (const PurchaseLine& line : stored.lines)
        if (line.posted)
            copy = copy.withLine(line);
    return copy;
}

bool Purchase::hasPostedLines() const
{
    return std::any_of(lines.begin(), lines.end(), [](const PurchaseLine& line) { return line.posted; });
}

QString Purchase::sk() const
{
    return QStringLiteral("PURCHASE#") + id;
}

double Purchase::exTaxUnitCost(const PurchaseLine& line) const
{
    const double cost = line.unitCost.value_or(0);
    // At a 10 percent rate, a tax-inclusive cost of 110 gives 100. In an exclusive delivery the
    // cost is already ex tax.
    return taxInclusive ? cost / (1 + line.taxRate / 100) : cost;
}

double Purchase::total() const
{
    double sum = 0;
    for (const PurchaseLine& line : lines)
        sum += exTaxUnitCost(line) * line.qtyBase;
    return sum;
}

// The prefixes keep an id from ever matching a typed name of the same text. A name of blanks only
// counts as no name.
std::optional<QString> Purchase::supplierKey() const
{
    if (supplierId && !supplierId->isEmpty())
        return QStringLiteral("id:") + *supplierId;
    const QString name = supplier.value_or(QString()).trimmed();
    if (!name.isEmpty())
        return QStringLiteral("name:") + Supplier::key(name);
    return std::nullopt;
}

std::optional<double> Purchase::costChangeFractionOf(const PurchaseLine& line) const
{
    if (!line.wasCost || !line.unitCost || *line.wasCost <= 0)
        return std::nullopt;
    // The was-cost is ex tax, so the new cost has to be brought to the same basis first. In an
    // inclusive delivery at 10 percent, 13.75 becomes 12.50, and against a was-cost of 10 that
    // gives 0.25.
    return (exTaxUnitCost(line) - *line.wasCost) / *line.wasCost;
}

// Goods are taxed at each line's own rate, while freight and other charges carry no rate of their
// own and use the default.
double Purchase::taxComputed(double defaultRate) const
{
    double sum = 0;
    for (const PurchaseLine& line : lines)
        sum += exTaxUnitCost(line) * line.qtyBase * line.taxRate / 100;
    const double charges = freight.value_or(0) + otherCharges.value_or(0);
    // Inclusive charges already hold their tax, so it is taken out of them: 55 at 10 percent holds
    // 5. Exclusive charges have it put on top: 50 at 10 percent also gives 5.
    sum += taxInclusive ? charges * defaultRate / (100 + defaultRate) : charges * defaultRate / 100;
    return sum;
}

double Purchase::tax(double defaultRate) const
{
    // A printed tax of 0 is still a printed value and replaces the computed sum.
    return taxAmount ? *taxAmount : taxComputed(defaultRate);
}

// Both price bases reach the same figure by different routes. Exclusive goods of 100 with 50
// freight at 10 percent give 100 + 50 + 15 = 165. The inclusive form of that delivery adds 110 and
// 55 as they stand.
double Purchase::expectedTotal(double defaultRate) const
{
    const double charges = freight.value_or(0) + otherCharges.value_or(0);
    if (!taxInclusive)
        return total() + charges + tax(defaultRate);
    // Costs are summed as entered, since tax is already inside them. Adding tax() here would count
    // it twice, so a printed tax amount has no effect on an inclusive delivery.
    double sum = 0;
    for (const PurchaseLine& line : lines)
        sum += line.unitCost.value_or(0) * line.qtyBase;
    return sum + charges;
}

std::optional<double> Purchase::invoiceVariance(double defaultRate) const
{
    if (!invoiceTotal)
        return std::nullopt;
    const double variance = expectedTotal(defaultRate) - *invoiceTotal;
    // Sums of doubles seldom land exactly on the printed total, so a tiny remainder becomes a
    // plain 0. An expected 165.004 against 165 gives 0; against 160 it gives 5.004.
    return std::abs(variance) < kVarianceTolerance ? 0.0 : variance;
}

QJsonObject Purchase::toJson() const
{
    QJsonObject json{{"id", id}, {"siteId", siteId}, {"status", dbName(status)}};
    insertSet(json, "supplierId", supplierId);
    insertSet(json, "supplier", supplier);
    insertSet(json, "check", checkEntryId);
    insertSet(json, "invNo", invoiceNumber);
    insertSet(json, "invDate", invoiceDate);
    insertSet(json, "invTotal", invoiceTotal);
    insertSet(json, "freight", freight);
    insertSet(json, "freightNote", freightNote);
    insertSet(json, "other", otherCharges);
    json.insert("taxInc", taxInclusive);
    if (catchWeightByOuter)
        json.insert("cwOuter", true);
    insertSet(json, "tax", taxAmount);
    json.insert("startedAt", startedAt);
    insertSet(json, "receivedAt", receivedAt);
    QJsonArray stored;
    for (const PurchaseLine& line : lines)
        stored.append(line.toJson());
    json.insert("lines", stored);
    insertSet(json, "note", note);
    return json;
}

Purchase Purchase::fromJson(const QJsonObject& json, RandomSource& random)
{
    const JsonFields fields(json, kTolerantPurchase);
    Purchase purchase;
    purchase.id = fields.valueOr<QString>("id", {});
    purchase.siteId = fields.valueOr<QString>("siteId", {});
    // A missing or unknown status reads as receiving, so such a delivery stays open rather than
    // passing for received.
    purchase.status =
        PurchaseStatuses::fromDbName(fields.optional<QString>("status")).value_or(PurchaseStatus::receiving);
    purchase.supplierId = fields.optional<QString>("supplierId");
    purchase.supplier = fields.optional<QString>("supplier");
    purchase.checkEntryId = fields.optional<QString>("check");
    purchase.invoiceNumber = fields.optional<QString>("invNo");
    purchase.invoiceDate = fields.optional<QString>("invDate");
    purchase.invoiceTotal = fields.optional<double>("invTotal");
    purchase.freight = fields.optional<double>("freight");
    purchase.freightNote = fields.optional<QString>("freightNote");
    purchase.otherCharges = fields.optional<double>("other");
    purchase.taxInclusive = fields.valueOr<bool>("taxInc", false);
    purchase.catchWeightByOuter = fields.valueOr<bool>("cwOuter", false);
    purchase.taxAmount = fields.optional<double>("tax");
    purchase.startedAt = fields.valueOr<QString>("startedAt", {});
    purchase.receivedAt = fields.optional<QString>("receivedAt");
    // A missing "lines", or one that is not a list, gives a delivery without lines, and entries
    // that are not objects are skipped. The random source is passed on for lines stored without an
    // id.
    for (const QJsonValue& line : json.value("lines").toArray())
        if (line.isObject())
            purchase.lines.append(PurchaseLine::fromJson(line.toObject(), random));
    purchase.note = fields.optional<QString>("note");
    return purchase;
}

QString Purchase::toString() const
{
    // The total shown is goods ex tax, without freight, other charges or tax.
    return QStringLiteral("Purchase(id: %1, status: %2, lines: %3, total: %4)")
        .arg(id, dbName(status), QString::number(lines.size()), QString::number(total()));
}

}  // namespace brelvo

#pragma once

// The stock item: one thing a shop counts, shared by every site of the account, with its outers,
// supplier codes and each site's settings and batches; and the units its quantities are counted
// and shown in. Every quantity is a number of the item's base unit.

#include "base/random_source.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brelvo {

// What an item is counted in.
enum class BaseUnit { each, g, ml };
// What a quantity is shown in; kilograms and litres are thousands of the base unit.
enum class DisplayUnit { each, g, kg, ml, l };

QString dbName(BaseUnit unit);
QString label(BaseUnit unit);
QString dbName(DisplayUnit unit);
QString label(DisplayUnit unit);  // the litre's is "L"

namespace BaseUnits {
// Letter case ignored; none for none or unknown text.
std::optional<BaseUnit> fromDbName(const std::optional<QString>& text);
}  // namespace BaseUnits

namespace DisplayUnits {
std::optional<DisplayUnit> fromDbName(const std::optional<QString>& text);
BaseUnit base(DisplayUnit unit);
double factor(DisplayUnit unit);  // base units per display unit
DisplayUnit of(BaseUnit unit);    // how a base unit shows without a display unit
}  // namespace DisplayUnits

// A unit a recipe quantity may be typed in.
struct EntryUnit {
    QString label;
    BaseUnit base = BaseUnit::each;
    double factor = 1;  // base units per entry unit

    bool operator==(const EntryUnit&) const = default;
};

namespace Units {
// A quantity in base units as text: three decimals at most, without trailing zeros, then a
// blank and the unit; the number alone for counted items ("3", "1.5 kg", "2.5 L").
QString format(BaseUnit base, double quantity, std::optional<DisplayUnit> display = std::nullopt);
// The typed recipe units of a base unit, in a fixed order.
QList<EntryUnit> entryUnitsFor(BaseUnit base);
}  // namespace Units

// A batch code and a best-before date, shared by batches, movements and delivery lines.
struct StockLot {
    std::optional<QString> code{};
    std::optional<QString> expiry{};  // ISO-8601 date

    bool isEmpty() const;
    std::optional<QDate> expiryDate() const;

    QJsonObject toJson() const;  // "code", "exp", each only when set
    static StockLot fromJson(const QJsonObject& json);

    bool operator==(const StockLot&) const = default;
};

// An outer: a case, a bag, a box of the item.
struct StockPack {
    QString name{};
    double qtyBase = 0;
    std::optional<QString> barcode{};
    bool defaultBuy = false;
    std::optional<double> lastCost{};  // the last price paid for one pack

    // `name` and `barcode` stay.
    StockPack copyWith(std::optional<double> qtyBase = {}, std::optional<bool> defaultBuy = {},
                       std::function<std::optional<double>()> lastCost = {}) const;

    QJsonObject toJson() const;
    static StockPack fromJson(const QJsonObject& json);

    bool operator==(const StockPack&) const = default;
};

// A supplier's code for the item.
struct SupplierItem {
    QString supplierId{};
    std::optional<QString> supplierSku{};
    std::optional<QString> packName{};  // the pack last received from that supplier

    SupplierItem copyWith(std::function<std::optional<QString>()> supplierSku = {},
                          std::function<std::optional<QString>()> packName = {}) const;

    QJsonObject toJson() const;
    static SupplierItem fromJson(const QJsonObject& json);

    bool operator==(const SupplierItem&) const = default;
};

// Stock of one batch on one site's shelf.
struct StockBatch {
    QString id{};
    StockLot lot{};
    double qtyBase = 0;
    std::optional<QString> receiptId{};  // the delivery that brought it in

    // Draws an 8-character id when none is given.
    static StockBatch create(std::optional<QString> id, StockLot lot, double qtyBase,
                             std::optional<QString> receiptId = std::nullopt,
                             RandomSource& random = RandomSource::secure());

    QJsonObject toJson() const;
    // A stored batch without an id gets a fresh one on every read.
    static StockBatch fromJson(const QJsonObject& json, RandomSource& random = RandomSource::secure());

    bool operator==(const StockBatch&) const = default;
};

// One site's settings of one item. A site without settings neither tracks nor has archived it.
struct StockSiteSettings {
    bool track = false;
    std::optional<QString> location{};
    std::optional<double> reorderPoint{};  // at or below it, stock is low
    // Carried unchanged; only re-basing clears them.
    std::optional<double> orderUpTo{};
    std::optional<double> capacity{};
    bool archived = false;
    QList<StockBatch> batches{};

    struct Changes {
        std::optional<bool> track{};
        std::function<std::optional<QString>()> location{};
        std::function<std::optional<double>()> reorderPoint{};
        std::function<std::optional<double>()> orderUpTo{};
        std::function<std::optional<double>()> capacity{};
        std::optional<bool> archived{};
        std::optional<QList<StockBatch>> batches{};
    };
    StockSiteSettings copyWith(const Changes& changes) const;

    QJsonObject toJson() const;
    static StockSiteSettings fromJson(const QJsonObject& json, RandomSource& random = RandomSource::secure());

    bool operator==(const StockSiteSettings&) const = default;
};

// A stock item, one record for the whole account.
struct StockItem {
    QString id{};
    QString name{};
    BaseUnit baseUnit = BaseUnit::each;
    QList<StockPack> packs{};
    std::optional<DisplayUnit> displayUnit{};  // none: shown in the base unit
    std::optional<QString> category{};
    QMap<QString, StockSiteSettings> siteSettings{};  // by site id
    QList<SupplierItem> supplierItems{};              // at most one per supplier
    std::optional<double> typedCost{};                // per base unit, as typed
    QStringList barcodes{};                           // of the single unit; packs carry their own
    std::optional<QString> lastEdit{};                // the stamp the cloud write sets
    std::optional<double> taxRate{};                  // percent; none: the default rate
    std::optional<int> shelfLifeDays{};
    // Stored keys this build does not know, written back unchanged.
    QJsonObject otherKeys{};

    // Fields that may be none are given as functions, so that a caller can clear them; `id`
    // never changes.
    struct Changes {
        std::optional<QString> name{};
        std::optional<BaseUnit> baseUnit{};
        std::optional<QList<StockPack>> packs{};
        std::function<std::optional<DisplayUnit>()> displayUnit{};
        std::function<std::optional<QString>()> category{};
        std::optional<QMap<QString, StockSiteSettings>> siteSettings{};
        std::optional<QList<SupplierItem>> supplierItems{};
        std::function<std::optional<double>()> typedCost{};
        std::optional<QStringList> barcodes{};
        std::function<std::optional<QString>()> lastEdit{};
        std::function<std::optional<double>()> taxRate{};
        std::function<std::optional<int>()> shelfLifeDays{};
    };
    StockItem copyWith(const Changes& changes) const;

    const StockSiteSettings* settingsFor(const QString& siteId) const;
    StockItem withSiteSettings(const QString& siteId, const StockSiteSettings& settings) const;
    bool trackedAt(const QString& siteId) const;
    bool archivedAt(const QString& siteId) const;

    // The pack it is bought in: the first marked so, else the only pack with a cost and a size.
    std::optional<StockPack> buyPack() const;
    // Per base unit: the typed cost, else the buy pack's last cost over its size.
    std::optional<double> unitCost() const;
    // Re-based to another unit: pack sizes, costs and per-site levels no longer mean anything.
    StockItem countedIn(BaseUnit unit) const;

    // Compared in lower case, untrimmed.
    std::optional<StockPack> packForBarcode(const QString& code) const;
    const SupplierItem* supplierItemFor(const std::optional<QString>& supplierId) const;
    bool hasSupplierCode(const QString& supplierId, const QString& code) const;
    // The other suppliers' entries in their order, then this one.
    StockItem withSupplierItem(const SupplierItem& entry) const;

    QJsonObject toJson() const;
    // Tolerant: missing or unreadable keys take their defaults.
    static StockItem fromJson(const QJsonObject& json, RandomSource& random = RandomSource::secure());

    bool operator==(const StockItem&) const = default;
};

}  // namespace brelvo

#pragma once

// A delivery: what a shop receives from a supplier in one go, its lines, the invoice as printed,
// freight and other charges, and the sums every other part reads (goods ex tax, tax, what the
// invoice should show and how far it is off).

#include "base/clock.h"
#include "base/random_source.h"
#include "features/inventory/model/stock_item.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brelvo {

// The system sets only `receiving` (a new delivery) and `received` (posted); any other status
// read from a record counts as open.
enum class PurchaseStatus { draft, sent, receiving, received, closed, cancelled };

QString dbName(PurchaseStatus status);
namespace PurchaseStatuses {
// Letter case ignored; none for none or unknown text.
std::optional<PurchaseStatus> fromDbName(const std::optional<QString>& text);
}  // namespace PurchaseStatuses

// One received item; quantities in the item's base unit, costs in the delivery's price basis.
struct PurchaseLine {
    QString id{};
    QString itemId{};
    double qtyBase = 0;
    std::optional<double> packQty{};
    std::optional<QString> packName{};
    std::optional<double> packCost{};
    std::optional<double> unitCost{};
    std::optional<double> wasCost{};  // the item's cost per base unit ex tax when the line was entered
    double taxRate = 0;               // percent
    bool pricedByOuter = false;
    std::optional<StockLot> lot{};
    std::optional<QString> supplierSku{};
    // Its movement is recorded: the line stays as it is, so a post repeated books it once.
    bool posted = false;

    // Draws an 8-character id when none is given.
    static PurchaseLine create(QString itemId, double qtyBase, std::optional<double> unitCost,
                               std::optional<double> wasCost, double taxRate, std::optional<QString> id = std::nullopt,
                               RandomSource& random = RandomSource::secure());

    PurchaseLine copyWith(std::function<std::optional<double>()> wasCost) const;

    QJsonObject toJson() const;
    // A stored line without an id gets a fresh one on every read.
    static PurchaseLine fromJson(const QJsonObject& json, RandomSource& random = RandomSource::secure());
    QString toString() const;

    bool operator==(const PurchaseLine&) const = default;
};

struct Purchase {
    QString id{};
    QString siteId{};
    PurchaseStatus status = PurchaseStatus::receiving;
    std::optional<QString> supplierId{};
    std::optional<QString> supplier{};       // the name as shown or typed
    std::optional<QString> checkEntryId{};   // the receiving check filed for it
    std::optional<QString> invoiceNumber{};
    std::optional<QString> invoiceDate{};
    std::optional<double> invoiceTotal{};
    std::optional<double> freight{};         // in the delivery's price basis
    std::optional<QString> freightNote{};
    std::optional<double> otherCharges{};
    bool taxInclusive = false;               // line, pack, freight and other costs include tax
    bool catchWeightByOuter = false;
    std::optional<double> taxAmount{};       // as printed; replaces the computed tax
    QString startedAt{};                     // ISO-8601 in UTC
    std::optional<QString> receivedAt{};
    QList<PurchaseLine> lines{};
    std::optional<QString> note{};

    // A new delivery of the site: a time-ordered id, started now (UTC), status `receiving`.
    static Purchase start(QString siteId, std::optional<QString> supplierId, std::optional<QString> supplier,
                          const Clock& clock, RandomSource& random = RandomSource::secure());

    // Fields that may be cleared are given as functions of the new value; `id`, `siteId`,
    // `supplierId`, `supplier` and `startedAt` never change.
    struct Changes {
        std::optional<PurchaseStatus> status{};
        std::optional<bool> taxInclusive{};
        std::optional<bool> catchWeightByOuter{};
        std::optional<QList<PurchaseLine>> lines{};
        std::function<std::optional<QString>()> checkEntryId{};
        std::function<std::optional<QString>()> invoiceNumber{};
        std::function<std::optional<QString>()> invoiceDate{};
        std::function<std::optional<double>()> invoiceTotal{};
        std::function<std::optional<double>()> freight{};
        std::function<std::optional<QString>()> freightNote{};
        std::function<std::optional<double>()> otherCharges{};
        std::function<std::optional<double>()> taxAmount{};
        std::function<std::optional<QString>()> receivedAt{};
        std::function<std::optional<QString>()> note{};
    };
    Purchase copyWith(const Changes& changes) const;

    // The line of the same id replaced in its place, else appended.
    Purchase withLine(const PurchaseLine& line) const;
    Purchase withoutLine(const QString& lineId) const;
    // This copy with `stored`'s posted lines kept as they were stored: a copy read before a post
    // neither drops nor changes a line whose stock is booked.
    Purchase keepingPosted(const Purchase& stored) const;
    bool hasPostedLines() const;

    // "PURCHASE#" + id.
    QString sk() const;
    bool isReceived() const { return status == PurchaseStatus::received; }

    // A line's cost per base unit without tax; 0 without a cost.
    double exTaxUnitCost(const PurchaseLine& line) const;
    // Goods ex tax.
    double total() const;
    // "id:" + supplier id, else "name:" + the supplier name key; none without either.
    std::optional<QString> supplierKey() const;
    // How far the line's cost moved from its was-cost (0.25 for a quarter up); none without both
    // or with a was-cost of 0 or less.
    std::optional<double> costChangeFractionOf(const PurchaseLine& line) const;
    // `defaultRate` is the shop's default tax rate, the rate of freight and other charges.
    double taxComputed(double defaultRate) const;
    double tax(double defaultRate) const;
    double expectedTotal(double defaultRate) const;
    // What the delivery adds up to over the printed total; exactly 0 within half a cent; none
    // without a printed total.
    std::optional<double> invoiceVariance(double defaultRate) const;

    QJsonObject toJson() const;
    static Purchase fromJson(const QJsonObject& json, RandomSource& random = RandomSource::secure());
    QString toString() const;

    bool operator==(const Purchase&) const = default;
};

}  // namespace brelvo

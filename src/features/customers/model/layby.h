#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

enum class LaybyEventType { create, deposit, payment, complete, cancel, refund };

// One line of a layby's snapshot of its order.
struct LaybyItem {
    QString name{};
    int qty = 0;
    double price = 0;   // per unit

    bool operator==(const LaybyItem&) const = default;
};

// Goods set aside for a customer who pays them off over time. So far only what a receipt
// prints of it.
struct Layby {
    QString id{};
    QString customerName{};
    QList<LaybyItem> items{};
    double totalAmount = 0;
    double amountPaid = 0;

    // Total less paid, to cents; below zero when overpaid.
    double amountRemaining() const;
    // The printed reference: the id up to its first "#".
    static QString referenceFor(const QString& id);

    bool operator==(const Layby&) const = default;
};

// One entry of a layby's ledger.
struct LaybyTransaction {
    LaybyEventType type = LaybyEventType::create;
    std::optional<double> amount{};
    double balanceAfter = 0;

    bool operator==(const LaybyTransaction&) const = default;
};

}  // namespace brelvo

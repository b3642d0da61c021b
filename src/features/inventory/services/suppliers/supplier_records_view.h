#pragma once

// What a supplier's page says about their records: the receiving checks that name them, what
// they supply and their deliveries here, each a spinner while its list loads, then a note, its
// lines or both.

#include "features/food_safety/model/form_entry.h"
#include "features/inventory/model/purchase.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/supplier.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace brelvo {

struct SupplierRecordLine {
    QString key;
    QString title;
    QString subtitle;
    QString figure;  // at the right; empty: none

    bool operator==(const SupplierRecordLine&) const = default;
};

struct SupplierRecordBlock {
    bool loading = false;
    std::optional<QString> note;
    QList<SupplierRecordLine> lines;

    bool operator==(const SupplierRecordBlock&) const = default;
};

struct SupplierRecordsInputs {
    Supplier supplier;
    const QList<FormEntry>* checks = nullptr;    // none while loading
    const QList<Purchase>* purchases = nullptr;  // none while loading
    const QList<StockItem>* items = nullptr;     // none while loading: what they supply goes by deliveries
    QTimeZone zone;
    std::function<QString(double)> money;
};

struct SupplierRecordsView {
    SupplierRecordBlock checks;
    SupplierRecordBlock supplies;
    SupplierRecordBlock deliveries;
};

// At most the latest 10 checks and 10 deliveries; what they supply by name, ignoring case.
SupplierRecordsView supplierRecordsOf(const SupplierRecordsInputs& inputs);

}  // namespace brelvo

#pragma once

// The card over the supplier list that counts the supplier names typed on receiving checks that
// no listed supplier answers to; it takes no room while there are none.

#include "base/di/provider_consumer.h"
#include "features/food_safety/services/supplier_checks.h"
#include "features/inventory/model/supplier.h"

#include <QWidget>

#include <functional>

namespace brelvo {

class StockRowList;

// "Your receiving checks name 1 supplier that is not on this list", or none when every group
// looks like a note.
std::optional<QString> supplierTidyTitle(const QList<NameGroup>& groups);

class SupplierTidyCard : public QWidget {
    Q_OBJECT
public:
    // `open` is given every group, note-like ones too, when the card is tapped.
    SupplierTidyCard(ProviderContainer& container, std::function<void(const QList<NameGroup>&)> open,
                     QWidget* parent = nullptr);

    // The account's whole supplier list, archived ones included.
    void setSuppliers(const QList<Supplier>& suppliers);
    const QList<NameGroup>& groups() const { return m_groups; }
    StockRowList* row() const { return m_row; }

private:
    void redraw();

    ProviderContainer& m_container;
    std::function<void(const QList<NameGroup>&)> m_open;
    QList<Supplier> m_suppliers;
    QList<NameGroup> m_groups;
    StockRowList* m_row = nullptr;
    ProviderConsumer m_consumer;
};

}  // namespace brelvo

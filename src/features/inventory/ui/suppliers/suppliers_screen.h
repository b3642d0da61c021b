#pragma once

// The account's suppliers, for the stock side and the food-safety side alike: the ones in use,
// those no longer used out of the way, and a way into each supplier's page.

#include "base/di/provider_consumer.h"
#include "features/inventory/model/supplier.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace brelvo {

class StockRowList;
class SupplierTidyCard;
struct StockRowLook;
template <typename T>
class AsyncDataView;

// One supplier's row; the certificate state only when `anyDocuments` (some supplier of the list
// holds a document).
StockRowLook supplierRow(const Supplier& supplier, bool anyDocuments, const QDateTime& now);

// The loaded list: the tidy card, the suppliers in use, then those no longer used behind a button.
class SuppliersListBody : public QWidget {
    Q_OBJECT
public:
    SuppliersListBody(ProviderContainer& container, std::function<void(const QString&)> open, QWidget* parent = nullptr);

    void setData(const QList<Supplier>& suppliers);
    StockRowList* active() const { return m_active; }
    StockRowList* archived() const { return m_archived; }
    QPushButton* showArchivedButton() const { return m_showArchived; }
    QLabel* emptyNote() const { return m_empty; }
    QWidget* tidySlot() const { return m_tidySlot; }
    SupplierTidyCard* tidyCard() const { return m_tidyCard; }

private:
    void redraw();

    ProviderContainer& m_container;
    QList<Supplier> m_suppliers;
    bool m_showingArchived = false;
    QWidget* m_tidySlot = nullptr;
    SupplierTidyCard* m_tidyCard = nullptr;
    StockRowList* m_active = nullptr;
    StockRowList* m_archived = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_showArchived = nullptr;
};

class SuppliersScreen : public QWidget {
    Q_OBJECT
public:
    // `foodSafety`: the food-safety list, whose rows open the food-safety supplier page.
    SuppliersScreen(ProviderContainer& container, bool foodSafety, std::function<QWidget*(QWidget*)> leading,
                    QWidget* parent = nullptr);

    bool foodSafety() const { return m_foodSafety; }
    SuppliersListBody* body() const;
    QLabel* failure() const { return m_failure; }
    // Opens the supplier page of `id`; "new" opens an empty one.
    void open(const QString& id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ProviderContainer& m_container;
    bool m_foodSafety;
    AsyncDataView<QList<Supplier>>* m_view = nullptr;
    QPointer<QLabel> m_failure;
    QWidget* m_fab = nullptr;
    ProviderConsumer m_consumer;
};

}  // namespace brelvo

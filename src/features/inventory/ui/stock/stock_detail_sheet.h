#pragma once

// The sheet in which a manager looks at one stock item and edits it: its figures at the current
// site, its name, category, units, cost, storage location, warn-at level, shelf life and outers,
// the products whose recipes use it, and the ways on to wastage and the cost what-if. The stock
// list opens it and carries out what it asks for when it closes.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/inventory/model/supplier.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_summary.h"
#include "features/inventory/ui/widgets/cost_inputs.h"
#include "features/products/model/product.h"

#include <QHash>
#include <QStringList>
#include <QTimeZone>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class PrimaryButton;
class ProviderContainer;
class StockMoney;

enum class StockDetailAction { wastage, adjust, product, whatif };

struct StockDetailResult {
    StockDetailAction action;
    std::optional<QString> productId{};  // with `product` only
    bool operator==(const StockDetailResult&) const = default;
};

struct StockDetailInputs {
    StockItem item;
    QList<Product> products;
    std::optional<StockSummary> summary;
    QString siteId;
    QStringList categoryOptions;
    QStringList locationOptions;
};

// One line of the figures: a muted label and a bold value.
struct StockFigure {
    QString label;
    QString value;
    bool operator==(const StockFigure&) const = default;
};
// "On hand", "Days left", "Avg cost" and "Last count" of a tracked item; the last count's time
// is shown in `zone`.
QList<StockFigure> stockDetailFigures(const StockItem& item, const std::optional<StockSummary>& summary,
                                      const StockMoney& money, const QTimeZone& zone);

// Why "Counted in" cannot change: stock on hand here (also below 0) or at another shop of the
// account, a recipe measuring in it, or the other shops' stock not read yet.
enum class StockUnitLock { onHand, elsewhere, recipe, unchecked };
// `acrossSites` is every shop's on hand of the item, none until it has been read.
std::optional<StockUnitLock> stockUnitLock(const StockItem& item, const std::optional<StockSummary>& summary,
                                           const QList<Product>& products,
                                           const std::optional<QHash<QString, double>>& acrossSites);
// The product that sells the item as it comes: its id is the item's, its one recipe line the item.
std::optional<Product> selfProductOf(const StockItem& item, const QList<Product>& products);
// The first product with a variant of the item's id: the item is one of its sizes.
std::optional<Product> sizeProductOf(const StockItem& item, const QList<Product>& products);

class StockDetailSheet : public QWidget {
    Q_OBJECT
public:
    // `leave` is called once with the result the sheet closes with: none for a plain close.
    StockDetailSheet(ProviderContainer& container, StockDetailInputs inputs,
                     std::function<void(std::optional<StockDetailResult>)> leave, QWidget* parent = nullptr);

    const StockItem& item() const { return m_item; }
    QLabel* heading() const { return m_heading; }
    QList<StockFigure> figures() const;
    bool edited() const { return m_edited; }
    bool saving() const { return m_saving; }
    const QList<StockPack>& otherPacks() const { return m_otherPacks; }
    const QList<int>& packIds() const { return m_packIds; }
    const PackCost& cost() const { return m_cost; }
    std::optional<double> warnAt() const { return m_warnAt; }

    const QList<StockBatch>& batches() const { return m_batches; }
    const QList<SupplierItem>& supplierItems() const { return m_supplierItems; }
    // The suppliers the add menu offers: listed, not archived, not on the item yet.
    QList<Supplier> addableSuppliers() const;

    // A change of unit asks, when there are outers, whether to clear their sizes.
    void setCountedIn(BaseUnit unit);
    void setShownAs(std::optional<DisplayUnit> unit);
    void addOuter();
    void removeOuter(int index);
    void openBatches();
    // Opens the batch dialog; a batch saved there is added, or replaces the one of its id.
    void editBatch(std::optional<StockBatch> batch);
    void removeBatch(const QString& id);
    void addSupplier(const QString& supplierId);
    void removeSupplier(const QString& supplierId);

    // Asks to go when there are unsaved edits; goes without a result for a close, else with it.
    void leaveWith(std::optional<StockDetailResult> result);
    // Validates and saves; true when saved.
    QCoro::Task<bool> persist();
    // Saves, then closes when saved.
    void save();

private:
    void setupHeading(QVBoxLayout* column);
    void setupIdentity(QVBoxLayout* column, const std::optional<Product>& self, const std::optional<Product>& sized);
    void setupKeeping(QVBoxLayout* column);
    void setupSuppliers(QVBoxLayout* column);
    void setupActions(QVBoxLayout* column);
    void setupUses(QVBoxLayout* column);
    void touch() { m_edited = true; }
    // A batch's row as it shows; a row whose look is unchanged stays.
    struct BatchLook {
        QString id;
        QString name;
        QString subtitle;
        bool overdue = false;
        bool operator==(const BatchLook&) const = default;
    };
    // A supplier's row, and the button that offers those not yet added.
    struct SupplierLook {
        QString id;
        QString name;
        QString packName;
        bool operator==(const SupplierLook&) const = default;
    };
    struct SupplierOffer {
        QString key = QStringLiteral("add");
        QList<std::pair<QString, QString>> suppliers;  // id, name
        bool operator==(const SupplierOffer&) const = default;
    };
    void buildUnits();
    QWidget* unitPickers(std::optional<StockUnitLock> lock);
    QWidget* batchRow(const BatchLook& look);
    QWidget* supplierRow(const SupplierLook& look);
    QPushButton* supplierAddButton(const SupplierOffer& offer);
    void buildCost();
    void buildWarnAt();
    void buildShelfLife();
    void buildPacks();
    void buildBatches();
    void buildSuppliers();
    QCoro::Task<void> askClearOuters();
    QCoro::Task<void> runEditBatch(std::optional<StockBatch> batch);
    void redrawSaving();
    QCoro::Task<void> runLeave(std::optional<StockDetailResult> result);
    QCoro::Task<void> runSave();
    QCoro::Task<void> runSellOuter(StockPack outer);
    StockMoney money() const;

    ProviderContainer& m_container;
    StockDetailInputs m_inputs;
    std::function<void(std::optional<StockDetailResult>)> m_leave;
    StockItem m_item;  // the working copy: name and units at once, the rest when saved
    std::optional<QString> m_category;
    std::optional<QString> m_location;
    std::optional<double> m_warnAt;
    QList<StockBatch> m_batches;
    bool m_batchesOpen = false;
    QList<SupplierItem> m_supplierItems;
    QHash<QString, QString> m_skuTexts;  // the code typed per supplier id
    QList<Supplier> m_suppliers;         // the account's, as last read
    bool m_shelfLifeOpen = false;
    std::optional<StockPack> m_buyPackAtOpen;
    QList<StockPack> m_otherPacks;
    QList<int> m_packIds;  // one stable number per outer row, for its key
    int m_nextPackId = 0;
    std::optional<StockPack> m_costStartPack;
    std::optional<double> m_costStartUnit;
    PackCost m_cost;
    bool m_saving = false;
    bool m_edited = false;
    bool m_left = false;
    std::optional<QHash<QString, double>> m_acrossSites;  // every shop's on hand, once read

    QLabel* m_heading = nullptr;
    QLineEdit* m_name = nullptr;
    // Each section's widget by what it was made for: another unit, lock or pack makes it again.
    QWidget* m_unitsHost = nullptr;
    std::unique_ptr<KeyedWidgets<QWidget>> m_unitsShown;
    QWidget* m_costHost = nullptr;
    std::unique_ptr<KeyedWidgets<QWidget>> m_costShown;
    QWidget* m_warnAtHost = nullptr;
    std::unique_ptr<KeyedWidgets<QWidget>> m_warnAtShown;
    QWidget* m_shelfLifeHost = nullptr;
    QWidget* m_shelfLifeClosed = nullptr;
    QLineEdit* m_shelfLife = nullptr;
    QVBoxLayout* m_packRows = nullptr;
    std::unique_ptr<KeyedWidgets<QWidget>> m_packs;
    int m_packsCleared = 0;   // a clear of the outers' sizes makes their rows again
    QWidget* m_batchesHost = nullptr;
    QWidget* m_batchesClosed = nullptr;
    QWidget* m_batchesBlock = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, BatchLook>> m_batchRows;
    QWidget* m_suppliersBlock = nullptr;
    QLabel* m_suppliersTitle = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, SupplierLook>> m_supplierRows;
    QVBoxLayout* m_supplierAddLine = nullptr;
    std::unique_ptr<KeyedLooks<QPushButton, SupplierOffer>> m_supplierAdd;
    ProviderConsumer m_consumer;
    PrimaryButton* m_saveButton = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// Opens the sheet over `screen`'s window; completes with its result once it has closed. A tap
// beside it asks to leave, as the close button does.
QCoro::Task<std::optional<StockDetailResult>> showStockDetailSheet(ProviderContainer& container, QWidget* screen,
                                                                   StockDetailInputs inputs);

}  // namespace brelvo

#pragma once

// The sheet in which a manager looks at one stock item and edits it: its figures at the current
// site, its name, category, units, cost, storage location, warn-at level, shelf life and outers,
// the products whose recipes use it, and the ways on to wastage and the cost what-if. The stock
// list opens it and carries out what it asks for when it closes.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/inventory/services/stock/stock_detail_controller.h"
#include "features/inventory/ui/widgets/cost_inputs.h"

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

// The sheet draws what its controller's view says and carries out the asks of its port: the
// dialogs, the snack bars and the close.
class StockDetailSheet : public QWidget, private StockDetailScreenPort {
    Q_OBJECT
public:
    // `leave` is called once with the result the sheet closes with: none for a plain close.
    StockDetailSheet(ProviderContainer& container, StockDetailInputs inputs,
                     std::function<void(std::optional<StockDetailResult>)> leave, QWidget* parent = nullptr);

    const StockItem& item() const { return m_controller.draft().item; }
    QLabel* heading() const { return m_heading; }
    QList<StockFigure> figures() const { return m_controller.view().figures; }
    bool edited() const { return m_controller.edited(); }
    bool saving() const { return m_controller.saving(); }
    const QList<StockPack>& otherPacks() const { return m_controller.draft().otherPacks; }
    const QList<int>& packIds() const { return m_controller.draft().packIds; }
    PackCost cost() const { return {m_controller.draft().costPack, m_controller.draft().unitCost}; }
    std::optional<double> warnAt() const { return m_controller.draft().warnAt; }

    const QList<StockBatch>& batches() const { return m_controller.draft().batches; }
    const QList<SupplierItem>& supplierItems() const { return m_controller.draft().supplierItems; }
    // The suppliers the add menu offers: listed, not archived, not on the item yet.
    QList<Supplier> addableSuppliers() const
    {
        return brelvo::addableSuppliers(m_controller.reads().suppliers, m_controller.draft().supplierItems);
    }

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
    void setupHeading(QVBoxLayout* column, const StockDetailView& view);
    void setupIdentity(QVBoxLayout* column, const StockDetailView& view);
    void setupKeeping(QVBoxLayout* column);
    void setupSuppliers(QVBoxLayout* column);
    void setupActions(QVBoxLayout* column);
    void setupUses(QVBoxLayout* column, const StockDetailView& view);
    // The button that offers the suppliers not yet added.
    struct SupplierOffer {
        QString key = QStringLiteral("add");
        QList<std::pair<QString, QString>> suppliers;  // id, name
        bool operator==(const SupplierOffer&) const = default;
    };
    QWidget* ownerPanel(const QString& key, const StockDetailOwner& owner, const QList<QWidget*>& lines);
    void buildUnits();
    QWidget* unitPickers(const StockDetailView& view);
    QWidget* batchRow(const StockBatchLook& look);
    QWidget* supplierRow(const StockSupplierLook& look);
    QPushButton* supplierAddButton(const SupplierOffer& offer);
    void buildCost();
    void buildWarnAt();
    void buildShelfLife();
    void buildPacks();
    void buildBatches();
    void buildSuppliers();
    QCoro::Task<void> askClearOuters();
    QCoro::Task<void> runEditBatch(std::optional<StockBatch> batch);

    void savingChanged() override;
    void refuse(const QString& sentence, StockDetailRefusal tone) override;
    void showSaveFailure(std::exception_ptr failure) override;
    QCoro::Task<bool> askDiscard(const QString& itemName) override;
    void leave(std::optional<StockDetailResult> result) override;

    ProviderContainer& m_container;
    StockDetailController m_controller;
    std::function<void(std::optional<StockDetailResult>)> m_leave;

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
    bool m_batchesOpen = false;
    QWidget* m_batchesHost = nullptr;
    QWidget* m_batchesClosed = nullptr;
    QWidget* m_batchesBlock = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, StockBatchLook>> m_batchRows;
    QWidget* m_suppliersBlock = nullptr;
    QLabel* m_suppliersTitle = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, StockSupplierLook>> m_supplierRows;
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

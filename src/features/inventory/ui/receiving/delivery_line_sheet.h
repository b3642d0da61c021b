#pragma once

// The sheet in which staff say how much of one stock item came on a delivery and what it cost,
// in its base unit, display unit or an outer, with catch weight for weighed outers, the cost per
// base unit on and off tax and a warning when the cost moved. It hands back one new delivery
// line; the only thing it stores is the item's tax rate, and only when asked to.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "features/inventory/model/purchase.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/ui/widgets/stock_inputs.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brelvo {

class CurrencyFormatter;

struct DeliveryLineInputs {
    StockItem item;
    std::optional<StockPack> pack;  // the outer whose barcode was scanned
    Purchase purchase;
};

// What the sheet works out from what is typed; no widgets, so every sum can be checked alone.
class DeliveryLineDraft {
public:
    // `defaultRate`: the site's, used when the item has no rate of its own.
    DeliveryLineDraft(DeliveryLineInputs inputs, double defaultRate);

    const DeliveryLineInputs& inputs() const { return m_inputs; }
    const QList<QuantityUnit>& options() const { return m_options; }
    int selected() const { return m_selected; }
    const QuantityUnit& option() const { return m_options[m_selected]; }
    bool byOuter() const { return option().pack.has_value(); }

    QString qtyText;
    QString costText;
    QString actualText;
    bool pricedByOuter = false;
    double taxRate = 0;
    std::optional<double> previousUnitCost;

    // The starting cost text of an option.
    QString prefillCost(int index) const;
    // Converts the typed quantity and cost to the new unit and empties the actual weight.
    void changeUnit(int index);

    bool catchWeightApplies() const;
    std::optional<double> qtyBase() const;
    std::optional<double> unitCost() const;
    std::optional<QString> derivedCost() const;
    std::optional<QString> catchWeightWorking(const CurrencyFormatter& money) const;
    std::optional<QString> costCheck(double tolerancePct) const;
    // The docket basis of the item's own cost per base unit, for a line typed without one.
    std::optional<double> lastKnownCost() const;

    // The new line; `unitCost` given when the last known cost was accepted.
    PurchaseLine line(QString id, std::optional<double> acceptedUnitCost, const QString& batch,
                      const std::optional<QDate>& bestBefore, const QString& supplierSku) const;

    double displayFactor() const;
    QString displayLabel() const;

private:
    std::optional<double> docketBasis(std::optional<double> exTax) const;
    QString costTextFor(int index, double cost) const;

    DeliveryLineInputs m_inputs;
    QList<QuantityUnit> m_options;
    int m_selected = 0;
};

class DeliveryLineSheet : public QWidget {
    Q_OBJECT
public:
    DeliveryLineSheet(ProviderContainer& container, DeliveryLineInputs inputs,
                      std::function<void(const PurchaseLine&)> onSave, QWidget* parent = nullptr);

    DeliveryLineDraft& draft() { return m_draft; }
    QLineEdit* quantityBox() const { return m_qty; }
    QComboBox* unitBox() const { return m_unit; }
    QLineEdit* costBox() const { return m_cost; }
    QLineEdit* actualBox() const { return m_actual; }
    QLineEdit* rateBox() const { return m_rate; }
    QCheckBox* rememberBox() const { return m_remember; }
    QLabel* costLine() const { return m_costLine; }
    QLabel* costCheckLine() const { return m_costCheck; }
    QLabel* workingLine() const { return m_working; }
    QLineEdit* skuBox() const { return m_sku; }
    void chooseUnit(int index);
    void setPricedByOuter(bool byOuter);
    // "Save": nothing without a positive quantity; a missing cost asks first.
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    void setupTitle(QVBoxLayout* column);
    void setupQuantity(QVBoxLayout* column);
    void setupCost(QVBoxLayout* column);
    void setupTaxAndCode(QVBoxLayout* column);
    void setupBatchAndSave(QVBoxLayout* column);
    void connectFields();
    // The site's tax label and cost tolerance, read again when the site record changes.
    void takeSite();
    QCoro::Task<void> runSave();

    ProviderContainer& m_container;
    DeliveryLineDraft m_draft;
    std::function<void(const PurchaseLine&)> m_onSave;
    QString m_taxLabel;
    double m_tolerance = 5;
    QLabel* m_costTax = nullptr;
    QLabel* m_rateLabel = nullptr;
    QLineEdit* m_qty = nullptr;
    QComboBox* m_unit = nullptr;
    QWidget* m_actualRow = nullptr;
    QLineEdit* m_actual = nullptr;
    QWidget* m_pricedRow = nullptr;
    QPushButton* m_byWeight = nullptr;
    QPushButton* m_byOuter = nullptr;
    QLabel* m_pricedNote = nullptr;
    QLabel* m_costLabel = nullptr;
    QLineEdit* m_cost = nullptr;
    QLabel* m_working = nullptr;
    QLabel* m_costLine = nullptr;
    QLabel* m_costCheck = nullptr;
    QLineEdit* m_rate = nullptr;
    QCheckBox* m_remember = nullptr;
    QLineEdit* m_sku = nullptr;
    ProviderConsumer m_consumer;
    QWidget* m_batchHolder = nullptr;
    BatchFields* m_batch = nullptr;
    QPushButton* m_batchShow = nullptr;
    QString m_batchCode;
    std::optional<QDate> m_bestBefore;
    bool m_saving = false;
    TaskScope m_tasks;  // last: goes first
};

// Opens the sheet over `screen`'s window; the line, or none when closed otherwise.
QCoro::Task<std::optional<PurchaseLine>> showDeliveryLineSheet(QWidget* screen, ProviderContainer& container,
                                                               DeliveryLineInputs inputs);

}  // namespace brelvo

#pragma once

// The sheet in which staff say how much of one stock item came on a delivery and what it cost,
// in its base unit, display unit or an outer, with catch weight for weighed outers, the cost per
// base unit on and off tax and a warning when the cost moved. It hands back one new delivery
// line; the only thing it stores is the item's tax rate, and only when asked to.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "features/inventory/model/purchase.h"
#include "features/inventory/services/receiving/delivery_line_controller.h"
#include "features/inventory/services/receiving/delivery_line_draft.h"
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

class DeliveryLineSheet : public QWidget, private DeliveryLineScreenPort {
    Q_OBJECT
public:
    DeliveryLineSheet(ProviderContainer& container, DeliveryLineInputs inputs,
                      std::function<void(const PurchaseLine&)> onSave, QWidget* parent = nullptr);

    DeliveryLineDraft& draft() { return m_controller.draft(); }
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
    QCoro::Task<bool> askNoCost(const DeliveryLineNoCostAlert& alert) override;
    DeliveryLineExtras extras() const override;
    void saved(const PurchaseLine& line) override;

    ProviderContainer& m_container;
    DeliveryLineController m_controller;
    std::function<void(const PurchaseLine&)> m_onSave;
    DeliveryLineSite m_site;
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
    TaskScope m_tasks;  // last: goes first
};

// Opens the sheet over `screen`'s window; the line, or none when closed otherwise.
QCoro::Task<std::optional<PurchaseLine>> showDeliveryLineSheet(QWidget* screen, ProviderContainer& container,
                                                               DeliveryLineInputs inputs);

}  // namespace brelvo

#pragma once

// The dialog that logs one act of wastage: a stock item, or a product made in the shop whose
// recipe's ingredients come off the shelf. It only asks and reports; `WastageService` writes.

#include "base/async/task_scope.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_movement.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/products/model/product.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class CurrencyFormatter;
class PrimaryButton;
class ProviderContainer;

// The reasons staff may give, in the order offered.
QList<MovementReason> wastageReasons();

// True when the product is made here from a recipe other than itself: it is wasted in whole
// products and its ingredients come off the shelf.
bool countsMadeThings(const std::optional<Product>& product);

// The cost line under the form: "3 x 2.50 = $7.50", or "2 x Pie x 3.10 = $6.20" for a made
// product. `madeProduct` is the product when it counts made things.
QString wastageEstimate(double quantity, double unitCost, const StockItem& item,
                        const std::optional<Product>& madeProduct, const CurrencyFormatter& money);

class LogWastageDialog : public QDialog {
    Q_OBJECT
public:
    // At least one of the item and the product; the other is looked up when it opens.
    LogWastageDialog(ProviderContainer& container, std::optional<StockItem> item, std::optional<Product> product,
                     QWidget* parent);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QString title() const;
    // "Log wastage": validates, then logs once; a press while saving does nothing.
    void submit();

private:
    QCoro::Task<void> resolve();
    QCoro::Task<void> loadUnitCost();
    QCoro::Task<void> log(StockItem item, double quantity, std::optional<double> amount);
    void showLoading();
    void showNothingToLog();
    void showForm();
    void setByQuantity(bool byQuantity);
    void redrawEstimate();
    void redrawSaving();
    QList<QuantityUnit> units() const;
    void replaceBody(QWidget* body);

    ProviderContainer& m_container;
    std::optional<StockItem> m_item;
    std::optional<Product> m_product;
    bool m_loading = true;
    std::optional<QString> m_resolveError;
    bool m_byQuantity = true;
    std::optional<double> m_quantity;
    MovementReason m_reason = MovementReason::expired;
    bool m_saving = false;
    std::optional<QString> m_wastageId;
    std::optional<double> m_unitCost;

    QVBoxLayout* m_cardLayout = nullptr;
    QWidget* m_body = nullptr;
    QuantityWithUnitField* m_quantityField = nullptr;
    QWidget* m_amountRow = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_amountError = nullptr;
    QComboBox* m_reasonBox = nullptr;
    QLabel* m_estimate = nullptr;
    QPushButton* m_byQuantityButton = nullptr;
    QPushButton* m_byAmountButton = nullptr;
    QPushButton* m_cancel = nullptr;
    PrimaryButton* m_logButton = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// Opens the dialog over `context`'s window; completes when it closes.
QCoro::Task<void> showLogWastageDialog(ProviderContainer& container, QWidget* context, std::optional<StockItem> item,
                                       std::optional<Product> product);

}  // namespace brelvo

#pragma once

// A new stock item that recipes use but nobody buys on its own: its name, category, units, how
// it is bought and what it costs, how much is here now and where it is kept. It creates nothing
// itself; it closes with what was entered once the outer's barcode is known to be free.

#include "base/async/task_scope.h"
#include "common_widgets/keyed_widgets.h"
#include "core/stock_money.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/ui/widgets/cost_inputs.h"

#include <QDialog>
#include <QStringList>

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

struct NewIngredient {
    BaseUnit baseUnit = BaseUnit::each;
    std::optional<QString> category;
    PackCost cost;
    std::optional<DisplayUnit> displayUnit;
    std::optional<QString> location;
    QString name;
    std::optional<double> openingQty;  // in the display unit

    bool operator==(const NewIngredient&) const = default;
};

// The sentence to show when the entry's outer barcode is already on another item, else none.
using IngredientClashCheck = std::function<QCoro::Task<std::optional<QString>>(NewIngredient)>;

class NewIngredientDialog : public QDialog {
    Q_OBJECT
public:
    NewIngredientDialog(ProviderContainer& container, QStringList categories, QStringList locations,
                        IngredientClashCheck clashCheck, std::optional<StockMoney> money, QWidget* parent);

    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* quantityBox() const { return m_qty; }
    QComboBox* shownAsBox() const { return m_shownAs; }
    QLabel* nameError() const { return m_nameError; }
    QLabel* quantitySuffix() const { return m_suffix; }
    bool saving() const { return m_saving; }
    void setBaseUnit(BaseUnit unit);
    void setDisplayUnit(std::optional<DisplayUnit> unit);
    NewIngredient record() const;
    // "Create": refuses a blank name, else checks the barcode and closes with the record.
    void create();
    std::optional<NewIngredient> result() const { return m_result; }

private:
    void setupForm(QVBoxLayout* outer);
    void setupNaming(QVBoxLayout* column);
    void setupOnHand(QVBoxLayout* column);
    void setupActions(QVBoxLayout* outer);
    void setupUnits();
    void showUnits();
    void showCost();
    QCoro::Task<void> runCreate(NewIngredient record);

    ProviderContainer& m_container;
    QStringList m_categories;
    QStringList m_locations;
    IngredientClashCheck m_clashCheck;
    std::optional<StockMoney> m_money;
    BaseUnit m_baseUnit = BaseUnit::each;
    std::optional<DisplayUnit> m_displayUnit;
    std::optional<QString> m_category;
    std::optional<QString> m_location;
    PackCost m_cost;
    bool m_saving = false;
    std::optional<NewIngredient> m_result;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QWidget* m_unitsHost = nullptr;
    QComboBox* m_counted = nullptr;
    QComboBox* m_shownAs = nullptr;
    std::optional<BaseUnit> m_shownAsFor;   // the base unit whose display units the box lists
    QWidget* m_costHost = nullptr;
    std::unique_ptr<KeyedWidgets<QWidget>> m_costField;   // by base unit: a new unit starts it afresh
    QLineEdit* m_qty = nullptr;
    QLabel* m_suffix = nullptr;
    PrimaryButton* m_create = nullptr;
    TaskScope m_tasks;  // last: goes first
};

QCoro::Task<std::optional<NewIngredient>> showNewIngredientDialog(ProviderContainer& container, QWidget* context,
                                                                  QStringList categories, QStringList locations,
                                                                  IngredientClashCheck clashCheck,
                                                                  std::optional<StockMoney> money);

}  // namespace brelvo

#pragma once

// The cost inputs of the stock screens and of the product form's stock dialogs: the gate that
// lets only staff allowed to set costs change them, the entry of what an item costs (by the outer
// it is bought in, or per base unit), and the text form of a unit cost.

#include "base/async/task_scope.h"
#include "core/stock_money.h"
#include "features/inventory/model/entry_units.h"
#include "features/inventory/model/stock_item.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;

// Wraps cost fields made by `builder`, which is told whether they may be edited. Staff who may
// edit costs (or once a manager unlocked it here) get the fields alone; anybody else a lock row
// with "Unlock" above them, disabled. A permission check that fails counts as not allowed. The
// gate stays unlocked until it goes.
class CostGate : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(bool allowed)>;

    CostGate(ProviderContainer& container, Builder builder, QWidget* parent = nullptr);

    bool allowed() const { return m_allowed; }
    QWidget* field() const { return m_field; }
    // What "Unlock" runs: the guarded check, a manager's PIN when the staff member may not.
    QCoro::Task<void> unlock();

private:
    bool checkAllowed() const;
    void rebuild();

    ProviderContainer& m_container;
    Builder m_builder;
    bool m_unlocked = false;
    bool m_allowed = false;
    QWidget* m_lockRow = nullptr;
    QWidget* m_field = nullptr;
    QVBoxLayout* m_column = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// What `PackCostField` reports: the outer the item is bought in (none when the cost is typed per
// unit or the outer is not complete) and the cost of one base unit, both without tax.
struct PackCost {
    std::optional<StockPack> pack;
    std::optional<double> unitCost;

    bool empty() const { return !pack && !unitCost; }
    bool operator==(const PackCost&) const = default;
};

enum class CostEntryMode { pack, perUnit };

struct PackCostFieldInputs {
    BaseUnit baseUnit = BaseUnit::each;
    std::optional<StockMoney> money;  // none: amounts as typed, no tax named
    std::function<void(const PackCost&)> onChanged;
    std::optional<StockPack> pack;        // the current buy outer, for the opening values
    std::optional<double> unitCost;       // the current cost per base unit, without tax
    bool enabled = true;
};

// How an item is bought and what it costs: by an outer (size, unit, price, name, barcode) from
// which the cost of one base unit follows, or per base unit. Reports after every edit; the
// opening values are taken once, so a caller that needs a fresh start makes a new one.
class PackCostField : public QWidget {
    Q_OBJECT
public:
    explicit PackCostField(PackCostFieldInputs inputs, QWidget* parent = nullptr);

    CostEntryMode mode() const { return m_mode; }
    void setMode(CostEntryMode mode);
    PackCost value() const;
    // The outer's default unit: the unit the item is counted in.
    static EntryUnit defaultUnitFor(BaseUnit base);

private:
    StockMoney money() const;
    std::optional<double> quantityBase() const;
    std::optional<double> priceWithoutTax() const;
    QString effectiveName() const;
    void setupModes(QVBoxLayout* column);
    void setupOuterPage(QVBoxLayout* column, const QString& basis, const EntryUnit& start);
    void setupPerUnitPage(QVBoxLayout* column, const QString& basis);
    void fillOpening(const EntryUnit& start);
    void setupEdits();
    void emitValue();
    void redraw();

    PackCostFieldInputs m_inputs;
    QList<EntryUnit> m_units;
    CostEntryMode m_mode = CostEntryMode::pack;
    QPushButton* m_byOuter = nullptr;
    QPushButton* m_perUnitChoice = nullptr;
    QWidget* m_outerPage = nullptr;     // shown by outer
    QWidget* m_perUnitPage = nullptr;   // shown per base unit
    QLineEdit* m_size = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_barcode = nullptr;
    QLineEdit* m_perUnit = nullptr;
    QLabel* m_derived = nullptr;
    QWidget* m_derivedIcon = nullptr;
};

}  // namespace brelvo

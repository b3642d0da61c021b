#pragma once

// The ingredient picker of the product form: search the account's stock items and choose one,
// or make a new one on the spot, which is saved at once (the one write the recipe makes) and
// then chosen.

#include "base/async/task_scope.h"
#include "core/stock_money.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/ui/widgets/cost_inputs.h"

#include <QDialog>
#include <QHash>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;

// Given the proposed name: the stock item made and saved, or none when the user gave up.
using CreateStockItem = std::function<QCoro::Task<std::optional<StockItem>>(QString proposedName)>;

// "Add ingredient": a search over the given items and a tile that makes a new one. Closes with
// the item tapped, or with the one made; a failed make leaves it open as it was.
class StockItemPickerDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 480;

    StockItemPickerDialog(QList<StockItem> items, CreateStockItem create, QWidget* parent);

    const std::optional<StockItem>& picked() const { return m_picked; }
    QLineEdit* search() const { return m_search; }
    // The items shown for the search text, by name in any case.
    QList<StockItem> shown() const;
    // What the first tile does.
    void createNew();
    void pick(const StockItem& item);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupHeader(QVBoxLayout* column);
    void setupSearch(QVBoxLayout* column);
    void setupList(QVBoxLayout* column);
    void redraw();
    QCoro::Task<void> runCreate(QString name);

    QList<StockItem> m_items;
    CreateStockItem m_create;
    std::optional<StockItem> m_picked;
    QFrame* m_card = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_newTile = nullptr;
    QVBoxLayout* m_list = nullptr;
    QLabel* m_none = nullptr;
    QHash<QString, QPushButton*> m_rows;   // by item id: every item has its row, a search hides some
    bool m_creating = false;
    TaskScope m_tasks;  // last: goes first
};

// "New ingredient": name, the unit it is counted in, its cost behind the cost gate, and an
// optional category. Create checks the name and closes with the item built from what was typed;
// nothing is stored here.
class NewStockItemDialog : public QDialog {
    Q_OBJECT
public:
    NewStockItemDialog(ProviderContainer& container, const QString& proposedName, std::optional<StockMoney> money,
                       QWidget* parent);

    const std::optional<StockItem>& result() const { return m_result; }
    QLineEdit* nameBox() const { return m_name; }
    QComboBox* unitBox() const { return m_unit; }
    QLineEdit* categoryBox() const { return m_category; }
    PackCostField* costField() const;
    void setBaseUnit(BaseUnit unit);
    // What Create does: the name's rule, then the item and the close.
    void create();

    // The item made from the dialog's values, under a fresh 14-character id.
    static StockItem itemFrom(const QString& name, const QString& category, BaseUnit unit, const PackCost& cost,
                              RandomSource& random = RandomSource::secure());

private:
    void setupFields(QVBoxLayout* column, const QString& proposedName);
    void setupActions(QVBoxLayout* column);
    void rebuildCost();

    ProviderContainer& m_container;
    std::optional<StockMoney> m_money;
    BaseUnit m_baseUnit = BaseUnit::each;
    PackCost m_cost;
    std::optional<StockItem> m_result;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QComboBox* m_unit = nullptr;
    QWidget* m_costHolder = nullptr;
    CostGate* m_gate = nullptr;
    QLineEdit* m_category = nullptr;
};

// Opens the new stock item dialog with the name and the shop's stock money; a returned item is
// saved (its barcodes checked, queued as a create under its fresh id) and the stock item lists
// told to read again. None when the dialog was cancelled; a failed save reaches the caller.
QCoro::Task<std::optional<StockItem>> createStockItem(ProviderContainer& container, QWidget* context,
                                                      QString proposedName);

// The picker over the given items, making new ones through `createStockItem`.
QCoro::Task<std::optional<StockItem>> pickStockItem(ProviderContainer& container, QWidget* context,
                                                    QList<StockItem> items);

}  // namespace brelvo

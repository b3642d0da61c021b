#pragma once

// The stock fields that the stock screens and the product form's stock section share: one outer
// of an item, a drop-down of names that can take a new one, and the warn-at level.

#include "base/async/task_scope.h"
#include "core/stock_money.h"
#include "features/inventory/model/stock_item.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace brelvo {

struct PackRowFieldInputs {
    StockPack pack;
    BaseUnit baseUnit = BaseUnit::each;
    StockMoney money;
    std::function<void(const StockPack&)> onChanged;
    std::function<void()> onRemove;
    bool editable = true;
    bool readOnly = false;
    std::function<void()> onSell;  // empty: no "Sell this outer"
};

// One outer: its name, what it holds in a unit of the base unit, its price and barcode. Every
// edit reports the outer as typed, its price without tax; the typed text stays as it is.
class PackRowField : public QWidget {
    Q_OBJECT
public:
    explicit PackRowField(PackRowFieldInputs inputs, QWidget* parent = nullptr);

    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* sizeBox() const { return m_size; }
    QComboBox* unitBox() const { return m_unit; }
    QLineEdit* priceBox() const { return m_price; }
    QLineEdit* barcodeBox() const { return m_barcode; }
    QPushButton* sellButton() const { return m_sell; }
    StockPack value() const;

private:
    void report();
    void redrawSell();

    PackRowFieldInputs m_inputs;
    QList<EntryUnit> m_units;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_size = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_barcode = nullptr;
    QPushButton* m_sell = nullptr;
};

struct PickOrAddFieldInputs {
    QString label;
    QStringList options;
    std::optional<QString> value;
    std::function<void(std::optional<QString>)> onChanged;
    std::optional<QString> addDialogTitle;  // none: "New " and the label
    bool enabled = true;
    QString key;
};

// "None", the names sorted without repeats, then "New <label>..." which asks for one.
class PickOrAddField : public QWidget {
    Q_OBJECT
public:
    explicit PickOrAddField(PickOrAddFieldInputs inputs, QWidget* parent = nullptr);

    QComboBox* box() const { return m_box; }
    // The entries as listed.
    QStringList entries() const;
    // What choosing the last entry does: asks for a name; a non-empty answer is reported.
    void askNew();

private:
    void fill();
    QCoro::Task<void> runAskNew();

    PickOrAddFieldInputs m_inputs;
    QComboBox* m_box = nullptr;
    TaskScope m_tasks;  // last: goes first
};

struct WarnAtFieldInputs {
    StockItem item;
    std::optional<double> value;  // base units
    std::function<void(std::optional<double>)> onChanged;
    bool enabled = true;
};

// "Warn me at": a quantity in the item's display unit, reported in base units, none when blank.
class WarnAtField : public QWidget {
    Q_OBJECT
public:
    explicit WarnAtField(WarnAtFieldInputs inputs, QWidget* parent = nullptr);

    QLineEdit* box() const { return m_box; }

private:
    WarnAtFieldInputs m_inputs;
    QLineEdit* m_box = nullptr;
};

// A number as a quantity is typed back: three decimals at most, no trailing zeros or point.
QString quantityText(double value);

}  // namespace brelvo

#pragma once

// The stock fields that the stock screens and the product form's stock section share: a quantity
// typed in any of an item's units, one outer of an item, a drop-down of names that can take a new
// one, the warn-at level, and a batch number with its best-before date.

#include "base/async/task_scope.h"
#include "core/stock_money.h"
#include "core/theme/text_role.h"
#include "features/inventory/model/batches_on_shelf.h"
#include "features/inventory/model/entry_units.h"
#include "features/inventory/model/stock_item.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QDialog;
class QLabel;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

// A small muted label over its field, as every stock form lays its boxes.
QWidget* labelledStockField(const QString& text, QWidget* field);
// The small muted label over a field.
QLabel* stockFieldLabel(const QString& text);
// A wrapping line of text in `role` and `tone`, named `key` for the tests that read it.
QLabel* stockScreenText(const QString& text, TextRole role, TextTone tone, const QString& key = {});
// A number box filtered to `decimals` decimals, with a point or a comma.
QLineEdit* stockNumberBox(const QString& key, int decimals);
// A stock dialog's text "Cancel", a thumb high; a press while `saving` holds is ignored, so a
// running save is never walked away from.
QPushButton* stockDialogCancel(QDialog* dialog, const bool& saving, const QString& key);
// "Cancel" (closes without a result) and a filled `acceptText` that accepts while `ready` holds,
// at the right of a stock dialog's foot; `accept` receives the filled button.
QHBoxLayout* stockDialogActions(QDialog* dialog, const QString& cancelKey, const QString& acceptText,
                                const QString& acceptKey, std::function<bool()> ready, QPushButton** accept);
// "Couldn't save: " followed by the failure's text, in a snack bar over `context`'s window.
void showSaveFailure(QWidget* context, std::exception_ptr failure);
// One segment of a two-way choice in a stock dialog, a member of `group`, a thumb high.
QPushButton* stockSegment(const QString& text, const QString& key, bool checked, QButtonGroup* group);

// A pack size as text: six decimals at most, trailing zeros and a trailing point dropped
// (5 gives "5", 0.25 "0.25", a third "0.333333").
QString trimPackSize(double size);

// The entry unit an outer is typed in by default: the unit the item is counted in (each, g, ml).
EntryUnit defaultEntryUnitFor(BaseUnit base);

struct QuantityWithUnitFieldInputs {
    QList<QuantityUnit> units;  // at least one
    std::function<void(std::optional<double>, const QuantityUnit&)> onChanged;  // base units, none when not a number
    std::optional<QuantityUnit> initialUnit;  // none: the first
    std::optional<double> initialQty;         // base units
    QString label;
    bool autofocus = false;
    bool enabled = true;
    QString fieldKey;
};

// A number box with the unit it is typed in: a suffix for one unit, a drop-down beside it for
// more. Every edit and every unit choice reports the quantity in base units; another unit keeps
// the typed number. The opening unit and quantity are taken once.
class QuantityWithUnitField : public QWidget {
    Q_OBJECT
public:
    explicit QuantityWithUnitField(QuantityWithUnitFieldInputs inputs, QWidget* parent = nullptr);

    static QList<QuantityUnit> unitsFor(const StockItem& item) { return quantityUnitsFor(item); }

    QLineEdit* box() const { return m_box; }
    QComboBox* unitBox() const { return m_unitBox; }  // none with one unit
    const QuantityUnit& unit() const { return m_unit; }
    std::optional<double> quantity() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void report();

    QuantityWithUnitFieldInputs m_inputs;
    QuantityUnit m_unit;
    QLineEdit* m_box = nullptr;
    QComboBox* m_unitBox = nullptr;
};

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
    void setupSize(QVBoxLayout* column, const EntryUnit& start, bool on);
    void setupPrice(QVBoxLayout* column, bool on);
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

// "None", the names sorted by character codes without repeats, then "New <label>..." which
// asks for one; the caller stores a new name and rebuilds.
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

// "Warn me at": a quantity in any of the item's units, starting on its display unit, reported in
// base units, none when blank or not a number.
class WarnAtField : public QWidget {
    Q_OBJECT
public:
    explicit WarnAtField(WarnAtFieldInputs inputs, QWidget* parent = nullptr);

    QuantityWithUnitField* field() const { return m_field; }
    QLineEdit* box() const;
    // The item's units as "label:factor" joined by "|": a field for other units starts afresh.
    static QString unitsKey(const StockItem& item);

private:
    WarnAtFieldInputs m_inputs;
    QuantityWithUnitField* m_field = nullptr;
};

struct BatchFieldsInputs {
    QString code;  // the batch number as typed so far
    std::optional<QDate> bestBefore;
    std::function<void(std::optional<QDate>)> onBestBefore;
    QString keyPrefix;
    std::function<void(const QString&)> onCodeChanged;  // optional
    QDate today;  // the picker's start without a date; invalid: the system's
};

// "Batch number" and "Best before" side by side. The caller holds the values and hands a new
// date back with setBestBefore.
class BatchFields : public QWidget {
    Q_OBJECT
public:
    explicit BatchFields(BatchFieldsInputs inputs, QWidget* parent = nullptr);

    QLineEdit* codeBox() const { return m_code; }
    QPushButton* bestBeforeBox() const { return m_bestBefore; }
    // The box shows the day ("Clear date" beside it), or the calendar icon without one.
    void setBestBefore(std::optional<QDate> day);
    // What tapping the best-before box runs: the calendar, a picked day reported.
    void pick();

private:
    QCoro::Task<void> runPick();

    BatchFieldsInputs m_inputs;
    QLineEdit* m_code = nullptr;
    QPushButton* m_bestBefore = nullptr;
    QHBoxLayout* m_dateRow = nullptr;
    QToolButton* m_clearBestBefore = nullptr;   // made with the first date
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo

#pragma once

// The sheet in which one stock item's counted quantity is typed, in its base unit, its display
// unit (kg, l) or any of its outers, and handed back as a count line in base units.

#include "features/inventory/model/count_session.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/ui/widgets/stock_inputs.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace brelvo {

class Clock;

struct CountLineSheetInputs {
    StockItem item;
    std::optional<StockPack> scannedPack;  // the outer whose barcode was scanned
    std::optional<CountLine> line;         // the item's line on the stocktake
    std::optional<double> onHand;          // base units at the site
};

// What the sheet shows; `onSave` is told the line when "Save" or Enter finds a number.
class CountLineSheet : public QWidget {
    Q_OBJECT
public:
    CountLineSheet(CountLineSheetInputs inputs, const Clock& clock, std::function<void(const CountLine&)> onSave,
                   QWidget* parent = nullptr);

    const QList<QuantityUnit>& options() const { return m_options; }
    const QuantityUnit& selected() const { return m_field->unit(); }
    QLineEdit* quantityBox() const { return m_field->box(); }
    QuantityWithUnitField* field() const { return m_field; }
    // "Save": nothing while the box holds no number.
    void save();

private:
    QuantityUnit defaultOption() const;

    CountLineSheetInputs m_inputs;
    const Clock& m_clock;
    std::function<void(const CountLine&)> m_onSave;
    QList<QuantityUnit> m_options;
    QuantityWithUnitField* m_field = nullptr;
};

// Opens the sheet over `screen`'s window; the line typed, or none when closed otherwise.
QCoro::Task<std::optional<CountLine>> showCountLineSheet(QWidget* screen, CountLineSheetInputs inputs, const Clock& clock);

}  // namespace brelvo

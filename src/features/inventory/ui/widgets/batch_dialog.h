#pragma once

// One batch on the shelf, added or changed: its batch number, best-before date and how many
// there are, typed in the item's display unit and kept in base units.

#include "features/inventory/model/stock_item.h"

#include <QDate>
#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QPushButton;

namespace brelvo {

class BatchFields;
class Clock;

// 1000 for an item shown in kg or L, else 1.
double batchUnitFactor(const StockItem& item);

class BatchDialog : public QDialog {
    Q_OBJECT
public:
    // `batch` none: adding one.
    BatchDialog(StockItem item, std::optional<StockBatch> batch, QDate today, QWidget* parent);

    QLineEdit* codeBox() const;
    QLineEdit* quantityBox() const { return m_qty; }
    QPushButton* saveButton() const { return m_save; }
    void setBestBefore(std::optional<QDate> day);
    bool canSave() const;
    // The batch Save gives: none while it cannot save.
    std::optional<StockBatch> result() const;

private:
    void redraw();

    StockItem m_item;
    std::optional<StockBatch> m_batch;
    QDate m_today;
    QString m_code;
    std::optional<QDate> m_bestBefore;
    QWidget* m_fieldsHost = nullptr;
    BatchFields* m_fields = nullptr;
    QLineEdit* m_qty = nullptr;
    QPushButton* m_save = nullptr;
};

// Opens the dialog over `context`'s window; the batch saved, or none.
QCoro::Task<std::optional<StockBatch>> showBatchDialog(QWidget* context, StockItem item, std::optional<StockBatch> batch,
                                                       QDate today);

}  // namespace brelvo

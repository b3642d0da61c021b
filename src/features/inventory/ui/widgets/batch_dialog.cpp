/*
 * Edits one batch in a modal dialog and hands back the result through a coroutine. The code and
 * best-before date live in m_code and m_bestBefore, which the BatchFields callbacks update, while
 * the quantity is read straight from its box. Each edit runs redraw(), which sets the Save button
 * from canSave(). result() applies the same test before it builds the batch, so the button and the
 * result agree on what is valid.
 */
#include "features/inventory/ui/widgets/batch_dialog.h"

#include "common_widgets/decimal_input.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/inventory/ui/widgets/stock_inputs.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <QCoro/QCoroSignal>

#include <memory>

namespace brelvo {

double batchUnitFactor(const StockItem& item)
{
    // An item without a display unit matches neither value and gets 1. The factor is used both
    // ways: 2500 base units shown in kg appear as 2.5, and a typed 2.5 is kept as 2500.
    return item.displayUnit == DisplayUnit::kg || item.displayUnit == DisplayUnit::l ? 1000 : 1;
}

BatchDialog::BatchDialog(StockItem item, std::optional<StockBatch> batch, QDate today, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_item(std::move(item)), m_batch(std::move(batch)), m_today(today)
{
    setObjectName(QStringLiteral("batch-dialog"));
    setModal(true);
    // Seeds the code and date before the first redraw(), because BatchFields is created there from
    // these two members.
    if (m_batch) {
        m_code = m_batch->lot.code.value_or(QString());
        m_bestBefore = m_batch->lot.expiryDate();
    }
    const QString title = m_batch ? QStringLiteral("Change this batch") : QStringLiteral("Add a batch");
    setWindowTitle(title);
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(320);
    card->setMaximumWidth(520);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(title);
    setTextRole(heading, TextRole::titleLarge, TextTone::ink);
    column->addWidget(heading);

    m_fieldsHost = new QWidget;
    new QVBoxLayout(m_fieldsHost);
    m_fieldsHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_fieldsHost);

    m_qty = new QLineEdit;
    m_qty->setObjectName(QStringLiteral("batch-dialog-qty"));
    m_qty->setMinimumHeight(48);
    m_qty->setValidator(decimalInput(3, m_qty));
    m_qty->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The opening quantity is filled in before textChanged is connected. redraw() needs m_save,
    // which does not exist until the actions row is built further down.
    if (m_batch)
        m_qty->setText(quantityText(m_batch->qtyBase / batchUnitFactor(m_item)));
    connect(m_qty, &QLineEdit::textChanged, this, [this] { redraw(); });
    auto* qtyRow = new QWidget;
    auto* qtyLine = new QHBoxLayout(qtyRow);
    qtyLine->setContentsMargins(0, 0, 0, 0);
    qtyLine->addWidget(m_qty, 1);
    auto* unit = new QLabel(m_item.displayUnit ? label(*m_item.displayUnit) : label(m_item.baseUnit));
    setTextRole(unit, TextRole::bodyMedium, TextTone::muted);
    qtyLine->addWidget(unit);
    column->addWidget(labelledStockField(QStringLiteral("How many"), qtyRow));
    QLabel* note = noteLabel(QStringLiteral("How many of this batch you have, or had when it arrived."));
    column->addWidget(note);

    // Hands over canSave() as the condition and receives the Save button through m_save. The
    // redraw() after it sets the button's first state, so the two must stay in this order.
    column->addLayout(stockDialogActions(this, QStringLiteral("batch-dialog-cancel"), QStringLiteral("Save"),
                                         QStringLiteral("batch-dialog-save"), [this] { return canSave(); }, &m_save));
    redraw();
}

QLineEdit* BatchDialog::codeBox() const
{
    return m_fields ? m_fields->codeBox() : nullptr;
}

void BatchDialog::setBestBefore(std::optional<QDate> day)
{
    // Used both by the date field's callback and from outside. redraw() passes the day back to the
    // fields, so they show the same value either way.
    m_bestBefore = day;
    redraw();
}

bool BatchDialog::canSave() const
{
    const std::optional<double> typed = parseDecimal(m_qty->text());
    // The code and date must together make a lot, and the quantity must be a number above zero: an
    // empty box or 0 keeps Save disabled.
    return lotFrom(m_code, m_bestBefore).has_value() && typed && *typed > 0;
}

std::optional<StockBatch> BatchDialog::result() const
{
    // This check is what allows both optionals below to be dereferenced without a further test.
    if (!canSave())
        return std::nullopt;
    const double qtyBase = *parseDecimal(m_qty->text()) * batchUnitFactor(m_item);
    const StockLot lot = *lotFrom(m_code, m_bestBefore);
    // A changed batch keeps its id and receipt, while its lot and quantity come from the form. In
    // an item shown in kg, a typed 1.5 gives 1.5 × 1000 = 1500.
    if (m_batch)
        return StockBatch{.id = m_batch->id, .lot = lot, .qtyBase = qtyBase, .receiptId = m_batch->receiptId};
    return StockBatch::create(std::nullopt, lot, qtyBase);
}

void BatchDialog::redraw()
{
    // The fields are built once and then updated in place, so that typing a code does not destroy
    // the box being typed in. The code flows only from the box to m_code; just the date is pushed
    // back.
    if (!m_fields) {
        m_fields = new BatchFields(BatchFieldsInputs{.code = m_code,
                                                     .bestBefore = m_bestBefore,
                                                     .onBestBefore = [this](std::optional<QDate> day) { setBestBefore(day); },
                                                     .keyPrefix = QStringLiteral("batch-dialog"),
                                                     .onCodeChanged = [this](const QString& code) {
                                                         m_code = code;
                                                         redraw();
                                                     },
                                                     .today = m_today});
        m_fieldsHost->layout()->addWidget(m_fields);
    }
    m_fields->setBestBefore(m_bestBefore);
    m_save->setEnabled(canSave());
}

QCoro::Task<std::optional<StockBatch>> showBatchDialog(QWidget* context, StockItem item, std::optional<StockBatch> batch,
                                                       QDate today)
{
    // The dialog can be destroyed along with its parent window while this coroutine waits, so it
    // is tested again before its result is read.
    QPointer<BatchDialog> dialog = new BatchDialog(std::move(item), std::move(batch), today, context);
    dialog->open();
    const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<StockBatch> result;
    if (dialog) {
        if (answer == QDialog::Accepted)
            result = dialog->result();
        // Deleted later and not at once, since this coroutine is resumed by the dialog's own
        // finished signal. The result has been copied out by then.
        dialog->deleteLater();
    }
    co_return result;
}

}  // namespace brelvo

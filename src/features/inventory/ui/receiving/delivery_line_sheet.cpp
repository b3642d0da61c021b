/*
 * Lets someone enter one line of a delivery and hands the finished PurchaseLine back. The setup
 * methods build the widgets from the controller's draft, and connectFields() writes edits back to
 * it. After a change, redraw() works out a DeliveryLineView from the draft, the site and the
 * currency formatter and copies it to the labels. save() starts the controller's save as a task;
 * the controller is given the sheet itself, which offers askNoCost(), extras() and saved().
 * showDeliveryLineSheet() puts all this in a bottom sheet and waits for it to close.
 */
#include "features/inventory/ui/receiving/delivery_line_sheet.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_icon.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/inventory/ui/widgets/cost_inputs.h"
#include "utils/currency_formatter.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <cmath>
#include <memory>

namespace brelvo {

namespace {

// A box with its "$ " before it and its basis after it.
QWidget* affixed(const QString& prefix, QLineEdit* box, QLabel* suffix)
{
    // An empty prefix or a null suffix leaves that side out, as the weight box does with its
    // prefix. The box takes the spare width.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!prefix.isEmpty())
        layout->addWidget(stockScreenText(prefix, TextRole::bodyLarge, TextTone::muted));
    layout->addWidget(box, 1);
    if (suffix)
        layout->addWidget(suffix);
    return row;
}

}  // namespace

// A failure inside a started task reaches the handler given to m_tasks, which reports it under
// this sheet's name.
DeliveryLineSheet::DeliveryLineSheet(ProviderContainer& container, DeliveryLineInputs inputs,
                                     std::function<void(const PurchaseLine&)> onSave, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_controller(container, std::move(inputs), *this),
      m_onSave(std::move(onSave)),
      m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "DeliveryLineSheet"); })
{
    setObjectName(QStringLiteral("receive-line-sheet"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    // The order of these calls is the order on the sheet. connectFields() follows them because it
    // connects boxes they create, and redraw() comes last because it sets labels from several of
    // them.
    setupTitle(column);
    setupQuantity(column);
    setupCost(column);
    setupTaxAndCode(column);
    setupBatchAndSave(column);
    connectFields();
    // m_site has to be taken before the redraw() at the end, which passes it to the view.
    takeSite();
    // The site can change while the sheet is open. Taking it again before redrawing keeps the
    // labels from being worked out with the old one.
    m_consumer.watch(currentSiteProvider, [this](const auto&) {
        takeSite();
        redraw();
    });
    redraw();
}

void DeliveryLineSheet::setupTitle(QVBoxLayout* column)
{
    const StockItem& item = draft().inputs().item;
    auto* title = stockScreenText(item.name, TextRole::titleLarge, TextTone::ink, QStringLiteral("receive-line-name"));
    column->addWidget(title);
    // The line appears only for a scanned pack that holds something. A pack with a qtyBase of 0 is
    // left out, as "= 0" would tell nobody anything.
    if (const std::optional<StockPack>& pack = draft().inputs().pack; pack && pack->qtyBase > 0)
        column->addWidget(stockScreenText(QStringLiteral("Scanned: ") + pack->name + QStringLiteral(" = ")
                                              + Units::format(item.baseUnit, pack->qtyBase, item.displayUnit),
                                          TextRole::bodySmall, TextTone::muted, QStringLiteral("scanned-outer-line")));
}

// How many came, in which unit, what the scales said, and how it is priced.
void DeliveryLineSheet::setupQuantity(QVBoxLayout* column)
{
    column->addWidget(stockScreenText(QStringLiteral("How many"), TextRole::titleMedium, TextTone::ink));
    auto* qtyRow = new QHBoxLayout;
    m_qty = stockNumberBox(QStringLiteral("receive-line-qty"), 3);
    m_qty->setPlaceholderText(QStringLiteral("Quantity"));
    qtyRow->addWidget(labelledStockField(QStringLiteral("Quantity"), m_qty), 1);
    m_unit = new QComboBox;
    m_unit->setObjectName(QStringLiteral("receive-line-unit"));
    m_unit->setMinimumHeight(48);
    // The combo box index is the index into draft().options(), and chooseUnit() hands it straight
    // to the draft, so units must be added in that order with none skipped.
    for (const QuantityUnit& unit : draft().options())
        m_unit->addItem(unit.label);
    m_unit->setCurrentIndex(draft().selected());
    qtyRow->addWidget(m_unit, 0, Qt::AlignBottom);
    column->addLayout(qtyRow);

    // The weight box and the pricing choice are built for each line, and redraw() hides both rows
    // unless the view says catchWeight. The pointers are therefore valid whatever the item is.
    m_actual = stockNumberBox(QStringLiteral("receive-line-actual-weight"), 3);
    m_actualRow = new QWidget;
    auto* actualColumn = new QVBoxLayout(m_actualRow);
    actualColumn->setContentsMargins(0, 0, 0, 0);
    actualColumn->setSpacing(2);
    actualColumn->addWidget(stockFieldLabel(QStringLiteral("Actual weight")));
    actualColumn->addWidget(
        affixed({}, m_actual, stockScreenText(draft().displayLabel(), TextRole::bodyMedium, TextTone::muted)));
    actualColumn->addWidget(
        stockScreenText(QStringLiteral("What the scales said, if the boxes are not the size they claim. "
                                       "Leave blank to use the outer size."),
                        TextRole::bodySmall, TextTone::muted));
    column->addWidget(m_actualRow);

    m_pricedRow = new QWidget;
    m_pricedRow->setObjectName(QStringLiteral("receive-line-priced-by"));
    auto* pricedColumn = new QVBoxLayout(m_pricedRow);
    pricedColumn->setContentsMargins(0, 0, 0, 0);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    auto* group = new QButtonGroup(m_pricedRow);
    // The two segments start opposite to each other from the one pricedByOuter flag, so exactly
    // one of them begins as chosen.
    m_byWeight = stockSegment(QStringLiteral("Priced by weight"), QStringLiteral("receive-line-priced-by-weight"),
                              !draft().pricedByOuter, group);
    m_byOuter = stockSegment(QStringLiteral("Priced by the outer"), QStringLiteral("receive-line-priced-by-outer"),
                             draft().pricedByOuter, group);
    segments->addWidget(m_byWeight);
    segments->addWidget(m_byOuter);
    pricedColumn->addLayout(segments);
    m_pricedNote = stockScreenText({}, TextRole::bodySmall, TextTone::muted);
    pricedColumn->addWidget(m_pricedNote);
    column->addWidget(m_pricedRow);
    connect(m_byWeight, &QPushButton::clicked, this, [this] { setPricedByOuter(false); });
    connect(m_byOuter, &QPushButton::clicked, this, [this] { setPricedByOuter(true); });
}

// What it cost, with the working and a check of the line total.
void DeliveryLineSheet::setupCost(QVBoxLayout* column)
{
    column->addWidget(stockScreenText(QStringLiteral("What it cost"), TextRole::titleMedium, TextTone::ink));
    m_cost = stockNumberBox(QStringLiteral("receive-line-cost"), 6);
    // The cost can already be in the draft when the sheet opens. The label, the tax note and the
    // working around it stay empty until redraw().
    m_cost->setText(draft().costText);
    m_costLabel = stockFieldLabel({});
    column->addWidget(m_costLabel);
    m_costTax = stockScreenText({}, TextRole::bodyMedium, TextTone::muted, QStringLiteral("receive-line-cost-tax"));
    column->addWidget(affixed(QStringLiteral("$ "), m_cost, m_costTax));
    m_working =
        stockScreenText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("receive-line-catch-weight-working"));
    column->addWidget(m_working);
    auto* costLineRow = new QHBoxLayout;
    auto* calculator = new QLabel;
    calculator->setPixmap(posIcon(PosIcon::calculate, TextTone::accent).pixmap(16, 16));
    costLineRow->addWidget(calculator, 0, Qt::AlignTop);
    m_costLine = stockScreenText({}, TextRole::bodySmall, TextTone::ink, QStringLiteral("receive-line-cost-line"));
    costLineRow->addWidget(m_costLine, 1);
    column->addLayout(costLineRow);
    m_costCheck =
        stockScreenText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("receive-line-cost-check"));
    // Styled a second time to add the heavier weight to the same role and tone.
    setTextRole(m_costCheck, TextRole::bodyMedium, TextTone::danger, QFont::DemiBold);
    column->addWidget(m_costCheck);
}

// The tax rate, and the supplier's code when it came from one.
void DeliveryLineSheet::setupTaxAndCode(QVBoxLayout* column)
{
    auto* rateRow = new QHBoxLayout;
    m_rate = stockNumberBox(QStringLiteral("receive-line-tax-rate"), 2);
    m_rate->setText(quantityText(draft().taxRate));
    QWidget* rateField =
        labelledStockField({}, affixed({}, m_rate,
                                       stockScreenText(QStringLiteral("%"), TextRole::bodyMedium, TextTone::muted)));
    // The label is looked up because its text comes from the view and changes later. Searching
    // direct children only matters: the "%" is a QLabel too, but sits deeper, inside the affixed
    // row, and must not be the one found.
    m_rateLabel = rateField->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    rateRow->addWidget(rateField, 1);
    m_remember = new QCheckBox(QStringLiteral("Remember for this item"));
    m_remember->setObjectName(QStringLiteral("receive-line-remember-rate"));
    rateRow->addWidget(m_remember, 0, Qt::AlignBottom);
    column->addLayout(rateRow);

    const StockItem& item = draft().inputs().item;
    const Purchase& purchase = draft().inputs().purchase;
    // Without a supplier there is nobody whose code this could be, so m_sku is not created here
    // and extras() checks it for null.
    if (purchase.supplierId) {
        m_sku = new QLineEdit;
        m_sku->setObjectName(QStringLiteral("receive-line-sku"));
        // Starts with the code already held for this supplier, if the item has one.
        if (const SupplierItem* entry = item.supplierItemFor(purchase.supplierId); entry && entry->supplierSku)
            m_sku->setText(*entry->supplierSku);
        const QString supplier = purchase.supplier.value_or(QString()).trimmed();
        // A supplier called "North" gives "North's code (optional)"; a missing name or one of
        // spaces only gives "Their code (optional)".
        const QString whose = supplier.isEmpty() ? QStringLiteral("Their") : supplier + QStringLiteral("'s");
        column->addWidget(labelledStockField(whose + QStringLiteral(" code (optional)"), m_sku));
        column->addWidget(stockScreenText(QStringLiteral("From their invoice. Remembered for next time."),
                                          TextRole::bodySmall, TextTone::muted));
    }
}

void DeliveryLineSheet::setupBatchAndSave(QVBoxLayout* column)
{
    m_batchHolder = new QWidget;
    auto* batchColumn = new QVBoxLayout(m_batchHolder);
    batchColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_batchHolder);
    m_batchShow = new QPushButton(posIcon(PosIcon::qrCode, TextTone::accent), QStringLiteral("Add a batch number or best-before"));
    m_batchShow->setObjectName(QStringLiteral("receive-line-batch-show"));
    m_batchShow->setProperty("variant", "text");
    column->addWidget(m_batchShow, 0, Qt::AlignLeft);
    // The batch fields are made on demand. What is typed goes into m_batchCode and m_bestBefore on
    // the sheet, so extras() never has to ask m_batch, which may not exist. `batchColumn` belongs
    // to m_batchHolder and so lives as long as the sheet's widgets.
    connect(m_batchShow, &QPushButton::clicked, this, [this, batchColumn] {
        m_batch = new BatchFields(BatchFieldsInputs{.code = m_batchCode,
                                                    .bestBefore = m_bestBefore,
                                                    .onBestBefore = [this](std::optional<QDate> day) { m_bestBefore = day; },
                                                    .keyPrefix = QStringLiteral("receive-line-batch"),
                                                    .onCodeChanged = [this](const QString& code) { m_batchCode = code; },
                                                    .today = {}});
        batchColumn->addWidget(m_batch);
        // Hiding the button keeps a second click from adding another set of fields.
        m_batchShow->hide();
    });

    auto* saveButton = new QPushButton(QStringLiteral("Save"));
    saveButton->setObjectName(QStringLiteral("receive-line-save"));
    saveButton->setProperty("variant", "filled");
    saveButton->setMinimumHeight(48);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(saveButton);
    column->addStretch(1);
}

void DeliveryLineSheet::connectFields()
{
    // textEdited fires for typing but not for setText(), so the texts that chooseUnit() writes
    // into these boxes do not come back here as edits.
    connect(m_qty, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft().qtyText = text;
        redraw();
    });
    connect(m_cost, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft().costText = text;
        redraw();
    });
    connect(m_actual, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft().actualText = text;
        redraw();
    });
    connect(m_rate, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Text that cannot be read as a number leaves the last good rate in place: with 10 in the
        // draft, unreadable text keeps 10.
        if (const std::optional<double> rate = parseDecimal(text))
            draft().taxRate = *rate;
        redraw();
    });
    // Return saves from the quantity and the cost only. Qt holds returnPressed back while a box's
    // validator does not accept the text, so a half-typed cost does not start a save this way.
    connect(m_qty, &QLineEdit::returnPressed, this, [this] { save(); });
    connect(m_cost, &QLineEdit::returnPressed, this, [this] { save(); });
    // activated fires only when a person picks an entry. currentIndexChanged would also fire for
    // the setCurrentIndex() in chooseUnit() and call it again.
    connect(m_unit, &QComboBox::activated, this, [this](int index) { chooseUnit(index); });
}

void DeliveryLineSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The focus is asked for on the next turn of the event loop, once the show event has been
    // dealt with. If the box is destroyed before then, the call is dropped.
    QTimer::singleShot(0, m_qty, [box = QPointer<QLineEdit>(m_qty)] {
        if (box)
            box->setFocus();
    });
}

// The draft decides what a change of unit does to the entry, so the selection and all three texts
// are read back from it rather than taken from `index` and the boxes. A text the draft changed but
// the box still showed would mislead the person saving.
void DeliveryLineSheet::chooseUnit(int index)
{
    draft().changeUnit(index);
    m_unit->setCurrentIndex(draft().selected());
    m_qty->setText(draft().qtyText);
    m_cost->setText(draft().costText);
    m_actual->setText(draft().actualText);
    redraw();
}

// Sets the flag and both buttons together before redrawing, so the choice, its note and the cost
// label agree.
void DeliveryLineSheet::setPricedByOuter(bool byOuter)
{
    draft().pricedByOuter = byOuter;
    m_byOuter->setChecked(byOuter);
    m_byWeight->setChecked(!byOuter);
    redraw();
}

// Keeps in m_site what the view needs from the site, so a redraw after a keystroke need not read
// the provider again.
void DeliveryLineSheet::takeSite()
{
    m_site = DeliveryLineSite::of(m_container.read(currentSiteProvider).latestValue());
}

// Nothing is calculated here: the view is made afresh from the draft, and the widgets only show
// it. Any change to the draft has to be followed by this call, or the labels go on describing the
// earlier entry.
void DeliveryLineSheet::redraw()
{
    const DeliveryLineView view = DeliveryLineView::of(draft(), m_site, m_container.read(currencyFormatterProvider));
    // The number of decimals comes from the view and is set on each redraw, replacing the
    // validator the box had before. Text already in the box is not altered by it.
    m_cost->setValidator(decimalInput(view.costDecimals, m_cost));
    m_costLabel->setText(view.costLabel);
    m_costTax->setText(view.costTax);
    m_rateLabel->setText(view.rateLabel);
    m_actualRow->setVisible(view.catchWeight);
    m_pricedRow->setVisible(view.catchWeight);
    m_pricedNote->setText(view.pricedNote);
    // Missing text hides the line and clears it, so no old warning is left behind in a hidden
    // label. It goes by whether there is a value: an empty string that is present would still show
    // its line.
    const auto showIf = [](QLabel* line, const std::optional<QString>& text) {
        line->setVisible(text.has_value());
        line->setText(text.value_or(QString()));
    };
    showIf(m_working, view.working);
    showIf(m_costLine, view.costLine);
    showIf(m_costCheck, view.costCheck);
}

void DeliveryLineSheet::save()
{
    // Returns at once; the save goes on as a task held by m_tasks, so it can wait for an answer
    // from askNoCost() without blocking the window.
    m_tasks.start(m_controller.save(m_tasks.token()));
}

// Asks what to do about a line with no cost. True means to post it at the last cost; false means
// the person stays with the entry.
QCoro::Task<bool> DeliveryLineSheet::askNoCost(const DeliveryLineNoCostAlert& alert)
{
    // With no last cost to offer there is nothing to choose, so the alert has a single button and
    // the answer is false however it is closed.
    if (!alert.offersLastCost) {
        co_await showAlertDialog(this, alert.title, alert.message, std::nullopt, QStringLiteral("OK"),
                                 [](AlertDialog& dialog) {
                                     dialog.setObjectName(QStringLiteral("receive-line-no-cost"));
                                 });
        co_return false;
    }
    const std::optional<bool> answer =
        co_await showAlertDialog(this, alert.title, alert.message, QStringLiteral("Go back"),
                                 QStringLiteral("Post at the last cost"), [](AlertDialog& dialog) {
                                     dialog.setObjectName(QStringLiteral("receive-line-no-cost"));
                                     dialog.defaultButton()->setObjectName(
                                         QStringLiteral("receive-line-use-last-cost"));
                                 });
    // The answer has three states: true for the last cost, false for going back, and nothing when
    // the dialog closes without a choice. Comparing with true makes the last two the same, so a
    // line is not posted by merely closing the dialog.
    co_return answer == true;
}

// Gathers the values that are kept on the sheet rather than in the draft. A delivery without a
// supplier has no code box and gives an empty supplierSku.
DeliveryLineExtras DeliveryLineSheet::extras() const
{
    return {.rememberRate = m_remember->isChecked(),
            .batchCode = m_batchCode,
            .bestBefore = m_bestBefore,
            .supplierSku = m_sku ? m_sku->text() : QString()};
}

void DeliveryLineSheet::saved(const PurchaseLine& line)
{
    // The callback may be empty, and calling an empty std::function throws.
    if (m_onSave)
        m_onSave(line);
}

QCoro::Task<std::optional<PurchaseLine>> showDeliveryLineSheet(QWidget* screen, ProviderContainer& container,
                                                               DeliveryLineInputs inputs)
{
    // The sheet hangs on the top-level window rather than on `screen`. The QPointer turns null if
    // that window takes the sheet down with it.
    QPointer<BottomSheet> sheet = new BottomSheet(screen->window());
    sheet->setObjectName(QStringLiteral("receive-line-entry-sheet"));
    // Shared between this coroutine and the callback, so the place for the result exists as long
    // as either of them can still use it.
    auto saved = std::make_shared<std::optional<PurchaseLine>>();
    sheet->setContent(new DeliveryLineSheet(container, std::move(inputs), [saved, sheet](const PurchaseLine& line) {
        // The first saved line counts: a second one arriving while the sheet is closing is
        // ignored, and so is one that comes after the sheet is gone.
        if (saved->has_value() || !sheet)
            return;
        *saved = line;
        // Closed only after the line is stored, because closing ends the wait below, which then
        // reads the result.
        sheet->close();
    }));
    if (!co_await openSheetUntilClosed(sheet))
        co_return std::nullopt;   // gone with its window
    // Still empty if the sheet was closed without saving, so the caller gets nothing in that case
    // too.
    co_return *saved;
}

}  // namespace brelvo

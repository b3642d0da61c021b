/*
 * Records wasted stock against a stock item, by quantity or by what it cost. It can start from an
 * item, a product or both: resolve() looks up a missing one, then swaps the loading body for the
 * form, or for a note when there is no stock item. The unit cost is loaded after the form is up
 * and feeds a live estimate. submit() checks the input and hands it to log(), which posts it and
 * then closes the dialog, or leaves it open for another try. After a wait, the dialog's own
 * coroutines go on only while their token is alive.
 */
#include "features/inventory/ui/stock/log_wastage_dialog.h"

#include "base/di/provider_container.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/costing/product_cost_service.h"
#include "features/inventory/services/costing/recipe_resolver.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/services/stock/wastage_service.h"
#include "features/inventory/ui/widgets/cost_inputs.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/currency_formatter.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <QCoro/QCoroSignal>

namespace brelvo {

// This is the order shown in the reason box. Each entry there carries its enum value as data, so
// reordering this list does not change what a choice means.
QList<MovementReason> wastageReasons()
{
    using enum MovementReason;
    // Quality before mistake, unlike the reasons' own order.
    return {expired, dropped, quality, mistake, customerReturn, shrink, staffMeal, comp, other};
}

// True for a product that uses up other stock, not just itself. The title, the units, the unit
// cost and the estimate all ask this, so that they agree on whether a quantity of 2 means two of
// the product or two units of the item.
bool countsMadeThings(const std::optional<Product>& product)
{
    return product && !product->consumes.isEmpty() && !RecipeResolver::isSelfLine(*product);
}

// The unit cost has to be for the same unit as the quantity: per product when madeProduct is
// given, else per base unit of the item. A quantity of 3 at 1.5 gives a total of 4.5, whichever
// display unit the amount is written in.
QString wastageEstimate(double quantity, double unitCost, const StockItem& item,
                        const std::optional<Product>& madeProduct, const CurrencyFormatter& money)
{
    const QString amount = madeProduct ? Units::format(BaseUnit::each, quantity) + QStringLiteral(" x ") + madeProduct->name
                                       : Units::format(item.baseUnit, quantity, item.displayUnit);
    return amount + QStringLiteral(" x ") + formatUnitCost(unitCost) + QStringLiteral(" = ")
           + money.format(quantity * unitCost);
}

LogWastageDialog::LogWastageDialog(ProviderContainer& container, std::optional<StockItem> item,
                                   std::optional<Product> product, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_container(container), m_item(std::move(item)),
      m_product(std::move(product)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "LogWastageDialog"); })
{
    setObjectName(QStringLiteral("log-wastage-dialog"));
    setModal(true);
    setWindowTitle(QStringLiteral("Log wastage"));
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(320);
    card->setMaximumWidth(520);
    m_cardLayout = new QVBoxLayout(card);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    // The loading body goes into m_cardLayout, so the layout has to exist first, and resolve()
    // starts once there is a body for it to replace.
    showLoading();
    m_tasks.start(resolve());
}

QString LogWastageDialog::title() const
{
    if (countsMadeThings(m_product))
        return m_product->name;
    if (m_item)
        return m_item->name;
    return m_product ? m_product->name : QString();
}

// The old body is deleted later, from the event loop, so code still running in one of its widgets
// can finish. On the first call there is none to remove.
void LogWastageDialog::replaceBody(QWidget* body)
{
    if (m_body)
        m_body->deleteLater();
    m_body = body;
    m_cardLayout->addWidget(body);
}

void LogWastageDialog::showLoading()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("wastage-loading"));
    body->setFixedHeight(80);
    auto* row = new QHBoxLayout(body);
    row->addStretch(1);
    row->addWidget(new ProgressSpinner);
    row->addStretch(1);
    replaceBody(body);
}

// Resolve -----------------------------------------------------------------------------------------------

QCoro::Task<void> LogWastageDialog::resolve()
{
    const CancellationToken alive = m_tasks.token();
    try {
        // A product and its stock item share one id, so either can be looked up from the other.
        // With both given nothing is fetched; with neither, m_item stays empty and the note is
        // shown.
        if (!m_item && m_product) {
            m_item = co_await m_container.read(stockItemsCachedRepositoryProvider).fetchOne(m_product->id);
        } else if (m_item && !m_product) {
            m_product = co_await m_container.read(productsCachedRepositoryProvider).fetchProduct(m_item->id);
        }
    } catch (...) {
        if (!alive)
            co_return;
        // The text is shown if there is no item. When the product lookup fails, the item is
        // already known, so the form still opens and counts in the item's own units.
        m_resolveError = ErrorLogger::errorText(std::current_exception());
    }
    if (!alive)
        co_return;
    // submit() refuses while this is set, because the fields it reads do not exist before
    // showForm().
    m_loading = false;
    if (!m_item) {
        showNothingToLog();
        co_return;
    }
    showForm();
    // Started after the form is built, so the user can type while the cost is on its way; the
    // estimate appears once it is known.
    m_tasks.start(loadUnitCost());
}

void LogWastageDialog::showNothingToLog()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("wastage-nothing"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Nothing to log against"));
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(heading);
    const QString name = m_product ? m_product->name : QStringLiteral("This product");
    // A lookup error takes the place of the advice to turn on tracking, since after a failure it
    // is not known whether a stock item exists.
    auto* text = new QLabel(m_resolveError.value_or(
        name + QStringLiteral(" does not have a stock item yet. Turn on stock tracking for it first.")));
    text->setObjectName(QStringLiteral("wastage-nothing-text"));
    text->setWordWrap(true);
    setTextRole(text, TextRole::bodyMedium, TextTone::ink);
    column->addWidget(text);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("wastage-close"));
    close->setMinimumHeight(48);
    connect(close, &QPushButton::clicked, this, [this] { done(Rejected); });
    actions->addWidget(close);
    column->addLayout(actions);
    replaceBody(body);
}

// The form ----------------------------------------------------------------------------------------------

QList<QuantityUnit> LogWastageDialog::units() const
{
    // Made things get a single unit with factor 1, so no kg or L is offered for them. The other
    // branch needs m_item, which resolve() has checked before the form is built.
    if (countsMadeThings(m_product))
        return {QuantityUnit{.label = m_product->name, .factor = 1}};
    return QuantityWithUnitField::unitsFor(*m_item);
}

void LogWastageDialog::showForm()
{
    auto* scroll = clearScrollArea(QStringLiteral("wastage-form"), Qt::Vertical);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    scroll->setWidget(body);

    auto* heading = new QLabel(QStringLiteral("Log wastage: ") + title());
    heading->setObjectName(QStringLiteral("wastage-title"));
    heading->setWordWrap(true);
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(heading);
    if (countsMadeThings(m_product)) {
        QLabel* note = noteLabel(QStringLiteral("Counted in whole ") + m_product->name
                                 + QStringLiteral("; the ingredients come off the shelf."));
        note->setObjectName(QStringLiteral("wastage-made-note"));
        column->addWidget(note);
    }

    auto* modes = new QHBoxLayout;
    modes->setSpacing(4);
    auto* group = new QButtonGroup(body);
    const auto segment = [&](const QString& text, const QString& key, bool byQuantity) {
        QPushButton* button = stockSegment(text, key, m_byQuantity == byQuantity, group);
        connect(button, &QPushButton::clicked, this, [this, byQuantity] { setByQuantity(byQuantity); });
        modes->addWidget(button, 1);
        return button;
    };
    m_byQuantityButton = segment(QStringLiteral("By quantity"), QStringLiteral("wastage-by-quantity"), true);
    m_byAmountButton = segment(QStringLiteral("By $ amount"), QStringLiteral("wastage-by-amount"), false);
    column->addLayout(modes);

    // The field stays visible in both modes; by amount, the quantity may be left out. The callback
    // keeps the latest reading, none included, for the estimate, while submit() asks the field
    // itself.
    m_quantityField = new QuantityWithUnitField({.units = units(),
                                                 .onChanged =
                                                     [this](std::optional<double> quantity, const QuantityUnit&) {
                                                         m_quantity = quantity;
                                                         redrawEstimate();
                                                     },
                                                 .label = QStringLiteral("How much"),
                                                 .autofocus = true,
                                                 .enabled = true,
                                                 .fieldKey = QStringLiteral("wastage-qty-field")});
    column->addWidget(m_quantityField);
    // The focus waits for the next turn of the event loop, when the form has been put into the
    // card. With the box as context, the call is dropped if the box is deleted first.
    QTimer::singleShot(0, m_quantityField->box(), [box = m_quantityField->box()] {
        if (box->isVisible())
            box->setFocus(Qt::OtherFocusReason);
    });

    m_amountRow = new QWidget;
    auto* amountColumn = new QVBoxLayout(m_amountRow);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->setSpacing(2);
    m_amount = new QLineEdit;
    m_amount->setObjectName(QStringLiteral("wastage-amount-field"));
    m_amount->setMinimumHeight(48);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setValidator(decimalInput(2, m_amount));
    // The error goes away as soon as the user types, and submit() checks the amount again.
    // textEdited is not sent when the text is set from code.
    connect(m_amount, &QLineEdit::textEdited, this, [this] { m_amountError->hide(); });
    amountColumn->addWidget(labelledStockField(QStringLiteral("What it cost ($)"), m_amount));
    m_amountError = noteLabel(QStringLiteral("Enter an amount"), TextTone::danger);
    m_amountError->setObjectName(QStringLiteral("wastage-amount-error"));
    m_amountError->hide();
    amountColumn->addWidget(m_amountError);
    column->addWidget(m_amountRow);

    m_reasonBox = new QComboBox;
    m_reasonBox->setObjectName(QStringLiteral("wastage-reason-field"));
    m_reasonBox->setMinimumHeight(48);
    for (MovementReason reason : wastageReasons())
        m_reasonBox->addItem(label(reason), static_cast<int>(reason));
    // A reason that is not in the list gives -1, which leaves the box with nothing selected.
    // activated comes from the user's choice alone, so this line does not run the handler below.
    m_reasonBox->setCurrentIndex(int(wastageReasons().indexOf(m_reason)));
    connect(m_reasonBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_reason = static_cast<MovementReason>(m_reasonBox->itemData(index).toInt());
    });
    column->addWidget(labelledStockField(QStringLiteral("Reason"), m_reasonBox));

    m_estimate = noteLabel(QString());
    m_estimate->setObjectName(QStringLiteral("wastage-estimate"));
    column->addWidget(m_estimate);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = stockDialogCancel(this, m_saving, QStringLiteral("wastage-cancel"));
    actions->addWidget(m_cancel);
    m_logButton = new PrimaryButton(QStringLiteral("Log wastage"), [this] { submit(); });
    m_logButton->setObjectName(QStringLiteral("wastage-log-button"));
    // Push buttons in a QDialog are auto-default unless told otherwise; turning it off keeps Enter
    // in a field from logging through this button.
    m_logButton->setAutoDefault(false);
    actions->addWidget(m_logButton);
    column->addLayout(actions);

    replaceBody(scroll);
    // Brings the segments, the amount row and the estimate in line with the current mode now that
    // they all exist.
    setByQuantity(m_byQuantity);
}

// Before the form is built this just stores the mode, which showForm() then applies. Switching
// does not clear what was typed, so going back finds the quantity or amount still there.
void LogWastageDialog::setByQuantity(bool byQuantity)
{
    m_byQuantity = byQuantity;
    if (m_byQuantityButton) {
        m_byQuantityButton->setChecked(byQuantity);
        m_byAmountButton->setChecked(!byQuantity);
    }
    if (m_amountRow)
        m_amountRow->setVisible(!byQuantity);
    redrawEstimate();
}

QCoro::Task<void> LogWastageDialog::loadUnitCost()
{
    const CancellationToken alive = m_tasks.token();
    ProductCostService& costs = m_container.read(productCostServiceProvider);
    std::optional<double> unitCost;
    try {
        if (countsMadeThings(m_product)) {
            const std::optional<ProductCost> cost = co_await costs.costOf(*m_product);
            // A made product without a cost counts as 0, so its estimate still shows, with a total
            // of 0. For a plain item a missing cost stays missing and hides the estimate.
            unitCost = cost ? cost->cost : 0;
        } else {
            unitCost = co_await costs.unitCostOf(m_item->id, m_item, m_product);
        }
    } catch (...) {
        if (!alive)
            co_return;
        // No estimate then; logging still works.
        unitCost.reset();
    }
    if (!alive)
        co_return;
    m_unitCost = unitCost;
    redrawEstimate();
}

void LogWastageDialog::redrawEstimate()
{
    // The label is made late in showForm(), after the quantity field whose callback leads here.
    if (!m_estimate)
        return;
    // Shown by quantity alone, with a quantity above zero and a known unit cost. By amount, the
    // user has typed the cost, so there is nothing to estimate.
    const bool shows = m_byQuantity && m_quantity && *m_quantity > 0 && m_unitCost;
    m_estimate->setVisible(shows);
    if (shows)
        m_estimate->setText(wastageEstimate(*m_quantity, *m_unitCost, *m_item,
                                            countsMadeThings(m_product) ? m_product : std::nullopt,
                                            m_container.read(currencyFormatterProvider)));
}

void LogWastageDialog::redrawSaving()
{
    m_logButton->setLoading(m_saving);
    m_cancel->setEnabled(!m_saving);
}

// Logging -----------------------------------------------------------------------------------------------

void LogWastageDialog::submit()
{
    if (m_saving || m_loading || !m_item)
        return;
    const std::optional<double> amount = parseDecimal(m_amount->text());
    // By amount, a blank, unreadable, zero or negative figure shows the error and nothing is sent.
    if (!m_byQuantity && !(amount && *amount > 0)) {
        m_amountError->show();
        return;
    }
    std::optional<double> quantity = m_quantityField->quantity();
    // By amount, a quantity that does not read counts as 1: 12.50 with no quantity is sent as
    // quantity 1 and amount 12.5. By quantity, 3 is sent as quantity 3 with no amount. A quantity
    // of 0 stops at the next check in either mode.
    if (!m_byQuantity && !quantity)
        quantity = 1;
    if (!quantity || *quantity <= 0)
        return;
    // Set before the task starts, so a second press while the first is under way returns at the
    // top.
    m_saving = true;
    redrawSaving();
    m_tasks.start(log(*m_item, *quantity, m_byQuantity ? std::nullopt : amount));
}

// The parameters are taken by value because the coroutine can outlive the caller's variables.
// m_item keeps its own copy, so moving the item on below still leaves it for a retry.
QCoro::Task<void> LogWastageDialog::log(StockItem item, double quantity, std::optional<double> amount)
{
    const CancellationToken alive = m_tasks.token();
    std::optional<QString> failure;
    WastageService& wastage = m_container.read(wastageServiceProvider);
    // One act of wastage, however often it is tried: a retry finds what the first try recorded.
    if (!m_wastageId)
        m_wastageId = wastage.newWastageId();
    try {
        co_await wastage.submitWastage(std::move(item), m_reason, quantity, amount, m_product, m_wastageId);
    } catch (...) {
        failure = ErrorLogger::errorText(std::current_exception());
    }
    if (!alive)
        co_return;
    m_saving = false;
    redrawSaving();
    // On success the dialog closes, so the message goes on the parent, which is the window the
    // dialog was opened over. Without a parent it goes on the dialog itself.
    QWidget* over = parentWidget() ? parentWidget() : this;
    // The dialog stays open with its fields as they were and the button enabled again, so the user
    // can press it once more.
    if (failure) {
        SnackBar::showOn(over, QStringLiteral("Could not log wastage: ") + *failure, SnackBar::Tone::danger);
        co_return;
    }
    // This sends finished, which showLogWastageDialog() waits for. The deletion it asks for comes
    // later from the event loop, so the widget chosen above can still be used on the next line.
    done(Accepted);
    SnackBar::showOn(over, QStringLiteral("Wastage logged"));
}

QCoro::Task<void> showLogWastageDialog(ProviderContainer& container, QWidget* context, std::optional<StockItem> item,
                                       std::optional<Product> product)
{
    // The dialog may be destroyed while it is open, for example along with its parent window; the
    // pointer is then null and there is nothing left to delete. Otherwise it is deleted here, as
    // closing alone does not do so.
    QPointer<LogWastageDialog> dialog = new LogWastageDialog(container, std::move(item), std::move(product), context);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
}

}  // namespace brelvo

/*
 * Corrects the stock of one item at one site, from either the quantity really there or a signed
 * change, and posts the difference as a stock movement. Numbers are typed in the display unit and
 * multiplied into base units; the summary passed in at opening stays the reference throughout. The
 * constructor builds the parts from top to bottom and then calls redraw(), which needs all of them
 * to exist. submit() works out the signed quantity and starts post(), which closes the dialog on
 * success and unlocks it on failure. showAdjustDialog() opens it and waits until it has finished.
 */
#include "features/inventory/ui/stock/adjust_dialog.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/stock/stock_adjustment_service.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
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
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <cmath>

namespace brelvo {

namespace {

// The reasons in the order the box lists them. The opening reason is left out because
// setupReason() adds it only for an item that has never moved.
const MovementReason kReasons[] = {MovementReason::correction, MovementReason::madeHere, MovementReason::found,
                                   MovementReason::shrink,     MovementReason::expired,  MovementReason::dropped,
                                   MovementReason::quality,    MovementReason::other};

// A comma is read as the decimal mark, never as a thousands separator: "1,5" gives 1.5, while
// "1,234.5" turns into "1.234.5" and gives none. Empty text gives none too, which callers must
// keep apart from a typed 0.
std::optional<double> readNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Must name the unit that adjustFactor() converts from, or the typed number would be scaled
// differently from what the label says.
QString unitLabel(const StockItem& item)
{
    return item.displayUnit ? label(*item.displayUnit) : label(item.baseUnit);
}

}  // namespace

// How many base units one typed unit stands for: 2.5 typed in kg becomes 2500. An item without a
// display unit is typed in its base unit, so the factor is 1.
double adjustFactor(const StockItem& item)
{
    return item.displayUnit == DisplayUnit::kg || item.displayUnit == DisplayUnit::l ? 1000 : 1;
}

// Needs both no recorded move and nothing held. A summary that holds stock but has no move time
// doesn't count as never moved.
bool neverMoved(const std::optional<StockSummary>& summary)
{
    if (summary && summary->lastMoveAt)
        return false;
    return StockSummary::heldOf(summary) == 0;
}

// Takes the difference in base units, counted minus held. With 2000 g held and 2.5 typed in kg it
// is 500, worded as "more"; with 1.8 typed it is -200, worded as "less". The sign picks the word,
// so the size is formatted without it.
std::optional<QString> adjustWorkingText(const StockItem& item, std::optional<double> diffBase)
{
    if (!diffBase)
        return std::nullopt;
    // The same test submit() uses to close without posting, so this message and what Save does
    // agree.
    if (isNoStock(*diffBase))
        return QStringLiteral("That matches what the system thinks.");
    const QString size = Units::format(item.baseUnit, std::abs(*diffBase), item.displayUnit);
    return QStringLiteral("That is ") + size
           + (*diffBase > 0 ? QStringLiteral(" more than the system thinks.") : QStringLiteral(" less than the system thinks."));
}

AdjustDialog::AdjustDialog(ProviderContainer& container, StockItem item, std::optional<StockSummary> summary,
                           QString siteId, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_container(container), m_item(std::move(item)),
      m_summary(std::move(summary)), m_siteId(std::move(siteId)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "AdjustDialog"); })
{
    // Set before the parts are built: setupReason() uses the flag to decide whether to offer
    // opening stock, and then selects the reason chosen here.
    m_neverMoved = neverMoved(m_summary);
    m_reason = m_neverMoved ? MovementReason::opening : MovementReason::correction;
    setObjectName(QStringLiteral("adjust-dialog"));
    setModal(true);
    setWindowTitle(QStringLiteral("Adjust ") + m_item.name);
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(320);
    card->setMaximumWidth(520);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    setupTitle(column);
    setupModes(card, column);
    setupQuantity(column);
    setupReason(column);
    setupActions(column);
    // Comes after every setup step, as it touches the mode buttons, both blocks, Save and Cancel.
    redraw();
    // The box isn't visible during construction, so the focus waits for the event loop, by which
    // time the caller has had the chance to open the dialog. With the dialog as context, the
    // timer's call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (QLineEdit* box = quantityBox(); box && box->isVisible())
            box->setFocus(Qt::OtherFocusReason);
    });
}

// The item's name and what the system holds.
void AdjustDialog::setupTitle(QVBoxLayout* column)
{
    auto* title = new QLabel(QStringLiteral("Adjust ") + m_item.name);
    title->setWordWrap(true);
    setTextRole(title, TextRole::titleLarge, TextTone::ink);
    column->addWidget(title);
    QLabel* system = noteLabel(QStringLiteral("System says: ")
                               + Units::format(m_item.baseUnit, StockSummary::heldOf(m_summary), m_item.displayUnit));
    system->setObjectName(QStringLiteral("adjust-system-says"));
    column->addWidget(system);
}

// Set the actual quantity, or add or remove some.
void AdjustDialog::setupModes(QFrame* card, QVBoxLayout* column)
{
    auto* modes = new QHBoxLayout;
    modes->setSpacing(4);
    auto* group = new QButtonGroup(card);
    const auto segment = [&](const QString& text, const QString& key, AdjustMode mode) {
        QPushButton* button = stockSegment(text, key, m_mode == mode, group);
        // The handler outlives this function, so it captures only the dialog and the mode by
        // value, unlike the enclosing lambda, which refers to locals.
        connect(button, &QPushButton::clicked, this, [this, mode] { setMode(mode); });
        modes->addWidget(button, 1);
        return button;
    };
    m_setActual = segment(QStringLiteral("Set actual quantity"), QStringLiteral("adjust-mode-set-actual"), AdjustMode::setActual);
    m_addRemove = segment(QStringLiteral("Add or remove"), QStringLiteral("adjust-mode-add-remove"), AdjustMode::addRemove);
    column->addLayout(modes);
}

// The quantity, one box per mode.
void AdjustDialog::setupQuantity(QVBoxLayout* column)
{
    const QString unit = unitLabel(m_item);
    // Each mode has its own box, so a number typed in one is kept, unused, while the other is
    // shown. Both carry the same object name; redraw() keeps one of them visible.
    m_actualBlock = new QWidget;
    auto* actualColumn = new QVBoxLayout(m_actualBlock);
    actualColumn->setContentsMargins(0, 0, 0, 0);
    m_actual = new QLineEdit;
    m_actual->setObjectName(QStringLiteral("adjust-qty-field"));
    m_actual->setMinimumHeight(48);
    m_actual->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Only this box redraws as the user types, because the working line under it depends on its
    // text. The signed box is read in submit().
    connect(m_actual, &QLineEdit::textChanged, this, [this] { redraw(); });
    connect(m_actual, &QLineEdit::returnPressed, this, [this] { submit(); });
    actualColumn->addWidget(labelledStockField(QStringLiteral("Actual quantity (") + unit + QStringLiteral(")"), m_actual));
    m_working = noteLabel(QString());
    m_working->setObjectName(QStringLiteral("adjust-working"));
    setTextRole(m_working, TextRole::bodySmall, TextTone::muted);
    actualColumn->addWidget(m_working);
    column->addWidget(m_actualBlock);

    m_deltaBlock = new QWidget;
    auto* deltaColumn = new QVBoxLayout(m_deltaBlock);
    deltaColumn->setContentsMargins(0, 0, 0, 0);
    m_delta = new QLineEdit;
    m_delta->setObjectName(QStringLiteral("adjust-qty-field"));
    m_delta->setMinimumHeight(48);
    m_delta->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_delta, &QLineEdit::returnPressed, this, [this] { submit(); });
    deltaColumn->addWidget(labelledStockField(QStringLiteral("Quantity (") + unit + QStringLiteral(", signed)"), m_delta));
    deltaColumn->addWidget(noteLabel(QStringLiteral("Positive to add, negative to remove.")));
    column->addWidget(m_deltaBlock);
}

// Why, the warning when it has no cost, and a note.
void AdjustDialog::setupReason(QVBoxLayout* column)
{
    m_reasonBox = new QComboBox;
    m_reasonBox->setObjectName(QStringLiteral("adjust-reason-field"));
    m_reasonBox->setMinimumHeight(48);
    if (m_neverMoved)
        m_reasonBox->addItem(QStringLiteral("Opening stock"), int(MovementReason::opening));
    for (MovementReason reason : kReasons)
        m_reasonBox->addItem(label(reason), int(reason));
    // Finds the entry by the reason stored as its data, not by position, since the optional
    // opening entry shifts the others by one.
    m_reasonBox->setCurrentIndex(m_reasonBox->findData(int(m_reason)));
    // This signal comes from the user's choice only, not from setting the index in code, so
    // m_reason keeps its starting value until someone picks another.
    connect(m_reasonBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_reason = MovementReason(m_reasonBox->itemData(index).toInt());
    });
    column->addWidget(labelledStockField(QStringLiteral("Reason"), m_reasonBox));

    // A warning only: saving stays possible without a cost.
    if (!m_item.unitCost()) {
        QLabel* noCost = noteLabel(
            QStringLiteral("This has no cost yet, so stock added now is valued at nothing. Set its cost first."),
            TextTone::danger);
        noCost->setObjectName(QStringLiteral("adjust-no-cost"));
        column->addWidget(noCost);
    }
    m_note = new QLineEdit;
    m_note->setObjectName(QStringLiteral("adjust-note-field"));
    m_note->setMinimumHeight(48);
    column->addWidget(labelledStockField(QStringLiteral("Note (optional)"), m_note));
}

void AdjustDialog::setupActions(QVBoxLayout* column)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = stockDialogCancel(this, m_saving, QStringLiteral("adjust-cancel"));
    actions->addWidget(m_cancel);
    m_save = new PrimaryButton(QStringLiteral("Save"), [this] { submit(); }, false, nullptr, m_container.read(clockProvider));
    m_save->setObjectName(QStringLiteral("adjust-save-button"));
    // In a QDialog an auto-default button is also clicked by Enter. The quantity boxes already
    // call submit() on Enter, so that second route is switched off.
    m_save->setAutoDefault(false);
    actions->addWidget(m_save);
    column->addLayout(actions);
}

QLineEdit* AdjustDialog::quantityBox() const
{
    return m_mode == AdjustMode::setActual ? m_actual : m_delta;
}

// Redraws first, so that the box of the new mode is shown when it takes the focus.
void AdjustDialog::setMode(AdjustMode mode)
{
    m_mode = mode;
    redraw();
    quantityBox()->setFocus(Qt::OtherFocusReason);
}

// Counted minus held, in base units: 0 typed with 2000 held gives -2000, while an empty box gives
// none. It reads the actual-quantity box whatever the mode, so submit() calls it in that mode
// alone.
std::optional<double> AdjustDialog::diffBase() const
{
    const std::optional<double> actual = readNumber(m_actual->text());
    if (!actual)
        return std::nullopt;
    return *actual * adjustFactor(m_item) - StockSummary::heldOf(m_summary);
}

// Brings every control in line with m_mode and m_saving, so it can be called after any change. It
// never writes to the quantity boxes, so running it from textChanged cannot loop.
void AdjustDialog::redraw()
{
    m_setActual->setChecked(m_mode == AdjustMode::setActual);
    m_addRemove->setChecked(m_mode == AdjustMode::addRemove);
    m_actualBlock->setVisible(m_mode == AdjustMode::setActual);
    m_deltaBlock->setVisible(m_mode == AdjustMode::addRemove);
    const std::optional<QString> working = adjustWorkingText(m_item, diffBase());
    m_working->setText(working.value_or(QString()));
    m_working->setVisible(working.has_value());
    m_save->setLoading(m_saving);
    m_cancel->setEnabled(!m_saving);
}

void AdjustDialog::submit()
{
    // The quantity boxes stay enabled during a save, so Enter can still arrive here; without this
    // test it would post a second movement.
    if (m_saving)
        return;
    double quantity = 0;
    if (m_mode == AdjustMode::setActual) {
        const std::optional<double> diff = diffBase();
        if (!diff)
            return;
        // A count in kg against grams on hand differs in the last bits only: no change.
        if (isNoStock(*diff)) {
            done(Accepted);
            return;
        }
        quantity = *diff;
    } else {
        // An unreadable number or a zero leaves the dialog open, whereas a count that matches
        // closes it.
        const std::optional<double> delta = readNumber(m_delta->text());
        if (!delta || *delta == 0)
            return;
        // Keeps the sign: -0.5 typed in kg is posted as -500.
        quantity = *delta * adjustFactor(m_item);
    }
    // Set before the task starts, because post() clears it on failure and could do so before
    // start() returns.
    m_saving = true;
    redraw();
    m_tasks.start(post(quantity));
}

QCoro::Task<void> AdjustDialog::post(double quantity)
{
    // The dialog may be destroyed while the posting is under way, so this is tested before any
    // member is used after the wait.
    const CancellationToken alive = m_tasks.token();
    StockAdjustmentService& adjustments = m_container.read(stockAdjustmentServiceProvider);
    const QString note = m_note->text().trimmed();
    try {
        // Opening stock has its own service call, which is given no reason or movement cost. The
        // box offers this reason only when m_neverMoved is set.
        if (m_reason == MovementReason::opening) {
            QCoro::Task<void> posting = adjustments.postOpening(m_item, m_siteId, quantity);
            co_await posting;
        } else {
            QCoro::Task<void> posting =
                adjustments.post(m_item, m_reason, m_siteId, quantity,
                                 StockSummary::movementCost(m_summary, m_item.unitCost(), quantity), std::nullopt,
                                 note.isEmpty() ? std::nullopt : std::optional(note));
            co_await posting;
        }
    } catch (...) {
        // The dialog stays open with what was typed, saying why.
        if (!alive)
            throw;
        // Cleared before the redraw, which then ends the loading state of Save and enables Cancel
        // again for another try.
        m_saving = false;
        redraw();
        // Has to stay inside the handler, as the current exception is available only there.
        showSaveFailure(this, std::current_exception());
        co_return;
    }
    if (alive)
        done(Accepted);
}

// Returns no result, so the caller can't tell a save from a cancel. The dialog's parent is the
// context's window, which may destroy it during the wait; the QPointer is then null and the
// deletion is skipped.
QCoro::Task<void> showAdjustDialog(ProviderContainer& container, QWidget* context, StockItem item,
                                   std::optional<StockSummary> summary, QString siteId)
{
    QPointer<AdjustDialog> dialog = new AdjustDialog(container, std::move(item), std::move(summary), std::move(siteId), context);
    // Shows the dialog without blocking, so the wait is for its finished signal, which both
    // accepting and rejecting emit.
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
}

}  // namespace brelvo

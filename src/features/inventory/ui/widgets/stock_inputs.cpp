/*
 * Builds the form controls for stock entry: plain functions make labels, number boxes and dialog
 * buttons, and the widget classes combine them into larger fields. Each class keeps its inputs
 * struct, with starting values and callbacks, in m_inputs and reports user changes through those
 * callbacks. Reports hang on textEdited, activated and clicked, which setting a text or index from
 * code does not fire, so filling a field does not report back. Quantities leave the fields in base
 * units, the typed number times the factor of the chosen unit. The two fields that open dialogs
 * run them as coroutines on m_tasks and check a cancellation token after the wait, before touching
 * their members again.
 */
#include "features/inventory/ui/widgets/stock_inputs.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>

namespace brelvo {

// Writes six decimals and then cuts what is not needed: 2.5 goes from "2.500000" to "2.5", and 25
// from "25.000000" through "25." to "25".
QString trimPackSize(double size)
{
    QString text = QString::number(size, 'f', 6);
    // Zeros may be cut only behind a decimal point. Text without one, such as "inf", is returned
    // as it is.
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and would be left as "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// An outer starts in the unit the item is counted in: an item counted in grams has its sack
// sized in grams until the shop picks another unit.
EntryUnit defaultEntryUnitFor(BaseUnit base)
{
    for (const EntryUnit& unit : Units::entryUnitsFor(base))
        if (unit.label == label(base))
            return unit;
    // When no entry unit carries the base unit's own label, the base unit stands in for itself
    // with factor 1.
    return EntryUnit{label(base), base, 1};
}

QLabel* stockFieldLabel(const QString& text)
{
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::bodySmall, TextTone::muted);
    label->setWordWrap(true);
    return label;
}

QLabel* stockScreenText(const QString& text, TextRole role, TextTone tone, const QString& key)
{
    auto* label = new QLabel(text);
    label->setObjectName(key);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    return label;
}

QLineEdit* stockNumberBox(const QString& key, int decimals)
{
    auto* box = new QLineEdit;
    box->setObjectName(key);
    box->setValidator(decimalInput(decimals, box));
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return box;
}

// The layout makes the field a child of the holder, so the caller keeps its pointer for access but
// no longer owns the field.
QWidget* labelledStockField(const QString& text, QWidget* field)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(stockFieldLabel(text));
    column->addWidget(field);
    return holder;
}

// `saving` is held by reference and read at each click, so Cancel does nothing while a save is
// running. The variable must therefore live as long as the dialog can be clicked.
QPushButton* stockDialogCancel(QDialog* dialog, const bool& saving, const QString& key)
{
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(key);
    cancel->setProperty("variant", "text");
    cancel->setAutoDefault(false);
    cancel->setMinimumHeight(48);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog, &saving] {
        if (!saving)
            dialog->done(QDialog::Rejected);
    });
    return cancel;
}

// The returned row has no parent yet; the caller adds it to the dialog's layout. `accept` may be
// null, otherwise it receives the accepting button.
QHBoxLayout* stockDialogActions(QDialog* dialog, const QString& cancelKey, const QString& acceptText,
                                const QString& acceptKey, std::function<bool()> ready, QPushButton** accept)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(cancelKey);
    cancel->setProperty("variant", "text");
    cancel->setMinimumHeight(48);
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(cancel);
    auto* ok = new QPushButton(acceptText);
    ok->setObjectName(acceptKey);
    ok->setProperty("variant", "filled");
    ok->setMinimumHeight(48);
    ok->setAutoDefault(false);
    // `ready` is asked at every click and the dialog stays open while it answers false, which lets
    // it check the fields first. It must hold a function, since it is called without a test.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, ready = std::move(ready)] {
        if (ready())
            dialog->accept();
    });
    actions->addWidget(ok);
    if (accept)
        *accept = ok;
    return actions;
}

void showSaveFailure(QWidget* context, std::exception_ptr failure)
{
    SnackBar::showOn(context, failureAfterLead(QStringLiteral("Couldn't save: "), failure), SnackBar::Tone::danger);
}

// The group only coordinates the checked state and does not own the button, so the caller must
// still put it in a layout. Checkable has to be set before checked, because a button that is not
// checkable ignores setChecked.
QPushButton* stockSegment(const QString& text, const QString& key, bool checked, QButtonGroup* group)
{
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    button->setCheckable(true);
    button->setChecked(checked);
    button->setProperty("segment", true);
    button->setMinimumHeight(48);
    button->setAutoDefault(false);
    group->addButton(button);
    return button;
}

// A quantity in a unit ------------------------------------------------------------------------------

QuantityWithUnitField::QuantityWithUnitField(QuantityWithUnitFieldInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    // With at least one unit in the list, the lookups below always have an entry to fall back on.
    if (m_inputs.units.isEmpty())
        m_inputs.units.append(QuantityUnit{});
    // Without an initial unit the first one is used. One that is found is taken from its place in
    // the list, and one that is not found (index -1) is used as it was given.
    const qsizetype start = m_inputs.initialUnit ? m_inputs.units.indexOf(*m_inputs.initialUnit) : 0;
    m_unit = m_inputs.initialUnit && start < 0 ? *m_inputs.initialUnit : m_inputs.units.value(std::max<qsizetype>(start, 0));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (!m_inputs.label.isEmpty())
        column->addWidget(stockFieldLabel(m_inputs.label));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_box = stockNumberBox(m_inputs.fieldKey, 3);
    m_box->setMinimumHeight(48);
    m_box->setEnabled(m_inputs.enabled);
    // The initial quantity is in base units and is shown in the chosen unit: 5000 at factor 1000
    // shows as 5. quantity() multiplies it back, so a factor must not be zero.
    if (m_inputs.initialQty)
        m_box->setText(quantityText(*m_inputs.initialQty / m_unit.factor));
    row->addWidget(m_box, 1);
    // A single unit leaves nothing to choose, so its label stands as plain text and m_unitBox
    // stays null.
    if (m_inputs.units.size() == 1) {
        auto* suffix = new QLabel(m_unit.label);
        suffix->setObjectName(QStringLiteral("quantity-unit-suffix"));
        setTextRole(suffix, TextRole::bodyMedium, TextTone::muted);
        row->addWidget(suffix);
    } else {
        m_unitBox = new QComboBox;
        m_unitBox->setObjectName(QStringLiteral("quantity-unit-dropdown"));
        m_unitBox->setMinimumHeight(48);
        for (const QuantityUnit& unit : m_inputs.units)
            m_unitBox->addItem(unit.label);
        m_unitBox->setCurrentIndex(std::max<qsizetype>(0, m_inputs.units.indexOf(m_unit)));
        m_unitBox->setEnabled(m_inputs.enabled);
        connect(m_unitBox, &QComboBox::activated, this, [this](int index) {
            if (index < 0 || index >= m_inputs.units.size())
                return;
            // The typed text stays and only its meaning changes: "2" reported as 2000 at factor
            // 1000 becomes 2 at factor 1. The quantity therefore has to be reported again.
            m_unit = m_inputs.units[index];
            report();
        });
        row->addWidget(m_unitBox);
    }
    column->addLayout(row);
    connect(m_box, &QLineEdit::textEdited, this, [this] { report(); });
}

// Gives base units, or none when the text does not read as a number, so a blank box is kept apart
// from a typed 0.
std::optional<double> QuantityWithUnitField::quantity() const
{
    const std::optional<double> typed = parseDecimal(m_box->text());
    return typed ? std::optional<double>(*typed * m_unit.factor) : std::nullopt;
}

void QuantityWithUnitField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at every show event, not just the first, so a field that is hidden and shown again
    // takes the focus back.
    if (m_inputs.autofocus && m_inputs.enabled)
        m_box->setFocus(Qt::OtherFocusReason);
}

void QuantityWithUnitField::report()
{
    if (m_inputs.onChanged)
        m_inputs.onChanged(quantity(), m_unit);
}

// One outer ---------------------------------------------------------------------------------------

PackRowField::PackRowField(PackRowFieldInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_units(Units::entryUnitsFor(m_inputs.baseUnit))
{
    const bool on = m_inputs.editable && !m_inputs.readOnly;
    const EntryUnit start = defaultEntryUnitFor(m_inputs.baseUnit);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The order matters: redrawSell() calls value(), which reads every box, so both setup steps
    // must have made theirs first.
    setupSize(column, start, on);
    setupPrice(column, on);
    redrawSell();
}

// Its name, what it holds and in which unit, and remove.
void PackRowField::setupSize(QVBoxLayout* column, const EntryUnit& start, bool on)
{
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_name = new QLineEdit(m_inputs.pack.name);
    m_name->setObjectName(QStringLiteral("pack-name"));
    m_name->setPlaceholderText(QStringLiteral("25 kg sack"));
    top->addWidget(labelledStockField(QStringLiteral("Name"), m_name), 3);
    m_size = stockNumberBox(QStringLiteral("pack-size"), 3);
    // A pack without a size starts blank instead of showing 0, and value() turns a box without a
    // number back into 0.
    if (m_inputs.pack.qtyBase > 0)
        m_size->setText(trimPackSize(m_inputs.pack.qtyBase / start.factor));
    top->addWidget(labelledStockField(QStringLiteral("Holds"), m_size), 2);
    m_unit = new QComboBox;
    m_unit->setObjectName(QStringLiteral("pack-unit"));
    m_unit->setMinimumHeight(48);
    for (const EntryUnit& unit : m_units)
        m_unit->addItem(unit.label);
    m_unit->setCurrentIndex(std::max<qsizetype>(0, m_units.indexOf(start)));
    top->addWidget(m_unit, 0, Qt::AlignBottom);
    auto* remove = iconButton(PosIcon::close, QStringLiteral("Remove this outer"), QStringLiteral("pack-remove"));
    remove->setEnabled(on);
    connect(remove, &QToolButton::clicked, this, [this] {
        // The row only asks to be removed; taking it out of the form is up to the owner.
        if (m_inputs.onRemove)
            m_inputs.onRemove();
    });
    top->addWidget(remove, 0, Qt::AlignBottom);
    column->addLayout(top);
}

// Its price and barcode, selling it, and what an edit reports.
void PackRowField::setupPrice(QVBoxLayout* column, bool on)
{
    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    m_price = stockNumberBox(QStringLiteral("pack-price"), 2);
    m_price->setPlaceholderText(QStringLiteral("$ 0.00"));
    // The stored cost passes through money.show on its way into the box and through money.parse in
    // value() on its way out. The two must stay a pair, or an edit to another field would change
    // the price.
    if (m_inputs.pack.lastCost)
        m_price->setText(QString::number(m_inputs.money.show(*m_inputs.pack.lastCost), 'f', 2));
    second->addWidget(labelledStockField(QStringLiteral("Price for the outer (%1)").arg(m_inputs.money.suffix()), m_price), 1);
    m_barcode = new QLineEdit(m_inputs.pack.barcode.value_or(QString()));
    m_barcode->setObjectName(QStringLiteral("pack-barcode"));
    second->addWidget(labelledStockField(QStringLiteral("Outer barcode"), m_barcode), 1);
    column->addLayout(second);
    // The button exists only when there is something to call, so m_sell can stay null and
    // redrawSell() has to check it.
    if (m_inputs.onSell) {
        m_sell = new QPushButton(posIcon(PosIcon::sell, TextTone::accent), QStringLiteral("Sell this outer"));
        m_sell->setObjectName(QStringLiteral("sell-this-outer"));
        m_sell->setProperty("variant", "text");
        connect(m_sell, &QPushButton::clicked, this, [this] { m_inputs.onSell(); });
        column->addWidget(m_sell, 0, Qt::AlignLeft);
    }
    // The casts give the list one common element type; a braced list of different pointer types
    // would not compile here.
    for (QWidget* field : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_size), static_cast<QWidget*>(m_unit),
                           static_cast<QWidget*>(m_price), static_cast<QWidget*>(m_barcode)})
        field->setEnabled(on);
    for (QLineEdit* box : {m_name, m_size, m_price, m_barcode}) {
        box->setMinimumHeight(48);
        connect(box, &QLineEdit::textEdited, this, [this] { report(); });
    }
    connect(m_unit, &QComboBox::activated, this, [this] { report(); });
}

// Builds the pack afresh from the boxes at each call. No control here edits defaultBuy, so it is
// copied from the inputs; without that an edit to the name would lose it.
StockPack PackRowField::value() const
{
    StockPack pack;
    pack.name = m_name->text().trimmed();
    const std::optional<double> size = parseDecimal(m_size->text());
    // An index outside the list, such as -1 for no selection, falls back to the first unit, and an
    // empty list to factor 1. A typed 25 at factor 1000 gives a qtyBase of 25000.
    const double factor = m_units.isEmpty() ? 1 : m_units.value(m_unit->currentIndex(), m_units.first()).factor;
    pack.qtyBase = size ? *size * factor : 0;
    const QString code = m_barcode->text().trimmed();
    // A barcode of nothing but spaces counts as no barcode, not as an empty one.
    pack.barcode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    pack.defaultBuy = m_inputs.pack.defaultBuy;
    if (const std::optional<double> price = parseDecimal(m_price->text()))
        pack.lastCost = m_inputs.money.parse(*price);
    return pack;
}

// The sell button is brought up to date before the owner hears of the change, and the callback
// comes last.
void PackRowField::report()
{
    redrawSell();
    if (m_inputs.onChanged)
        m_inputs.onChanged(value());
}

void PackRowField::redrawSell()
{
    if (!m_sell)
        return;
    const StockPack pack = value();
    // An outer needs a name and a size above 0 before it can be sold; price and barcode play no
    // part.
    m_sell->setEnabled(m_inputs.editable && !m_inputs.readOnly && !pack.name.isEmpty() && pack.qtyBase > 0);
}

// Pick or add ----------------------------------------------------------------------------------------

namespace {
// Item values no name can take: they begin with a NUL.
const QString kPickNone = QString(QChar(u'\0')) + QStringLiteral("none");
// Choices are told apart by these values and not by the visible text, so an option that happens to
// be called "None" still works as a name.
const QString kPickNew = QString(QChar(u'\0')) + QStringLiteral("new");
}  // namespace

// m_inputs.value is the field's current choice, and the dropdown is rebuilt from it by fill().
// Both ways of changing it, picking an entry and adding a name, store the value first and then
// call onChanged.
PickOrAddField::PickOrAddField(PickOrAddFieldInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "PickOrAddField"); })
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(stockFieldLabel(m_inputs.label));
    m_box = new QComboBox;
    m_box->setObjectName(m_inputs.key);
    m_box->setMinimumHeight(48);
    m_box->setEnabled(m_inputs.enabled);
    column->addWidget(m_box);
    fill();
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        const QString picked = m_box->itemData(index).toString();
        if (picked == kPickNew) {
            // Puts the dropdown back on the current value, as it would otherwise keep showing the
            // "New ..." entry while the dialog is open and after a cancel. Nothing is reported at
            // this point.
            fill();
            askNew();
            return;
        }
        const std::optional<QString> value = picked == kPickNone ? std::nullopt : std::optional<QString>(picked);
        m_inputs.value = value;
        if (m_inputs.onChanged)
            m_inputs.onChanged(value);
    });
}

// The current value is listed even when the options lack it. With options b, A, b and value a
// under the label "Category", the entries are None, A, a, b, New category...
QStringList PickOrAddField::entries() const
{
    QStringList names = m_inputs.options;
    if (m_inputs.value)
        names.append(*m_inputs.value);
    names.removeAll(QString());
    // By character codes, as stored: "A" before "a".
    std::sort(names.begin(), names.end());
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    names.prepend(QStringLiteral("None"));
    names.append(QStringLiteral("New ") + m_inputs.label.toLower() + QStringLiteral("..."));
    return names;
}

void PickOrAddField::fill()
{
    // Clearing and refilling moves the current index several times; the blocker keeps those steps
    // from reaching listeners.
    const QSignalBlocker quiet(m_box);
    m_box->clear();
    const QStringList names = entries();
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The two special entries are known by position: entries() always puts None first and the
        // "New ..." entry last, so the list has at least two.
        const bool reserved = i == 0 || i == names.size() - 1;
        m_box->addItem(names[i], reserved ? (i == 0 ? kPickNone : kPickNew) : names[i]);
    }
    // A value that is not found gives -1, which is raised to 0, the None entry.
    m_box->setCurrentIndex(m_inputs.value ? std::max(0, m_box->findData(*m_inputs.value)) : 0);
}

void PickOrAddField::askNew()
{
    m_tasks.start(runAskNew());
}

// Asks for a name in a dialog and makes it the current value. Once added, the name shows in the
// dropdown without joining m_inputs.options, because entries() adds the current value itself.
QCoro::Task<void> PickOrAddField::runAskNew()
{
    // Taken before the wait, since the field may be gone afterwards. Until the token has been
    // checked, only locals are used.
    const CancellationToken alive = m_tasks.token();
    const QString title = m_inputs.addDialogTitle.value_or(QStringLiteral("New ") + m_inputs.label);
    QPointer<AlertDialog> dialog = new AlertDialog(title, std::nullopt, QStringLiteral("Cancel"), QStringLiteral("Add"), this);
    dialog->setObjectName(QStringLiteral("pick-or-add-dialog"));
    auto* layout = qobject_cast<QVBoxLayout*>(dialog->card()->layout());
    // Inserting at count - 1 twice puts the label and then the box above the card's last item,
    // which stays last.
    layout->insertWidget(layout->count() - 1, stockFieldLabel(m_inputs.label));
    QPointer<QLineEdit> box = new QLineEdit;
    box->setObjectName(QStringLiteral("pick-or-add-name"));
    box->setMinimumHeight(48);
    layout->insertWidget(layout->count() - 1, box);
    box->setFocus(Qt::OtherFocusReason);
    // Enter in the box counts as pressing Add.
    QObject::connect(box, &QLineEdit::returnPressed, dialog, [dialog] { dialog->done(AlertDialog::yes); });
    const int outcome = co_await awaitDialog(dialog, alive);
    // The name is read while the dialog still exists, and the box pointer is checked because it
    // may have been deleted with its window. A cancelled dialog and a blank name both give an
    // empty string and end the same way below.
    const QString name = outcome == AlertDialog::yes && box ? box->text().trimmed() : QString();
    if (dialog)
        dialog->deleteLater();
    if (!alive || name.isEmpty())
        co_return;
    m_inputs.value = name;
    fill();
    if (m_inputs.onChanged)
        m_inputs.onChanged(name);
}

// Warn at -------------------------------------------------------------------------------------------

QString WarnAtField::unitsKey(const StockItem& item)
{
    // Joins label and factor of each unit in order: g with factor 1 and kg with factor 1000 give
    // "g:1|kg:1000". Equal keys mean the same choice of units, so the key can be compared in place
    // of the lists.
    QStringList parts;
    for (const QuantityUnit& unit : QuantityWithUnitField::unitsFor(item))
        parts.append(unit.label + QLatin1Char(':') + QString::number(unit.factor));
    return parts.join(QLatin1Char('|'));
}

WarnAtField::WarnAtField(WarnAtFieldInputs inputs, QWidget* parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("stock-warn-at"));
    const QList<QuantityUnit> units = QuantityWithUnitField::unitsFor(m_inputs.item);
    std::optional<QuantityUnit> start;
    if (m_inputs.item.displayUnit) {
        // A display unit with factor 1 looks for a unit of factor 1, any other for one of factor
        // 1000. Packs are passed over, since a pack holding 1000 base units would match the number
        // too. With no match, `start` stays empty and the field begins with its first unit.
        const double factor = DisplayUnits::factor(*m_inputs.item.displayUnit) != 1 ? 1000 : 1;
        for (const QuantityUnit& unit : units)
            if (!unit.pack && unit.factor == factor) {
                start = unit;
                break;
            }
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The inner field's unit is dropped on the way out, because the quantity it reports is already
    // in base units.
    m_field = new QuantityWithUnitField(
        {.units = units,
         .onChanged =
             [this](std::optional<double> quantity, const QuantityUnit&) {
                 if (m_inputs.onChanged)
                     m_inputs.onChanged(quantity);
             },
         .initialUnit = start,
         .initialQty = m_inputs.value,
         .label = QStringLiteral("Warn me at"),
         .autofocus = false,
         .enabled = m_inputs.enabled,
         .fieldKey = QStringLiteral("warn-at-field")});
    m_field->setProperty("unitsKey", unitsKey(m_inputs.item));
    column->addWidget(m_field);
    column->addWidget(noteLabel(QStringLiteral("The till and the Inventory screen warn you once there are this many or "
                                               "fewer. Leave blank for no warning.")));
}

QLineEdit* WarnAtField::box() const
{
    return m_field->box();
}

// Batch and best before -------------------------------------------------------------------------------

BatchFields::BatchFields(BatchFieldsInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "BatchFields"); })
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_code = new QLineEdit(m_inputs.code);
    m_code->setObjectName(m_inputs.keyPrefix + QStringLiteral("-code"));
    // These only advise an on-screen keyboard; text typed in lower case is kept as typed.
    m_code->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    m_code->setMinimumHeight(48);
    if (m_inputs.onCodeChanged)
        connect(m_code, &QLineEdit::textEdited, this, [this](const QString& text) { m_inputs.onCodeChanged(text); });
    row->addWidget(labelledStockField(QStringLiteral("Batch number"), m_code), 1);

    auto* dateBox = new QWidget;
    auto* dateRow = new QHBoxLayout(dateBox);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->setSpacing(4);
    m_bestBefore = new QPushButton;
    m_bestBefore->setObjectName(m_inputs.keyPrefix + QStringLiteral("-best-before"));
    m_bestBefore->setProperty("variant", "outlined");
    m_bestBefore->setMinimumHeight(48);
    m_bestBefore->setLayoutDirection(Qt::RightToLeft);  // the icon at the end
    connect(m_bestBefore, &QPushButton::clicked, this, [this] { pick(); });
    dateRow->addWidget(m_bestBefore, 1);
    m_dateRow = dateRow;
    row->addWidget(labelledStockField(QStringLiteral("Best before"), dateBox), 1);
    // Comes last because it writes to m_bestBefore and may add a button to m_dateRow, both set
    // just above.
    setBestBefore(m_inputs.bestBefore);
}

// This is what changes the date on show. Picking and clearing only call onBestBefore, so the owner
// has to pass the new day back through here for it to appear.
void BatchFields::setBestBefore(std::optional<QDate> day)
{
    m_inputs.bestBefore = day;
    // No date and an invalid date are treated alike: no text, and a calendar icon instead.
    const bool dated = day && day->isValid();
    m_bestBefore->setText(dated ? bestBeforeLabel(*day) : QString());
    m_bestBefore->setIcon(dated ? QIcon() : posIcon(PosIcon::calendarToday, TextTone::muted));
    // The clear button is made when the first valid date arrives and afterwards only hidden or
    // shown, so its own click never has to delete it.
    if (dated && !m_clearBestBefore) {
        m_clearBestBefore =
            iconButton(PosIcon::close, QStringLiteral("Clear date"), m_inputs.keyPrefix + QStringLiteral("-best-before-clear"));
        connect(m_clearBestBefore, &QToolButton::clicked, this, [this] {
            if (m_inputs.onBestBefore)
                m_inputs.onBestBefore(std::nullopt);
        });
        m_dateRow->addWidget(m_clearBestBefore);
    }
    if (m_clearBestBefore)
        m_clearBestBefore->setVisible(dated);
}

void BatchFields::pick()
{
    m_tasks.start(runPick());
}

QCoro::Task<void> BatchFields::runPick()
{
    const CancellationToken alive = m_tasks.token();
    // The caller can fix the day; the system date is used only when none was given.
    const QDate today = m_inputs.today.isValid() ? m_inputs.today : QDate::currentDate();
    // With today in 2030, the calendar runs from 1 January 2028 to 1 January 2040, and a
    // best-before in 2025 opens it on the first of these.
    const QDate first(today.year() - 2, 1, 1);
    const QDate last(today.year() + 10, 1, 1);
    // A best-before outside the calendar's years starts it on the nearest end.
    const QDate shown = m_inputs.bestBefore && m_inputs.bestBefore->isValid()
                            ? std::clamp(*m_inputs.bestBefore, first, last)
                            : today;
    const std::optional<QDate> picked = co_await pickDay(this, shown, first, last, QStringLiteral("best-before-picker"));
    // The token is tested before m_inputs is touched, as the field may have gone while the
    // calendar was open. Closing it without a choice leaves the date as it was.
    if (!alive || !picked)
        co_return;
    if (m_inputs.onBestBefore)
        m_inputs.onBestBefore(*picked);
}

}  // namespace brelvo

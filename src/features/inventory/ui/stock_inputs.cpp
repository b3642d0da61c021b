/*
 * Builds the form fields for one outer of a stock item, for a name picked from a list or newly
 * typed, and for a warning level. Each field keeps the inputs it was built with and tells its
 * owner of an edit through `onChanged`; quantities are shown in a handier unit and reported in
 * base units. The boxes listen to textEdited and activated, which only the user sets off, so
 * filling them from code reports nothing. Asking for a new name is the one step that waits, in a
 * task held by its field.
 */
#include "features/inventory/ui/stock_inputs.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/small_controls.h"
#include "core/theme/text_role.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>

namespace brelvo {

QString quantityText(double value)
{
    // Three decimals are printed first, so the point is there to stop the trimming: 2.5 gives
    // "2.500" and then "2.5", while 100 gives "100.000" and then "100", not "1".
    QString text = QString::number(value, 'f', 3);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

namespace {

QLabel* stockFieldLabel(const QString& text)
{
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::bodySmall, TextTone::muted);
    label->setWordWrap(true);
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

// The entry unit an outer's size is best typed in: the largest that divides it evenly.
int packUnitIndex(const QList<EntryUnit>& units, double qtyBase)
{
    // The first unit stands when no larger one fits or the quantity is zero. With factors 1 and
    // 1000, a quantity of 25000 is a whole 25 and takes the larger unit; 1500 would be 1.5 and
    // stays with the first.
    int best = 0;
    for (int i = 0; i < units.size(); ++i) {
        const double count = qtyBase / units[i].factor;
        // Division can leave a whole count a hair off, so a count within 1e-9 of a whole number
        // passes as even.
        if (qtyBase > 0 && units[i].factor > units[best].factor && std::abs(count - std::round(count)) < 1e-9)
            best = i;
    }
    return best;
}

}  // namespace

// One outer ---------------------------------------------------------------------------------------

PackRowField::PackRowField(PackRowFieldInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_units(Units::entryUnitsFor(m_inputs.baseUnit))
{
    const bool on = m_inputs.editable && !m_inputs.readOnly;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->addWidget(stockFieldLabel(QStringLiteral("Name")));
    m_name = new QLineEdit(m_inputs.pack.name);
    m_name->setObjectName(QStringLiteral("pack-name"));
    m_name->setPlaceholderText(QStringLiteral("25 kg sack"));
    nameColumn->addWidget(m_name);
    top->addLayout(nameColumn, 1);
    auto* remove = iconButton(PosIcon::close, QStringLiteral("Remove this outer"), QStringLiteral("pack-remove"));
    remove->setEnabled(on);
    connect(remove, &QToolButton::clicked, this, [this] {
        if (m_inputs.onRemove)
            m_inputs.onRemove();
    });
    top->addWidget(remove, 0, Qt::AlignBottom);
    column->addLayout(top);

    column->addWidget(stockFieldLabel(QStringLiteral("Holds")));
    auto* holds = new QHBoxLayout;
    holds->setSpacing(8);
    m_size = stockNumberBox(QStringLiteral("pack-size"), 3);
    m_unit = new QComboBox;
    m_unit->setObjectName(QStringLiteral("pack-unit"));
    for (const EntryUnit& unit : m_units)
        m_unit->addItem(unit.label);
    // The drop-down and the size use the same index, so 25000 at a factor of 1000 reads as 25 of
    // that unit. A quantity of zero leaves the size blank.
    const int unitIndex = packUnitIndex(m_units, m_inputs.pack.qtyBase);
    m_unit->setCurrentIndex(unitIndex);
    if (m_inputs.pack.qtyBase > 0 && !m_units.isEmpty())
        m_size->setText(quantityText(m_inputs.pack.qtyBase / m_units[unitIndex].factor));
    holds->addWidget(m_size, 1);
    holds->addWidget(m_unit);
    column->addLayout(holds);

    column->addWidget(stockFieldLabel(QStringLiteral("Price for the outer (%1)").arg(m_inputs.money.suffix())));
    m_price = stockNumberBox(QStringLiteral("pack-price"), 2);
    m_price->setPlaceholderText(QStringLiteral("$ 0.00"));
    if (m_inputs.pack.lastCost)
        m_price->setText(QString::number(m_inputs.money.show(*m_inputs.pack.lastCost), 'f', 2));
    column->addWidget(m_price);
    column->addWidget(stockFieldLabel(QStringLiteral("Outer barcode")));
    m_barcode = new QLineEdit(m_inputs.pack.barcode.value_or(QString()));
    m_barcode->setObjectName(QStringLiteral("pack-barcode"));
    column->addWidget(m_barcode);
    if (m_inputs.onSell) {
        m_sell = new QPushButton(posIcon(PosIcon::sell, TextTone::accent), QStringLiteral("Sell this outer"));
        m_sell->setObjectName(QStringLiteral("pack-sell"));
        m_sell->setProperty("variant", "text");
        connect(m_sell, &QPushButton::clicked, this, [this] { m_inputs.onSell(); });
        column->addWidget(m_sell, 0, Qt::AlignLeft);
    }
    // The sell button is not in this list, because redrawSell() also weighs the typed name and
    // size.
    for (QWidget* field : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_size), static_cast<QWidget*>(m_unit),
                           static_cast<QWidget*>(m_price), static_cast<QWidget*>(m_barcode)})
        field->setEnabled(on);
    for (QLineEdit* box : {m_name, m_size, m_price, m_barcode}) {
        box->setMinimumHeight(48);
        connect(box, &QLineEdit::textEdited, this, [this] { report(); });
    }
    connect(m_unit, &QComboBox::activated, this, [this] { report(); });
    redrawSell();
}

// Reads the outer afresh from the boxes. A blank or unreadable size gives a quantity of 0. A blank
// or unreadable price leaves `lastCost` as a new StockPack has it, so the earlier price is not
// carried along.
StockPack PackRowField::value() const
{
    StockPack pack;
    pack.name = m_name->text().trimmed();
    const std::optional<double> size = parseDecimal(m_size->text());
    // The factor turns the typed count into base units: 2.5 at a factor of 1000 is 2500. Without
    // any units the number counts as typed, and with no unit picked the first one applies.
    const double factor = m_units.isEmpty() ? 1 : m_units.value(m_unit->currentIndex(), m_units.first()).factor;
    pack.qtyBase = size ? *size * factor : 0;
    const QString code = m_barcode->text().trimmed();
    pack.barcode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    // No box shows this flag, so it comes from the outer the row was built with.
    pack.defaultBuy = m_inputs.pack.defaultBuy;
    if (const std::optional<double> price = parseDecimal(m_price->text()))
        pack.lastCost = m_inputs.money.parse(*price);
    return pack;
}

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
    // Judged on the outer as it would be reported, not on the raw text: a name of spaces or a size
    // of 0 keeps the button off.
    const StockPack pack = value();
    m_sell->setEnabled(m_inputs.editable && !m_inputs.readOnly && !pack.name.isEmpty() && pack.qtyBase > 0);
}

// Pick or add ----------------------------------------------------------------------------------------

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
    m_box->setEnabled(m_inputs.enabled);
    column->addWidget(m_box);
    fill();
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        if (index == m_box->count() - 1) {
            // The click has already moved the box to the "New ..." entry. Filling again puts the
            // former choice back, so a cancelled dialog leaves the field as it was.
            fill();
            askNew();
            return;
        }
        // Entry 0 is "None" and is reported as no value, not as that word.
        const std::optional<QString> picked =
            index == 0 ? std::nullopt : std::optional<QString>(m_box->itemText(index));
        m_inputs.value = picked;
        if (m_inputs.onChanged)
            m_inputs.onChanged(picked);
    });
}

QStringList PickOrAddField::entries() const
{
    QStringList names = m_inputs.options;
    // The current value is listed even when the options lack it, so that the box can show it.
    // Sorting brings repeats together, which std::unique relies on. Options "Dry", "Bar", "Dry"
    // with the value "Cold" and the label "Area" give None, Bar, Cold, Dry, New area...
    if (m_inputs.value)
        names.append(*m_inputs.value);
    names.removeAll(QString());
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    names.prepend(QStringLiteral("None"));
    names.append(QStringLiteral("New ") + m_inputs.label.toLower() + QStringLiteral("..."));
    return names;
}

void PickOrAddField::fill()
{
    // Clearing and refilling moves the current index, and the blocker keeps those steps from
    // anyone listening to the box.
    const QSignalBlocker quiet(m_box);
    m_box->clear();
    const QStringList names = entries();
    m_box->addItems(names);
    // A value that is not among the entries, such as an empty one, gets -1 from indexOf and falls
    // back to "None".
    m_box->setCurrentIndex(m_inputs.value ? std::max<qsizetype>(0, names.indexOf(*m_inputs.value)) : 0);
}

void PickOrAddField::askNew()
{
    m_tasks.start(runAskNew());
}

QCoro::Task<void> PickOrAddField::runAskNew()
{
    // The field can go while the dialog is open, so the token is taken first and tested before any
    // member is used again.
    const CancellationToken alive = m_tasks.token();
    const QString title = m_inputs.addDialogTitle.value_or(QStringLiteral("New ") + m_inputs.label);
    QPointer<AlertDialog> dialog = new AlertDialog(title, std::nullopt, QStringLiteral("Cancel"), QStringLiteral("Add"), this);
    dialog->setObjectName(QStringLiteral("pick-or-add-dialog"));
    auto* layout = qobject_cast<QVBoxLayout*>(dialog->card()->layout());
    // Both inserts go in front of the card's last item, so the label lands above the box and that
    // item stays at the bottom.
    layout->insertWidget(layout->count() - 1, stockFieldLabel(m_inputs.label));
    QPointer<QLineEdit> box = new QLineEdit;
    box->setObjectName(QStringLiteral("pick-or-add-name"));
    layout->insertWidget(layout->count() - 1, box);
    QObject::connect(box, &QLineEdit::returnPressed, dialog, [dialog] { dialog->done(AlertDialog::yes); });
    const int outcome = co_await awaitDialog(dialog, alive);
    // Read before the dialog is let go. Any other answer, or a box that has gone, gives an empty
    // name, which ends the task without a report.
    const QString name = outcome == AlertDialog::yes && box ? box->text().trimmed() : QString();
    if (dialog)
        dialog->deleteLater();
    if (!alive || name.isEmpty())
        co_return;
    // The value is set before the refill, since entries() lists it from there and fill() selects
    // it.
    m_inputs.value = name;
    fill();
    if (m_inputs.onChanged)
        m_inputs.onChanged(name);
}

// Warn at -------------------------------------------------------------------------------------------

WarnAtField::WarnAtField(WarnAtFieldInputs inputs, QWidget* parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    // The box works in the display unit, the callback in base units. With a factor of 1000 a
    // stored 5000 shows as 5, and typing 2.5 reports 2500. Without a display unit the factor is 1.
    const double factor = m_inputs.item.displayUnit ? DisplayUnits::factor(*m_inputs.item.displayUnit) : 1;
    const QString unit = m_inputs.item.displayUnit ? label(*m_inputs.item.displayUnit) : label(m_inputs.item.baseUnit);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(stockFieldLabel(QStringLiteral("Warn me at")));
    auto* row = new QHBoxLayout;
    m_box = stockNumberBox(QStringLiteral("stock-warn-at"), 3);
    m_box->setEnabled(m_inputs.enabled);
    if (m_inputs.value)
        m_box->setText(quantityText(*m_inputs.value / factor));
    row->addWidget(m_box, 1);
    auto* suffix = new QLabel(unit);
    setTextRole(suffix, TextRole::bodyMedium, TextTone::muted);
    row->addWidget(suffix);
    column->addLayout(row);
    column->addWidget(noteLabel(QStringLiteral("The till and the Inventory screen warn you once there are this many or "
                                               "fewer. Leave blank for no warning.")));
    // The factor is captured by value because it is a local of this constructor. Text that does
    // not parse is reported as none, just like a blank box.
    connect(m_box, &QLineEdit::textEdited, this, [this, factor](const QString& text) {
        const std::optional<double> typed = parseDecimal(text);
        if (m_inputs.onChanged)
            m_inputs.onChanged(typed ? std::optional<double>(*typed * factor) : std::nullopt);
    });
}

}  // namespace brelvo

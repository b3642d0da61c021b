/*
 * Provides a gate that locks cost fields behind a permission, and a field that takes a cost either
 * by the outer or per unit. CostGate rebuilds its content through a builder whenever the
 * permission state it acts on changes. PackCostField keeps the text boxes as its only store of
 * input: value() parses them afresh for the current mode. Prices pass through StockMoney in both
 * directions, show() when a stored cost is displayed and parse() when a typed one is read. User
 * edits go through emitValue(), which redraws and then reports the new value.
 */
#include "features/inventory/ui/widgets/cost_inputs.h"

#include "base/di/provider_container.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/small_controls.h"
#include "core/permissions/permission_providers.h"
#include "core/theme/text_role.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace brelvo {

namespace {

// The decimals go to the validator and differ by use: 2 for an outer price but 6 for a unit cost,
// because an outer at 12.00 holding 5000 base units comes to just 0.0024 each.
QLineEdit* numberBox(const QString& key, int decimals, bool dollars)
{
    auto* box = new QLineEdit;
    box->setObjectName(key);
    box->setValidator(decimalInput(decimals, box));
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (dollars)
        box->setPlaceholderText(QStringLiteral("$ 0.00"));
    return box;
}

}  // namespace

// The gate -------------------------------------------------------------------------------------

CostGate::CostGate(ProviderContainer& container, Builder builder, QWidget* parent)
    : QWidget(parent), m_container(container), m_builder(std::move(builder)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "CostGate"); })
{
    setObjectName(QStringLiteral("cost-gate"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    // Needs m_column, so it comes after the layout is made. The builder therefore runs for the
    // first time inside the constructor.
    rebuild();
}

bool CostGate::checkAllowed() const
{
    // An unlock granted through this gate outranks the guard's standing answer. Without it, the
    // rebuild after a successful unlock would ask canNow() again and could lock the field straight
    // away.
    if (m_unlocked)
        return true;
    try {
        return m_container.read(permissionGuardProvider).canNow(Capability::editCost);
    } catch (...) {
        // Not known is not allowed: the fields stay locked until the check can be made.
        return false;
    }
}

void CostGate::rebuild()
{
    m_allowed = checkAllowed();
    // The old widgets are deleted and their pointers cleared before new ones are made, so the
    // column never holds two sets. Whatever was typed in the old field goes with it, unless the
    // builder puts it back.
    delete m_lockRow;
    m_lockRow = nullptr;
    delete m_field;
    m_field = nullptr;
    if (!m_allowed) {
        m_lockRow = new QWidget;
        m_lockRow->setObjectName(QStringLiteral("cost-gate-locked"));
        auto* row = new QHBoxLayout(m_lockRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new IconView(posIcon(PosIcon::lock, TextTone::muted), 16));
        row->addWidget(noteLabel(QStringLiteral("Costs are set by a manager here.")), 1);
        auto* unlockButton = new QPushButton(QStringLiteral("Unlock"));
        unlockButton->setObjectName(QStringLiteral("cost-gate-unlock"));
        unlockButton->setProperty("variant", "text");
        connect(unlockButton, &QPushButton::clicked, this, [this] { m_tasks.start(unlock()); });
        row->addWidget(unlockButton);
        m_column->addWidget(m_lockRow);
    }
    // The field is built in the locked state too, so the costs can be seen but not edited. The
    // builder is told which state applies, and it may return null to show nothing.
    m_field = m_builder ? m_builder(m_allowed) : nullptr;
    if (m_field) {
        // Disabling the outer widget disables everything inside it. Enabling it does not override
        // a child that was disabled by its own setting.
        m_field->setEnabled(m_allowed);
        m_column->addWidget(m_field);
    }
}

QCoro::Task<void> CostGate::unlock()
{
    // The gate may be destroyed while the guard waits for an answer. The token outlives it and is
    // checked before any member is touched again.
    const CancellationToken alive = m_tasks.token();
    bool opened = false;
    try {
        // The callback does no work beyond noting that the guard let it run; the guard's own
        // return value then overwrites the flag. The flag lives in this coroutine's frame, so the
        // reference stays valid during the wait.
        opened = co_await m_container.read(permissionGuardProvider).guard(Capability::editCost, [&opened]() -> QCoro::Task<void> {
            opened = true;
            co_return;
        });
    } catch (...) {
        // A check that fails leaves the gate as it was; the guard has logged why.
        reportInterfaceError(std::current_exception(), "CostGate");
        // The callback may have set the flag before the exception came, so it has to be cleared
        // here for the gate to stay locked.
        opened = false;
    }
    if (!alive || !opened)
        co_return;
    // Set before rebuild(), which reads it through checkAllowed(). It stays set for the rest of
    // this gate's life.
    m_unlocked = true;
    rebuild();
}

// The cost entry ---------------------------------------------------------------------------------

EntryUnit PackCostField::defaultUnitFor(BaseUnit base)
{
    return defaultEntryUnitFor(base);
}

PackCostField::PackCostField(PackCostFieldInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_units(Units::entryUnitsFor(m_inputs.baseUnit))
{
    setObjectName(QStringLiteral("pack-cost-field"));
    // The suffix tells the user on which basis prices are typed, and it appears in the labels of
    // both pages. Without money settings there is no suffix.
    const QString basis =
        m_inputs.money ? QStringLiteral(" (") + m_inputs.money->suffix() + QLatin1Char(')') : QString();
    const EntryUnit start = defaultUnitFor(m_inputs.baseUnit);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Order matters here: the pages create the boxes, fillOpening() fills them and picks the mode,
    // and redraw() shows the outcome. The last step is redraw() and not emitValue(), so opening
    // the field does not report a change.
    setupModes(column);
    setupOuterPage(column, basis, start);
    setupPerUnitPage(column, basis);
    fillOpening(start);
    setupEdits();
    redraw();
}

// The title and the choice of entering by the outer or per unit.
void PackCostField::setupModes(QVBoxLayout* column)
{
    const QString unitLabel = label(m_inputs.baseUnit);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("How you buy it"));
    setTextRole(title, TextRole::bodyMedium, TextTone::ink, QFont::DemiBold);
    header->addWidget(title, 1);
    m_byOuter = new QPushButton(QStringLiteral("By outer"));
    m_byOuter->setObjectName(QStringLiteral("cost-mode-pack"));
    m_perUnitChoice = new QPushButton(QStringLiteral("Per ") + unitLabel);
    m_perUnitChoice->setObjectName(QStringLiteral("cost-mode-per-unit"));
    // The group is exclusive by default, so checking one choice unchecks the other.
    auto* modes = new QButtonGroup(this);
    for (QPushButton* choice : {m_byOuter, m_perUnitChoice}) {
        choice->setCheckable(true);
        choice->setProperty("variant", "outlined");
        modes->addButton(choice);
        header->addWidget(choice);
    }
    // Connected to clicked, which setChecked() does not emit, so the state that redraw() sets on
    // these buttons does not lead back into setMode().
    connect(m_byOuter, &QPushButton::clicked, this, [this] { setMode(CostEntryMode::pack); });
    connect(m_perUnitChoice, &QPushButton::clicked, this, [this] { setMode(CostEntryMode::perUnit); });
    column->addLayout(header);
}

// By the outer: its size, unit, price, name and barcode, and what one unit comes to.
void PackCostField::setupOuterPage(QVBoxLayout* column, const QString& basis, const EntryUnit& start)
{
    auto* outer = new QWidget;
    m_outerPage = outer;
    auto* outerColumn = new QVBoxLayout(outer);
    outerColumn->setContentsMargins(0, 0, 0, 0);
    outerColumn->setSpacing(4);
    auto* grid = new QHBoxLayout;
    grid->setSpacing(8);
    m_size = numberBox(QStringLiteral("pack-size-field"), 3, false);
    grid->addWidget(labelledStockField(QStringLiteral("Outer size"), m_size), 1);
    m_unit = new QComboBox;
    m_unit->setObjectName(QStringLiteral("pack-unit-field"));
    // Items are added in the order of m_units, because quantityBase() uses the selected index to
    // look up the unit's factor there.
    for (const EntryUnit& unit : m_units)
        m_unit->addItem(unit.label);
    // indexOf() gives -1 when the starting unit is not in the list; the first unit is selected
    // then, where -1 would leave the box with no selection.
    m_unit->setCurrentIndex(std::max<qsizetype>(0, m_units.indexOf(start)));
    grid->addWidget(labelledStockField(QStringLiteral("Unit"), m_unit), 1);
    m_price = numberBox(QStringLiteral("pack-price-field"), 2, true);
    grid->addWidget(labelledStockField(QStringLiteral("Outer price") + basis, m_price), 1);
    outerColumn->addLayout(grid);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("pack-name-field"));
    outerColumn->addWidget(noteLabel(QStringLiteral("Outer name")));
    outerColumn->addWidget(m_name);
    outerColumn->addWidget(noteLabel(QStringLiteral("How it arrives -- a bag, a case, a carton.")));
    m_barcode = new QLineEdit;
    m_barcode->setObjectName(QStringLiteral("pack-barcode-field"));
    outerColumn->addWidget(noteLabel(QStringLiteral("Outer barcode")));
    outerColumn->addWidget(m_barcode);
    outerColumn->addWidget(noteLabel(
        QStringLiteral("The code on the case, not on the single. Scanning it at the dock counts the whole outer.")));
    auto* derivedRow = new QHBoxLayout;
    derivedRow->setSpacing(6);
    m_derivedIcon = new IconView(posIcon(PosIcon::calculate, TextTone::accent), 16);
    derivedRow->addWidget(m_derivedIcon, 0, Qt::AlignTop);
    m_derived = new QLabel;
    m_derived->setObjectName(QStringLiteral("pack-cost-derived"));
    m_derived->setWordWrap(true);
    setTextRole(m_derived, TextRole::bodySmall, TextTone::muted);
    derivedRow->addWidget(m_derived, 1);
    outerColumn->addLayout(derivedRow);
    column->addWidget(outer);
}

// Per unit: the one cost.
void PackCostField::setupPerUnitPage(QVBoxLayout* column, const QString& basis)
{
    const QString unitLabel = label(m_inputs.baseUnit);
    auto* perUnit = new QWidget;
    m_perUnitPage = perUnit;
    auto* perUnitColumn = new QVBoxLayout(perUnit);
    perUnitColumn->setContentsMargins(0, 0, 0, 0);
    perUnitColumn->setSpacing(4);
    // This box has its own text and is not filled from the outer's result, so each page keeps what
    // was typed in it when the mode changes.
    m_perUnit = numberBox(QStringLiteral("per-unit-cost-field"), 6, true);
    perUnitColumn->addWidget(noteLabel(QStringLiteral("Cost per ") + unitLabel + basis));
    perUnitColumn->addWidget(m_perUnit);
    perUnitColumn->addWidget(noteLabel(QStringLiteral("What one ") + unitLabel + QStringLiteral(" costs you.")));
    column->addWidget(perUnit);
}

// The opening values, taken once, and the mode they read as.
void PackCostField::fillOpening(const EntryUnit& start)
{
    const StockMoney shown = money();
    const std::optional<StockPack>& pack = m_inputs.pack;
    if (pack) {
        // The stored size is in base units and is shown in the starting unit: with a factor of
        // 1000, 5000 appears as 5. This relies on the unit box still being at that starting unit.
        m_size->setText(trimPackSize(pack->qtyBase / start.factor));
        if (pack->lastCost)
            m_price->setText(QString::number(shown.show(*pack->lastCost), 'f', 2));
        m_name->setText(pack->name);
        m_barcode->setText(pack->barcode.value_or(QString()));
    }
    if (m_inputs.unitCost)
        m_perUnit->setText(formatUnitCost(shown.show(*m_inputs.unitCost)));
    // Without a unit cost the outer page opens, even when there is no pack either. With a unit
    // cost and no pack, only the per unit page has something to show.
    if (!m_inputs.unitCost) {
        m_mode = CostEntryMode::pack;
    } else if (!pack) {
        m_mode = CostEntryMode::perUnit;
    } else {
        // A pack without a price or with a zero size has no cost of its own to compare with, which
        // also keeps the division below from dividing by zero. Such a pack opens by the outer.
        const bool known = pack->lastCost && pack->qtyBase > 0;
        const double own = known ? *pack->lastCost / pack->qtyBase : 0;
        // Opens per unit only if the stored cost differs from the pack's own by more than 0.5
        // percent. A pack at 20.00 for 5000 gives 0.004 with a margin of 0.00002: a stored 0.00401
        // still opens by the outer, 0.0045 opens per unit. For a pack priced at 0 the margin is 0,
        // so any other cost opens per unit.
        m_mode = known && std::abs(*m_inputs.unitCost - own) > 0.005 * std::abs(own) ? CostEntryMode::perUnit
                                                                                     : CostEntryMode::pack;
    }
}

void PackCostField::setupEdits()
{
    // textEdited and activated are emitted for what the user does, not for setText() or
    // setCurrentIndex(), so filling the boxes from code does not report a change.
    for (QLineEdit* box : {m_size, m_price, m_name, m_barcode, m_perUnit})
        connect(box, &QLineEdit::textEdited, this, [this] { emitValue(); });
    connect(m_unit, &QComboBox::activated, this, [this] { emitValue(); });
    for (QWidget* control : std::initializer_list<QWidget*>{m_byOuter, m_perUnitChoice, m_size, m_unit, m_price, m_name,
                                                            m_barcode, m_perUnit})
        control->setEnabled(m_inputs.enabled);
}

StockMoney PackCostField::money() const
{
    // Without money settings a default StockMoney is used, so the callers can convert without
    // testing for it.
    return m_inputs.money.value_or(StockMoney());
}

void PackCostField::setMode(CostEntryMode mode)
{
    if (!m_inputs.enabled)
        return;
    // The texts of the page being left are kept but no longer count, because value() reads only
    // the page of the current mode. The switch alone can thus change the value, so it is reported
    // like an edit.
    m_mode = mode;
    emitValue();
}

std::optional<double> PackCostField::quantityBase() const
{
    const std::optional<double> size = parseDecimal(m_size->text());
    if (!size)
        return std::nullopt;
    // A size of 2.5 in a unit with factor 1000 gives 2500. An index outside the list falls back to
    // the default unit. A typed 0 comes back as 0 and not as none, so callers test for more than
    // zero before they divide.
    return *size * m_units.value(m_unit->currentIndex(), defaultUnitFor(m_inputs.baseUnit)).factor;
}

std::optional<double> PackCostField::priceWithoutTax() const
{
    const std::optional<double> price = parseDecimal(m_price->text());
    if (!price)
        return std::nullopt;
    // Turns the typed price into the form in which costs are stored, the reverse of show() in
    // fillOpening(). An empty price stays none, which differs from a price of 0.
    return money().parse(*price);
}

QString PackCostField::effectiveName() const
{
    // A typed name wins. Otherwise the name is made from the size and unit as they stand in the
    // boxes, so 5 with the unit "kg" gives "5 kg"; with no size either, it is empty.
    const QString name = m_name->text().trimmed();
    if (!name.isEmpty())
        return name;
    const QString size = m_size->text().trimmed();
    if (size.isEmpty())
        return {};
    return size + QLatin1Char(' ') + m_unit->currentText();
}

PackCost PackCostField::value() const
{
    if (m_mode == CostEntryMode::perUnit) {
        const std::optional<double> typed = parseDecimal(m_perUnit->text());
        // In this mode no pack is reported, even if the outer page still holds a size and a price.
        return {std::nullopt, typed ? std::optional<double>(money().parse(*typed)) : std::nullopt};
    }
    const std::optional<double> quantity = quantityBase();
    const std::optional<double> price = priceWithoutTax();
    // An outer at 20.00 holding 5000 base units gives 20 / 5000 = 0.004. A missing size or price,
    // or a size of 0, gives no cost, while a price of 0 gives a cost of 0.
    const std::optional<double> derived =
        quantity && price && *quantity > 0 ? std::optional<double>(*price / *quantity) : std::nullopt;
    std::optional<StockPack> pack;
    const QString name = effectiveName();
    // The price is not needed for a pack: a size alone yields one with no last cost. A price
    // without a size yields neither pack nor unit cost.
    if (quantity && *quantity > 0 && !name.isEmpty()) {
        const QString barcode = m_barcode->text().trimmed();
        pack = StockPack{.name = name,
                         .qtyBase = *quantity,
                         .barcode = barcode.isEmpty() ? std::nullopt : std::optional<QString>(barcode),
                         .defaultBuy = true,
                         .lastCost = price};
    }
    return {pack, derived};
}

void PackCostField::emitValue()
{
    // Redrawn first, so the derived line and the pages already match the value when the callback
    // receives it.
    redraw();
    if (m_inputs.onChanged)
        m_inputs.onChanged(value());
}

void PackCostField::redraw()
{
    m_byOuter->setChecked(m_mode == CostEntryMode::pack);
    m_perUnitChoice->setChecked(m_mode == CostEntryMode::perUnit);
    // One page at a time, and only the shown one takes room (a stack would keep the taller's).
    m_outerPage->setVisible(m_mode == CostEntryMode::pack);
    m_perUnitPage->setVisible(m_mode == CostEntryMode::perUnit);
    const QString name = effectiveName();
    // With the name box empty and a size typed, the placeholder shows the name value() would use,
    // such as "5 kg". In the other cases it is the general example, which a typed name covers.
    m_name->setPlaceholderText(name.isEmpty() || !m_name->text().trimmed().isEmpty() ? QStringLiteral("Bag, case, bottle...")
                                                                                     : name);
    const QString unitLabel = label(m_inputs.baseUnit);
    const std::optional<double> quantity = quantityBase();
    const std::optional<double> price = priceWithoutTax();
    // The same condition as in value(), so the line shows a figure exactly when the outer gives a
    // unit cost. It uses the converted price, which can therefore differ from the one typed. It is
    // kept current while the page is hidden, ready for a change of mode.
    if (quantity && price && *quantity > 0) {
        m_derived->setText(QStringLiteral("$") + formatUnitCost(*price / *quantity) + QStringLiteral(" per ") + unitLabel
                           + QStringLiteral(" ($") + QString::number(*price, 'f', 2) + QStringLiteral(" / ")
                           + Units::format(m_inputs.baseUnit, *quantity) + QLatin1Char(')'));
        setTextRole(m_derived, TextRole::bodySmall, TextTone::ink);
        m_derivedIcon->show();
    } else {
        m_derivedIcon->hide();
        m_derived->setText(QStringLiteral("Enter a size and a price to get the cost per ") + unitLabel
                           + QLatin1Char('.'));
        setTextRole(m_derived, TextRole::bodySmall, TextTone::muted);
    }
}

}  // namespace brelvo

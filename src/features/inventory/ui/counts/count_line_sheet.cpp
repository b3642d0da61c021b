/*
 * Builds the entry sheet for one item's count and turns a press of Save or Enter into a CountLine.
 * The constructor lays out the notes and the quantity field, and defaultOption() picks the unit
 * the field starts in. save() reads the field and passes a line to the callback without closing
 * anything itself. showCountLineSheet() supplies that callback: it keeps the line in shared
 * storage, closes the bottom sheet and hands the line to the awaiting caller once the sheet has
 * gone.
 */
#include "features/inventory/ui/counts/count_line_sheet.h"

#include "base/clock.h"
#include "common_widgets/bottom_sheet.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <memory>

namespace brelvo {

namespace {

// Makes a muted, wrapping line of text. The label has no parent until the caller adds it to a
// layout, which takes it over.
QLabel* countSheetNote(const QString& text, const QString& key)
{
    auto* label = new QLabel(text);
    label->setObjectName(key);
    label->setWordWrap(true);
    setTextRole(label, TextRole::bodyMedium, TextTone::muted);
    return label;
}

}  // namespace

// m_options is worked out from m_inputs, not from the parameter, which has been moved from by
// then. This relies on m_inputs being declared before m_options in the class.
CountLineSheet::CountLineSheet(CountLineSheetInputs inputs, const Clock& clock, std::function<void(const CountLine&)> onSave,
                               QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_clock(clock), m_onSave(std::move(onSave)),
      m_options(QuantityWithUnitField::unitsFor(m_inputs.item))
{
    setObjectName(QStringLiteral("count-line-sheet"));
    const StockItem& item = m_inputs.item;
    const auto shown = [&item](double quantity) { return Units::format(item.baseUnit, quantity, item.displayUnit); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* name = new QLabel(item.name);
    name->setObjectName(QStringLiteral("count-line-name"));
    name->setWordWrap(true);
    setTextRole(name, TextRole::titleLarge, TextTone::ink, QFont::DemiBold);
    column->addWidget(name);
    if (const std::optional<StockPack>& pack = m_inputs.scannedPack) {
        // A pack with size 0 gives nothing to convert with, so the warning replaces the "Scanned"
        // line, and defaultOption() applies the same test before it offers the pack as the unit.
        if (pack->qtyBase > 0) {
            column->addWidget(countSheetNote(QStringLiteral("Scanned: ") + pack->name + QStringLiteral(" = ") + shown(pack->qtyBase),
                                             QStringLiteral("scanned-outer-line")));
        } else {
            auto* warning = new QLabel(QLatin1Char('"') + pack->name + QLatin1Char('"')
                                       + QStringLiteral(" has no size on it, so this is being counted in ") + label(item.baseUnit)
                                       + QStringLiteral(". Put the pack size on the item to scan it by the pack."));
            warning->setObjectName(QStringLiteral("count-pack-no-size"));
            warning->setWordWrap(true);
            warning->setProperty("note", "warn");
            setTextRole(warning, TextRole::bodyMedium, TextTone::inherit);
            column->addWidget(warning);
        }
    }
    // An unknown on-hand figure is shown as 0, so the sheet does not tell "no record" from "none
    // held".
    column->addWidget(countSheetNote(QStringLiteral("On hand: ") + shown(m_inputs.onHand.value_or(0)),
                                     QStringLiteral("count-line-on-hand")));
    if (m_inputs.line)
        column->addWidget(countSheetNote(QStringLiteral("Already counted: ") + shown(m_inputs.line->qty),
                                         QStringLiteral("count-line-counted")));
    // An earlier count fills the box so it can be corrected; without one the box starts empty, and
    // save() then does nothing until a number is typed.
    m_field = new QuantityWithUnitField({.units = m_options,
                                         .initialUnit = defaultOption(),
                                         .initialQty = m_inputs.line ? std::optional<double>(m_inputs.line->qty) : std::nullopt,
                                         .label = QStringLiteral("Quantity"),
                                         .autofocus = true,
                                         .enabled = true,
                                         .fieldKey = QStringLiteral("count-line-qty")});
    column->addWidget(m_field);
    connect(m_field->box(), &QLineEdit::returnPressed, this, [this] { save(); });
    auto* saveButton = new QPushButton(QStringLiteral("Save"));
    saveButton->setObjectName(QStringLiteral("count-line-save"));
    saveButton->setMinimumHeight(48);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(saveButton);
    // Typing can begin at once, also once the sheet has slid in.
    QTimer::singleShot(0, m_field->box(), [box = m_field->box()] {
        // The box is also the timer's context object, so the call is dropped if the sheet is
        // destroyed before the event loop gets to it.
        if (box->isVisible())
            box->setFocus(Qt::OtherFocusReason);
    });
}

// Picks the starting unit in this order: the scanned pack if it has a size, then the item's
// display unit, then the first option. For an item shown in kg, scanning a pack of 5000 starts on
// that pack, while scanning one of size 0 starts on kg.
QuantityUnit CountLineSheet::defaultOption() const
{
    // Options are matched by their label text, so the names used here must be spelled as
    // unitsFor() spells them. A label that is not found falls back to the first option, which
    // needs the list to hold at least one.
    const auto labelled = [this](const QString& wanted) {
        for (const QuantityUnit& option : m_options)
            if (option.label == wanted)
                return option;
        return m_options.first();
    };
    if (m_inputs.scannedPack && m_inputs.scannedPack->qtyBase > 0)
        return labelled(m_inputs.scannedPack->name);
    if (m_inputs.item.displayUnit)
        return labelled(label(*m_inputs.item.displayUnit));
    return m_options.first();
}

// The line carries no user; whoever receives it adds that. The time is UTC text with milliseconds.
void CountLineSheet::save()
{
    const std::optional<double> quantity = m_field->quantity();
    if (!quantity)
        return;
    if (m_onSave)
        m_onSave(CountLine{.itemId = m_inputs.item.id, .qty = *quantity, .at = m_clock.nowUtc().toString(Qt::ISODateWithMs)});
}

// The inputs are taken by value because the coroutine outlives the call, while the clock is held
// by reference and must last as long as the sheet.
QCoro::Task<std::optional<CountLine>> showCountLineSheet(QWidget* screen, CountLineSheetInputs inputs, const Clock& clock)
{
    QPointer<BottomSheet> sheet = new BottomSheet(screen->window());
    sheet->setObjectName(QStringLiteral("count-line-entry-sheet"));
    // Shared between the callback, which lives with the sheet, and this coroutine, so neither is
    // left with a dangling result whichever ends first.
    auto saved = std::make_shared<std::optional<CountLine>>();
    sheet->setContent(new CountLineSheet(std::move(inputs), clock, [saved, sheet](const CountLine& line) {
        // Only the first save counts: a second Enter while the sheet is closing neither replaces
        // the line nor closes again.
        if (saved->has_value() || !sheet)
            return;
        *saved = line;
        sheet->close();
    }));
    if (!co_await openSheetUntilClosed(sheet))
        co_return std::nullopt;   // gone with its window
    // Still empty when the sheet was closed without saving.
    co_return *saved;
}

}  // namespace brelvo

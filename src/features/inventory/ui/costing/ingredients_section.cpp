/*
 * Edits what a product and its options are made from, without owning the data: an edit builds new
 * lists and hands them to the callbacks in the inputs, and they reach the screen when the owner
 * calls setInputs. view() derives the rows from those inputs, the loaded stock items and the last
 * cost. redraw compares a text of the rows' shape with the last one and rebuilds the widgets only
 * when it differs, so typing keeps its field. Costs are worked out in the background. Typed texts
 * and chosen units are kept by row id, apart from the amounts.
 */
#include "features/inventory/ui/costing/ingredients_section.h"

#include "base/di/provider_container.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "core/tax_providers.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/inventory/ui/widgets/stock_item_picker.h"
#include "utils/currency_formatter.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <cmath>

namespace brelvo {

// Returns the message to show, or none when the text passes. An empty field or a "0" is never
// reported to the owner by the field's own handler, so hasError relies on this to find it.
std::optional<QString> ingredientQuantityRule(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Enter a quantity");
    const std::optional<double> value = parseDecimal(trimmed);
    if (!value)
        return QStringLiteral("Not a valid number");
    if (*value <= 0)
        return QStringLiteral("Must be more than zero");
    return std::nullopt;
}

// Both ends are allowed: 1 and 100 pass, 0.5 and 100.5 do not. The yield field's handler uses the
// same limits, and hasError repeats them for rows without a text; keep the three in step.
std::optional<QString> ingredientYieldRule(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Enter a yield");
    const std::optional<double> value = parseDecimal(trimmed);
    if (!value)
        return QStringLiteral("Not a valid number");
    if (*value < 1 || *value > 100)
        return QStringLiteral("Between 1 and 100");
    return std::nullopt;
}

// The item's own units come first, then its packs, each with how many base units it holds. A pack
// whose name is already in the list is left out, since factorFor looks units up by name and would
// find the earlier one.
QList<EntryUnit> ingredientUnitsFor(const StockItem& item)
{
    QList<EntryUnit> units = Units::entryUnitsFor(item.baseUnit);
    for (const StockPack& pack : item.packs) {
        bool taken = false;
        for (const EntryUnit& unit : units)
            taken = taken || unit.label == pack.name;
        if (!taken && !pack.name.isEmpty())
            units.append(EntryUnit{pack.name, item.baseUnit, pack.qtyBase});
    }
    return units;
}

IngredientsSection::IngredientsSection(ProviderContainer& container, IngredientsSectionInputs inputs, QWidget* parent)
    : IngredientsSectionBody(parent), m_container(container), m_inputs(std::move(inputs)), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "IngredientsSection"); })
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_consumer.watch(stockItemsListFutureProvider, [this](const AsyncValue<QList<StockItem>>& items) {
        // An emptied shape never equals the joined text, which always has separators, so redraw
        // goes on to rebuildRows even when the rows are the same ones.
        m_items = items;
        m_shape.clear();
        redraw();
    });
    requestCost();
}

// The cost is asked for again on each new set of inputs; until the answer lands, the cost held
// before is still used.
void IngredientsSection::setInputs(IngredientsSectionInputs inputs)
{
    m_inputs = std::move(inputs);
    requestCost();
    redraw();
}

// What is shown ---------------------------------------------------------------------------------------

IngredientsSectionView IngredientsSection::view() const
{
    const QList<StockItem>* items = m_items.valueOrNull();
    return ingredientsSectionViewOf(
        {.product = m_inputs.product,
         .consumes = m_inputs.consumes,
         .options = m_inputs.options,
         .items = items ? *items : QList<StockItem>(),
         .cost = m_cost,
         .money = m_container.read(stockMoneyProvider),
         .taxRate = m_container.read(taxRatesProvider).forProduct(m_inputs.product.categoryId.value_or(QString()))});
}

// The pointer leads into the list m_items holds, so use it at once: it must not be kept across a
// co_await or past the next list.
const StockItem* IngredientsSection::itemFor(const QString& id) const
{
    if (const QList<StockItem>* items = m_items.valueOrNull())
        for (const StockItem& item : *items)
            if (item.id == id)
                return &item;
    return nullptr;
}

// Prefers the item's display unit, matched without regard to case but returned as the unit list
// spells it, because factorFor compares names exactly. Falls back to the base unit.
QString IngredientsSection::defaultUnitName(const StockItem& item) const
{
    if (item.displayUnit) {
        const QString wanted = label(*item.displayUnit);
        for (const EntryUnit& unit : Units::entryUnitsFor(item.baseUnit))
            if (unit.label.compare(wanted, Qt::CaseInsensitive) == 0)
                return unit.label;
    }
    return label(item.baseUnit);
}

// How many base units one of the named unit holds. An unknown item, an unknown name or a pack
// without a positive size gives 1, as callers divide by the result. With a pack of 500, a line of
// 1000 shows 2, and typing 3 reports 1500.
double IngredientsSection::factorFor(const StockItem* item, const QString& unitName) const
{
    if (!item)
        return 1;
    for (const EntryUnit& unit : Units::entryUnitsFor(item->baseUnit))
        if (unit.label == unitName)
            return unit.factor;
    for (const StockPack& pack : item->packs)
        if (pack.name == unitName)
            return pack.qtyBase > 0 ? pack.qtyBase : 1;
    return 1;
}

// Checks the rows in closed cards too, and writes the messages into the rows that are on screen.
// It goes on after the first error so that each visible row gets its own message or loses an old
// one.
bool IngredientsSection::hasError()
{
    m_showErrors = true;
    bool any = false;
    for (const IngredientRow& row : view().rows) {
        // A row never built (its card not opened) is judged by what it holds.
        const auto qty = m_qtyTexts.constFind(row.rowId);
        const auto yield = m_yieldTexts.constFind(row.rowId);
        const std::optional<QString> qtyError =
            qty != m_qtyTexts.constEnd() ? ingredientQuantityRule(*qty)
            : row.line.qtyBase > 0       ? std::nullopt
                                         : std::optional<QString>(QStringLiteral("Must be more than zero"));
        const std::optional<QString> yieldError =
            yield != m_yieldTexts.constEnd()                        ? ingredientYieldRule(*yield)
            : row.line.yieldPct >= 1 && row.line.yieldPct <= 100 ? std::nullopt
                                                                   : std::optional<QString>(QStringLiteral("Between 1 and 100"));
        any = any || qtyError || yieldError;
        if (QLabel* label = m_errorLabels.value(row.rowId)) {
            QStringList messages;
            if (qtyError)
                messages << *qtyError;
            if (yieldError)
                messages << *yieldError;
            label->setText(messages.join(QStringLiteral(" \u00b7 ")));
            label->setVisible(!messages.isEmpty());
        }
    }
    return any;
}

// Cost ------------------------------------------------------------------------------------------------

void IngredientsSection::requestCost()
{
    // The ticket goes up before the start, so an earlier request still running no longer matches
    // when it returns.
    m_tasks.start(runCost(m_inputs.product, ++m_costTicket));
}

QCoro::Task<void> IngredientsSection::runCost(Product product, int ticket)
{
    // Taken before the wait: afterwards the section may be gone, and the token must be asked
    // before a member is read.
    const CancellationToken alive = m_tasks.token();
    const std::optional<ProductCost> cost = co_await m_container.read(productCostServiceProvider).costOf(std::move(product));
    // Only the answer to the latest request is shown: an older one arriving late is dropped.
    if (!alive || ticket != m_costTicket)
        co_return;
    m_cost = cost;
    redrawCost();
}

QString IngredientsSection::summaryText() const
{
    return view().summary;
}

// The summary goes to the owner even when there is no readout, as while the items load or after
// they failed. Called after the rebuild in redraw, it also fills the new, empty readout.
void IngredientsSection::redrawCost()
{
    const IngredientsSectionView shown = view();
    if (m_inputs.onSummary)
        m_inputs.onSummary({shown.summary, shown.hasLines});
    if (!m_readout)
        return;
    m_readout->setVisible(shown.readoutShown);
    if (shown.readoutShown)
        m_readout->setText(shown.readout);
}

// Edits -----------------------------------------------------------------------------------------------

void IngredientsSection::report(const IngredientRow& row, std::optional<double> qtyBase, std::optional<double> yieldPct,
                                bool remove)
{
    // Makes the changed copy of one list of lines. The position is the one the row was built with;
    // if it lies outside the list, the lines come back unchanged. The value not being edited is
    // passed as none.
    const auto changed = [&](QList<Consumption> lines) {
        if (row.position < 0 || row.position >= lines.size())
            return lines;
        if (remove)
            lines.removeAt(row.position);
        else
            lines[row.position] = lines[row.position].copyWith(qtyBase, yieldPct);
        return lines;
    };
    if (!row.optionId) {
        if (m_inputs.onConsumesChanged)
            m_inputs.onConsumesChanged(changed(m_inputs.consumes));
        return;
    }
    // Copies the option tree with one option's lines replaced. It is a std::function because the
    // lambda calls itself for nested options. Where the id matches, the walk does not go deeper;
    // an option without children is taken over as it is.
    std::function<QList<ProductOption>(const QList<ProductOption>&)> map = [&](const QList<ProductOption>& options) {
        QList<ProductOption> out;
        for (const ProductOption& option : options) {
            if (option.id == *row.optionId)
                out.append(option.copyWith({.consumes = changed(option.consumes)}));
            else if (!option.options.isEmpty())
                out.append(option.copyWith({.options = map(option.options)}));
            else
                out.append(option);
        }
        return out;
    };
    if (m_inputs.onOptionsChanged)
        m_inputs.onOptionsChanged(map(m_inputs.options));
}

// A change of unit alters only how the amount is written: 1500 base units read 1500 in a unit of 1
// and 1.5 in a unit of 1000. The text is worked out from the line, so a half-typed entry gives way
// to the amount in the inputs.
void IngredientsSection::setRowUnit(const QString& rowId, const QString& unitName)
{
    m_units.insert(rowId, unitName);
    for (const IngredientRow& row : view().rows)
        if (row.rowId == rowId) {
            m_qtyTexts.insert(rowId, quantityText(row.line.qtyBase / factorFor(itemFor(row.line.stockItemId), unitName)));
            // setText does not emit textEdited, so this rewrite is not reported as an edit.
            if (auto* box = findChild<QLineEdit*>(QStringLiteral("ingredient-qty-") + rowId))
                box->setText(m_qtyTexts.value(rowId));
            return;
        }
}

void IngredientsSection::toggleCard(const QString& optionId)
{
    if (!m_openCards.remove(optionId))
        m_openCards.insert(optionId);
    redraw();
}

void IngredientsSection::addIngredient()
{
    if (!m_inputs.readOnly)
        m_tasks.start(runAddIngredient());
}

QCoro::Task<void> IngredientsSection::runAddIngredient()
{
    const CancellationToken alive = m_tasks.token();
    const QList<StockItem>* items = m_items.valueOrNull();
    const std::optional<StockItem> picked = co_await pickStockItem(m_container, this, items ? *items : QList<StockItem>{});
    if (!alive || !picked)
        co_return;
    // Read after the picker has closed, so the new one joins the lines as they are now, not as
    // they were when it opened.
    QList<Consumption> lines = m_inputs.consumes;
    // Starts at one base unit and full yield, values that pass both rules.
    lines.append(Consumption{.stockItemId = picked->id, .qtyBase = 1, .yieldPct = 100});
    if (m_inputs.onConsumesChanged)
        m_inputs.onConsumesChanged(lines);
}

void IngredientsSection::addToOption()
{
    if (!m_inputs.readOnly && !flatOptionsOf(m_inputs.options).isEmpty())
        m_tasks.start(runAddToOption());
}

QCoro::Task<void> IngredientsSection::runAddToOption()
{
    const CancellationToken alive = m_tasks.token();
    // The dialog is a child of the section and can go with it during the wait, so a QPointer holds
    // it and is tested before deleteLater.
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("ingredient-option-chooser"));
    auto* column = new QVBoxLayout(dialog);
    auto* title = stockScreenText(QStringLiteral("Add to which option?"), TextRole::dialogTitle, TextTone::ink);
    column->addWidget(title);
    QString chosen;
    for (const ProductOption* option : flatOptionsOf(m_inputs.options)) {
        auto* pick = new QPushButton(option->name);
        pick->setObjectName(QStringLiteral("ingredient-option-") + option->id);
        pick->setProperty("variant", "text");
        // The id is copied rather than the option pointer kept, as m_inputs may be replaced while
        // the dialog is open.
        connect(pick, &QPushButton::clicked, dialog, [dialog, &chosen, id = option->id] {
            chosen = id;
            dialog->accept();
        });
        column->addWidget(pick);
    }
    const int outcome = co_await awaitDialog(dialog, alive);
    if (dialog)
        dialog->deleteLater();
    if (!alive || outcome != QDialog::Accepted || chosen.isEmpty())
        co_return;
    const QList<StockItem>* items = m_items.valueOrNull();
    const std::optional<StockItem> picked = co_await pickStockItem(m_container, this, items ? *items : QList<StockItem>{});
    if (!alive || !picked)
        co_return;
    // Opened before the change is handed over, so that a rebuild it leads to shows the new line.
    m_openCards.insert(chosen);
    const Consumption line{.stockItemId = picked->id, .qtyBase = 1, .yieldPct = 100};
    // The same walk as in report, but adding a line to the chosen option. If that option has gone
    // meanwhile, nothing matches and the tree is handed over without the new line.
    std::function<QList<ProductOption>(const QList<ProductOption>&)> map = [&](const QList<ProductOption>& options) {
        QList<ProductOption> out;
        for (const ProductOption& option : options) {
            if (option.id == chosen) {
                QList<Consumption> lines = option.consumes;
                lines.append(line);
                out.append(option.copyWith({.consumes = lines}));
            } else if (!option.options.isEmpty()) {
                out.append(option.copyWith({.options = map(option.options)}));
            } else {
                out.append(option);
            }
        }
        return out;
    };
    if (m_inputs.onOptionsChanged)
        m_inputs.onOptionsChanged(map(m_inputs.options));
}

// Drawing ---------------------------------------------------------------------------------------------

void IngredientsSection::redraw()
{
    const IngredientsSectionView shown = view();
    // Rows no longer live let go of what was typed in them.
    QSet<QString> live;
    for (const IngredientRow& row : shown.rows)
        live.insert(row.rowId);
    for (QHash<QString, QString>* held : {&m_qtyTexts, &m_yieldTexts, &m_units})
        for (auto it = held->begin(); it != held->end();)
            it = live.contains(it.key()) ? std::next(it) : held->erase(it);

    // Holds what decides which widgets exist and leaves the amounts out, so typing gives the same
    // text and the field stays. Positions are in it because the handlers keep the row they were
    // built with: when a removal moves a line up, its row must be built again. A row r at position
    // 0 adds "r@0-" in a closed card and "r@0+" otherwise.
    QStringList shape{QString::number(m_items.isLoading() && !m_items.valueOrNull()),
                      QString::number(m_items.hasError()), QString::number(m_inputs.readOnly),
                      QString::number(shown.soldAsItself), QString::number(m_inputs.options.isEmpty())};
    for (const IngredientRow& row : shown.rows)
        shape << row.rowId + QLatin1Char('@') + QString::number(row.position) +
                     (row.optionId && !m_openCards.contains(*row.optionId) ? QStringLiteral("-") : QStringLiteral("+"));
    for (const ProductOption* option : flatOptionsOf(m_inputs.options))
        shape << option->id + QLatin1Char('=') + option->name;
    const QString joined = shape.join(QLatin1Char('|'));
    if (joined != m_shape) {
        m_shape = joined;
        rebuildRows();
    }
    redrawCost();
}

void IngredientsSection::rebuildRows()
{
    if (!m_rowsShown)
        m_rowsShown = std::make_unique<KeyedWidgets<QWidget>>(m_column);
    m_rowsShown->set({m_shape}, [this](const QString&) { return rowsBody(); });
}

QWidget* IngredientsSection::rowsBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The previous body's labels and readout are forgotten before an early return can happen, so
    // hasError and redrawCost do not write to them.
    m_errorLabels.clear();
    m_readout = nullptr;
    if (m_items.hasError()) {
        column->addWidget(
            stockScreenText(QStringLiteral("Couldn't load ingredients"), TextRole::bodyMedium, TextTone::danger));
        return body;
    }
    if (!m_items.valueOrNull()) {
        column->addWidget(new ProgressSpinner, 0, Qt::AlignHCenter);
        return body;
    }
    const IngredientsSectionView shown = view();
    if (shown.soldAsItself) {
        auto* note =
            stockScreenText(QStringLiteral("Sold as it is, not made from anything. Each sale takes one off its own "
                                           "stock, under Stock. To make it from ingredients instead, turn Track "
                                           "stock off first."),
                            TextRole::bodySmall, TextTone::muted);
        note->setObjectName(QStringLiteral("ingredients-sold-as-itself"));
        column->addWidget(note);
    }
    for (const IngredientRow& row : shown.rows)
        if (!row.optionId)
            column->addWidget(rowWidget(row));
    if (!m_inputs.readOnly && !shown.soldAsItself) {
        auto* add = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("Add ingredient"));
        add->setObjectName(QStringLiteral("ingredient-add"));
        add->setProperty("variant", "text");
        connect(add, &QPushButton::clicked, this, [this] { addIngredient(); });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    m_readout = stockScreenText(QString(), TextRole::bodySmall, TextTone::muted);
    m_readout->setObjectName(QStringLiteral("ingredients-cost"));
    column->addWidget(m_readout);
    if (m_inputs.options.isEmpty())
        return body;
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    column->addWidget(stockScreenText(QStringLiteral("Option ingredients"), TextRole::titleMedium, TextTone::ink));
    // Options without lines get no card; "Add to option..." is how they get a first one.
    for (const ProductOption* option : flatOptionsOf(m_inputs.options))
        if (!option->consumes.isEmpty())
            column->addWidget(optionCard(*option));
    if (!m_inputs.readOnly) {
        auto* add = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("Add to option..."));
        add->setObjectName(QStringLiteral("ingredient-add-to-option"));
        add->setProperty("variant", "text");
        add->setEnabled(!flatOptionsOf(m_inputs.options).isEmpty());
        connect(add, &QPushButton::clicked, this, [this] { addToOption(); });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    return body;
}

QWidget* IngredientsSection::rowWidget(const IngredientRow& row)
{
    const StockItem* item = itemFor(row.line.stockItemId);
    const QString rowId = row.rowId;
    // Kept values win: the first build of a row sets its unit and texts, and later builds show
    // what was typed, even if it does not pass. The unit comes first because the quantity is
    // divided by its factor: a line of 2000 in a unit of 1000 reads 2.
    if (item && !m_units.contains(rowId))
        m_units.insert(rowId, defaultUnitName(*item));
    const QString unit = m_units.value(rowId);
    if (!m_qtyTexts.contains(rowId))
        m_qtyTexts.insert(rowId, quantityText(row.line.qtyBase / factorFor(item, unit)));
    if (!m_yieldTexts.contains(rowId))
        m_yieldTexts.insert(rowId, quantityText(row.line.yieldPct));

    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("ingredient-row-") + rowId);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    // A line whose item is not in the list shows the item's id, has no unit box and counts in base
    // units.
    auto* name = stockScreenText(item ? item->name : row.line.stockItemId, TextRole::bodyMedium, TextTone::ink);
    name->setFont(textFont(TextRole::bodyMedium, name->font(), QFont::DemiBold));
    top->addWidget(name, 1);
    if (!m_inputs.readOnly) {
        auto* remove = iconButton(PosIcon::close, QStringLiteral("Remove"), QStringLiteral("ingredient-remove-") + rowId);
        connect(remove, &QToolButton::clicked, this, [this, row] { report(row, std::nullopt, std::nullopt, true); });
        top->addWidget(remove);
    }
    column->addLayout(top);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(2);
    fields->addWidget(stockScreenText(QStringLiteral("Qty"), TextRole::bodySmall, TextTone::muted), 0, 0);
    auto* qty = new QLineEdit(m_qtyTexts.value(rowId));
    qty->setObjectName(QStringLiteral("ingredient-qty-") + rowId);
    qty->setValidator(decimalInput(3, qty));
    qty->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    qty->setReadOnly(m_inputs.readOnly);
    // textEdited fires for the user's typing only. The text is kept whatever it is, but only a
    // number above zero is reported, so clearing the field leaves the last amount. The unit is
    // looked up at that moment, as it may have changed since the row was built: 1.5 in a unit of
    // 1000 reports 1500.
    connect(qty, &QLineEdit::textEdited, this, [this, row](const QString& text) {
        m_qtyTexts.insert(row.rowId, text);
        const std::optional<double> typed = parseDecimal(text);
        if (!typed || *typed <= 0)
            return;
        report(row, *typed * factorFor(itemFor(row.line.stockItemId), m_units.value(row.rowId)), std::nullopt, false);
    });
    fields->addWidget(qty, 1, 0);
    fields->setColumnStretch(0, 1);
    if (item) {
        auto* units = new QComboBox;
        units->setObjectName(QStringLiteral("ingredient-unit-") + rowId);
        for (const EntryUnit& choice : ingredientUnitsFor(*item))
            units->addItem(choice.label);
        units->setCurrentText(unit);
        units->setEnabled(!m_inputs.readOnly);
        connect(units, &QComboBox::textActivated, this, [this, rowId](const QString& picked) { setRowUnit(rowId, picked); });
        fields->addWidget(units, 1, 1);
    }
    auto* yield = new QLineEdit(m_yieldTexts.value(rowId));
    yield->setObjectName(QStringLiteral("ingredient-yield-") + rowId);
    yield->setValidator(decimalInput(2, yield));
    yield->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    yield->setReadOnly(m_inputs.readOnly);
    yield->setMaximumWidth(120);
    connect(yield, &QLineEdit::textEdited, this, [this, row](const QString& text) {
        m_yieldTexts.insert(row.rowId, text);
        const std::optional<double> typed = parseDecimal(text);
        if (typed && *typed >= 1 && *typed <= 100)
            report(row, std::nullopt, *typed, false);
    });
    fields->addWidget(stockScreenText(QStringLiteral("Yield"), TextRole::bodySmall, TextTone::muted), 0, 2);
    fields->addWidget(yield, 1, 2);
    fields->addWidget(stockScreenText(QStringLiteral("%"), TextRole::bodyMedium, TextTone::muted), 1, 3);
    column->addLayout(fields);
    // 200 / 0.80 = 250: the quantity is what the product needs, and the yield raises what leaves
    // the stock. The example is fixed and does not follow the row's unit.
    column->addWidget(stockScreenText(QStringLiteral("200 g at 80 % takes 250 g off the shelf"), TextRole::bodySmall,
                                      TextTone::muted));
    // Hidden until hasError writes to it. A rebuild makes a fresh one, so messages are gone until
    // the next check.
    auto* error = stockScreenText(QString(), TextRole::bodySmall, TextTone::danger);
    error->hide();
    m_errorLabels.insert(rowId, error);
    column->addWidget(error);
    return widget;
}

QWidget* IngredientsSection::optionCard(const ProductOption& option)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("ingredient-card-") + option.id);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    QStringList parts;
    for (const Consumption& line : option.consumes) {
        const StockItem* item = itemFor(line.stockItemId);
        parts << (item ? Units::format(item->baseUnit, line.qtyBase, item->displayUnit) + QLatin1Char(' ') + item->name
                       : quantityText(line.qtyBase) + QLatin1Char(' ') + line.stockItemId);
    }
    const bool open = m_openCards.contains(option.id);
    auto* header = new QPushButton(option.name + QStringLiteral(" \u2014 Adds ") + parts.join(QStringLiteral(", ")));
    header->setObjectName(QStringLiteral("ingredient-card-toggle-") + option.id);
    header->setProperty("variant", "text");
    header->setIcon(posIcon(open ? PosIcon::expandLess : PosIcon::expandMore, TextTone::muted));
    connect(header, &QPushButton::clicked, this, [this, id = option.id] { toggleCard(id); });
    column->addWidget(header, 0, Qt::AlignLeft);
    // A closed card builds no rows, so its fields and error labels do not exist; hasError then
    // works from the kept texts or the line itself.
    if (open)
        for (const IngredientRow& row : view().rows)
            if (row.optionId == option.id)
                column->addWidget(rowWidget(row));
    return card;
}

// Gives callers the section as its base type. It has no parent yet, so the caller owns it until it
// is placed in one.
IngredientsSectionBody* makeIngredientsSection(ProviderContainer& container, IngredientsSectionInputs inputs)
{
    return new IngredientsSection(container, std::move(inputs));
}

}  // namespace brelvo

#include "features/inventory/ui/stock/new_ingredient_dialog.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace brelvo {

NewIngredientDialog::NewIngredientDialog(ProviderContainer& container, QStringList categories, QStringList locations,
                                         IngredientClashCheck clashCheck, std::optional<StockMoney> money, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_container(container), m_categories(std::move(categories)),
      m_locations(std::move(locations)), m_clashCheck(std::move(clashCheck)), m_money(std::move(money)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "NewIngredientDialog"); })
{
    setObjectName(QStringLiteral("new-ingredient-dialog"));
    setModal(true);
    QFrame* card = inWindowCard(this, CardWidth::fill);
    card->setMinimumWidth(320);
    card->setMaximumWidth(560);
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("New ingredient"));
    setTextRole(title, TextRole::titleLarge, TextTone::ink);
    outer->addWidget(title);
    setupForm(outer);
    setupActions(outer);
    setupUnits();
    showUnits();
    showCost();
    QTimer::singleShot(0, this, [this] {
        if (m_name->isVisible())
            m_name->setFocus(Qt::OtherFocusReason);
    });
}

// The fields, in a page that scrolls.
void NewIngredientDialog::setupForm(QVBoxLayout* outer)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    setupNaming(column);
    setupOnHand(column);
    column->addStretch(1);
    auto* scroll = clearScrollArea(QStringLiteral("new-ingredient-scroll"), Qt::Vertical);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
}

// Its name and category, and the hosts of its units and cost.
void NewIngredientDialog::setupNaming(QVBoxLayout* column)
{
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("new-ingredient-name"));
    m_name->setMinimumHeight(48);
    column->addWidget(labelledStockField(QStringLiteral("Name"), m_name));
    m_nameError = noteLabel(QStringLiteral("Give it a name"), TextTone::danger);
    m_nameError->setObjectName(QStringLiteral("new-ingredient-name-error"));
    m_nameError->hide();
    column->addWidget(m_nameError);
    column->addWidget(new PickOrAddField(PickOrAddFieldInputs{.label = QStringLiteral("Category"),
                                                              .options = m_categories,
                                                              .value = std::nullopt,
                                                              .onChanged = [this](std::optional<QString> value) {
                                                                  m_category = std::move(value);
                                                              },
                                                              .key = QStringLiteral("new-ingredient-category")}));
    m_unitsHost = new QWidget;
    new QHBoxLayout(m_unitsHost);
    m_unitsHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_unitsHost);
    m_costHost = new QWidget;
    new QVBoxLayout(m_costHost);
    m_costHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_costField = std::make_unique<KeyedWidgets<QWidget>>(m_costHost->layout());
    column->addWidget(m_costHost);
}

// What is on hand now, and where it is kept.
void NewIngredientDialog::setupOnHand(QVBoxLayout* column)
{
    auto* qtyRow = new QWidget;
    auto* qtyLine = new QHBoxLayout(qtyRow);
    qtyLine->setContentsMargins(0, 0, 0, 0);
    m_qty = new QLineEdit;
    m_qty->setObjectName(QStringLiteral("new-ingredient-qty"));
    m_qty->setMinimumHeight(48);
    m_qty->setValidator(decimalInput(3, m_qty));
    m_qty->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    qtyLine->addWidget(m_qty, 1);
    m_suffix = new QLabel;
    setTextRole(m_suffix, TextRole::bodyMedium, TextTone::muted);
    qtyLine->addWidget(m_suffix);
    column->addWidget(labelledStockField(QStringLiteral("Quantity on hand now"), qtyRow));
    column->addWidget(noteLabel(QStringLiteral("Optional -- posts an opening count.")));
    column->addWidget(new PickOrAddField(PickOrAddFieldInputs{.label = QStringLiteral("Storage location"),
                                                              .options = m_locations,
                                                              .value = std::nullopt,
                                                              .onChanged = [this](std::optional<QString> value) {
                                                                  m_location = std::move(value);
                                                              },
                                                              .key = QStringLiteral("new-ingredient-location")}));
}

void NewIngredientDialog::setupActions(QVBoxLayout* outer)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    // Cancel stays available while the check runs; its answer is then dropped.
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("new-ingredient-cancel"));
    cancel->setProperty("variant", "text");
    cancel->setMinimumHeight(48);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    m_create = new PrimaryButton(QStringLiteral("Create"), [this] { create(); }, false, nullptr,
                                 m_container.read(clockProvider));
    m_create->setObjectName(QStringLiteral("new-ingredient-create"));
    actions->addWidget(m_create);
    outer->addLayout(actions);
}

void NewIngredientDialog::setupUnits()
{
    m_counted = new QComboBox;
    m_counted->setObjectName(QStringLiteral("new-ingredient-unit"));
    m_counted->setMinimumHeight(48);
    for (BaseUnit unit : {BaseUnit::each, BaseUnit::g, BaseUnit::ml})
        m_counted->addItem(label(unit), int(unit));
    connect(m_counted, &QComboBox::activated, this, [this] { setBaseUnit(BaseUnit(m_counted->currentData().toInt())); });
    auto* countedBox = new QWidget;
    auto* countedColumn = new QVBoxLayout(countedBox);
    countedColumn->setContentsMargins(0, 0, 0, 0);
    countedColumn->addWidget(labelledStockField(QStringLiteral("Counted in"), m_counted));
    countedColumn->addWidget(noteLabel(QStringLiteral("Grams for anything weighed, millilitres for poured, each for whole items.")));
    m_shownAs = new QComboBox;
    m_shownAs->setObjectName(QStringLiteral("new-ingredient-display-unit"));
    m_shownAs->setMinimumHeight(48);
    connect(m_shownAs, &QComboBox::activated, this, [this] {
        const int unit = m_shownAs->currentData().toInt();
        setDisplayUnit(unit < 0 ? std::nullopt : std::optional(DisplayUnit(unit)));
    });
    auto* shownBox = new QWidget;
    auto* shownColumn = new QVBoxLayout(shownBox);
    shownColumn->setContentsMargins(0, 0, 0, 0);
    shownColumn->addWidget(labelledStockField(QStringLiteral("Show as"), m_shownAs));
    shownColumn->addStretch(1);
    m_unitsHost->layout()->addWidget(countedBox);
    m_unitsHost->layout()->addWidget(shownBox);
}

void NewIngredientDialog::showUnits()
{
    m_counted->setCurrentIndex(m_counted->findData(int(m_baseUnit)));
    if (m_shownAsFor != m_baseUnit) {
        m_shownAs->clear();
        m_shownAs->addItem(QStringLiteral("Base unit"), -1);
        for (DisplayUnit unit : {DisplayUnit::each, DisplayUnit::g, DisplayUnit::kg, DisplayUnit::ml, DisplayUnit::l})
            if (DisplayUnits::base(unit) == m_baseUnit)
                m_shownAs->addItem(label(unit), int(unit));
        m_shownAsFor = m_baseUnit;
    }
    m_shownAs->setCurrentIndex(m_displayUnit ? std::max(0, m_shownAs->findData(int(*m_displayUnit))) : 0);
    if (m_suffix)
        m_suffix->setText(m_displayUnit ? label(*m_displayUnit) : label(m_baseUnit));
}

void NewIngredientDialog::showCost()
{
    const BaseUnit base = m_baseUnit;
    m_costField->set({dbName(base)}, [this, base](const QString& key) -> QWidget* {
        auto* gate = new CostGate(m_container, [this, base](bool allowed) -> QWidget* {
            return new PackCostField(PackCostFieldInputs{.baseUnit = base,
                                                         .money = m_money,
                                                         .onChanged = [this](const PackCost& cost) { m_cost = cost; },
                                                         .enabled = allowed});
        });
        gate->setObjectName(QStringLiteral("new-ingredient-cost-") + key);
        return gate;
    });
}

void NewIngredientDialog::setBaseUnit(BaseUnit unit)
{
    if (unit == m_baseUnit)
        return;
    m_baseUnit = unit;
    m_displayUnit.reset();
    m_cost = PackCost{};
    showUnits();
    showCost();
}

void NewIngredientDialog::setDisplayUnit(std::optional<DisplayUnit> unit)
{
    m_displayUnit = unit;
    showUnits();
}

NewIngredient NewIngredientDialog::record() const
{
    return NewIngredient{.baseUnit = m_baseUnit,
                         .category = m_category,
                         .cost = m_cost,
                         .displayUnit = m_displayUnit,
                         .location = m_location,
                         .name = m_name->text().trimmed(),
                         .openingQty = parseDecimal(m_qty->text())};
}

void NewIngredientDialog::create()
{
    if (m_saving)
        return;
    const NewIngredient entry = record();
    m_nameError->setVisible(entry.name.isEmpty());
    if (entry.name.isEmpty())
        return;
    m_saving = true;
    m_create->setLoading(true);
    m_tasks.start(runCreate(entry));
}

QCoro::Task<void> NewIngredientDialog::runCreate(NewIngredient entry)
{
    const CancellationToken alive = m_tasks.token();
    std::optional<QString> clash;
    if (m_clashCheck) {
        QCoro::Task<std::optional<QString>> checking = m_clashCheck(entry);
        clash = co_await checking;
    }
    if (!alive)
        co_return;
    m_saving = false;
    m_create->setLoading(false);
    if (clash) {
        SnackBar::showOn(this, *clash, SnackBar::Tone::warning);
        co_return;
    }
    m_result = entry;
    accept();
}

QCoro::Task<std::optional<NewIngredient>> showNewIngredientDialog(ProviderContainer& container, QWidget* context,
                                                                  QStringList categories, QStringList locations,
                                                                  IngredientClashCheck clashCheck,
                                                                  std::optional<StockMoney> money)
{
    QPointer<NewIngredientDialog> dialog = new NewIngredientDialog(container, std::move(categories), std::move(locations),
                                                                   std::move(clashCheck), std::move(money), context);
    // Its one caller checks its token straight after, so it may end with its window.
    if (!co_await awaitDialogOrItsEnd(dialog.data()))
        co_return std::nullopt;   // it went with its window: nothing of it may be touched
    std::optional<NewIngredient> result;
    if (dialog) {
        result = dialog->result();
        dialog->deleteLater();
    }
    co_return result;
}

}  // namespace brelvo

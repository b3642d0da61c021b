#include "features/inventory/ui/stock/stock_detail_sheet.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/tap_area.h"
#include "core/stock_money.h"
#include "core/tax_providers.h"
#include "core/theme/text_role.h"
#include "exceptions/duplicate_barcode.h"
#include "features/inventory/data/stock_items_cached_repository.h"
#include "features/inventory/model/batches_on_shelf.h"
#include "features/inventory/services/costing/outer_product_service.h"
#include "features/inventory/services/costing/product_cost_service.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/services/suppliers/supplier_providers.h"
#include "features/inventory/ui/stock/stock_section.h"
#include "features/inventory/ui/widgets/batch_dialog.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "features/inventory/ui/widgets/unit_pickers.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace brelvo {

namespace {

const QString kUsePrefix = QStringLiteral("stock-detail-use-");

QLabel* figureLabel(const QString& text, bool bold)
{
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::bodyMedium, bold ? TextTone::ink : TextTone::muted, bold ? QFont::Bold : QFont::Normal);
    return label;
}

QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::labelLarge, TextTone::muted);
    return label;
}

QLabel* helpLine(const QString& text)
{
    QLabel* label = noteLabel(text);
    setTextRole(label, TextRole::bodySmall, TextTone::muted);
    return label;
}

QPushButton* outlinedButton(const QString& text, PosIcon icon, const QString& key)
{
    auto* button = new QPushButton(posIcon(icon), text);
    button->setObjectName(key);
    button->setProperty("variant", "outlined");
    button->setMinimumHeight(48);
    return button;
}

QPushButton* closedLine(const QString& key, const QString& text)
{
    auto* button = new QPushButton(posIcon(PosIcon::add), text);
    button->setObjectName(key);
    button->setProperty("variant", "text");
    button->setMinimumHeight(48);
    return button;
}

QFrame* tintedPanel(const QString& key)
{
    auto* panel = new QFrame;
    panel->setObjectName(key);
    panel->setProperty("tint", "accent");
    return panel;
}

QString useName(const WhereUsed& use)
{
    return use.option ? use.product.name + QStringLiteral(" - ") + use.option->name : use.product.name;
}

bool blankOuter(const StockPack& pack)
{
    return pack.name.trimmed().isEmpty() && pack.qtyBase <= 0 && !pack.lastCost
           && pack.barcode.value_or(QString()).trimmed().isEmpty();
}

// A press on the scrim beside the sheet asks to leave, as the close button does.
class LeaveOnScrim : public QObject {
public:
    LeaveOnScrim(BottomSheet* sheet, StockDetailSheet* content) : QObject(sheet), m_sheet(sheet), m_content(content) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !m_content)
            return false;
        const auto* press = static_cast<QMouseEvent*>(event);
        if (m_sheet->panel()->geometry().contains(press->position().toPoint()))
            return false;
        m_content->leaveWith(std::nullopt);
        return true;
    }

private:
    BottomSheet* m_sheet;
    QPointer<StockDetailSheet> m_content;
};

}  // namespace

QList<StockFigure> stockDetailFigures(const StockItem& item, const std::optional<StockSummary>& summary,
                                      const StockMoney& money, const QTimeZone& zone)
{
    const double onHand = StockSummary::heldOf(summary);
    const double costValue = summary ? summary->costValue : 0;
    QString average = QStringLiteral("\u2014");
    if (onHand > 0 && isAboveZero(costValue)) {
        const StockMoney forItem = money.forItem(item.taxRate);
        average = QStringLiteral("$") + QString::number(forItem.show(costValue / onHand), 'f', 2) + QStringLiteral(" / ")
                  + label(item.baseUnit) + QStringLiteral(" ") + forItem.suffix();
    } else if (onHand > 0) {
        average = QStringLiteral("set by the first delivery");
    }
    QString lastCount = QStringLiteral("Never");
    if (summary && summary->lastCountAt) {
        const QDateTime at = QDateTime::fromString(*summary->lastCountAt, Qt::ISODateWithMs);
        if (at.isValid())
            lastCount = formatDateTime(at.toTimeZone(zone));
    }
    return {{QStringLiteral("On hand"), Units::format(item.baseUnit, onHand, item.displayUnit)},
            {QStringLiteral("Days left"), daysLeftText(summary)},
            {QStringLiteral("Avg cost"), average},
            {QStringLiteral("Last count"), lastCount}};
}

std::optional<StockUnitLock> stockUnitLock(const StockItem& item, const std::optional<StockSummary>& summary,
                                           const QList<Product>& products,
                                           const std::optional<QHash<QString, double>>& acrossSites)
{
    if (StockSummary::heldOf(summary) != 0)
        return StockUnitLock::onHand;
    // The item is the account's: another shop's stock of it would be read in the new unit.
    if (acrossSites)
        for (const double held : *acrossSites)
            if (!isNoStock(held))
                return StockUnitLock::elsewhere;
    if (!CostWhatIfService::whereUsed(item.id, products).isEmpty())
        return StockUnitLock::recipe;
    if (!acrossSites)
        return StockUnitLock::unchecked;
    return std::nullopt;
}

std::optional<Product> selfProductOf(const StockItem& item, const QList<Product>& products)
{
    for (const Product& product : products)
        if (product.id == item.id && product.consumes.size() == 1 && product.consumes.front().stockItemId == item.id)
            return product;
    return std::nullopt;
}

std::optional<Product> sizeProductOf(const StockItem& item, const QList<Product>& products)
{
    for (const Product& product : products)
        for (const ProductVariant& variant : product.variants)
            if (variant.id == item.id)
                return product;
    return std::nullopt;
}

StockDetailSheet::StockDetailSheet(ProviderContainer& container, StockDetailInputs inputs,
                                   std::function<void(std::optional<StockDetailResult>)> leave, QWidget* parent)
    : QWidget(parent), m_container(container), m_inputs(std::move(inputs)), m_leave(std::move(leave)),
      m_item(m_inputs.item), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "StockDetailSheet"); })
{
    setObjectName(QStringLiteral("stock-detail-sheet"));
    const StockItem& item = m_inputs.item;
    const StockSiteSettings* here = item.settingsFor(m_inputs.siteId);
    m_category = item.category;
    m_location = here ? here->location : std::nullopt;
    m_warnAt = here ? here->reorderPoint : std::nullopt;
    m_batches = here ? here->batches : QList<StockBatch>();
    m_batchesOpen = !m_batches.isEmpty();
    m_supplierItems = item.supplierItems;
    for (const SupplierItem& entry : std::as_const(m_supplierItems))
        m_skuTexts.insert(entry.supplierId, entry.supplierSku.value_or(QString()));
    m_shelfLifeOpen = item.shelfLifeDays.has_value();
    m_buyPackAtOpen = item.buyPack();
    for (const StockPack& pack : item.packs)
        if (!(m_buyPackAtOpen && pack == *m_buyPackAtOpen && pack.defaultBuy))
            m_otherPacks.append(pack);
    for (int i = 0; i < m_otherPacks.size(); ++i)
        m_packIds.append(i);
    m_nextPackId = int(m_otherPacks.size());
    m_costStartPack = m_buyPackAtOpen;
    m_costStartUnit = item.typedCost;
    m_cost = PackCost{m_buyPackAtOpen, item.typedCost};
    const std::optional<Product> self = selfProductOf(item, m_inputs.products);
    const std::optional<Product> sized = sizeProductOf(item, m_inputs.products);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("clear", true);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    setupHeading(column);
    setupIdentity(column, self, sized);
    setupKeeping(column);
    setupSuppliers(column);
    setupActions(column);
    setupUses(column);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

// The heading and the item's figures.
void StockDetailSheet::setupHeading(QVBoxLayout* column)
{
    const StockItem& item = m_inputs.item;
    // 1. Heading.
    auto* headRow = new QHBoxLayout;
    m_heading = new QLabel(item.name);
    m_heading->setObjectName(QStringLiteral("stock-detail-heading"));
    m_heading->setWordWrap(true);
    setTextRole(m_heading, TextRole::titleLarge, TextTone::ink);
    headRow->addWidget(m_heading, 1);
    QToolButton* close = iconButton(PosIcon::close, QStringLiteral("Close"), QStringLiteral("stock-detail-close"));
    connect(close, &QToolButton::clicked, this, [this] { leaveWith(std::nullopt); });
    headRow->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(headRow);

    // 2. Figures.
    if (item.trackedAt(m_inputs.siteId)) {
        auto* figures = new QWidget;
        figures->setObjectName(QStringLiteral("stock-detail-figures"));
        auto* lines = new QVBoxLayout(figures);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        for (const StockFigure& figure : this->figures()) {
            auto* line = new QHBoxLayout;
            line->addWidget(figureLabel(figure.label, false));
            line->addStretch(1);
            line->addWidget(figureLabel(figure.value, true));
            lines->addLayout(line);
        }
        column->addWidget(figures);
    } else {
        QFrame* box = tintedPanel(QStringLiteral("stock-detail-not-tracked-here"));
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(12, 10, 12, 10);
        boxColumn->addWidget(helpLine(QStringLiteral(
            "Not counted at this shop yet. A recipe here uses it, so Save starts tracking it and you can count it in.")));
        column->addWidget(box);
    }
}

// Its name and category, and its units and cost.
void StockDetailSheet::setupIdentity(QVBoxLayout* column, const std::optional<Product>& self, const std::optional<Product>& sized)
{
    const StockItem& item = m_inputs.item;
    // 3. Name.
    column->addWidget(caption(QStringLiteral("Name")));
    m_name = new QLineEdit(item.name);
    m_name->setObjectName(QStringLiteral("stock-detail-name"));
    m_name->setMinimumHeight(48);
    m_name->setReadOnly(self || sized);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        touch();
        m_item.name = text;
        m_heading->setText(text);
    });
    column->addWidget(m_name);
    if (sized)
        column->addWidget(helpLine(QStringLiteral("Named with the product's sizes.")));
    else if (self)
        column->addWidget(helpLine(QStringLiteral("Renamed with the product, below.")));

    // 4. Category.
    column->addWidget(new PickOrAddField(PickOrAddFieldInputs{
        .label = QStringLiteral("Category"),
        .options = m_inputs.categoryOptions,
        .value = m_category,
        .onChanged = [this](std::optional<QString> value) {
            touch();
            m_category = std::move(value);
        },
        .key = QStringLiteral("stock-detail-category")}));

    // 5. Units.
    m_unitsHost = new QWidget;
    new QVBoxLayout(m_unitsHost);
    m_unitsHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_unitsHost);
    if (self) {
        QFrame* panel = tintedPanel(QStringLiteral("stock-detail-unit-owned-by-product"));
        auto* panelColumn = new QVBoxLayout(panel);
        panelColumn->setContentsMargins(12, 10, 12, 10);
        QString unit = QStringLiteral("Unit ") + label(item.baseUnit);
        if (item.displayUnit)
            unit += QStringLiteral(", shown as ") + label(*item.displayUnit);
        panelColumn->addWidget(figureLabel(unit, true));
        panelColumn->addWidget(helpLine(
            QStringLiteral("You sell this as it comes, so its name and unit belong to ") + self->name
            + QStringLiteral(". Changing the unit here would leave that product selling the wrong amount off the shelf, "
                             "and a rename would be undone the next time the product is saved.")));
        QPushButton* change = outlinedButton(QStringLiteral("Change it in ") + self->name, PosIcon::openInNew,
                                             QStringLiteral("stock-detail-open-product"));
        connect(change, &QPushButton::clicked, this,
                [this, id = self->id] { leaveWith(StockDetailResult{StockDetailAction::product, id}); });
        panelColumn->addWidget(change, 0, Qt::AlignLeft);
        m_unitsHost->layout()->addWidget(panel);
    } else {
        buildUnits();
        m_consumer.watch(stockOnHandAcrossSitesProvider(item.id),
                         [this](const AsyncValue<QHash<QString, double>>& read) {
                             const QHash<QString, double>* held = read.valueOrNull();
                             m_acrossSites =
                                 held && !read.isLoading() && !read.hasError() ? std::optional(*held) : std::nullopt;
                             buildUnits();
                         });
    }

    // 6. Cost.
    m_costHost = new QWidget;
    new QVBoxLayout(m_costHost);
    m_costHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_costHost);
    if (sized) {
        QFrame* panel = tintedPanel(QStringLiteral("stock-detail-cost-by-size"));
        auto* panelColumn = new QVBoxLayout(panel);
        panelColumn->setContentsMargins(12, 10, 12, 10);
        panelColumn->addWidget(caption(QStringLiteral("Cost per each")));
        panelColumn->addWidget(figureLabel(item.typedCost ? m_container.read(currencyFormatterProvider).format(*item.typedCost)
                                                          : QStringLiteral("Not set yet"),
                                           true));
        panelColumn->addWidget(helpLine(QStringLiteral("Set in ") + sized->name
                                        + QStringLiteral("'s Sizes and colours, beside its price.")));
        QPushButton* change = outlinedButton(QStringLiteral("Change it in ") + sized->name, PosIcon::openInNew,
                                             QStringLiteral("stock-detail-open-product"));
        connect(change, &QPushButton::clicked, this,
                [this, id = sized->id] { leaveWith(StockDetailResult{StockDetailAction::product, id}); });
        panelColumn->addWidget(change, 0, Qt::AlignLeft);
        m_costHost->layout()->addWidget(panel);
    } else {
        buildCost();
    }
}

// Where it is kept, when to reorder, how long it keeps, its batches.
void StockDetailSheet::setupKeeping(QVBoxLayout* column)
{
    // 7. Storage location.
    column->addWidget(new PickOrAddField(PickOrAddFieldInputs{
        .label = QStringLiteral("Storage location"),
        .options = m_inputs.locationOptions,
        .value = m_location,
        .onChanged = [this](std::optional<QString> value) {
            touch();
            m_location = std::move(value);
        },
        .key = QStringLiteral("stock-detail-location")}));

    // 8. Warn-at.
    m_warnAtHost = new QWidget;
    new QVBoxLayout(m_warnAtHost);
    m_warnAtHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_warnAtHost);
    buildWarnAt();

    // 9. Good for.
    m_shelfLifeHost = new QWidget;
    new QVBoxLayout(m_shelfLifeHost);
    m_shelfLifeHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_shelfLifeHost);
    buildShelfLife();

    // 10. Batches.
    m_batchesHost = new QWidget;
    new QVBoxLayout(m_batchesHost);
    m_batchesHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_batchesHost);
    buildBatches();
}

// Its suppliers and other outers.
void StockDetailSheet::setupSuppliers(QVBoxLayout* column)
{
    // 11. Suppliers.
    m_suppliersBlock = new QWidget;
    m_suppliersBlock->setObjectName(QStringLiteral("stock-detail-suppliers"));
    auto* block = new QVBoxLayout(m_suppliersBlock);
    block->setContentsMargins(0, 0, 0, 12);
    block->setSpacing(8);
    m_suppliersTitle = new QLabel(QStringLiteral("Suppliers"));
    setTextRole(m_suppliersTitle, TextRole::titleMedium, TextTone::ink);
    block->addWidget(m_suppliersTitle);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    m_supplierRows = std::make_unique<KeyedLooks<QWidget, SupplierLook>>(rows);
    block->addLayout(rows);
    m_supplierAddLine = new QVBoxLayout;
    m_supplierAdd = std::make_unique<KeyedLooks<QPushButton, SupplierOffer>>(m_supplierAddLine);
    block->addLayout(m_supplierAddLine);
    column->addWidget(m_suppliersBlock);
    buildSuppliers();
    m_consumer.watch(suppliersListFutureProvider, [this](const AsyncValue<QList<Supplier>>& list) {
        const QList<Supplier>* listed = list.valueOrNull();
        m_suppliers = listed ? *listed : QList<Supplier>();
        buildSuppliers();
    });

    // 12. Other outers.
    auto* packsTitle = new QLabel(QStringLiteral("Other outers"));
    setTextRole(packsTitle, TextRole::titleMedium, TextTone::ink);
    column->addWidget(packsTitle);
    column->addWidget(helpLine(QStringLiteral("An outer is how the item arrives \u2014 a 25 kg bag, a case of 24. Scanning an "
                                              "outer barcode at the dock counts the whole thing.")));
    auto* packRows = new QWidget;
    m_packRows = new QVBoxLayout(packRows);
    m_packRows->setContentsMargins(0, 0, 0, 0);
    m_packRows->setSpacing(8);
    column->addWidget(packRows);
    buildPacks();
    QPushButton* addPack = closedLine(QStringLiteral("ingredient-add-pack"), QStringLiteral("Add outer"));
    connect(addPack, &QPushButton::clicked, this, [this] { addOuter(); });
    column->addWidget(addPack, 0, Qt::AlignLeft);
}

void StockDetailSheet::setupActions(QVBoxLayout* column)
{
    // 13. Actions.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    QPushButton* wastage = outlinedButton(QStringLiteral("Log wastage"), PosIcon::deleteSweep, QStringLiteral("stock-detail-wastage"));
    connect(wastage, &QPushButton::clicked, this, [this] { leaveWith(StockDetailResult{StockDetailAction::wastage}); });
    actions->addWidget(wastage);
    QPushButton* adjust = outlinedButton(QStringLiteral("Adjust"), PosIcon::tune, QStringLiteral("stock-detail-adjust"));
    connect(adjust, &QPushButton::clicked, this, [this] { leaveWith(StockDetailResult{StockDetailAction::adjust}); });
    actions->addWidget(adjust);
    actions->addStretch(1);
    m_saveButton = new PrimaryButton(QStringLiteral("Save"), [this] { save(); }, false, nullptr,
                                     m_container.read(clockProvider));
    m_saveButton->setObjectName(QStringLiteral("stock-detail-save"));
    actions->addWidget(m_saveButton);
    column->addLayout(actions);
}

// Where it is used, and the cost what-if.
void StockDetailSheet::setupUses(QVBoxLayout* column)
{
    const StockItem& item = m_inputs.item;
    // 14. Where used.
    const QList<WhereUsed> uses = CostWhatIfService::whereUsed(item.id, m_inputs.products);
    if (!uses.isEmpty()) {
        auto* title = new QLabel(QStringLiteral("Where used"));
        setTextRole(title, TextRole::titleMedium, TextTone::ink);
        column->addWidget(title);
        QList<StockRowLook> rows;
        for (int i = 0; i < uses.size(); ++i)
            rows.append(StockRowLook{.key = kUsePrefix + QString::number(i),
                                     .title = useName(uses[i]),
                                     .figures = {RowText{Units::format(item.baseUnit, uses[i].qtyBase, item.displayUnit)}}});
        auto* list = new StockRowList([this, uses](const QString& key) {
            const int at = key.mid(kUsePrefix.size()).toInt();
            leaveWith(StockDetailResult{StockDetailAction::product, uses.value(at).product.id});
        });
        list->setObjectName(QStringLiteral("stock-detail-where-used"));
        list->setFitsRows(true);
        list->setRows(rows);
        column->addWidget(list);
    }

    // 15. Cost what-if.
    auto* whatIf = new QPushButton(posIcon(PosIcon::arrowUpward),
                                   QStringLiteral("Cost goes to $__ per ") + label(item.baseUnit));
    whatIf->setObjectName(QStringLiteral("stock-detail-whatif"));
    whatIf->setProperty("variant", "text");
    whatIf->setMinimumHeight(48);
    connect(whatIf, &QPushButton::clicked, this, [this] { leaveWith(StockDetailResult{StockDetailAction::whatif}); });
    column->addWidget(whatIf, 0, Qt::AlignLeft);
}

StockMoney StockDetailSheet::money() const
{
    return m_container.read(stockMoneyProvider).forItem(m_item.taxRate);
}

QList<StockFigure> StockDetailSheet::figures() const
{
    return stockDetailFigures(m_inputs.item, m_inputs.summary, m_container.read(stockMoneyProvider),
                              m_container.read(clockProvider).timeZone());
}

void StockDetailSheet::buildUnits()
{
    if (!m_unitsShown)
        m_unitsShown = std::make_unique<KeyedWidgets<QWidget>>(m_unitsHost->layout());
    const std::optional<StockUnitLock> lock = stockUnitLock(m_item, m_inputs.summary, m_inputs.products, m_acrossSites);
    const QString shape = QStringList{dbName(m_item.baseUnit),
                                      m_item.displayUnit ? QString::number(int(*m_item.displayUnit)) : QString(),
                                      lock ? QString::number(int(*lock)) : QString()}
                              .join(QLatin1Char('|'));
    m_unitsShown->set({shape}, [&](const QString&) { return unitPickers(lock); });
}

QWidget* StockDetailSheet::unitPickers(std::optional<StockUnitLock> lock)
{
    auto* row = new QWidget;
    auto* pickers = new QHBoxLayout(row);
    pickers->setContentsMargins(0, 0, 0, 0);
    pickers->setSpacing(12);
    auto* countedColumn = new QVBoxLayout;
    countedColumn->addWidget(caption(QStringLiteral("Counted in")));
    QComboBox* counted = countedInPicker(QStringLiteral("stock-detail-unit"), m_item.baseUnit,
                                         [this](BaseUnit unit) { setCountedIn(unit); });
    counted->setMinimumHeight(48);
    counted->setEnabled(!lock);
    countedColumn->addWidget(counted);
    QString help = QStringLiteral("Everything below is measured in this.");
    if (lock == StockUnitLock::onHand)
        help = QStringLiteral("Locked while there is stock on hand. Count it to zero first.");
    else if (lock == StockUnitLock::elsewhere)
        help = QStringLiteral("Locked while another shop has stock of it. Count it to zero there first.");
    else if (lock == StockUnitLock::unchecked)
        help = QStringLiteral("Locked until the other shops' stock of it has been checked.");
    else if (lock == StockUnitLock::recipe)
        help = QStringLiteral("Locked because a recipe measures this in ") + label(m_item.baseUnit)
               + QStringLiteral(". Change the recipes under Where used first.");
    QLabel* helpText = helpLine(help);
    helpText->setObjectName(QStringLiteral("stock-detail-unit-help"));
    countedColumn->addWidget(helpText);
    pickers->addLayout(countedColumn, 1);

    auto* shownColumn = new QVBoxLayout;
    shownColumn->addWidget(caption(QStringLiteral("Show as")));
    QComboBox* shownAs = shownAsPicker(QStringLiteral("stock-detail-display-unit"), m_item.baseUnit, m_item.displayUnit,
                                       [this](std::optional<DisplayUnit> unit) { setShownAs(unit); });
    shownAs->setMinimumHeight(48);
    shownColumn->addWidget(shownAs);
    shownColumn->addStretch(1);
    pickers->addLayout(shownColumn, 1);
    return row;
}

void StockDetailSheet::buildCost()
{
    if (!m_costShown)
        m_costShown = std::make_unique<KeyedWidgets<QWidget>>(m_costHost->layout());
    const BaseUnit base = m_item.baseUnit;
    m_costShown->set({dbName(base)}, [this, base](const QString& key) -> QWidget* {
    auto* gate = new CostGate(m_container, [this, base](bool allowed) -> QWidget* {
        auto* field = new PackCostField(PackCostFieldInputs{.baseUnit = base,
                                                            .money = money(),
                                                            .onChanged = [this](const PackCost& cost) {
                                                                touch();
                                                                m_cost = cost;
                                                            },
                                                            .pack = m_costStartPack,
                                                            .unitCost = m_costStartUnit,
                                                            .enabled = allowed});
        return field;
    });
    gate->setObjectName(QStringLiteral("stock-detail-cost-") + key);
    return gate;
    });
}

void StockDetailSheet::buildWarnAt()
{
    if (!m_warnAtShown)
        m_warnAtShown = std::make_unique<KeyedWidgets<QWidget>>(m_warnAtHost->layout());
    m_warnAtShown->set({WarnAtField::unitsKey(m_item)}, [this](const QString&) -> QWidget* {
    return new WarnAtField(WarnAtFieldInputs{.item = m_item,
                                                                        .value = m_warnAt,
                                                                        .onChanged = [this](std::optional<double> level) {
                                                                            touch();
                                                                            m_warnAt = level;
                                                                        },
                                                                        .enabled = true});
    });
}

void StockDetailSheet::buildShelfLife()
{
    // Closed, it is one line; opened, the field for the days, for good.
    if (!m_shelfLifeOpen) {
        if (m_shelfLifeClosed)
            return;
        QPushButton* open = closedLine(QStringLiteral("stock-detail-shelf-life-open"), QStringLiteral("Good for (how long it keeps)"));
        connect(open, &QPushButton::clicked, this, [this] {
            m_shelfLifeOpen = true;
            buildShelfLife();
        });
        m_shelfLifeClosed = open;
        m_shelfLifeHost->layout()->addWidget(open);
        return;
    }
    if (m_shelfLifeClosed)
        discardWidget(m_shelfLifeClosed);
    m_shelfLifeClosed = nullptr;
    if (m_shelfLife)
        return;
    const QString typed = m_item.shelfLifeDays ? QString::number(*m_item.shelfLifeDays) : QString();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption(QStringLiteral("Good for")));
    auto* row = new QHBoxLayout;
    m_shelfLife = new QLineEdit(typed);
    m_shelfLife->setObjectName(QStringLiteral("stock-detail-shelf-life"));
    m_shelfLife->setValidator(decimalInput(0, m_shelfLife));
    m_shelfLife->setInputMethodHints(Qt::ImhDigitsOnly);
    m_shelfLife->setMinimumHeight(48);
    connect(m_shelfLife, &QLineEdit::textEdited, this, [this] { touch(); });
    row->addWidget(m_shelfLife, 1);
    row->addWidget(figureLabel(QStringLiteral("days"), false));
    column->addLayout(row);
    column->addWidget(helpLine(QStringLiteral("How long it keeps once it is here. Leave blank for anything that does not go "
                                              "off. Things near the end of it are listed on the Inventory screen.")));
    m_shelfLifeHost->layout()->addWidget(box);
}

void StockDetailSheet::buildPacks()
{
    if (!m_packs)
        m_packs = std::make_unique<KeyedWidgets<QWidget>>(m_packRows);
    // By the outer, the unit its size is typed in and the last clear of the sizes.
    const QString made = QLatin1Char('|') + dbName(m_item.baseUnit) + QLatin1Char('|') + QString::number(m_packsCleared);
    QStringList keys;
    QHash<QString, int> ids;
    for (int i = 0; i < m_otherPacks.size(); ++i) {
        keys.append(QString::number(m_packIds.value(i)) + made);
        ids.insert(keys.last(), m_packIds.value(i));
    }
    m_packs->set(keys, [&](const QString& key) -> QWidget* {
        const int id = ids.value(key);
        auto* gate = new CostGate(m_container, [this, id](bool allowed) -> QWidget* {
            const int index = int(m_packIds.indexOf(id));
            auto* row = new PackRowField(PackRowFieldInputs{
                .pack = m_otherPacks.value(index),
                .baseUnit = m_item.baseUnit,
                .money = money(),
                .onChanged = [this, id](const StockPack& pack) {
                    const int at = int(m_packIds.indexOf(id));
                    if (at < 0)
                        return;
                    touch();
                    m_otherPacks[at] = pack;
                },
                .onRemove = [this, id] { removeOuter(int(m_packIds.indexOf(id))); },
                .editable = allowed,
                .onSell = [this, id] {
                    const int at = int(m_packIds.indexOf(id));
                    if (at >= 0)
                        m_tasks.start(runSellOuter(m_otherPacks[at]));
                }});
            return row;
        });
        gate->setObjectName(QStringLiteral("ingredient-pack-") + QString::number(id));
        return gate;
    });
}

void StockDetailSheet::openBatches()
{
    m_batchesOpen = true;
    buildBatches();
}

void StockDetailSheet::buildBatches()
{
    // Closed, it is one line; opened, the batches and "Add batch", for good.
    if (!m_batchesOpen) {
        if (m_batchesClosed)
            return;
        QPushButton* open = closedLine(QStringLiteral("stock-detail-batches-open"), QStringLiteral("Batches and best-before dates"));
        connect(open, &QPushButton::clicked, this, [this] { openBatches(); });
        m_batchesClosed = open;
        m_batchesHost->layout()->addWidget(open);
        static_cast<QVBoxLayout*>(m_batchesHost->layout())->setAlignment(open, Qt::AlignLeft);
        return;
    }
    if (m_batchesClosed)
        discardWidget(m_batchesClosed);
    m_batchesClosed = nullptr;
    if (!m_batchesBlock) {
        m_batchesBlock = new QWidget;
        m_batchesBlock->setObjectName(QStringLiteral("stock-detail-batches"));
        auto* column = new QVBoxLayout(m_batchesBlock);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* title = new QLabel(QStringLiteral("Batches"));
        setTextRole(title, TextRole::bodyMedium, TextTone::ink, QFont::DemiBold);
        column->addWidget(title);
        column->addWidget(helpLine(QStringLiteral("Batch numbers and best-before dates on the shelf. How many are left is "
                                                  "worked out from what is on hand, taking the soonest-dated as sold first.")));
        auto* rows = new QVBoxLayout;
        rows->setSpacing(4);
        m_batchRows = std::make_unique<KeyedLooks<QWidget, BatchLook>>(rows);
        column->addLayout(rows);
        QPushButton* add = closedLine(QStringLiteral("stock-detail-batch-add"), QStringLiteral("Add batch"));
        connect(add, &QPushButton::clicked, this, [this] { editBatch(std::nullopt); });
        column->addWidget(add, 0, Qt::AlignLeft);
        m_batchesHost->layout()->addWidget(m_batchesBlock);
    }
    const QDate today = m_container.read(clockProvider).now().date();
    const double onHand = StockSummary::heldOf(m_inputs.summary);
    QList<BatchLook> looks;
    for (const BatchLeft& left : BatchesOnShelf::estimate(m_batches, onHand)) {
        const StockBatch& batch = left.batch;
        const QString code = batch.lot.code.value_or(QString());
        QStringList parts;
        const std::optional<QDate> bestBefore = batch.lot.expiryDate();
        if (bestBefore)
            parts.append(QStringLiteral("Best before ") + bestBeforeLabel(*bestBefore));
        parts.append(left.left > 0 ? QStringLiteral("about ") + Units::format(m_item.baseUnit, left.left, m_item.displayUnit)
                                         + QStringLiteral(" left")
                                   : QStringLiteral("sold through"));
        looks.append({.id = batch.id,
                      .name = code.isEmpty() ? QStringLiteral("No batch number") : QStringLiteral("Batch ") + code,
                      .subtitle = parts.join(QStringLiteral(" · ")),
                      .overdue = left.left > 0 && bestBefore && *bestBefore < today});
    }
    m_batchRows->set(looks, &BatchLook::id, [this](const BatchLook& look) { return batchRow(look); });
}

QWidget* StockDetailSheet::batchRow(const BatchLook& look)
{
    // A tap edits the batch as it is held now.
    auto* row = new TapArea([this, id = look.id] {
        for (const StockBatch& held : std::as_const(m_batches))
            if (held.id == id) {
                editBatch(held);
                return;
            }
    });
    row->setObjectName(QStringLiteral("stock-detail-batch-") + look.id);
    row->setMinimumHeight(48);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel(look.name);
    setTextRole(name, TextRole::bodyMedium, TextTone::ink);
    texts->addWidget(name);
    auto* subtitle = new QLabel(look.subtitle);
    subtitle->setObjectName(QStringLiteral("stock-detail-batch-subtitle-") + look.id);
    setTextRole(subtitle, TextRole::bodySmall, look.overdue ? TextTone::danger : TextTone::muted);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    QToolButton* remove =
        iconButton(PosIcon::trash, QStringLiteral("Remove batch"), QStringLiteral("stock-detail-batch-remove-") + look.id);
    connect(remove, &QToolButton::clicked, this, [this, id = look.id] { removeBatch(id); });
    line->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}

void StockDetailSheet::editBatch(std::optional<StockBatch> batch)
{
    m_tasks.start(runEditBatch(std::move(batch)));
}

QCoro::Task<void> StockDetailSheet::runEditBatch(std::optional<StockBatch> batch)
{
    const CancellationToken alive = m_tasks.token();
    const bool adding = !batch;
    QCoro::Task<std::optional<StockBatch>> asking =
        showBatchDialog(this, m_item, batch, m_container.read(clockProvider).now().date());
    const std::optional<StockBatch> saved = co_await asking;
    if (!alive || !saved)
        co_return;
    touch();
    if (adding) {
        m_batches.append(*saved);
    } else {
        for (StockBatch& held : m_batches)
            if (held.id == saved->id)
                held = *saved;
    }
    buildBatches();
}

void StockDetailSheet::removeBatch(const QString& id)
{
    touch();
    m_batches.removeIf([&id](const StockBatch& batch) { return batch.id == id; });
    buildBatches();
}

QList<Supplier> StockDetailSheet::addableSuppliers() const
{
    QList<Supplier> addable;
    for (const Supplier& supplier : m_suppliers)
        if (!supplier.archived && std::none_of(m_supplierItems.begin(), m_supplierItems.end(),
                                               [&](const SupplierItem& entry) { return entry.supplierId == supplier.id; }))
            addable.append(supplier);
    return addable;
}

void StockDetailSheet::buildSuppliers()
{
    const QList<Supplier> addable = addableSuppliers();
    m_suppliersBlock->setVisible(!m_supplierItems.isEmpty() || !addable.isEmpty());
    m_suppliersTitle->setVisible(!m_supplierItems.isEmpty());
    QList<SupplierLook> rows;
    for (const SupplierItem& entry : std::as_const(m_supplierItems)) {
        SupplierLook look{.id = entry.supplierId,
                          .name = QStringLiteral("A supplier"),
                          .packName = entry.packName.value_or(QString())};
        for (const Supplier& supplier : std::as_const(m_suppliers))
            if (supplier.id == look.id)
                look.name = supplier.name;
        rows.append(std::move(look));
    }
    m_supplierRows->set(rows, &SupplierLook::id, [this](const SupplierLook& look) { return supplierRow(look); });
    // The button offers what is left to add; none left, no button.
    QList<SupplierOffer> offer;
    if (!addable.isEmpty()) {
        offer.append(SupplierOffer{});
        for (const Supplier& supplier : addable)
            offer.first().suppliers.append({supplier.id, supplier.name});
    }
    for (QPushButton* add : m_supplierAdd->set(offer, &SupplierOffer::key,
                                               [this](const SupplierOffer& look) { return supplierAddButton(look); }))
        m_supplierAddLine->setAlignment(add, Qt::AlignLeft);
}

QWidget* StockDetailSheet::supplierRow(const SupplierLook& look)
{
    const QString id = look.id;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("stock-detail-supplier-") + id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(2);
    fieldColumn->addWidget(caption(look.name + QStringLiteral("'s code")));
    auto* sku = new QLineEdit(m_skuTexts.value(id));
    sku->setObjectName(QStringLiteral("stock-detail-supplier-sku-") + id);
    sku->setMinimumHeight(48);
    connect(sku, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        touch();
        m_skuTexts.insert(id, text);
    });
    fieldColumn->addWidget(sku);
    if (!look.packName.isEmpty())
        fieldColumn->addWidget(helpLine(QStringLiteral("Comes as ") + look.packName));
    line->addLayout(fieldColumn, 1);
    QToolButton* remove =
        iconButton(PosIcon::close, QStringLiteral("Remove"), QStringLiteral("stock-detail-supplier-remove-") + id);
    connect(remove, &QToolButton::clicked, this, [this, id] { removeSupplier(id); });
    line->addWidget(remove, 0, Qt::AlignBottom);
    return row;
}

QPushButton* StockDetailSheet::supplierAddButton(const SupplierOffer& offer)
{
    auto* add = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("A supplier and their code"));
    add->setObjectName(QStringLiteral("stock-detail-supplier-add"));
    add->setProperty("variant", "text");
    add->setIconSize(QSize(18, 18));
    add->setMinimumHeight(48);
    auto* menu = new QMenu(add);
    for (const auto& [id, name] : offer.suppliers) {
        QAction* action = menu->addAction(name);
        action->setObjectName(QStringLiteral("stock-detail-supplier-add-") + id);
        connect(action, &QAction::triggered, this, [this, id] { addSupplier(id); });
    }
    add->setMenu(menu);
    return add;
}

void StockDetailSheet::addSupplier(const QString& supplierId)
{
    touch();
    m_supplierItems.append(SupplierItem{.supplierId = supplierId});
    m_skuTexts.insert(supplierId, QString());
    buildSuppliers();
}

void StockDetailSheet::removeSupplier(const QString& supplierId)
{
    touch();
    m_supplierItems.removeIf([&](const SupplierItem& entry) { return entry.supplierId == supplierId; });
    m_skuTexts.remove(supplierId);
    buildSuppliers();
}

void StockDetailSheet::setCountedIn(BaseUnit unit)
{
    if (unit == m_item.baseUnit)
        return;
    const bool hasOuters = !m_otherPacks.isEmpty() || m_buyPackAtOpen;
    m_item = m_item.countedIn(unit);
    const StockSiteSettings* here = m_item.settingsFor(m_inputs.siteId);
    m_warnAt = here ? here->reorderPoint : std::nullopt;
    m_costStartPack.reset();
    m_costStartUnit.reset();
    m_cost = PackCost{};
    buildUnits();
    if (m_costHost->findChild<CostGate*>())
        buildCost();
    buildWarnAt();
    buildPacks();
    if (hasOuters)
        m_tasks.start(askClearOuters());
}

QCoro::Task<void> StockDetailSheet::askClearOuters()
{
    const CancellationToken alive = m_tasks.token();
    // The sizes were typed in the former unit: kept, a 25 kg bag of 25000 g would hold 25000 each.
    QCoro::Task<std::optional<bool>> asking = showAlertDialogOrItsEnd(
        this, QStringLiteral("Clear the outer sizes?"),
        QStringLiteral("Their sizes were typed in the old unit. Clear them to say again how much each holds in ")
            + label(m_item.baseUnit) + QStringLiteral("."),
        QStringLiteral("Keep"), QStringLiteral("Clear"), [](AlertDialog& dialog) {
            dialog.setObjectName(QStringLiteral("stock-detail-clear-outers"));
            dialog.cancelButton()->setObjectName(QStringLiteral("stock-detail-clear-outers-keep"));
            dialog.defaultButton()->setObjectName(QStringLiteral("stock-detail-clear-outers-clear"));
        });
    const std::optional<bool> clear = co_await asking;
    if (!alive || clear != true)
        co_return;
    for (StockPack& pack : m_otherPacks)
        pack.qtyBase = 0;
    if (m_buyPackAtOpen)
        m_buyPackAtOpen->qtyBase = 0;
    ++m_packsCleared;
    buildPacks();
}

void StockDetailSheet::setShownAs(std::optional<DisplayUnit> unit)
{
    m_item.displayUnit = unit;
    buildWarnAt();
}

void StockDetailSheet::addOuter()
{
    touch();
    m_otherPacks.append(StockPack{});
    m_packIds.append(m_nextPackId++);
    buildPacks();
}

void StockDetailSheet::removeOuter(int index)
{
    if (index < 0 || index >= m_otherPacks.size())
        return;
    touch();
    m_otherPacks.removeAt(index);
    m_packIds.removeAt(index);
    buildPacks();
}

void StockDetailSheet::leaveWith(std::optional<StockDetailResult> result)
{
    m_tasks.start(runLeave(std::move(result)));
}

QCoro::Task<void> StockDetailSheet::runLeave(std::optional<StockDetailResult> result)
{
    const CancellationToken alive = m_tasks.token();
    if (m_edited) {
        QCoro::Task<std::optional<bool>> asking = showAlertDialogOrItsEnd(
            this, QStringLiteral("Leave without saving?"),
            QStringLiteral("Your changes to ") + m_item.name + QStringLiteral(" have not been saved."),
            QStringLiteral("Keep editing"), QStringLiteral("Discard"), [](AlertDialog& dialog) {
                dialog.setObjectName(QStringLiteral("stock-detail-discard"));
                dialog.cancelButton()->setObjectName(QStringLiteral("stock-detail-discard-stay"));
                dialog.defaultButton()->setObjectName(QStringLiteral("stock-detail-discard-go"));
            });
        const std::optional<bool> go = co_await asking;
        if (!alive || go != true)
            co_return;
        m_edited = false;
    }
    if (m_left || !m_leave)
        co_return;
    m_left = true;
    m_leave(std::move(result));
}

QCoro::Task<bool> StockDetailSheet::persist()
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    // The former buy pack, kept as an ordinary outer, answers to the same rules as the rows.
    QList<StockPack> candidates = m_otherPacks;
    if (!m_cost.pack && m_buyPackAtOpen)
        candidates.append(m_buyPackAtOpen->copyWith(std::nullopt, false));
    QList<StockPack> packs;
    for (const StockPack& pack : std::as_const(candidates)) {
        if (blankOuter(pack))
            continue;
        if (pack.qtyBase <= 0) {
            const QString name = pack.name.trimmed();
            SnackBar::showOn(this, name.isEmpty()
                                       ? QStringLiteral("One of the outers has no amount in it. Say how much it holds, or "
                                                        "remove it.")
                                       : QStringLiteral("Say how much \"") + name + QStringLiteral("\" holds, or remove it."),
                             SnackBar::Tone::warning);
            co_return false;
        }
        packs.append(pack);
    }
    m_saving = true;
    redrawSaving();
    if (m_cost.pack)
        packs.append(*m_cost.pack);
    const StockItem& given = m_inputs.item;
    const bool ownedName = selfProductOf(given, m_inputs.products) || sizeProductOf(given, m_inputs.products);
    StockItem item = m_item;
    if (selfProductOf(given, m_inputs.products)) {
        item.baseUnit = given.baseUnit;
        item.displayUnit = given.displayUnit;
    }
    item.name = ownedName ? given.name : m_name->text().trimmed();
    item.packs = packs;
    StockSiteSettings settings = item.siteSettings.value(m_inputs.siteId);
    settings.track = true;
    settings.archived = false;
    settings.location = m_location;
    settings.reorderPoint = m_warnAt;
    settings.batches = m_batches;
    item.siteSettings.insert(m_inputs.siteId, settings);
    item.supplierItems.clear();
    for (const SupplierItem& entry : std::as_const(m_supplierItems)) {
        const QString code = m_skuTexts.value(entry.supplierId).trimmed();
        item.supplierItems.append(SupplierItem{.supplierId = entry.supplierId,
                                               .supplierSku = code.isEmpty() ? std::nullopt : std::optional(code),
                                               .packName = entry.packName});
    }
    item.category = m_category;
    item.typedCost = m_cost.unitCost;
    item.shelfLifeDays.reset();
    if (m_shelfLife) {
        bool whole = false;
        const int days = m_shelfLife->text().trimmed().toInt(&whole);
        if (whole && days >= 1)
            item.shelfLifeDays = days;
    } else if (!m_shelfLifeOpen) {
        item.shelfLifeDays = given.shelfLifeDays;
    }
    try {
        QCoro::Task<void> saving = container.read(stockItemsCachedRepositoryProvider).save(item);
        co_await saving;
    } catch (const DuplicateBarcode& clash) {
        if (alive) {
            m_saving = false;
            redrawSaving();
            SnackBar::showOn(this, clash.userMessage(), SnackBar::Tone::danger);
        }
        co_return false;
    } catch (...) {
        if (alive) {
            m_saving = false;
            redrawSaving();
        }
        throw;
    }
    container.read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
    if (!alive)
        co_return false;
    m_saving = false;
    m_edited = false;
    m_item = item;
    redrawSaving();
    co_return true;
}

void StockDetailSheet::save()
{
    if (m_saving)
        return;
    m_tasks.start(runSave());
}

QCoro::Task<void> StockDetailSheet::runSave()
{
    const CancellationToken alive = m_tasks.token();
    bool saved = false;
    try {
        QCoro::Task<bool> saving = persist();
        saved = co_await saving;
    } catch (...) {
        if (alive)
            showSaveFailure(this, std::current_exception());
        co_return;
    }
    if (!alive || !saved || m_left || !m_leave)
        co_return;
    m_left = true;
    m_leave(std::nullopt);
}

QCoro::Task<void> StockDetailSheet::runSellOuter(StockPack outer)
{
    const CancellationToken alive = m_tasks.token();
    if (m_edited) {
        QCoro::Task<bool> saving = persist();
        const bool saved = co_await saving;
        if (!alive || !saved)
            co_return;
    }
    QCoro::Task<QString> selling = m_container.read(outerProductServiceProvider).sellOuter(m_item, outer);
    const QString productId = co_await selling;
    if (!alive || m_left || !m_leave)
        co_return;
    m_left = true;
    m_leave(StockDetailResult{StockDetailAction::product, productId});
}

void StockDetailSheet::redrawSaving()
{
    m_saveButton->setLoading(m_saving);
}

QCoro::Task<std::optional<StockDetailResult>> showStockDetailSheet(ProviderContainer& container, QWidget* screen,
                                                                   StockDetailInputs inputs)
{
    QPointer<BottomSheet> sheet = new BottomSheet(screen->window());
    sheet->setObjectName(QStringLiteral("stock-detail"));
    auto chosen = std::make_shared<std::optional<StockDetailResult>>();
    auto* content = new StockDetailSheet(container, std::move(inputs), [sheet, chosen](std::optional<StockDetailResult> result) {
        if (!sheet)
            return;
        *chosen = std::move(result);
        sheet->close();
    });
    sheet->setContent(content);
    sheet->installEventFilter(new LeaveOnScrim(sheet, content));
    if (!co_await openSheetUntilClosed(sheet))
        co_return std::nullopt;   // gone with its window
    co_return *chosen;
}

}  // namespace brelvo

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
#include "core/theme/text_role.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/services/suppliers/supplier_providers.h"
#include "features/inventory/ui/widgets/batch_dialog.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "features/inventory/ui/widgets/unit_pickers.h"
#include "utils/error_handlers.h"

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

StockDetailSheet::StockDetailSheet(ProviderContainer& container, StockDetailInputs inputs,
                                   std::function<void(std::optional<StockDetailResult>)> leave, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_controller(container, std::move(inputs), *this),
      m_leave(std::move(leave)),
      m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "StockDetailSheet"); })
{
    setObjectName(QStringLiteral("stock-detail-sheet"));
    m_batchesOpen = !m_controller.draft().batches.isEmpty();
    const StockDetailView view = m_controller.view();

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

    setupHeading(column, view);
    setupIdentity(column, view);
    setupKeeping(column);
    setupSuppliers(column);
    setupActions(column);
    setupUses(column, view);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

// The heading and the item's figures.
void StockDetailSheet::setupHeading(QVBoxLayout* column, const StockDetailView& view)
{
    // 1. Heading.
    auto* headRow = new QHBoxLayout;
    m_heading = new QLabel(view.heading);
    m_heading->setObjectName(QStringLiteral("stock-detail-heading"));
    m_heading->setWordWrap(true);
    setTextRole(m_heading, TextRole::titleLarge, TextTone::ink);
    headRow->addWidget(m_heading, 1);
    QToolButton* close = iconButton(PosIcon::close, QStringLiteral("Close"), QStringLiteral("stock-detail-close"));
    connect(close, &QToolButton::clicked, this, [this] { leaveWith(std::nullopt); });
    headRow->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(headRow);

    // 2. Figures.
    if (view.trackedHere) {
        auto* figures = new QWidget;
        figures->setObjectName(QStringLiteral("stock-detail-figures"));
        auto* lines = new QVBoxLayout(figures);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        for (const StockFigure& figure : view.figures) {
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
void StockDetailSheet::setupIdentity(QVBoxLayout* column, const StockDetailView& view)
{
    // 3. Name.
    column->addWidget(caption(QStringLiteral("Name")));
    m_name = new QLineEdit(view.heading);
    m_name->setObjectName(QStringLiteral("stock-detail-name"));
    m_name->setMinimumHeight(48);
    m_name->setReadOnly(view.nameReadOnly);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_controller.setName(text);
        m_heading->setText(text);
    });
    column->addWidget(m_name);
    if (view.nameHint)
        column->addWidget(helpLine(*view.nameHint));

    // 4. Category.
    column->addWidget(new PickOrAddField(PickOrAddFieldInputs{
        .label = QStringLiteral("Category"),
        .options = m_controller.inputs().categoryOptions,
        .value = m_controller.draft().category,
        .onChanged = [this](std::optional<QString> value) { m_controller.setCategory(std::move(value)); },
        .key = QStringLiteral("stock-detail-category")}));

    // 5. Units.
    m_unitsHost = new QWidget;
    new QVBoxLayout(m_unitsHost);
    m_unitsHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_unitsHost);
    if (view.unitOwner) {
        m_unitsHost->layout()->addWidget(ownerPanel(QStringLiteral("stock-detail-unit-owned-by-product"),
                                                    *view.unitOwner,
                                                    {figureLabel(view.ownedUnit, true), helpLine(view.ownedUnitHelp)}));
    } else {
        buildUnits();
        m_consumer.watch(stockOnHandAcrossSitesProvider(m_controller.inputs().item.id),
                         [this](const AsyncValue<QHash<QString, double>>& read) {
                             const QHash<QString, double>* held = read.valueOrNull();
                             m_controller.setAcrossSites(
                                 held && !read.isLoading() && !read.hasError() ? std::optional(*held) : std::nullopt);
                             buildUnits();
                         });
    }

    // 6. Cost.
    m_costHost = new QWidget;
    new QVBoxLayout(m_costHost);
    m_costHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_costHost);
    if (view.costOwner)
        m_costHost->layout()->addWidget(ownerPanel(QStringLiteral("stock-detail-cost-by-size"), *view.costOwner,
                                                   {caption(QStringLiteral("Cost per each")),
                                                    figureLabel(view.ownedCost, true), helpLine(view.ownedCostHelp)}));
    else
        buildCost();
}

// What a product owns of the item, and the way to change it there.
QWidget* StockDetailSheet::ownerPanel(const QString& key, const StockDetailOwner& owner, const QList<QWidget*>& lines)
{
    QFrame* panel = tintedPanel(key);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(12, 10, 12, 10);
    for (QWidget* line : lines)
        panelColumn->addWidget(line);
    QPushButton* change = outlinedButton(QStringLiteral("Change it in ") + owner.name, PosIcon::openInNew,
                                         QStringLiteral("stock-detail-open-product"));
    connect(change, &QPushButton::clicked, this, [this, id = owner.productId] {
        leaveWith(StockDetailResult{StockDetailAction::product, id});
    });
    panelColumn->addWidget(change, 0, Qt::AlignLeft);
    return panel;
}

// Where it is kept, when to reorder, how long it keeps, its batches.
void StockDetailSheet::setupKeeping(QVBoxLayout* column)
{
    // 7. Storage location.
    column->addWidget(new PickOrAddField(PickOrAddFieldInputs{
        .label = QStringLiteral("Storage location"),
        .options = m_controller.inputs().locationOptions,
        .value = m_controller.draft().location,
        .onChanged = [this](std::optional<QString> value) { m_controller.setLocation(std::move(value)); },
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
    m_supplierRows = std::make_unique<KeyedLooks<QWidget, StockSupplierLook>>(rows);
    block->addLayout(rows);
    m_supplierAddLine = new QVBoxLayout;
    m_supplierAdd = std::make_unique<KeyedLooks<QPushButton, SupplierOffer>>(m_supplierAddLine);
    block->addLayout(m_supplierAddLine);
    column->addWidget(m_suppliersBlock);
    buildSuppliers();
    m_consumer.watch(suppliersListFutureProvider, [this](const AsyncValue<QList<Supplier>>& list) {
        const QList<Supplier>* listed = list.valueOrNull();
        m_controller.setSuppliers(listed ? *listed : QList<Supplier>());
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
void StockDetailSheet::setupUses(QVBoxLayout* column, const StockDetailView& view)
{
    // 14. Where used.
    if (!view.uses.isEmpty()) {
        auto* title = new QLabel(QStringLiteral("Where used"));
        setTextRole(title, TextRole::titleMedium, TextTone::ink);
        column->addWidget(title);
        QList<StockRowLook> rows;
        for (int i = 0; i < view.uses.size(); ++i)
            rows.append(StockRowLook{.key = kUsePrefix + QString::number(i),
                                     .title = view.uses[i].title,
                                     .figures = {RowText{view.uses[i].amount}}});
        auto* list = new StockRowList([this, uses = view.uses](const QString& key) {
            const int at = key.mid(kUsePrefix.size()).toInt();
            leaveWith(StockDetailResult{StockDetailAction::product, uses.value(at).productId});
        });
        list->setObjectName(QStringLiteral("stock-detail-where-used"));
        list->setFitsRows(true);
        list->setRows(rows);
        column->addWidget(list);
    }

    // 15. Cost what-if.
    auto* whatIf = new QPushButton(posIcon(PosIcon::arrowUpward), view.whatIf);
    whatIf->setObjectName(QStringLiteral("stock-detail-whatif"));
    whatIf->setProperty("variant", "text");
    whatIf->setMinimumHeight(48);
    connect(whatIf, &QPushButton::clicked, this, [this] { leaveWith(StockDetailResult{StockDetailAction::whatif}); });
    column->addWidget(whatIf, 0, Qt::AlignLeft);
}

void StockDetailSheet::buildUnits()
{
    if (!m_unitsShown)
        m_unitsShown = std::make_unique<KeyedWidgets<QWidget>>(m_unitsHost->layout());
    const StockDetailView view = m_controller.view();
    m_unitsShown->set({view.unitShape}, [&](const QString&) { return unitPickers(view); });
}

QWidget* StockDetailSheet::unitPickers(const StockDetailView& view)
{
    const StockItem& item = m_controller.draft().item;
    auto* row = new QWidget;
    auto* pickers = new QHBoxLayout(row);
    pickers->setContentsMargins(0, 0, 0, 0);
    pickers->setSpacing(12);
    auto* countedColumn = new QVBoxLayout;
    countedColumn->addWidget(caption(QStringLiteral("Counted in")));
    QComboBox* counted = countedInPicker(QStringLiteral("stock-detail-unit"), item.baseUnit,
                                         [this](BaseUnit unit) { setCountedIn(unit); });
    counted->setMinimumHeight(48);
    counted->setEnabled(!view.unitLock);
    countedColumn->addWidget(counted);
    QLabel* helpText = helpLine(view.unitHelp);
    helpText->setObjectName(QStringLiteral("stock-detail-unit-help"));
    countedColumn->addWidget(helpText);
    pickers->addLayout(countedColumn, 1);

    auto* shownColumn = new QVBoxLayout;
    shownColumn->addWidget(caption(QStringLiteral("Show as")));
    QComboBox* shownAs = shownAsPicker(QStringLiteral("stock-detail-display-unit"), item.baseUnit, item.displayUnit,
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
    const BaseUnit base = m_controller.draft().item.baseUnit;
    m_costShown->set({dbName(base)}, [this, base](const QString& key) -> QWidget* {
        auto* gate = new CostGate(m_container, [this, base](bool allowed) -> QWidget* {
            return new PackCostField(PackCostFieldInputs{
                .baseUnit = base,
                .money = m_controller.money(),
                .onChanged = [this](const PackCost& cost) { m_controller.setCost(cost.pack, cost.unitCost); },
                .pack = m_controller.draft().costStartPack,
                .unitCost = m_controller.draft().costStartUnit,
                .enabled = allowed});
        });
        gate->setObjectName(QStringLiteral("stock-detail-cost-") + key);
        return gate;
    });
}

void StockDetailSheet::buildWarnAt()
{
    if (!m_warnAtShown)
        m_warnAtShown = std::make_unique<KeyedWidgets<QWidget>>(m_warnAtHost->layout());
    m_warnAtShown->set({WarnAtField::unitsKey(m_controller.draft().item)}, [this](const QString&) -> QWidget* {
        return new WarnAtField(
            WarnAtFieldInputs{.item = m_controller.draft().item,
                              .value = m_controller.draft().warnAt,
                              .onChanged = [this](std::optional<double> level) { m_controller.setWarnAt(level); },
                              .enabled = true});
    });
}

void StockDetailSheet::buildShelfLife()
{
    // Closed, it is one line; opened, the field for the days, for good.
    if (!m_controller.draft().shelfLifeOpen) {
        if (m_shelfLifeClosed)
            return;
        QPushButton* open = closedLine(QStringLiteral("stock-detail-shelf-life-open"), QStringLiteral("Good for (how long it keeps)"));
        connect(open, &QPushButton::clicked, this, [this] {
            m_controller.openShelfLife();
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
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption(QStringLiteral("Good for")));
    auto* row = new QHBoxLayout;
    m_shelfLife = new QLineEdit(m_controller.draft().shelfLifeText);
    m_shelfLife->setObjectName(QStringLiteral("stock-detail-shelf-life"));
    m_shelfLife->setValidator(decimalInput(0, m_shelfLife));
    m_shelfLife->setInputMethodHints(Qt::ImhDigitsOnly);
    m_shelfLife->setMinimumHeight(48);
    connect(m_shelfLife, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_controller.setShelfLifeText(text); });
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
    const StockDetailDraft& draft = m_controller.draft();
    // By the outer, the unit its size is typed in and the last clear of the sizes.
    const QString made =
        QLatin1Char('|') + dbName(draft.item.baseUnit) + QLatin1Char('|') + QString::number(draft.packsCleared);
    QStringList keys;
    QHash<QString, int> ids;
    for (const int id : draft.packIds) {
        keys.append(QString::number(id) + made);
        ids.insert(keys.last(), id);
    }
    m_packs->set(keys, [&](const QString& key) -> QWidget* {
        const int id = ids.value(key);
        auto* gate = new CostGate(m_container, [this, id](bool allowed) -> QWidget* {
            return new PackRowField(
                PackRowFieldInputs{.pack = m_controller.outerOfRow(id).value_or(StockPack{}),
                                   .baseUnit = m_controller.draft().item.baseUnit,
                                   .money = m_controller.money(),
                                   .onChanged = [this, id](const StockPack& pack) { m_controller.setOuter(id, pack); },
                                   .onRemove = [this,
                                                id] { removeOuter(int(m_controller.draft().packIds.indexOf(id))); },
                                   .editable = allowed,
                                   .onSell =
                                       [this, id] {
                                           if (const std::optional<StockPack> outer = m_controller.outerOfRow(id))
                                               m_tasks.start(m_controller.sellOuter(*outer, m_tasks.token()));
                                       }});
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
        m_batchRows = std::make_unique<KeyedLooks<QWidget, StockBatchLook>>(rows);
        column->addLayout(rows);
        QPushButton* add = closedLine(QStringLiteral("stock-detail-batch-add"), QStringLiteral("Add batch"));
        connect(add, &QPushButton::clicked, this, [this] { editBatch(std::nullopt); });
        column->addWidget(add, 0, Qt::AlignLeft);
        m_batchesHost->layout()->addWidget(m_batchesBlock);
    }
    m_batchRows->set(m_controller.view().batches, &StockBatchLook::id,
                     [this](const StockBatchLook& look) { return batchRow(look); });
}

QWidget* StockDetailSheet::batchRow(const StockBatchLook& look)
{
    // A tap edits the batch as it is held now.
    auto* row = new TapArea([this, id = look.id] {
        if (const std::optional<StockBatch> held = m_controller.batch(id))
            editBatch(held);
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
        showBatchDialog(this, m_controller.draft().item, batch, m_container.read(clockProvider).now().date());
    const std::optional<StockBatch> saved = co_await asking;
    if (!alive || !saved)
        co_return;
    m_controller.putBatch(*saved, adding);
    buildBatches();
}

void StockDetailSheet::removeBatch(const QString& id)
{
    m_controller.removeBatch(id);
    buildBatches();
}

void StockDetailSheet::buildSuppliers()
{
    const StockDetailView view = m_controller.view();
    m_suppliersBlock->setVisible(view.suppliersShown);
    m_suppliersTitle->setVisible(view.suppliersTitled);
    m_supplierRows->set(view.suppliers, &StockSupplierLook::id,
                        [this](const StockSupplierLook& look) { return supplierRow(look); });
    // The button offers what is left to add; none left, no button.
    QList<SupplierOffer> offer;
    if (!view.addable.isEmpty())
        offer.append(SupplierOffer{.suppliers = view.addable});
    for (QPushButton* add : m_supplierAdd->set(offer, &SupplierOffer::key,
                                               [this](const SupplierOffer& look) { return supplierAddButton(look); }))
        m_supplierAddLine->setAlignment(add, Qt::AlignLeft);
}

QWidget* StockDetailSheet::supplierRow(const StockSupplierLook& look)
{
    const QString id = look.id;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("stock-detail-supplier-") + id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(2);
    fieldColumn->addWidget(caption(look.name + QStringLiteral("'s code")));
    auto* sku = new QLineEdit(m_controller.draft().skuTexts.value(id));
    sku->setObjectName(QStringLiteral("stock-detail-supplier-sku-") + id);
    sku->setMinimumHeight(48);
    connect(sku, &QLineEdit::textEdited, this, [this, id](const QString& text) { m_controller.setSku(id, text); });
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
    m_controller.addSupplier(supplierId);
    buildSuppliers();
}

void StockDetailSheet::removeSupplier(const QString& supplierId)
{
    m_controller.removeSupplier(supplierId);
    buildSuppliers();
}

void StockDetailSheet::setCountedIn(BaseUnit unit)
{
    if (unit == m_controller.draft().item.baseUnit)
        return;
    const bool askAboutOuters = m_controller.setCountedIn(unit);
    buildUnits();
    if (m_costHost->findChild<CostGate*>())
        buildCost();
    buildWarnAt();
    buildPacks();
    if (askAboutOuters)
        m_tasks.start(askClearOuters());
}

QCoro::Task<void> StockDetailSheet::askClearOuters()
{
    const CancellationToken alive = m_tasks.token();
    QCoro::Task<std::optional<bool>> asking = showAlertDialogOrItsEnd(
        this, QStringLiteral("Clear the outer sizes?"),
        QStringLiteral("Their sizes were typed in the old unit. Clear them to say again how much each holds in ")
            + label(m_controller.draft().item.baseUnit) + QStringLiteral("."),
        QStringLiteral("Keep"), QStringLiteral("Clear"), [](AlertDialog& dialog) {
            dialog.setObjectName(QStringLiteral("stock-detail-clear-outers"));
            dialog.cancelButton()->setObjectName(QStringLiteral("stock-detail-clear-outers-keep"));
            dialog.defaultButton()->setObjectName(QStringLiteral("stock-detail-clear-outers-clear"));
        });
    const std::optional<bool> clear = co_await asking;
    if (!alive || clear != true)
        co_return;
    m_controller.clearOuterSizes();
    buildPacks();
}

void StockDetailSheet::setShownAs(std::optional<DisplayUnit> unit)
{
    m_controller.setShownAs(unit);
    buildWarnAt();
}

void StockDetailSheet::addOuter()
{
    m_controller.addOuter();
    buildPacks();
}

void StockDetailSheet::removeOuter(int index)
{
    m_controller.removeOuter(index);
    buildPacks();
}

void StockDetailSheet::leaveWith(std::optional<StockDetailResult> result)
{
    m_tasks.start(m_controller.leave(std::move(result), m_tasks.token()));
}

QCoro::Task<bool> StockDetailSheet::persist()
{
    return m_controller.persist(m_tasks.token());
}

void StockDetailSheet::save()
{
    if (!m_controller.saving())
        m_tasks.start(m_controller.save(m_tasks.token()));
}

void StockDetailSheet::savingChanged()
{
    m_saveButton->setLoading(m_controller.saving());
}

void StockDetailSheet::refuse(const QString& sentence, StockDetailRefusal tone)
{
    SnackBar::showOn(this, sentence,
                     tone == StockDetailRefusal::danger ? SnackBar::Tone::danger : SnackBar::Tone::warning);
}

void StockDetailSheet::showSaveFailure(std::exception_ptr failure)
{
    brelvo::showSaveFailure(this, failure);
}

QCoro::Task<bool> StockDetailSheet::askDiscard(const QString& itemName)
{
    QCoro::Task<std::optional<bool>> asking =
        showAlertDialogOrItsEnd(this, QStringLiteral("Leave without saving?"),
                                QStringLiteral("Your changes to ") + itemName + QStringLiteral(" have not been saved."),
                                QStringLiteral("Keep editing"), QStringLiteral("Discard"), [](AlertDialog& dialog) {
                                    dialog.setObjectName(QStringLiteral("stock-detail-discard"));
                                    dialog.cancelButton()->setObjectName(QStringLiteral("stock-detail-discard-stay"));
                                    dialog.defaultButton()->setObjectName(QStringLiteral("stock-detail-discard-go"));
                                });
    co_return co_await asking == true;
}

void StockDetailSheet::leave(std::optional<StockDetailResult> result)
{
    if (m_leave)
        m_leave(std::move(result));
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

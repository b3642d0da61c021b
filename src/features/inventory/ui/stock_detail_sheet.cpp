/*
 * Builds and runs the stock item editing sheet, from its figures and fields down to the save that
 * closes it. The sheet gathers edits in a working item plus separate values for category,
 * location, warn level, cost and outers, and persist folds them into one item for the repository.
 * The opened item in m_inputs stays as it was and supplies whatever a product owns. Sections that
 * depend on the unit sit in host widgets that are emptied and refilled when it changes. Leaving,
 * saving and selling an outer run as coroutines in m_tasks, and share m_edited, m_saving and
 * m_left so that unsaved edits are asked about and the caller hears back once.
 * showStockDetailSheet wraps all this in a bottom sheet and returns the chosen follow-up.
 */
#include "features/inventory/ui/stock_detail_sheet.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/clear_layout.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "core/stock_money.h"
#include "core/tax_providers.h"
#include "core/theme/text_role.h"
#include "exceptions/duplicate_barcode.h"
#include "features/inventory/data/stock_items_cached_repository.h"
#include "features/inventory/services/outer_product_service.h"
#include "features/inventory/services/product_cost_service.h"
#include "features/inventory/services/stock_providers.h"
#include "features/inventory/ui/stock_inputs.h"
#include "features/inventory/ui/stock_rows.h"
#include "features/inventory/ui/stock_section.h"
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
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace brelvo {

namespace {

// Shared by the code that names the where-used rows and the click handler that strips it off
// again, so both must use the same text.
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

// A use through an option carries the option's name as well, so a product "Latte" with the option
// "Oat" reads "Latte - Oat".
QString useName(const WhereUsed& use)
{
    return use.option ? use.product.name + QStringLiteral(" - ") + use.option->name : use.product.name;
}

// Tells an outer that was added and never filled in from one that is half filled. An amount of
// zero or less counts as empty, but a name, a last cost or a barcode alone is enough to make the
// outer not blank, and persist then demands an amount.
bool blankOuter(const StockPack& pack)
{
    return pack.name.trimmed().isEmpty() && pack.qtyBase <= 0 && !pack.lastCost
           && pack.barcode.value_or(QString()).trimmed().isEmpty();
}

// A press on the scrim beside the sheet asks to leave, as the close button does.
class LeaveOnScrim : public QObject {
public:
    // The sheet is the filter's parent and deletes it, so the plain m_sheet pointer cannot outlive
    // its target. The content can go earlier, hence the QPointer.
    LeaveOnScrim(BottomSheet* sheet, StockDetailSheet* content) : QObject(sheet), m_sheet(sheet), m_content(content) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Anything other than a press goes on to the sheet as usual, and so does a press that
        // arrives after the content has been deleted.
        if (event->type() != QEvent::MouseButtonPress || !m_content)
            return false;
        const auto* press = static_cast<QMouseEvent*>(event);
        // Presses that a child of the panel ignores travel up to the sheet and land here too, so
        // the position has to be tested. The test relies on the panel being a direct child of the
        // sheet, because geometry() is in the parent's coordinates.
        if (m_sheet->panel()->geometry().contains(press->position().toPoint()))
            return false;
        // Goes through leaveWith rather than closing the sheet, so unsaved edits still raise the
        // discard question. Returning true afterwards keeps the sheet from handling the same press
        // itself.
        m_content->leaveWith(std::nullopt);
        return true;
    }

private:
    BottomSheet* m_sheet;
    QPointer<StockDetailSheet> m_content;
};

}  // namespace

// Returns the same four rows in the same order for every item. A missing summary counts as zero on
// hand and zero value, which gives a dash for the average and "Never" for the last count.
QList<StockFigure> stockDetailFigures(const StockItem& item, const std::optional<StockSummary>& summary,
                                      const StockMoney& money, const QTimeZone& zone)
{
    const double onHand = summary ? summary->onHand : 0;
    const double costValue = summary ? summary->costValue : 0;
    QString average = QStringLiteral("\u2014");
    // Both figures must be above zero, which also rules out dividing by zero. With 4 on hand worth
    // 10, the average passed to show is 2.5 per base unit. Stock with no value yet gets the
    // delivery wording, and zero or negative stock keeps the dash.
    if (onHand > 0 && costValue > 0) {
        const StockMoney forItem = money.forItem(item.taxRate);
        average = QStringLiteral("$") + QString::number(forItem.show(costValue / onHand), 'f', 2) + QStringLiteral(" / ")
                  + label(item.baseUnit) + QStringLiteral(" ") + forItem.suffix();
    } else if (onHand > 0) {
        average = QStringLiteral("set by the first delivery");
    }
    QString lastCount = QStringLiteral("Never");
    if (summary && summary->lastCountAt) {
        // The stored time is text. If it does not parse as an ISO date, the row stays at "Never"
        // instead of showing a broken date.
        const QDateTime at = QDateTime::fromString(*summary->lastCountAt, Qt::ISODateWithMs);
        if (at.isValid())
            lastCount = formatDateTime(at.toTimeZone(zone));
    }
    return {{QStringLiteral("On hand"), Units::format(item.baseUnit, onHand, item.displayUnit)},
            {QStringLiteral("Days left"), daysLeftText(summary)},
            {QStringLiteral("Avg cost"), average},
            {QStringLiteral("Last count"), lastCount}};
}

// Gives the reason the base unit may not change, or nothing when it may. Stock is tested first, so
// an item that has both stock and a recipe reports onHand, and the recipe reason shows once the
// count is zero.
std::optional<StockUnitLock> stockUnitLock(const StockItem& item, const std::optional<StockSummary>& summary,
                                           const QList<Product>& products)
{
    // The test is for not zero rather than above zero, so a negative count of -2 locks the unit as
    // well.
    if ((summary ? summary->onHand : 0) != 0)
        return StockUnitLock::onHand;
    if (!CostWhatIfService::whereUsed(item.id, products).isEmpty())
        return StockUnitLock::recipe;
    return std::nullopt;
}

// Finds the product that is this item sold as it comes: it has the same id and consumes exactly
// one thing, the item itself. A product with the same id but two consumed lines does not match.
std::optional<Product> selfProductOf(const StockItem& item, const QList<Product>& products)
{
    for (const Product& product : products)
        if (product.id == item.id && product.consumes.size() == 1 && product.consumes.front().stockItemId == item.id)
            return product;
    return std::nullopt;
}

// Finds the product that has this item as one of its variants, matched by the variant's id. The
// whole product is returned, since callers need its name and id.
std::optional<Product> sizeProductOf(const StockItem& item, const QList<Product>& products)
{
    for (const Product& product : products)
        for (const ProductVariant& variant : product.variants)
            if (variant.id == item.id)
                return product;
    return std::nullopt;
}

// Copies the item's values into the editing state first and then builds the sections from top to
// bottom. m_item is initialised from m_inputs, so m_inputs has to be declared before it in the
// class.
StockDetailSheet::StockDetailSheet(ProviderContainer& container, StockDetailInputs inputs,
                                   std::function<void(std::optional<StockDetailResult>)> leave, QWidget* parent)
    : QWidget(parent), m_container(container), m_inputs(std::move(inputs)), m_leave(std::move(leave)),
      m_item(m_inputs.item), m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "StockDetailSheet"); })
{
    setObjectName(QStringLiteral("stock-detail-sheet"));
    const StockItem& item = m_inputs.item;
    // This is null when the item has no settings for the site, and the location, warn level and
    // batches then start empty.
    const StockSiteSettings* here = item.settingsFor(m_inputs.siteId);
    // From here these values live outside m_item. persist writes them back, so a new field held
    // this way must be added there too or its edits are lost.
    m_category = item.category;
    m_location = here ? here->location : std::nullopt;
    m_warnAt = here ? here->reorderPoint : std::nullopt;
    m_batches = here ? here->batches : QList<StockBatch>();
    m_shelfLifeOpen = item.shelfLifeDays.has_value();
    m_buyPackAtOpen = item.buyPack();
    // The default buy outer is kept out of this list because the cost field edits it through
    // m_cost and persist appends it from there. Listing it here as well would save it twice.
    for (const StockPack& pack : item.packs)
        if (!(m_buyPackAtOpen && pack == *m_buyPackAtOpen && pack.defaultBuy))
            m_otherPacks.append(pack);
    // m_packIds runs parallel to m_otherPacks and gives each outer an id that survives removals.
    // With ids 0, 1 and 2, removing the first leaves 1 and 2, so the row with id 2 now finds its
    // outer at index 1. The two lists must change together.
    for (int i = 0; i < m_otherPacks.size(); ++i)
        m_packIds.append(i);
    m_nextPackId = int(m_otherPacks.size());
    // The start values seed the cost field when it is built, while m_cost holds what will be
    // saved. Setting m_cost here as well means that a save without touching the cost field keeps
    // the current cost.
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

    // 3. Name.
    column->addWidget(caption(QStringLiteral("Name")));
    m_name = new QLineEdit(item.name);
    m_name->setObjectName(QStringLiteral("stock-detail-name"));
    m_name->setMinimumHeight(48);
    // When a product owns the name it can be read but not typed over. persist enforces the same
    // rule by taking the name from the opened item.
    m_name->setReadOnly(self || sized);
    // textEdited fires for typing but not for setText, so filling the field from code does not
    // count as an edit. The name kept in m_item feeds the discard question, while persist reads
    // the field itself.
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
    // For an item sold as it comes, the pickers are not built at all, so the sheet offers no way
    // to reach setCountedIn or setShownAs.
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
        // The product's id is copied into the handler, since the local it comes from is gone once
        // the constructor returns. The same applies to the button in the cost panel.
        connect(change, &QPushButton::clicked, this,
                [this, id = self->id] { leaveWith(StockDetailResult{StockDetailAction::product, id}); });
        panelColumn->addWidget(change, 0, Qt::AlignLeft);
        m_unitsHost->layout()->addWidget(panel);
    } else {
        buildUnits();
    }

    // 6. Cost.
    m_costHost = new QWidget;
    new QVBoxLayout(m_costHost);
    m_costHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_costHost);
    // A size's cost is shown but not edited here. No CostGate is created in this host, and
    // setCountedIn looks for one to decide whether there is a cost field to rebuild.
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
        // The handler owns a copy of the uses, so the row numbers in the keys keep matching the
        // list they were made from.
        auto* list = new StockRowList([this, uses](const QString& key) {
            // The row's position is read back from its key: "stock-detail-use-2" gives 2 and so
            // the third use. value() returns an empty entry for a number outside the list instead
            // of reading past its end.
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
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

// Applies the tax rate of the working item, so cost fields built later follow m_item and not the
// item as it was opened.
StockMoney StockDetailSheet::money() const
{
    return m_container.read(stockMoneyProvider).forItem(m_item.taxRate);
}

// Reads the opened item and its summary, so the figures describe the stock as it stood on opening
// and do not follow edits in the sheet.
QList<StockFigure> StockDetailSheet::figures() const
{
    return stockDetailFigures(m_inputs.item, m_inputs.summary, m_container.read(stockMoneyProvider),
                              m_container.read(clockProvider).timeZone());
}

// Refills the unit section from m_item. It runs once while the sheet is built and again after a
// change of base unit, because the display units on offer and the help text depend on it.
void StockDetailSheet::buildUnits()
{
    clearLayout(m_unitsHost->layout());
    const std::optional<StockUnitLock> lock = stockUnitLock(m_item, m_inputs.summary, m_inputs.products);
    auto* row = new QWidget;
    auto* pickers = new QHBoxLayout(row);
    pickers->setContentsMargins(0, 0, 0, 0);
    pickers->setSpacing(12);
    auto* countedColumn = new QVBoxLayout;
    countedColumn->addWidget(caption(QStringLiteral("Counted in")));
    auto* counted = new QComboBox;
    counted->setObjectName(QStringLiteral("stock-detail-unit"));
    counted->setMinimumHeight(48);
    for (BaseUnit unit : {BaseUnit::each, BaseUnit::g, BaseUnit::ml})
        counted->addItem(label(unit), int(unit));
    counted->setCurrentIndex(counted->findData(int(m_item.baseUnit)));
    counted->setEnabled(!lock);
    // activated fires on the user's choice and not on setCurrentIndex above, so building the
    // picker does not trigger a unit change. It also fires when the current entry is picked again,
    // which setCountedIn ignores.
    connect(counted, &QComboBox::activated, this,
            [this, counted] { setCountedIn(BaseUnit(counted->currentData().toInt())); });
    countedColumn->addWidget(counted);
    QString help = QStringLiteral("Everything below is measured in this.");
    if (lock == StockUnitLock::onHand)
        help = QStringLiteral("Locked while there is stock on hand. Count it to zero first.");
    else if (lock == StockUnitLock::recipe)
        help = QStringLiteral("Locked because a recipe measures this in ") + label(m_item.baseUnit)
               + QStringLiteral(". Change the recipes under Where used first.");
    QLabel* helpText = helpLine(help);
    helpText->setObjectName(QStringLiteral("stock-detail-unit-help"));
    countedColumn->addWidget(helpText);
    pickers->addLayout(countedColumn, 1);

    auto* shownColumn = new QVBoxLayout;
    shownColumn->addWidget(caption(QStringLiteral("Show as")));
    auto* shownAs = new QComboBox;
    shownAs->setObjectName(QStringLiteral("stock-detail-display-unit"));
    shownAs->setMinimumHeight(48);
    // The value -1 stands for having no display unit, and the handler below turns any negative
    // value back into an empty optional.
    shownAs->addItem(QStringLiteral("Base unit"), -1);
    // Offers just the units that reduce to the current base unit, so an item counted in g is not
    // offered ml or l.
    for (DisplayUnit unit : {DisplayUnit::each, DisplayUnit::g, DisplayUnit::kg, DisplayUnit::ml, DisplayUnit::l})
        if (DisplayUnits::base(unit) == m_item.baseUnit)
            shownAs->addItem(label(unit), int(unit));
    // findData returns -1 when the stored display unit is not among those offered. Raising that to
    // 0 selects "Base unit" instead of leaving the picker blank.
    shownAs->setCurrentIndex(m_item.displayUnit ? std::max(0, shownAs->findData(int(*m_item.displayUnit))) : 0);
    connect(shownAs, &QComboBox::activated, this, [this, shownAs] {
        const int unit = shownAs->currentData().toInt();
        setShownAs(unit < 0 ? std::nullopt : std::optional(DisplayUnit(unit)));
    });
    shownColumn->addWidget(shownAs);
    shownColumn->addStretch(1);
    pickers->addLayout(shownColumn, 1);
    m_unitsHost->layout()->addWidget(row);
}

// Places the cost field behind a CostGate, which supplies the flag that enables it. Changes reach
// m_cost through the callback, and nothing is saved until persist runs.
void StockDetailSheet::buildCost()
{
    clearLayout(m_costHost->layout());
    const BaseUnit base = m_item.baseUnit;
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
    // The base unit is part of the name, so the gate is called something different after each
    // change of unit.
    gate->setObjectName(QStringLiteral("stock-detail-cost-") + dbName(base));
    m_costHost->layout()->addWidget(gate);
}

// Builds the warn level field from m_item and m_warnAt. Both must be up to date before the call,
// so the unit handlers change them first and rebuild afterwards.
void StockDetailSheet::buildWarnAt()
{
    clearLayout(m_warnAtHost->layout());
    m_warnAtHost->layout()->addWidget(new WarnAtField(WarnAtFieldInputs{.item = m_item,
                                                                        .value = m_warnAt,
                                                                        .onChanged = [this](std::optional<double> level) {
                                                                            touch();
                                                                            m_warnAt = level;
                                                                        },
                                                                        .enabled = true}));
}

// Shows either a line that opens the section or the days field, depending on m_shelfLifeOpen.
// m_shelfLife is set exactly when the field is on screen, and persist relies on that to know
// whether there is text to read.
void StockDetailSheet::buildShelfLife()
{
    // The text has to be read before the layout is cleared, since the field holding it goes away
    // with the layout. Without a field yet, the stored number of days is used, or an empty text.
    const QString typed = m_shelfLife ? m_shelfLife->text()
                                      : (m_item.shelfLifeDays ? QString::number(*m_item.shelfLifeDays) : QString());
    // Cleared before the widgets are removed so that the pointer never refers to a deleted field.
    // On the closed branch it stays null.
    m_shelfLife = nullptr;
    clearLayout(m_shelfLifeHost->layout());
    if (!m_shelfLifeOpen) {
        QPushButton* open = closedLine(QStringLiteral("stock-detail-shelf-life-open"), QStringLiteral("Good for (how long it keeps)"));
        // Opening the section does not mark the sheet as edited. Typing in the field does.
        connect(open, &QPushButton::clicked, this, [this] {
            m_shelfLifeOpen = true;
            buildShelfLife();
        });
        m_shelfLifeHost->layout()->addWidget(open);
        return;
    }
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

// Rebuilds every outer row from m_otherPacks. Adding or removing an outer and changing the unit
// all come through here, so the list must be correct before the call.
void StockDetailSheet::buildPacks()
{
    clearLayout(m_packRows);
    for (int i = 0; i < m_otherPacks.size(); ++i) {
        const int id = m_packIds.value(i);
        auto* gate = new CostGate(m_container, [this, id](bool allowed) -> QWidget* {
            // The index is looked up from the id when the row is made, not captured, because
            // positions shift when an earlier outer is removed.
            const int index = int(m_packIds.indexOf(id));
            auto* row = new PackRowField(PackRowFieldInputs{
                .pack = m_otherPacks.value(index),
                .baseUnit = m_item.baseUnit,
                .money = money(),
                .onChanged = [this, id](const StockPack& pack) {
                    // A row's callback may arrive after its outer has gone. indexOf then gives -1
                    // and the change is dropped instead of being written to another outer.
                    const int at = int(m_packIds.indexOf(id));
                    if (at < 0)
                        return;
                    touch();
                    // Stores the edit without rebuilding the rows, so the field being typed in
                    // stays in place and keeps the focus.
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
        m_packRows->addWidget(gate);
    }
}

// Moves the sheet to another base unit. The item is converted first, then the values derived from
// it are reset, and the sections are rebuilt last because they read all of these. Picking the
// current unit again returns at once and so keeps the cost that was entered.
void StockDetailSheet::setCountedIn(BaseUnit unit)
{
    if (unit == m_item.baseUnit)
        return;
    m_item = m_item.countedIn(unit);
    const StockSiteSettings* here = m_item.settingsFor(m_inputs.siteId);
    // Taken again from the converted item, since a level in the old unit would mean a different
    // amount. A warn level typed but not yet saved is replaced by this.
    m_warnAt = here ? here->reorderPoint : std::nullopt;
    // The cost and its start values were entered against the old unit, so the rebuilt field begins
    // empty.
    m_costStartPack.reset();
    m_costStartUnit.reset();
    m_cost = PackCost{};
    buildUnits();
    // The cost section holds a gate only when the cost can be edited here. For a size the panel
    // that points to its product is left alone.
    if (m_costHost->findChild<CostGate*>())
        buildCost();
    buildWarnAt();
    buildPacks();
}

// Changes how amounts are shown and not how they are counted, so the warn level keeps its value
// and just its field is rebuilt.
void StockDetailSheet::setShownAs(std::optional<DisplayUnit> unit)
{
    m_item.displayUnit = unit;
    buildWarnAt();
}

// Adds an empty outer with a fresh id and shows its row. If it is left blank, persist skips it
// without complaint.
void StockDetailSheet::addOuter()
{
    touch();
    m_otherPacks.append(StockPack{});
    // Ids count upwards and are never handed out twice, so a late callback from a removed row
    // cannot match a newer outer.
    m_packIds.append(m_nextPackId++);
    buildPacks();
}

// Takes an index that may be -1, as the row looks it up from an id that may be gone. Anything out
// of range is ignored and does not mark the sheet as edited.
void StockDetailSheet::removeOuter(int index)
{
    if (index < 0 || index >= m_otherPacks.size())
        return;
    touch();
    m_otherPacks.removeAt(index);
    m_packIds.removeAt(index);
    buildPacks();
}

// The common way out for the close button, the scrim and the buttons that lead to another screen.
// An empty result means leaving with nothing further to open.
void StockDetailSheet::leaveWith(std::optional<StockDetailResult> result)
{
    m_tasks.start(runLeave(std::move(result)));
}

// Asks before dropping edits, then reports the result. Without edits it goes straight through. The
// result is taken by value so that it stays in the coroutine while the question is open.
QCoro::Task<void> StockDetailSheet::runLeave(std::optional<StockDetailResult> result)
{
    const CancellationToken alive = m_tasks.token();
    if (m_edited) {
        QCoro::Task<std::optional<bool>> asking = showAlertDialog(
            this, QStringLiteral("Leave without saving?"),
            QStringLiteral("Your changes to ") + m_item.name + QStringLiteral(" have not been saved."),
            QStringLiteral("Keep editing"), QStringLiteral("Discard"), [](AlertDialog& dialog) {
                dialog.setObjectName(QStringLiteral("stock-detail-discard"));
                dialog.cancelButton()->setObjectName(QStringLiteral("stock-detail-discard-stay"));
                dialog.defaultButton()->setObjectName(QStringLiteral("stock-detail-discard-go"));
            });
        const std::optional<bool> go = co_await asking;
        // The sheet may be destroyed while the dialog is up, so alive is tested before any member
        // is touched. The answer can be true, false or empty, and only true discards the edits.
        if (!alive || go != true)
            co_return;
        m_edited = false;
    }
    // m_left is set before m_leave is called, so a second press or a save that finishes later
    // cannot report another result.
    if (m_left || !m_leave)
        co_return;
    m_left = true;
    m_leave(std::move(result));
}

// Checks the outers, assembles the item and saves it. It returns true once saved and false when
// the user has already been told what is wrong, either an outer with no amount or a barcode clash.
// Other failures are thrown on to the caller.
QCoro::Task<bool> StockDetailSheet::persist()
{
    const CancellationToken alive = m_tasks.token();
    QList<StockPack> packs;
    for (const StockPack& pack : std::as_const(m_otherPacks)) {
        if (blankOuter(pack))
            continue;
        // An outer with some details but no amount stops the whole save. This happens before
        // m_saving is set, so returning here leaves no loading state to undo.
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
    // With no pack in m_cost, the buy outer held at opening is still appended as a changed copy,
    // so an item that goes over to a plain unit cost does not lose that outer.
    if (m_cost.pack)
        packs.append(*m_cost.pack);
    else if (m_buyPackAtOpen)
        packs.append(m_buyPackAtOpen->copyWith(std::nullopt, false));
    const StockItem& given = m_inputs.item;
    const bool ownedName = selfProductOf(given, m_inputs.products) || sizeProductOf(given, m_inputs.products);
    StockItem item = m_item;
    // For an item sold as it comes, both units are put back from the opened item, since the
    // product owns them.
    if (selfProductOf(given, m_inputs.products)) {
        item.baseUnit = given.baseUnit;
        item.displayUnit = given.displayUnit;
    }
    item.name = ownedName ? given.name : m_name->text().trimmed();
    item.packs = packs;
    // value() gives default settings when the site has no entry yet, so the first save from a shop
    // creates one. Settings for other sites stay as they are in the item.
    StockSiteSettings settings = item.siteSettings.value(m_inputs.siteId);
    settings.track = true;
    settings.archived = false;
    settings.location = m_location;
    settings.reorderPoint = m_warnAt;
    settings.batches = m_batches;
    item.siteSettings.insert(m_inputs.siteId, settings);
    // A supplier code made of spaces is stored as absent, and one with spaces around it, such as "
    // A12 ", is stored as "A12".
    for (SupplierItem& entry : item.supplierItems) {
        const QString code = entry.supplierSku.value_or(QString()).trimmed();
        entry.supplierSku = code.isEmpty() ? std::nullopt : std::optional(code);
    }
    item.category = m_category;
    item.typedCost = m_cost.unitCost;
    // Starts from no shelf life and fills it in again below. An open field decides by its text:
    // "7" stores 7, while blank or "0" stores none.
    item.shelfLifeDays.reset();
    if (m_shelfLife) {
        bool whole = false;
        const int days = m_shelfLife->text().trimmed().toInt(&whole);
        if (whole && days >= 1)
            item.shelfLifeDays = days;
    } else if (!m_shelfLifeOpen) {
        // The section was never opened, so the value the item came with is kept.
        item.shelfLifeDays = given.shelfLifeDays;
    }
    try {
        QCoro::Task<void> saving = m_container.read(stockItemsCachedRepositoryProvider).save(item);
        co_await saving;
    } catch (const DuplicateBarcode& clash) {
        // Members may be touched only while the sheet still exists. Ending the loading state puts
        // the Save button back so that the clash can be corrected and saved again.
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
        // Thrown on after the button is restored, because the wording of the message belongs to
        // the caller. m_edited is still set, so leaving after a failed save asks first.
        throw;
    }
    m_container.read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
    if (alive) {
        m_saving = false;
        m_edited = false;
        // runSellOuter passes m_item on right after a save, so it has to match what was stored,
        // including the outers and settings that were added above.
        m_item = item;
        redrawSaving();
    }
    co_return true;
}

// Ignores further presses while a save is running. persist sets m_saving before its first wait, so
// a second press finds it already set.
void StockDetailSheet::save()
{
    if (m_saving)
        return;
    m_tasks.start(runSave());
}

// Runs persist and closes the sheet once it has succeeded. It calls m_leave directly instead of
// going through runLeave, as there is nothing left to discard.
QCoro::Task<void> StockDetailSheet::runSave()
{
    const CancellationToken alive = m_tasks.token();
    bool saved = false;
    try {
        QCoro::Task<bool> saving = persist();
        saved = co_await saving;
    } catch (...) {
        // Failures thrown by persist end up here as a message, and the sheet stays open with the
        // edits in place. The message needs a live sheet to sit on, hence the test.
        if (alive)
            SnackBar::showOn(this, QStringLiteral("Couldn't save: ") + ErrorLogger::errorText(std::current_exception()),
                             SnackBar::Tone::danger);
        co_return;
    }
    // A false result means persist has already shown the reason, so the sheet stays open without a
    // second message.
    if (!alive || !saved || m_left || !m_leave)
        co_return;
    m_left = true;
    m_leave(std::nullopt);
}

// Saves pending edits, has a product made for the outer and leaves towards that product. The outer
// is a copy, so edits or removals in the list during the waits do not affect it.
QCoro::Task<void> StockDetailSheet::runSellOuter(StockPack outer)
{
    const CancellationToken alive = m_tasks.token();
    // The service works from the item, so unsaved edits are stored first. If that save is refused,
    // no product is made and the sheet stays open.
    if (m_edited) {
        QCoro::Task<bool> saving = persist();
        const bool saved = co_await saving;
        if (!alive || !saved)
            co_return;
    }
    QCoro::Task<QString> selling = m_container.read(outerProductServiceProvider).sellOuter(m_item, outer);
    const QString productId = co_await selling;
    // The user may have left by another way while the product was being made. In that case the
    // result is dropped, as the caller has already had one.
    if (!alive || m_left || !m_leave)
        co_return;
    m_left = true;
    m_leave(StockDetailResult{StockDetailAction::product, productId});
}

void StockDetailSheet::redrawSaving()
{
    m_saveButton->setLoading(m_saving);
}

// Opens the sheet over the window that holds the given screen and waits until it closes. The
// result is empty after a plain save or close, and otherwise names what to open next.
QCoro::Task<std::optional<StockDetailResult>> showStockDetailSheet(ProviderContainer& container, QWidget* screen,
                                                                   StockDetailInputs inputs)
{
    QPointer<BottomSheet> sheet = new BottomSheet(screen->window());
    sheet->setObjectName(QStringLiteral("stock-detail"));
    // Shared between the callback and this coroutine, so the result is still there after the sheet
    // and its content are gone. It stays empty if the sheet closes without the callback running.
    auto chosen = std::make_shared<std::optional<StockDetailResult>>();
    auto* content = new StockDetailSheet(container, std::move(inputs), [sheet, chosen](std::optional<StockDetailResult> result) {
        if (!sheet)
            return;
        *chosen = std::move(result);
        // The result is stored before this call because closing ends the wait below, and the value
        // is read straight after it.
        sheet->close();
    });
    sheet->setContent(content);
    // Installed on the sheet itself, as presses beside the panel are delivered there. The filter
    // belongs to the sheet and needs no cleanup here.
    sheet->installEventFilter(new LeaveOnScrim(sheet, content));
    co_await openSheetUntilClosed(sheet);
    co_return *chosen;
}

}  // namespace brelvo

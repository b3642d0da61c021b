/*
 * Lets the user choose a stock item from a searchable list, or describe a new one in a second
 * dialog, and hands the outcome to a waiting coroutine. pickStockItem opens the picker and gives
 * it a callback that runs createStockItem, so the picker itself knows nothing about storage. Tiles
 * are built once, and typing then only hides or shows them. Both dialogs store their outcome in a
 * member before closing, and the coroutine reads it once the dialog has ended. A new item is saved
 * before the picker accepts it, and cancelling either dialog yields no item from it.
 */
#include "features/inventory/ui/widgets/stock_item_picker.h"

#include "base/di/provider_container.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/window_overlay.h"
#include "core/tax_providers.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "utils/error_handlers.h"
#include "utils/id_gen.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

QFrame* pickerDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QPushButton* tile(const QString& text, const QIcon& icon = {})
{
    auto* button = new QPushButton(icon, text);
    button->setProperty("variant", "text");
    button->setMinimumHeight(48);
    button->setProperty("textAlign", "left");
    button->setProperty("inset", "row");
    return button;
}

}  // namespace

// The picker --------------------------------------------------------------------------------------

StockItemPickerDialog::StockItemPickerDialog(QList<StockItem> items, CreateStockItem create, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_items(std::move(items)), m_create(std::move(create)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "StockItemPickerDialog"); })
{
    setObjectName(QStringLiteral("ingredient-picker"));
    setModal(true);
    setWindowTitle(QStringLiteral("Add ingredient"));
    m_card = inWindowCard(this);
    m_card->setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 8, 8, 16);
    column->setSpacing(8);
    setupHeader(column);
    setupSearch(column);
    setupList(column);
    // Comes after the three setup calls because it reads the search box, the new-item tile, the
    // rows and the "No matches" note that they create. It also gives the new-item tile its first
    // text.
    redraw();
    // Focus waits for the event loop, since the dialog is not on screen yet while it is being
    // constructed. With the box as the timer's context, nothing runs if the box is destroyed
    // first.
    QTimer::singleShot(0, m_search, [search = QPointer<QLineEdit>(m_search)] {
        if (search)
            search->setFocus();
    });
}

void StockItemPickerDialog::setupHeader(QVBoxLayout* column)
{
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Add ingredient"));
    setTextRole(title, TextRole::dialogTitle, TextTone::ink);
    header->addWidget(title, 1);
    QToolButton* close =
        iconButton(PosIcon::close, QStringLiteral("Close"), QStringLiteral("ingredient-picker-close"), TextTone::ink);
    // Closes without going through pick(), so no item is recorded as the choice.
    connect(close, &QToolButton::clicked, this, [this] { done(Rejected); });
    header->addWidget(close);
    column->addLayout(header);
}

// The search box, its lens drawn inside it.
void StockItemPickerDialog::setupSearch(QVBoxLayout* column)
{
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("ingredient-picker-search"));
    m_search->setPlaceholderText(QStringLiteral("Search ingredients"));
    m_search->setMinimumHeight(48);
    // Drawn, not a button: it takes no taps.
    auto* lens = new IconView(posIcon(PosIcon::search, TextTone::muted), 20, m_search);
    // Presses on the lens fall through to the box beneath, so tapping the icon still puts the
    // cursor in the search text.
    lens->setAttribute(Qt::WA_TransparentForMouseEvents);
    // 12 pixels from the left and (48 - 20) / 2 = 14 from the top, which centres the 20 pixel icon
    // in the box's minimum height of 48. Change these numbers together.
    lens->move(12, (48 - 20) / 2);
    // Reserves 20 + 8 = 28 pixels at the left of the text for the icon and a gap.
    m_search->setTextMargins(20 + 8, 0, 0, 0);
    connect(m_search, &QLineEdit::textChanged, this, [this] { redraw(); });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(0, 0, 8, 0);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
}

// A new ingredient first, then every item by name, each a tile made once.
void StockItemPickerDialog::setupList(QVBoxLayout* column)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ingredient-picker-list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("clear", true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 8, 0);
    contentColumn->setSpacing(0);
    // Made without text: redraw() words it from what is typed in the search box.
    m_newTile = tile(QString(), posIcon(PosIcon::add, TextTone::accent));
    m_newTile->setObjectName(QStringLiteral("ingredient-picker-new"));
    connect(m_newTile, &QPushButton::clicked, this, [this] { createNew(); });
    contentColumn->addWidget(m_newTile);
    contentColumn->addWidget(pickerDivider());
    m_list = new QVBoxLayout;
    m_list->setSpacing(0);
    m_none = noteLabel(QStringLiteral("No matches"));
    m_none->setObjectName(QStringLiteral("ingredient-picker-none"));
    m_none->setContentsMargins(12, 12, 12, 12);
    m_list->addWidget(m_none);
    // Sorts a copy, so m_items keeps the order it was given. Names compare in lower case, and the
    // stable sort leaves equal names in their given order.
    QList<StockItem> byName = m_items;
    std::stable_sort(byName.begin(), byName.end(),
                     [](const StockItem& a, const StockItem& b) { return a.name.toLower() < b.name.toLower(); });
    for (const StockItem& item : byName) {
        // m_rows holds one tile per id. When an id occurs twice, the first in name order gets the
        // tile and the later one is skipped.
        if (m_rows.contains(item.id))
            continue;
        QPushButton* row = tile(item.name);
        row->setObjectName(QStringLiteral("ingredient-picker-item-") + item.id);
        // The lambda holds its own copy of the item, because byName is gone once this method
        // returns.
        connect(row, &QPushButton::clicked, this, [this, item] { pick(item); });
        m_list->addWidget(row);
        m_rows.insert(item.id, row);
    }
    contentColumn->addLayout(m_list);
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

// Refits the card whenever the dialog changes size. The lower bound wins in a very small window: a
// width of 300 leaves 220 after the margins, which is raised to 240. kWidth and kHeight must not
// be below 240, as std::clamp needs ordered bounds.
void StockItemPickerDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Its own size, or what a small window leaves inside the overlay's margins.
    m_card->setFixedSize(std::clamp(width() - 80, 240, kWidth), std::clamp(height() - 80, 240, kHeight));
}

// The items whose name contains the search text, by name. Case and outer spaces are ignored: " Fl
// " becomes "fl" and matches both "Flour" and "Waffle mix". An empty search matches every item.
QList<StockItem> StockItemPickerDialog::shown() const
{
    const QString query = m_search->text().trimmed().toLower();
    QList<StockItem> shown;
    for (const StockItem& item : m_items)
        if (query.isEmpty() || item.name.toLower().contains(query))
            shown.append(item);
    std::stable_sort(shown.begin(), shown.end(),
                     [](const StockItem& a, const StockItem& b) { return a.name.toLower() < b.name.toLower(); });
    return shown;
}

// Runs at the start and on every edit of the search text. It only toggles visibility, so the tiles
// keep the order setupList gave them. The new-item tile quotes the text trimmed but in its typed
// case, the same name createNew() passes on.
void StockItemPickerDialog::redraw()
{
    const QString typed = m_search->text().trimmed();
    m_newTile->setText(typed.isEmpty() ? QStringLiteral("New ingredient...")
                                       : QStringLiteral("New ingredient \"") + typed + QStringLiteral("\"..."));
    const QList<StockItem> items = shown();
    QSet<QString> matching;
    for (const StockItem& item : items)
        matching.insert(item.id);
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row)
        row.value()->setVisible(matching.contains(row.key()));
    m_none->setVisible(items.isEmpty());
}

void StockItemPickerDialog::pick(const StockItem& item)
{
    // Stored before done(), because closing the dialog ends the wait in pickStockItem, which then
    // reads it.
    m_picked = item;
    done(Accepted);
}

void StockItemPickerDialog::createNew()
{
    // One creation at a time: further taps are ignored until runCreate clears the flag. Without a
    // create callback the tile does nothing.
    if (m_creating || !m_create)
        return;
    // The name is taken now, so later edits of the search text do not affect the creation already
    // started.
    m_tasks.start(runCreate(m_search->text().trimmed()));
}

QCoro::Task<void> StockItemPickerDialog::runCreate(QString name)
{
    // Taken before the first suspension and kept in the coroutine, so it can still be tested after
    // the wait, when the dialog may be gone.
    const CancellationToken alive = m_tasks.token();
    m_creating = true;
    // A failed save is not caught here: it goes to the handler of uncaught failures and the
    // picker stays as it was.
    struct Done {
        StockItemPickerDialog* dialog;
        CancellationToken alive;
        // Runs on every way out, whether an item was made, the creation was cancelled or the save
        // threw, so the tile works again afterwards. The token is checked first because a
        // destroyed dialog must not be written to.
        ~Done()
        {
            if (alive)
                dialog->m_creating = false;
        }
    } done{this, alive};
    const std::optional<StockItem> made = co_await m_create(std::move(name));
    // Cancelling the creation leaves the picker open with its search text as it was.
    if (!alive || !made)
        co_return;
    // A newly made item counts as the choice and closes the picker at once, so it needs no tile in
    // the list.
    pick(*made);
}

// The new stock item dialog ---------------------------------------------------------------------------

NewStockItemDialog::NewStockItemDialog(ProviderContainer& container, const QString& proposedName,
                                       std::optional<StockMoney> money, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_container(container), m_money(std::move(money))
{
    setObjectName(QStringLiteral("new-ingredient-dialog"));
    setModal(true);
    setWindowTitle(QStringLiteral("New ingredient"));
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(360);
    card->setMaximumWidth(520);
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("clear", true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(8);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    setupFields(column, proposedName);
    setupActions(column);
    QTimer::singleShot(0, m_name, [name = QPointer<QLineEdit>(m_name)] {
        if (name)
            name->setFocus();
    });
}

// Its name, unit, cost and category.
void NewStockItemDialog::setupFields(QVBoxLayout* column, const QString& proposedName)
{
    auto* title = new QLabel(QStringLiteral("New ingredient"));
    setTextRole(title, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(title);

    column->addWidget(noteLabel(QStringLiteral("Name")));
    m_name = new QLineEdit(proposedName);
    m_name->setObjectName(QStringLiteral("new-ingredient-name"));
    column->addWidget(m_name);
    m_nameError = noteLabel(QString(), TextTone::danger);
    m_nameError->hide();
    column->addWidget(m_nameError);

    column->addWidget(noteLabel(QStringLiteral("Counted in")));
    m_unit = new QComboBox;
    m_unit->setObjectName(QStringLiteral("new-ingredient-unit"));
    // Each entry carries its unit as an integer, which setBaseUnit uses to find the entry again
    // whatever its position.
    for (BaseUnit unit : {BaseUnit::each, BaseUnit::g, BaseUnit::ml})
        m_unit->addItem(label(unit), static_cast<int>(unit));
    // The activated signal comes only from a user's choice, so the setCurrentIndex call in
    // setBaseUnit does not lead back here.
    connect(m_unit, &QComboBox::activated, this,
            [this](int index) { setBaseUnit(static_cast<BaseUnit>(m_unit->itemData(index).toInt())); });
    column->addWidget(m_unit);

    // This holder marks the cost field's place in the form. rebuildCost() swaps the content inside
    // it, so it must exist, with its layout, before that call.
    m_costHolder = new QWidget;
    auto* costColumn = new QVBoxLayout(m_costHolder);
    costColumn->setContentsMargins(0, 8, 0, 8);
    column->addWidget(m_costHolder);
    rebuildCost();

    column->addWidget(noteLabel(QStringLiteral("Category")));
    m_category = new QLineEdit;
    m_category->setObjectName(QStringLiteral("new-ingredient-category"));
    column->addWidget(m_category);
    column->addWidget(noteLabel(QStringLiteral("Optional.")));
}

void NewStockItemDialog::setupActions(QVBoxLayout* column)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("new-ingredient-cancel"));
    cancel->setProperty("variant", "text");
    // Dialog buttons are auto-default in Qt unless told otherwise, and Enter in a text box could
    // then press this one.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    actions->addWidget(cancel);
    auto* createButton = new QPushButton(QStringLiteral("Create"));
    createButton->setObjectName(QStringLiteral("new-ingredient-create"));
    createButton->setAutoDefault(false);
    connect(createButton, &QPushButton::clicked, this, [this] { create(); });
    actions->addWidget(createButton);
    column->addLayout(actions);
}

// Null when there is no gate yet or when the gate's current widget is not a PackCostField, so
// callers must check.
PackCostField* NewStockItemDialog::costField() const
{
    return m_gate ? qobject_cast<PackCostField*>(m_gate->field()) : nullptr;
}

void NewStockItemDialog::setBaseUnit(BaseUnit unit)
{
    // Choosing the current unit again keeps the cost already entered.
    if (unit == m_baseUnit)
        return;
    // Set before rebuildCost(), whose new field reads it.
    m_baseUnit = unit;
    // Keeps the drop-down in step when the unit is set from code and not by the user.
    m_unit->setCurrentIndex(m_unit->findData(static_cast<int>(unit)));
    // A cost entered for another unit means nothing in this one.
    m_cost = {};
    rebuildCost();
}

void NewStockItemDialog::rebuildCost()
{
    // Deleting the old gate also removes it from the holder's layout, so two cost fields never
    // stand there together.
    delete m_gate;
    // The gate calls this function with whether cost entry is allowed, and the field is enabled to
    // match. Each edit is copied into m_cost, which is where create() takes the cost from.
    m_gate = new CostGate(m_container, [this](bool allowed) -> QWidget* {
        return new PackCostField({.baseUnit = m_baseUnit,
                                  .money = m_money,
                                  .onChanged = [this](const PackCost& cost) { m_cost = cost; },
                                  .enabled = allowed});
    });
    m_costHolder->layout()->addWidget(m_gate);
}

void NewStockItemDialog::create()
{
    // The name is the only required field. A name of spaces alone counts as empty and keeps the
    // dialog open with the message.
    if (m_name->text().trimmed().isEmpty()) {
        m_nameError->setText(QStringLiteral("Give it a name"));
        m_nameError->show();
        return;
    }
    // Stored before done(), so createStockItem finds it when its wait ends.
    m_result = itemFrom(m_name->text(), m_category->text(), m_baseUnit, m_cost);
    done(Accepted);
}

// Builds the item without touching the dialog. The name " Flour " is stored as "Flour", and a
// category of spaces alone becomes no category. The id is drawn from `random`, so the caller
// controls its source.
StockItem NewStockItemDialog::itemFrom(const QString& name, const QString& category, BaseUnit unit,
                                       const PackCost& cost, RandomSource& random)
{
    StockItem item;
    item.id = idGen14(random);
    item.name = name.trimmed();
    item.baseUnit = unit;
    // A pack entered with the cost becomes the item's single outer; otherwise its list of packs is
    // left as a new item has it.
    if (cost.pack)
        item.packs = {*cost.pack};
    const QString kind = category.trimmed();
    item.category = kind.isEmpty() ? std::nullopt : std::optional<QString>(kind);
    item.typedCost = cost.unitCost;
    return item;
}

// Opening them ---------------------------------------------------------------------------------------

QCoro::Task<std::optional<StockItem>> createStockItem(ProviderContainer& container, QWidget* context,
                                                      QString proposedName)
{
    // A QPointer, because the dialog can be destroyed during the wait, for instance along with its
    // parent window. It then reads as null and the outcome is the same as a cancel.
    QPointer<NewStockItemDialog> dialog =
        new NewStockItemDialog(container, proposedName, container.read(stockMoneyProvider), context);
    co_await awaitDialog(dialog);
    std::optional<StockItem> made = dialog ? dialog->result() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    if (!made)
        co_return std::nullopt;
    // Nothing below runs until the save has finished. If it throws, the notifier is not bumped and
    // the failure passes to whoever awaits this coroutine.
    co_await container.read(stockItemsCachedRepositoryProvider).save(*made);
    container.read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
    co_return made;
}

QCoro::Task<std::optional<StockItem>> pickStockItem(ProviderContainer& container, QWidget* context,
                                                    QList<StockItem> items)
{
    // The create callback runs later, when the context widget may be gone. It then passes null and
    // the new-item dialog opens without a parent. The container is held by reference and must
    // outlive the picker.
    QPointer<QWidget> from = context;
    QPointer<StockItemPickerDialog> dialog = new StockItemPickerDialog(
        std::move(items),
        // Not a coroutine itself: nothing it captures is needed once the task has started.
        [&container, from](QString name) { return createStockItem(container, from.data(), std::move(name)); },
        context);
    co_await awaitDialog(dialog);
    std::optional<StockItem> picked = dialog ? dialog->picked() : std::nullopt;
    // Deletion waits for the event loop, so dialog code still unwinding, such as runCreate after
    // pick(), can finish with its members. The choice was copied out above.
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}

}  // namespace brelvo

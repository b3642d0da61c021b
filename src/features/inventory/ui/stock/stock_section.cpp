/*
 * Edits one product's stock item inside the product form, keeping a working copy in `m_item` and
 * handing changes back through the callbacks in `m_inputs`. The constructor watches the stock
 * summary and the location names, and `load()` fetches the item once the form is built. Item edits
 * go through `update()`, which replaces the copy, redraws and reports it, while `writeSelfLine()`
 * keeps the product's own consumption line in step. `redraw()` rebuilds the body only when a
 * joined key of what it shows changes; the outers and the warn-at field have keys of their own, so
 * boxes being typed in outlive ordinary edits.
 */
#include "features/inventory/ui/stock/stock_section.h"

#include "base/di/provider_container.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/staff_sentence.h"
#include "core/tax_providers.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/costing/outer_product_service.h"
#include "features/inventory/services/stock/product_stock_link.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/services/stock/stock_section_view.h"
#include "features/inventory/ui/widgets/cost_inputs.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/inventory/ui/widgets/unit_pickers.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace brelvo {

namespace {

// The outer the item is bought in, by its position; -1 for none.
int buyPackIndex(const StockItem& item)
{
    // An outer flagged as the default buy wins, whatever the others cost; with several flagged,
    // the first does.
    for (int i = 0; i < item.packs.size(); ++i)
        if (item.packs[i].defaultBuy)
            return i;
    // Without a flag, a single costed outer counts as the buy one. With sizes above zero, costs of
    // (none, 12, none) give 1, while (9, 12, none) gives -1, as nothing tells the two apart. An
    // outer with a cost but a size of zero is passed over.
    int found = -1;
    for (int i = 0; i < item.packs.size(); ++i) {
        const StockPack& pack = item.packs[i];
        if (pack.lastCost && pack.qtyBase > 0) {
            if (found >= 0)
                return -1;
            found = i;
        }
    }
    return found;
}

// The key becomes the object name of the value label, not of the block. The block comes back
// without a parent, so the caller has to put it in a layout.
QWidget* statBlock(const QString& label, const QString& value, const std::optional<QString>& hint, const QString& key)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(stockScreenText(label, TextRole::bodySmall, TextTone::muted));
    auto* shown = stockScreenText(value, TextRole::titleMedium, TextTone::ink);
    shown->setObjectName(key);
    column->addWidget(shown);
    if (hint)
        column->addWidget(stockScreenText(*hint, TextRole::bodySmall, TextTone::muted));
    // Takes up the spare height, so the texts stay at the top when the neighbouring block is
    // taller.
    column->addStretch(1);
    return block;
}

}  // namespace

StockSection::StockSection(ProviderContainer& container, StockSectionInputs inputs, QWidget* parent)
    : StockSectionBody(parent), m_container(container), m_inputs(std::move(inputs)), m_consumer(container),
      m_itemWatch(container), m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "StockSection"); })
{
    // The column and `m_bodyShown` have to exist before the watches below are set up, since their
    // callbacks redraw and a redraw puts the body into them.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_bodyShown = std::make_unique<KeyedWidgets<QWidget>>(m_column);
    const QString id = m_inputs.product.id;
    m_consumer.watch(stockSummaryFutureProvider(id), [this](const AsyncValue<std::optional<StockSummary>>& summary) {
        m_summary = summary;
        redraw();
    });
    m_consumer.watch(stockLocationOptionsProvider, [this](const AsyncValue<QStringList>& names) {
        // The names are not part of the shape that `redraw()` compares, so the shape is cleared to
        // force a new body with a new location field. An unchanged list is ignored, which spares
        // the boxes in use a pointless rebuild.
        if (const QStringList* value = names.valueOrNull(); value && *value != m_locations) {
            m_locations = *value;
            m_shape.clear();
            redraw();
        }
    });
    redraw();
    // After the form has finished building: what the read reports changes the form.
    QTimer::singleShot(0, this, [this] { m_tasks.start(load()); });
}

// Nothing is read again here, and the summary stays watched for the product id the constructor
// saw, so new inputs have to be for the same product. Edits held in `m_item` stay as they are.
void StockSection::setInputs(StockSectionInputs inputs)
{
    m_inputs = std::move(inputs);
    redraw();
}

bool StockSection::tracked() const
{
    // Needs all three: a stock item, a shop, and tracking switched on in that item at that shop.
    // An item tracked only elsewhere counts as untracked here.
    return m_item && m_inputs.siteId && m_item->trackedAt(*m_inputs.siteId);
}

bool StockSection::baseUnitUnlocked() const
{
    if (m_inputs.readOnly)
        return false;
    const QHash<QString, double>* onHand = m_acrossSites.valueOrNull();
    // A value may still be at hand while a newer one loads or after a failure, so both states are
    // checked too. Until the stock of all the shops is known, the unit stays locked.
    if (!onHand || m_acrossSites.isLoading() || m_acrossSites.hasError())
        return false;
    // Any quantity other than zero locks the unit, a negative one included: shops at 0 and -2 lock
    // it, shops at 0 and 0 do not. No entries at all leave it unlocked.
    for (double quantity : *onHand)
        if (quantity != 0)
            return false;
    return true;
}

void StockSection::watchItem()
{
    // Watched only once the item exists: every shop's stock of it, for "Counted in".
    m_itemWatch.clear();
    // Back to loading before the new watch reports, so that an earlier item's quantities can't
    // unlock the unit.
    m_acrossSites = AsyncValue<QHash<QString, double>>::loading();
    if (!m_item)
        return;
    // Whether the "Counted in" picker is enabled is settled when the body is built and is not in
    // the shape, so the shape is cleared to have the picker made again.
    m_itemWatch.watch(stockOnHandAcrossSitesProvider(m_item->id), [this](const AsyncValue<QHash<QString, double>>& value) {
        m_acrossSites = value;
        m_shape.clear();
        redraw();
    });
}

// Reading --------------------------------------------------------------------------------------------

QCoro::Task<void> StockSection::load()
{
    // Taken before the wait, because the section may be destroyed while the read is under way. The
    // catch block below writes only to locals, so a single check after it is enough before members
    // are touched.
    const CancellationToken alive = m_tasks.token();
    std::optional<StockItem> item;
    std::optional<QString> failure;
    try {
        item = co_await m_container.read(stockItemsCachedRepositoryProvider).fetchOneOrFail(m_inputs.product.id);
    } catch (...) {
        failure = staffSentence(std::current_exception(), QStringLiteral("Couldn't read this product's stock."),
                                lcInventory());
    }
    if (!alive)
        co_return;
    m_loadError = failure;
    // `m_loaded` stays false on a failure, which is what lets `retryLoad()` run and keeps
    // `toggleTrack()` from acting on an item that was never read.
    if (failure) {
        redraw();
        co_return;
    }
    // An empty item is a good result too: the product has no stock item yet, and switching
    // tracking on will create one.
    m_item = item;
    m_loaded = true;
    watchItem();
    redraw();
    if (m_inputs.onStockItem)
        m_inputs.onStockItem(item ? std::optional<ProductStockItem>(InventoryProductStock::held(*item)) : std::nullopt, false);
    // Asks the form to open the section at most once, so a section the user has closed since is
    // not opened again.
    if (!m_openedOnce && tracked()) {
        m_openedOnce = true;
        if (m_inputs.onExpand)
            m_inputs.onExpand();
    }
    // A tracked product with no consumption lines gets its own line. It goes through the silent
    // callback, apart from the one used for the user's changes, because it comes from reading and
    // not from an edit.
    if (tracked() && m_inputs.consumes.isEmpty() && !m_inputs.readOnly && m_inputs.onConsumesSilent)
        m_inputs.onConsumesSilent({selfLine()});
}

void StockSection::retryLoad()
{
    // Once an item has been read, a second read would overwrite the edits held in `m_item`.
    if (m_loaded)
        return;
    // Clearing the error changes the shape, so the redraw takes the failure text and its button
    // away before the new read starts.
    m_loadError.reset();
    redraw();
    m_tasks.start(load());
}

// Switching ------------------------------------------------------------------------------------------

void StockSection::toggleTrack(bool on)
{
    // Before the read is done nobody knows whether an item exists, and while busy one is already
    // being created, so both cases are refused along with a missing shop and a read-only form.
    if (!m_inputs.siteId || m_busy || !m_loaded || m_inputs.readOnly) {
        redraw();
        return;
    }
    const QString siteId = *m_inputs.siteId;
    m_trackError.reset();
    // No item to edit yet, so it has to be created first; `startTracking()` does the rest, the
    // consumption line included. Switching off without an item changes nothing.
    if (on && !m_item) {
        m_tasks.start(startTracking());
        return;
    }
    if (!m_item)
        return;
    const StockSiteSettings* here = m_item->settingsFor(siteId);
    // Starts from the shop's present settings and changes only the tracking flag, so the location
    // and the warn-at level are still there if tracking is switched back on. A shop without
    // settings starts from the defaults.
    const StockSiteSettings settings = (here ? *here : StockSiteSettings{}).copyWith({.track = on});
    update(m_item->withSiteSettings(siteId, settings));
    if (on) {
        // Switching off takes the consumption line away only if it is the sole one and points at
        // the product itself. A list with other items in it is left alone in both directions.
        writeSelfLine();
    } else if (m_inputs.consumes.size() == 1 && m_inputs.consumes.front().stockItemId == m_inputs.product.id) {
        if (m_inputs.onConsumesChanged)
            m_inputs.onConsumesChanged({});
    }
}

QCoro::Task<void> StockSection::startTracking()
{
    const CancellationToken alive = m_tasks.token();
    // Part of the shape, so the redraw brings up the spinner, and `toggleTrack()` turns further
    // switching away until this ends.
    m_busy = true;
    redraw();
    std::optional<StockItem> made;
    try {
        made = co_await m_container.read(stockItemsCachedRepositoryProvider)
                   .ensureForProduct(m_inputs.product, *m_inputs.siteId);
    } catch (...) {
        // Checked inside the handler as well, because the next statement writes to a member.
        if (!alive)
            co_return;
        m_trackError =
            staffSentence(std::current_exception(), QStringLiteral("Couldn't start tracking."), lcInventory());
    }
    if (!alive)
        co_return;
    m_busy = false;
    // Empty after a failure. The redraw shows `m_trackError`, and since `m_item` is still empty,
    // switching on again makes another attempt.
    if (!made) {
        redraw();
        co_return;
    }
    m_item = made;
    watchItem();
    redraw();
    // Creating the item has already stored it, so this reports `m_changed` as it stands and not
    // true: the new item alone gives the form nothing to save.
    if (m_inputs.onStockItem)
        m_inputs.onStockItem(InventoryProductStock::held(*m_item), m_changed);
    writeSelfLine();
}

// Editing --------------------------------------------------------------------------------------------

double StockSection::displayFactor() const
{
    // How many base units one shown unit holds, or 1 when there is no item or no display unit.
    return m_item && m_item->displayUnit ? DisplayUnits::factor(*m_item->displayUnit) : 1;
}

Consumption StockSection::selfLine() const
{
    // One sale takes one shown unit of the product itself. With a display unit whose factor is
    // 1000 the line takes 1000 base units, and without a display unit it takes 1.
    return Consumption{.stockItemId = m_inputs.product.id, .qtyBase = displayFactor(), .yieldPct = 100};
}

// Writes the line when the list is empty or holds only the product's own line with another
// quantity. Any other list was put together by hand and stays. The factor is read from `m_item`,
// so callers update the item first.
void StockSection::writeSelfLine()
{
    const QList<Consumption>& lines = m_inputs.consumes;
    const bool self = lines.size() == 1 && lines.front().stockItemId == m_inputs.product.id;
    if (!lines.isEmpty() && !self)
        return;
    // Already right, so the form is not told of a change that isn't one.
    if (self && lines.front().qtyBase == displayFactor())
        return;
    if (m_inputs.onConsumesChanged)
        m_inputs.onConsumesChanged({selfLine()});
}

// The one way an edit reaches `m_item`. The copy is replaced before the redraw, which reads it,
// and before the form hears of it. `m_changed` stays true from then on. Pointers into the old
// item, such as those from `settingsFor()`, must not be used after this.
void StockSection::update(StockItem item)
{
    m_item = std::move(item);
    m_changed = true;
    redraw();
    if (m_inputs.onStockItem)
        m_inputs.onStockItem(InventoryProductStock::held(*m_item), true);
}

void StockSection::setBaseUnit(BaseUnit unit)
{
    // The unit it is counted in already: nothing changes, the cost price box included.
    if (!m_item || unit == m_item->baseUnit || !baseUnitUnlocked())
        return;
    // The cost was per old unit, so the form's cost price text is emptied along with it. The
    // consumption line comes last, as its quantity depends on the item's new units.
    update(m_item->countedIn(unit));
    if (m_inputs.onCostPriceText)
        m_inputs.onCostPriceText(QString());
    writeSelfLine();
}

void StockSection::setDisplayUnit(std::optional<DisplayUnit> unit)
{
    if (!m_item || m_inputs.readOnly || unit == m_item->displayUnit)
        return;
    // The unit goes in as a function, so that an empty one, meaning no display unit, can be told
    // from a field that was not given.
    update(m_item->copyWith({.displayUnit = [unit] { return unit; }}));
    writeSelfLine();
}

// Takes what the cost entry now says and fits it into the item: the buy outer goes to the front of
// the packs, the others follow in their old order, and the row ids are moved to match. The form's
// cost price text is set first, and emptied when there is no unit cost.
void StockSection::handlePackCost(const PackCost& cost)
{
    if (!m_item)
        return;
    if (m_inputs.onCostPriceText)
        m_inputs.onCostPriceText(cost.unitCost ? formatUnitCost(*cost.unitCost) : QString());
    // With packs A, B, C and C as the buy outer, the new list is C, A, B, and row ids 4, 5, 6
    // become 6, 4, 5. An entry without an outer keeps the old buy outer at the front instead of
    // dropping it.
    QList<StockPack> packs;
    const int buy = buyPackIndex(*m_item);
    if (cost.pack)
        packs.append(*cost.pack);
    else if (buy >= 0)
        packs.append(m_item->packs[buy].copyWith(std::nullopt, false));
    for (int i = 0; i < m_item->packs.size(); ++i)
        if (i != buy)
            packs.append(m_item->packs[i]);
    // The buy outer stands first: its row id goes with it.
    if (buy > 0 && buy < m_packIds.size())
        m_packIds.move(buy, 0);
    // An outer that did not exist before pushes the others one place along, so it needs an id of
    // its own in front or each row would answer to its neighbour's.
    if (cost.pack && buy < 0)
        m_packIds.prepend(m_nextPackId++);
    const std::optional<double> unitCost = cost.unitCost;
    update(m_item->copyWith({.packs = packs, .typedCost = [unitCost] { return unitCost; }}));
}

// Ids run parallel to the item's packs by position and are handed out when first asked for. With
// ids 0 and 1 and the next one at 2, asking for position 3 adds 2 and 3 and returns 3. An id is
// not used again after its row is removed.
int StockSection::packIdFor(int position)
{
    while (m_packIds.size() <= position)
        m_packIds.append(m_nextPackId++);
    return m_packIds[position];
}

QCoro::Task<void> StockSection::sellOuter(StockPack outer)
{
    const CancellationToken alive = m_tasks.token();
    if (!m_item)
        co_return;
    // A copy, because `m_item` may be edited or the section destroyed during the wait, and the
    // message afterwards still needs the name.
    const StockItem item = *m_item;
    try {
        co_await m_container.read(outerProductServiceProvider).sellOuter(item, outer);
        if (alive)
            say(item.name + QStringLiteral(", ") + outer.name +
                QStringLiteral(" is now a product. Set its price when you are done here."));
    } catch (...) {
        if (alive)
            say(failureAfterLead(QStringLiteral("Couldn't create it: "), std::current_exception()));
    }
}

void StockSection::say(const QString& text)
{
    // Falls back to the section's own window when the app-wide messenger does not show the text.
    if (!appMessengerKey.showSnackBar(text))
        SnackBar::showOn(window(), text);
}

// Drawing --------------------------------------------------------------------------------------------

void StockSection::redraw()
{
    // Reported on each redraw, even when the shape is unchanged and nothing is rebuilt, so the
    // form's summary line keeps up with the item.
    if (m_inputs.onSummary) {
        const StockSectionView shown = view();
        m_inputs.onSummary({shown.summaryText, shown.tracked});
    }
    // Whatever the body is built from and can't update in place belongs in this list. Costs,
    // outers, the location and the warn-at level are left out on purpose: with them in it, each
    // keystroke would replace the box being typed in. Anything else left out needs `m_shape`
    // cleared when it changes.
    QStringList shape{QString::number(m_loaded), m_loadError.value_or(QStringLiteral("-")),
                      m_trackError.value_or(QStringLiteral("-")), QString::number(m_busy), QString::number(tracked()),
                      QString::number(m_inputs.readOnly), QString::number(m_inputs.siteId.has_value()),
                      QString::number(m_inputs.hasSizes), QString::number(m_item.has_value())};
    if (m_item) {
        shape << dbName(m_item->baseUnit) << (m_item->displayUnit ? dbName(*m_item->displayUnit) : QStringLiteral("-"));
    }
    shape << QString::number(m_summary.isLoading()) << QString::number(m_summary.hasError());
    if (const std::optional<StockSummary>* summary = m_summary.valueOrNull(); summary && *summary)
        shape << QString::number((*summary)->onHand) << (*summary)->lastMoveAt.value_or(QString())
              << QString::number((*summary)->vel7.value_or(-1));
    const QString joined = shape.join(QLatin1Char('|'));
    if (joined != m_shape) {
        m_shape = joined;
        // A new body has an empty holder for the outers, so the old key must not match or the
        // holder would stay empty.
        m_outersShape.clear();
        rebuildBody();
    }
    redrawOuters();
    redrawWarnAt();
}

// Does nothing while the body has no outers holder, which is the case when loading, failed or
// untracked. The key is the tax rate plus the ids of the rows, so adding or removing a row or a
// new rate makes the editor again, and typing in a row does not.
void StockSection::redrawOuters()
{
    if (!m_outers || !m_item)
        return;
    // Only the rows shown: an edit of the cost entry above never takes its box away.
    QStringList rows{QString::number(m_container.read(stockMoneyProvider).rate())};
    const int buy = buyPackIndex(*m_item);
    for (int position = 0; position < m_item->packs.size(); ++position)
        if (position != buy)
            rows << QString::number(packIdFor(position));
    const QString joined = rows.join(QLatin1Char('|'));
    if (joined == m_outersShape)
        return;
    m_outersShape = joined;
    m_outersShown->set({joined}, [this](const QString&) { return outersEditor(); });
}

void StockSection::redrawWarnAt()
{
    if (!m_warnAt || !m_item || !m_inputs.siteId)
        return;
    // Another outer, a renamed or resized one or another display unit: a field for the new units.
    const QString units = WarnAtField::unitsKey(*m_item);
    // A changed level leaves the key alone, so the field keeps its focus while it is being edited.
    if (units == m_warnAtUnits)
        return;
    m_warnAtUnits = units;
    const QString siteId = *m_inputs.siteId;
    const StockSiteSettings* here = m_item->settingsFor(siteId);
    m_warnAtShown->set({units}, [&](const QString&) -> QWidget* {
        return new WarnAtField({.item = *m_item,
                                       .value = here ? here->reorderPoint : std::nullopt,
                                       .onChanged =
                                           [this, siteId](std::optional<double> level) {
                                               if (!m_item)
                                                   return;
                                               // Looked up again at each change: the settings found
                                               // when the field was made belong to an item that
                                               // `update()` has since replaced.
                                               const StockSiteSettings* now = m_item->settingsFor(siteId);
                                               update(m_item->withSiteSettings(
                                                   siteId, (now ? *now : StockSiteSettings{})
                                                               .copyWith({.reorderPoint = [level] { return level; }})));
                                           },
                                       .enabled = !m_inputs.readOnly});
    });
}

void StockSection::rebuildBody()
{
    // Each call is a new shape (another list of locations counts), so it gets a new body.
    m_bodyShown->set({QString::number(++m_bodyBuilds)}, [this](const QString&) { return makeBody(); });
}

// The section as the shape reads now; the one before goes once this is in its place.
StockSectionView StockSection::view() const
{
    return stockSectionViewOf({.item = m_item,
                               .loaded = m_loaded,
                               .loadError = m_loadError,
                               .busy = m_busy,
                               .readOnly = m_inputs.readOnly,
                               .siteId = m_inputs.siteId,
                               .hasSizes = m_inputs.hasSizes,
                               .summary = m_summary});
}

QWidget* StockSection::makeBody()
{
    const StockSectionView shown = view();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // These belong to the body being replaced. They are reset before the early returns, so that in
    // the failed, loading and untracked stages the redraw methods find null and stop.
    m_switch = nullptr;
    m_outers = nullptr;
    m_outersShown.reset();
    m_warnAt = nullptr;
    m_warnAtShown.reset();
    if (shown.stage == StockSectionStage::failed) {
        QLabel* failure = stockScreenText(shown.failure, TextRole::bodyMedium, TextTone::danger);
        failure->setObjectName(QStringLiteral("stock-load-error"));
        column->addWidget(failure);
        auto* retry = new QPushButton(QStringLiteral("Try again"));
        retry->setObjectName(QStringLiteral("stock-retry"));
        retry->setProperty("variant", "outlined");
        connect(retry, &QPushButton::clicked, this, [this] { retryLoad(); });
        column->addWidget(retry, 0, Qt::AlignLeft);
        return body;
    }
    if (shown.stage == StockSectionStage::loading) {
        column->addWidget(new ProgressSpinner, 0, Qt::AlignHCenter);
        return body;
    }
    auto* switchRow = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(stockScreenText(QStringLiteral("Track stock"), TextRole::bodyLarge, TextTone::ink));
    texts->addWidget(
        stockScreenText(QStringLiteral("Counts this product on the shelf and takes one off for every sale."),
                        TextRole::bodySmall, TextTone::muted));
    switchRow->addLayout(texts, 1);
    m_switch = new PosSwitch;
    m_switch->setObjectName(QStringLiteral("stock-track-switch"));
    m_switch->setMinimumSize(48, 48);
    m_switch->setChecked(shown.tracked);
    m_switch->setEnabled(shown.switchEnabled);
    connect(m_switch, &PosSwitch::clicked, this, [this](bool on) { toggleTrack(on); });
    switchRow->addWidget(m_switch);
    column->addLayout(switchRow);
    if (m_busy)
        column->addWidget(new ProgressSpinner, 0, Qt::AlignLeft);
    if (m_trackError) {
        auto* error = stockScreenText(*m_trackError, TextRole::bodySmall, TextTone::danger);
        error->setObjectName(QStringLiteral("stock-track-error"));
        column->addWidget(error);
    }
    // What follows reads `m_item` and the shop id without checking them, so it relies on the view
    // being tracked only when both are there, as in `tracked()`.
    if (!shown.tracked)
        return body;
    column->addSpacing(12);
    column->addWidget(unitRow());
    if (m_inputs.hasSizes) {
        auto* note = stockScreenText(
            QStringLiteral(
                "Each size can have its own cost, in Sizes and colours. The cost here is for any size left blank."),
            TextRole::bodySmall, TextTone::muted);
        note->setObjectName(QStringLiteral("stock-cost-per-size-note"));
        column->addSpacing(8);
        column->addWidget(note);
    }
    column->addSpacing(12);
    column->addWidget(costField());
    column->addSpacing(12);
    m_outers = new QWidget;
    auto* outers = new QVBoxLayout(m_outers);
    outers->setContentsMargins(0, 0, 0, 0);
    m_outersShown = std::make_unique<KeyedWidgets<QWidget>>(outers);
    column->addWidget(m_outers);
    column->addSpacing(12);
    const QString siteId = *m_inputs.siteId;
    const StockSiteSettings* here = m_item->settingsFor(siteId);
    // The options are a copy of the names as they are now; a later change to the list arrives as a
    // new body.
    auto* location = new PickOrAddField(
        {.label = QStringLiteral("Storage location"),
         .options = m_locations,
         .value = here ? here->location : std::nullopt,
         .onChanged =
             [this, siteId](std::optional<QString> name) {
                 if (!m_item)
                     return;
                 const StockSiteSettings* now = m_item->settingsFor(siteId);
                 update(m_item->withSiteSettings(siteId, (now ? *now : StockSiteSettings{}).copyWith({.location = [name] {
                     return name;
                 }})));
             },
         .addDialogTitle = QStringLiteral("New storage location"),
         .enabled = !m_inputs.readOnly,
         .key = QStringLiteral("stock-location-field")});
    column->addWidget(location);
    // With sizes there is no holder, so `m_warnAt` stays null and `redrawWarnAt()` returns at
    // once.
    if (!m_inputs.hasSizes) {
        column->addSpacing(12);
        m_warnAt = new QWidget;
        auto* warnAt = new QVBoxLayout(m_warnAt);
        warnAt->setContentsMargins(0, 0, 0, 0);
        m_warnAtShown = std::make_unique<KeyedWidgets<QWidget>>(warnAt);
        // The units may be the same as in the last body, but this holder is empty, so the key is
        // cleared to have the field made. The call that `redraw()` makes afterwards then finds
        // matching units and leaves it.
        m_warnAtUnits.clear();
        column->addWidget(m_warnAt);
        redrawWarnAt();
    }
    column->addSpacing(16);
    column->addWidget(statsRow(shown));
    return body;
}

QWidget* StockSection::unitRow()
{
    auto* row = new QWidget;
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(12);

    auto* counted = new QVBoxLayout;
    counted->addWidget(stockScreenText(QStringLiteral("Counted in"), TextRole::bodySmall, TextTone::muted));
    QComboBox* base = countedInPicker(QStringLiteral("stock-base-unit"), m_item->baseUnit,
                                      [this](BaseUnit unit) { setBaseUnit(unit); });
    base->setEnabled(baseUnitUnlocked());
    counted->addWidget(base);
    auto* note =
        stockScreenText(QStringLiteral("Grams for anything weighed, millilitres for poured, each for whole things. "
                                       "Everything below is measured in this, so changing it clears the cost and "
                                       "outer sizes."),
                        TextRole::bodySmall, TextTone::muted);
    counted->addWidget(note);
    columns->addLayout(counted, 1);

    auto* shown = new QVBoxLayout;
    shown->addWidget(stockScreenText(QStringLiteral("Show as"), TextRole::bodySmall, TextTone::muted));
    QComboBox* display = shownAsPicker(QStringLiteral("stock-display-unit"), m_item->baseUnit, m_item->displayUnit,
                                       [this](std::optional<DisplayUnit> unit) { setDisplayUnit(unit); });
    display->setEnabled(!m_inputs.readOnly);
    shown->addWidget(display);
    shown->addStretch(1);
    columns->addLayout(shown, 1);
    return row;
}

QWidget* StockSection::costField()
{
    // The field starts from the item as it is now. Later costs flow out through `handlePackCost()`
    // and do not remake it, while another base unit changes the shape and brings a new field.
    const StockItem item = *m_item;
    const StockMoney money = m_container.read(stockMoneyProvider).forItem(item.taxRate);
    const bool readOnly = m_inputs.readOnly;
    auto* gate = new CostGate(m_container, [this, item, money, readOnly](bool allowed) -> QWidget* {
        auto* field = new PackCostField({.baseUnit = item.baseUnit,
                                         .money = money,
                                         .onChanged = [this](const PackCost& cost) { handlePackCost(cost); },
                                         .pack = item.buyPack(),
                                         .unitCost = item.typedCost,
                                         .enabled = allowed && !readOnly});
        field->setObjectName(QStringLiteral("pack-cost-") + dbName(item.baseUnit));
        return field;
    });
    return gate;
}

QWidget* StockSection::outersEditor()
{
    auto* editor = new QWidget;
    auto* column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(stockScreenText(QStringLiteral("Other outers"), TextRole::titleMedium, TextTone::ink));
    const StockMoney money = m_container.read(stockMoneyProvider).forItem(m_item->taxRate);
    const int buy = buyPackIndex(*m_item);
    for (int position = 0; position < m_item->packs.size(); ++position) {
        // The buy outer is edited in the cost field above, so it gets no row here.
        if (position == buy)
            continue;
        const int rowId = packIdFor(position);
        const StockPack pack = m_item->packs[position];
        const bool readOnly = m_inputs.readOnly;
        auto* gate = new CostGate(m_container, [this, pack, money, readOnly, rowId](bool allowed) -> QWidget* {
            auto* row = new PackRowField(
                {.pack = pack,
                 .baseUnit = m_item->baseUnit,
                 .money = money,
                 .onChanged =
                     [this, rowId](const StockPack& changed) {
                         // Rows know their id and not their position, since positions shift. With
                         // ids 0, 1, 2, removing row 1 leaves 0, 2, and row 2 now finds its pack
                         // at position 1. An id that is gone gives -1 and the change is dropped.
                         const int at = static_cast<int>(m_packIds.indexOf(rowId));
                         if (!m_item || at < 0 || at >= m_item->packs.size())
                             return;
                         QList<StockPack> packs = m_item->packs;
                         packs[at] = changed;
                         // The ids stay the same, so the rows are kept unless the edit alters
                         // which outer counts as the buy one.
                         update(m_item->copyWith({.packs = packs}));
                     },
                 .onRemove =
                     [this, rowId] {
                         const int at = static_cast<int>(m_packIds.indexOf(rowId));
                         if (!m_item || at < 0 || at >= m_item->packs.size())
                             return;
                         // The id goes before the update, because the update redraws at once and
                         // builds the rows' key from the ids.
                         m_packIds.removeAt(at);
                         QList<StockPack> packs = m_item->packs;
                         packs.removeAt(at);
                         update(m_item->copyWith({.packs = packs}));
                     },
                 .editable = allowed,
                 .readOnly = readOnly,
                 .onSell =
                     [this, rowId] {
                         const int at = static_cast<int>(m_packIds.indexOf(rowId));
                         if (m_item && at >= 0 && at < m_item->packs.size())
                             m_tasks.start(sellOuter(m_item->packs[at]));
                     }});
            return row;
        });
        gate->setObjectName(QStringLiteral("pack-") + QString::number(rowId));
        column->addWidget(gate);
    }
    if (!m_inputs.readOnly) {
        auto* add = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("Add outer"));
        add->setObjectName(QStringLiteral("stock-add-pack"));
        add->setProperty("variant", "text");
        connect(add, &QPushButton::clicked, this, [this] {
            if (!m_item)
                return;
            QList<StockPack> packs = m_item->packs;
            // The blank outer gets its id during the redraw that follows; the longer key then
            // makes the editor again with a row for it.
            packs.append(StockPack{});
            update(m_item->copyWith({.packs = packs}));
        });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    return editor;
}

QWidget* StockSection::statsRow(const StockSectionView& view)
{
    auto* row = new QWidget;
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(12);
    // Until there is a count to show, the view can ask for the opening entry in place of the
    // figure on hand.
    columns->addWidget(view.onHand == OnHandShows::opening
                           ? openingField()
                           : statBlock(QStringLiteral("On hand"), view.onHandText, view.onHandHint,
                                       QStringLiteral("stock-on-hand")),
                       1);
    columns->addWidget(statBlock(QStringLiteral("Days left"), view.daysLeft, std::nullopt,
                                 QStringLiteral("stock-days-left")),
                       1);
    return row;
}

QWidget* StockSection::openingField()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(stockScreenText(QStringLiteral("What you have now"), TextRole::bodySmall, TextTone::muted));
    auto* line = new QHBoxLayout;
    // Starts from the kept text, so an opening count typed earlier is still there after the body
    // has been rebuilt.
    auto* box = new QLineEdit(m_openingText);
    box->setObjectName(QStringLiteral("stock-opening-qty"));
    box->setValidator(decimalInput(3, box));
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    line->addWidget(box, 1);
    // The same unit that `displayFactor()` converts from, so the label tells what the typed number
    // means.
    const QString unit = m_item->displayUnit ? label(*m_item->displayUnit) : label(m_item->baseUnit);
    line->addWidget(stockScreenText(unit, TextRole::bodyMedium, TextTone::muted));
    column->addLayout(line);
    column->addWidget(stockScreenText(QStringLiteral("Counted when you save. Leave blank to start at zero."),
                                      TextRole::bodySmall, TextTone::muted));
    // `textEdited` fires for the user's typing only, so filling the box on a rebuild reports
    // nothing. The count is passed on in base units: 2.5 with a factor of 1000 gives 2500. Text
    // that is not a number gives an empty count.
    connect(box, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_openingText = text;
        const std::optional<double> typed = parseDecimal(text);
        if (m_inputs.onOpeningQty)
            m_inputs.onOpeningQty(typed ? std::optional<double>(*typed * displayFactor()) : std::nullopt);
    });
    return block;
}

// Lets the product form create the section knowing only its base class. It has no parent yet, so
// the caller has to give it one or delete it.
StockSectionBody* makeStockSection(ProviderContainer& container, StockSectionInputs inputs)
{
    return new StockSection(container, std::move(inputs));
}

}  // namespace brelvo

#pragma once

// The stock item sheet's working copy and every action behind its buttons: the edits typed, the
// item they save as (or why not), the save itself, making a product of an outer and leaving with
// unsaved edits. Widget-free: the sheet renders `view()` and answers through
// `StockDetailScreenPort`. The sheet owns the controller; after `alive` is cancelled (the sheet
// went) nothing of it is touched.

#include "base/async/cancellation_token.h"
#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/tax_providers.h"
#include "exceptions/duplicate_barcode.h"
#include "features/inventory/data/stock_items_cached_repository.h"
#include "features/inventory/services/costing/outer_product_service.h"
#include "features/inventory/services/stock/stock_detail_view.h"
#include "features/inventory/services/stock/stock_providers.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <variant>

namespace brelvo {

enum class StockDetailRefusal { warning, danger };

// What the controller asks of the sheet it serves.
class StockDetailScreenPort {
public:
    virtual ~StockDetailScreenPort() = default;
    virtual void savingChanged() = 0;
    // Something staff can put right before saving again.
    virtual void refuse(const QString& sentence, StockDetailRefusal tone) = 0;
    virtual void showSaveFailure(std::exception_ptr failure) = 0;
    // Whether to leave with the edits unsaved.
    virtual QCoro::Task<bool> askDiscard(const QString& itemName) = 0;
    virtual void leave(std::optional<StockDetailResult> result) = 0;
};

// The item as the sheet saves it, or the sentence that says why it cannot yet.
inline std::variant<StockItem, QString> stockItemToSave(const StockDetailInputs& opened, const StockDetailDraft& draft)
{
    const auto blankOuter = [](const StockPack& pack) {
        return pack.name.trimmed().isEmpty() && pack.qtyBase <= 0 && !pack.lastCost
               && pack.barcode.value_or(QString()).trimmed().isEmpty();
    };
    // The former buy pack, kept as an ordinary outer, answers to the same rules as the rows.
    QList<StockPack> candidates = draft.otherPacks;
    if (!draft.costPack && draft.buyPackAtOpen)
        candidates.append(draft.buyPackAtOpen->copyWith(std::nullopt, false));
    QList<StockPack> packs;
    for (const StockPack& pack : std::as_const(candidates)) {
        if (blankOuter(pack))
            continue;
        if (pack.qtyBase <= 0) {
            const QString name = pack.name.trimmed();
            return name.isEmpty()
                       ? QStringLiteral("One of the outers has no amount in it. Say how much it holds, or remove it.")
                       : QStringLiteral("Say how much \"") + name + QStringLiteral("\" holds, or remove it.");
        }
        packs.append(pack);
    }
    if (draft.costPack)
        packs.append(*draft.costPack);
    const StockItem& given = opened.item;
    const bool soldAsItComes = selfProductOf(given, opened.products).has_value();
    const bool ownedName = soldAsItComes || sizeProductOf(given, opened.products);
    StockItem item = draft.item;
    if (soldAsItComes) {
        item.baseUnit = given.baseUnit;
        item.displayUnit = given.displayUnit;
    }
    item.name = ownedName ? given.name : draft.item.name.trimmed();
    item.packs = packs;
    StockSiteSettings settings = item.siteSettings.value(opened.siteId);
    settings.track = true;
    settings.archived = false;
    settings.location = draft.location;
    settings.reorderPoint = draft.warnAt;
    settings.batches = draft.batches;
    item.siteSettings.insert(opened.siteId, settings);
    item.supplierItems.clear();
    for (const SupplierItem& entry : draft.supplierItems) {
        const QString code = draft.skuTexts.value(entry.supplierId).trimmed();
        item.supplierItems.append(SupplierItem{.supplierId = entry.supplierId,
                                               .supplierSku = code.isEmpty() ? std::nullopt : std::optional(code),
                                               .packName = entry.packName});
    }
    item.category = draft.category;
    item.typedCost = draft.unitCost;
    item.shelfLifeDays.reset();
    if (draft.shelfLifeOpen) {
        bool whole = false;
        const int days = draft.shelfLifeText.trimmed().toInt(&whole);
        if (whole && days >= 1)
            item.shelfLifeDays = days;
    } else {
        item.shelfLifeDays = given.shelfLifeDays;
    }
    return item;
}

class StockDetailController {
public:
    StockDetailController(ProviderContainer& container, StockDetailInputs inputs, StockDetailScreenPort& screen)
        : m_container(container), m_inputs(std::move(inputs)), m_draft(StockDetailDraft::of(m_inputs)), m_screen(screen)
    {
    }

    const StockDetailInputs& inputs() const { return m_inputs; }
    const StockDetailDraft& draft() const { return m_draft; }
    const StockDetailReads& reads() const { return m_reads; }
    bool edited() const { return m_edited; }
    bool saving() const { return m_saving; }
    // The money of the item's costs, at its tax rate.
    StockMoney money() const { return m_container.read(stockMoneyProvider).forItem(m_draft.item.taxRate); }

    StockDetailView view() const
    {
        const Clock& clock = m_container.read(clockProvider);
        return stockDetailViewOf(m_inputs, m_draft, m_reads,
                                 {.money = m_container.read(stockMoneyProvider),
                                  .zone = clock.timeZone(),
                                  .today = clock.now().date()});
    }

    // What has been read since the sheet opened.
    void setSuppliers(QList<Supplier> suppliers) { m_reads.suppliers = std::move(suppliers); }
    void setAcrossSites(std::optional<QHash<QString, double>> held) { m_reads.acrossSites = std::move(held); }

    void setName(const QString& text)
    {
        edit([&] { m_draft.item.name = text; });
    }
    void setCategory(std::optional<QString> value)
    {
        edit([&] { m_draft.category = std::move(value); });
    }
    void setLocation(std::optional<QString> value)
    {
        edit([&] { m_draft.location = std::move(value); });
    }
    void setWarnAt(std::optional<double> level)
    {
        edit([&] { m_draft.warnAt = level; });
    }
    void setCost(std::optional<StockPack> pack, std::optional<double> unitCost)
    {
        edit([&] {
            m_draft.costPack = std::move(pack);
            m_draft.unitCost = unitCost;
        });
    }
    void openShelfLife() { m_draft.shelfLifeOpen = true; }
    void setShelfLifeText(const QString& text)
    {
        edit([&] { m_draft.shelfLifeText = text; });
    }
    void setSku(const QString& supplierId, const QString& text)
    {
        edit([&] { m_draft.skuTexts.insert(supplierId, text); });
    }

    // Another unit clears the warn-at level and the cost, which were typed in the former one; not
    // an edit until something is typed in the new unit. True when there are outers whose sizes
    // may need saying again.
    bool setCountedIn(BaseUnit unit)
    {
        if (unit == m_draft.item.baseUnit)
            return false;
        const bool hasOuters = !m_draft.otherPacks.isEmpty() || m_draft.buyPackAtOpen;
        m_draft.item = m_draft.item.countedIn(unit);
        const StockSiteSettings* here = m_draft.item.settingsFor(m_inputs.siteId);
        m_draft.warnAt = here ? here->reorderPoint : std::nullopt;
        m_draft.costStartPack.reset();
        m_draft.costStartUnit.reset();
        m_draft.costPack.reset();
        m_draft.unitCost.reset();
        return hasOuters;
    }
    void setShownAs(std::optional<DisplayUnit> unit) { m_draft.item.displayUnit = unit; }
    // The sizes were typed in the former unit: kept, a 25 kg bag of 25000 g would hold 25000 each.
    void clearOuterSizes()
    {
        for (StockPack& pack : m_draft.otherPacks)
            pack.qtyBase = 0;
        if (m_draft.buyPackAtOpen)
            m_draft.buyPackAtOpen->qtyBase = 0;
        ++m_draft.packsCleared;
    }

    void addOuter()
    {
        edit([&] {
            m_draft.otherPacks.append(StockPack{});
            m_draft.packIds.append(m_draft.nextPackId++);
        });
    }
    // The outer of row `id`, as its row now says.
    void setOuter(int id, const StockPack& pack)
    {
        const int at = int(m_draft.packIds.indexOf(id));
        if (at >= 0)
            edit([&] { m_draft.otherPacks[at] = pack; });
    }
    void removeOuter(int index)
    {
        if (index < 0 || index >= m_draft.otherPacks.size())
            return;
        edit([&] {
            m_draft.otherPacks.removeAt(index);
            m_draft.packIds.removeAt(index);
        });
    }
    std::optional<StockPack> outerOfRow(int id) const
    {
        const int at = int(m_draft.packIds.indexOf(id));
        return at >= 0 ? std::optional(m_draft.otherPacks[at]) : std::nullopt;
    }

    // A batch saved in its dialog is added, or replaces the one of its id.
    void putBatch(const StockBatch& saved, bool adding)
    {
        edit([&] {
            if (adding) {
                m_draft.batches.append(saved);
                return;
            }
            for (StockBatch& held : m_draft.batches)
                if (held.id == saved.id)
                    held = saved;
        });
    }
    void removeBatch(const QString& id)
    {
        edit([&] { m_draft.batches.removeIf([&id](const StockBatch& batch) { return batch.id == id; }); });
    }
    std::optional<StockBatch> batch(const QString& id) const
    {
        for (const StockBatch& held : m_draft.batches)
            if (held.id == id)
                return held;
        return std::nullopt;
    }

    void addSupplier(const QString& supplierId)
    {
        edit([&] {
            m_draft.supplierItems.append(SupplierItem{.supplierId = supplierId});
            m_draft.skuTexts.insert(supplierId, QString());
        });
    }
    void removeSupplier(const QString& supplierId)
    {
        edit([&] {
            m_draft.supplierItems.removeIf([&](const SupplierItem& entry) { return entry.supplierId == supplierId; });
            m_draft.skuTexts.remove(supplierId);
        });
    }

    // Checks and stores the working copy; true when stored.
    QCoro::Task<bool> persist(CancellationToken alive)
    {
        ProviderContainer& container = m_container;
        std::variant<StockItem, QString> toSave = stockItemToSave(m_inputs, m_draft);
        if (const QString* refusal = std::get_if<QString>(&toSave)) {
            m_screen.refuse(*refusal, StockDetailRefusal::warning);
            co_return false;
        }
        const StockItem item = std::get<StockItem>(std::move(toSave));
        setSaving(true);
        try {
            QCoro::Task<void> saving = container.read(stockItemsCachedRepositoryProvider).save(item);
            co_await saving;
        } catch (const DuplicateBarcode& clash) {
            if (alive) {
                setSaving(false);
                m_screen.refuse(clash.userMessage(), StockDetailRefusal::danger);
            }
            co_return false;
        } catch (...) {
            if (alive)
                setSaving(false);
            throw;
        }
        container.read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
        if (!alive)
            co_return false;
        m_edited = false;
        m_draft.item = item;
        setSaving(false);
        co_return true;
    }

    // Saves, then leaves when saved; a failure is shown and the sheet stays.
    QCoro::Task<void> save(CancellationToken alive)
    {
        bool saved = false;
        try {
            QCoro::Task<bool> saving = persist(alive);
            saved = co_await saving;
        } catch (...) {
            if (alive)
                m_screen.showSaveFailure(std::current_exception());
            co_return;
        }
        if (alive && saved)
            finish(std::nullopt);
    }

    // Saves the edits first, then makes or finds the product that sells `outer` and leaves for it.
    QCoro::Task<void> sellOuter(StockPack outer, CancellationToken alive)
    {
        if (m_edited) {
            QCoro::Task<bool> saving = persist(alive);
            const bool saved = co_await saving;
            if (!alive || !saved)
                co_return;
        }
        QCoro::Task<QString> selling = m_container.read(outerProductServiceProvider).sellOuter(m_draft.item, outer);
        const QString productId = co_await selling;
        if (alive)
            finish(StockDetailResult{StockDetailAction::product, productId});
    }

    // Asks first when there are unsaved edits.
    QCoro::Task<void> leave(std::optional<StockDetailResult> result, CancellationToken alive)
    {
        if (m_edited) {
            QCoro::Task<bool> asking = m_screen.askDiscard(m_draft.item.name);
            const bool go = co_await asking;
            if (!alive || !go)
                co_return;
            m_edited = false;
        }
        finish(std::move(result));
    }

private:
    template <typename Change>
    void edit(Change change)
    {
        m_edited = true;
        change();
    }
    void setSaving(bool saving)
    {
        m_saving = saving;
        m_screen.savingChanged();
    }
    // The sheet leaves once, whatever asked for it first.
    void finish(std::optional<StockDetailResult> result)
    {
        if (m_left)
            return;
        m_left = true;
        m_screen.leave(std::move(result));
    }

    ProviderContainer& m_container;
    StockDetailInputs m_inputs;
    StockDetailDraft m_draft;
    StockDetailReads m_reads;
    StockDetailScreenPort& m_screen;
    bool m_saving = false;
    bool m_edited = false;
    bool m_left = false;
};

}  // namespace brelvo

#pragma once

// Every action of the product form's "Sizes and colours": what typed values, a new, removed,
// renamed or saved list, a sold tick or a row's field do to the lists and rows, which go to the
// form at once; the barcodes made for the rows without one, a scanned barcode, and a list saved
// for next time through the site service. Widget-free: the section renders `view()` and answers
// through `VariantsSectionPort`. The section owns the controller; after `alive` is cancelled
// (the section went) nothing of it is touched.

#include "base/async/cancellation_token.h"
#include "base/di/provider_container.h"
#include "core/connectivity/failure_after_lead.h"
#include "features/products/services/product_form_hooks.h"
#include "features/products/services/variants_section_view.h"
#include "features/settings/model/size_list.h"
#include "features/settings/services/site_service.h"

#include <QHash>
#include <QSet>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

namespace brelvo {

// What the controller asks of the section it serves.
class VariantsSectionPort {
public:
    virtual ~VariantsSectionPort() = default;
    virtual void redraw() = 0;
    virtual void say(const QString& text) = 0;
    // A barcode made or scanned into a row's box.
    virtual void showBarcode(const QString& rowId, const QString& code) = 0;
    // The name to save a list under; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> askListName(const QString& initial) = 0;
    virtual QCoro::Task<std::optional<QString>> scanBarcode() = 0;
};

// What one add box holds: its list's position and its text.
using TypedBox = std::pair<int, QString>;

class VariantsSectionController {
public:
    VariantsSectionController(ProviderContainer& container, VariantsSectionInputs inputs, VariantsSectionPort& section)
        : m_container(container), m_inputs(std::move(inputs)), m_section(section)
    {
    }

    const VariantsSectionInputs& inputs() const { return m_inputs; }
    bool busy() const { return m_busy; }
    VariantsSectionView view() const { return variantsSectionViewOf(m_inputs); }

    // The form's state again after a change: what was last reported is forgotten. True when the
    // section shows something else now.
    bool setInputs(VariantsSectionInputs inputs)
    {
        const bool same = inputs.dims == m_inputs.dims && inputs.rows == m_inputs.rows
                          && inputs.options == m_inputs.options && inputs.readOnly == m_inputs.readOnly;
        m_inputs = std::move(inputs);
        m_pending.reset();
        return !same;
    }

    // The lists and rows as last reported to the form, else as it gave them.
    QList<VariantDim> currentDims() const { return m_pending ? m_pending->first : m_inputs.dims; }
    QList<ProductVariant> currentRows() const { return m_pending ? m_pending->second : m_inputs.rows; }

    // Moves what is typed in the add boxes into their lists; `keepLast` keeps the text after the
    // last comma in its box. Gives the boxes whose text changes, with their new text; refused for
    // the limit, none, and every box keeps what was typed.
    std::optional<QList<TypedBox>> commitTyped(const QList<TypedBox>& boxes, bool keepLast)
    {
        QList<VariantDim> dims = currentDims();
        QList<VariantEditing::AddedValue> added;
        QList<TypedBox> changed;
        for (const auto& [position, text] : boxes) {
            if (position < 0 || position >= dims.size())
                continue;
            const VariantEditing::TypedValues typed =
                VariantEditing::typedValues(text, keepLast, dims[position].values);
            if (!typed.boxChanged)
                continue;
            changed.append({position, typed.boxText});
            for (const QString& value : typed.taken) {
                dims[position].values.append(value);
                added.append({position, value});
            }
        }
        if (!added.isEmpty() && !setDims(dims, added))
            return std::nullopt;
        return changed;
    }

    void addList()
    {
        QList<VariantDim> dims = currentDims();
        if (dims.size() >= VariantEditing::kMaxLists)
            return;
        dims.append(VariantDim{VariantEditing::nextListName(dims), {}});
        setDims(dims);
    }
    void removeList(int position)
    {
        QList<VariantDim> dims = currentDims();
        if (position < 0 || position >= dims.size())
            return;
        dims.removeAt(position);
        setDims(dims);
    }
    void removeValue(int position, const QString& value)
    {
        QList<VariantDim> dims = currentDims();
        if (position < 0 || position >= dims.size())
            return;
        dims[position].values.removeAll(value);
        setDims(dims);
    }
    void renameList(int position, const QString& text)
    {
        QList<VariantDim> dims = currentDims();
        if (position < 0 || position >= dims.size())
            return;
        dims[position].name = text;
        send(dims, currentRows());
    }
    // A saved list's values, under the list's own name unless it has none.
    void useSaved(int position, const SizeList& list)
    {
        QList<VariantDim> dims = currentDims();
        if (position < 0 || position >= dims.size())
            return;
        const QString own = dims[position].name;
        dims[position] = VariantDim{own.trimmed().isEmpty() ? list.name : own, list.values};
        setDims(dims);
    }
    void stopUsing()
    {
        QList<ProductVariant> rows = currentRows();
        for (ProductVariant& row : rows)
            row = row.copyWith({.active = false});
        send(currentDims(), rows);
    }
    // The row of `rowId` as `change` makes it from what it is now.
    void changeRow(const QString& rowId, const std::function<ProductVariant(const ProductVariant&)>& change)
    {
        QList<ProductVariant> rows = currentRows();
        bool found = false;
        for (ProductVariant& row : rows)
            if (row.id == rowId) {
                row = change(row);
                found = true;
            }
        if (found)
            send(currentDims(), rows);
    }

    // A barcode for every sold row without one, none of them the same as another's.
    QCoro::Task<void> makeBarcodes(CancellationToken alive)
    {
        m_busy = true;
        m_section.redraw();
        QHash<QString, QString> made;
        try {
            QSet<QString> taken;
            for (const ProductVariant& row : currentRows())
                if (!variantHasNoBarcode(row))
                    taken.insert(*row.barcode);
            const MakeFreeBarcode make = m_container.read(makeFreeBarcodeProvider);
            for (const ProductVariant& row : currentRows()) {
                if (!row.active || !variantHasNoBarcode(row))
                    continue;
                // One after another: each code joins the taken ones before the next is asked for.
                const QString code = co_await make(taken);
                if (!alive)
                    co_return;
                taken.insert(code);
                made.insert(row.id, code);
            }
        } catch (...) {
            if (alive) {
                m_section.say(failureAfterLead(QStringLiteral("Could not make barcodes: "), std::current_exception()));
                m_busy = false;
                m_section.redraw();
            }
            co_return;
        }
        if (!alive)
            co_return;
        QList<ProductVariant> rows = currentRows();
        for (ProductVariant& row : rows) {
            const auto code = made.constFind(row.id);
            if (code == made.constEnd())
                continue;
            m_section.showBarcode(row.id, *code);
            row = row.copyWith({.barcode = [value = *code] { return std::optional<QString>(value); }});
        }
        m_busy = false;
        send(currentDims(), rows);
        m_section.redraw();
    }

    QCoro::Task<void> scanInto(QString rowId, CancellationToken alive)
    {
        QCoro::Task<std::optional<QString>> scanning = m_section.scanBarcode();
        const std::optional<QString> code = co_await scanning;
        if (!alive || !code)
            co_return;
        m_section.showBarcode(rowId, *code);
        changeRow(rowId, [&code](const ProductVariant& row) {
            return row.copyWith({.barcode = [value = *code] { return std::optional<QString>(value); }});
        });
    }

    // Keeps the list at `position` among the site's saved lists, under the name asked for.
    QCoro::Task<void> saveAsList(int position, CancellationToken alive)
    {
        const QList<VariantDim> dims = currentDims();
        if (position < 0 || position >= dims.size())
            co_return;
        const VariantDim list = dims[position];
        QCoro::Task<std::optional<QString>> asking = m_section.askListName(list.name);
        const std::optional<QString> name = co_await asking;
        if (!alive || !name || name->trimmed().isEmpty())
            co_return;
        const QString trimmed = name->trimmed();
        QCoro::Task<void> saving =
            m_container.read(siteServiceProvider).updateSizeLists([trimmed, list](const QList<SizeList>& lists) {
                QList<SizeList> next = lists;
                next.append(SizeList{trimmed, list.values});
                return next;
            });
        co_await saving;
        if (alive)
            m_section.say(QStringLiteral("Saved \"") + trimmed + QStringLiteral("\" to pick next time."));
    }

private:
    void send(const QList<VariantDim>& dims, const QList<ProductVariant>& rows)
    {
        m_pending = std::make_pair(dims, rows);
        if (m_inputs.onChanged)
            m_inputs.onChanged(dims, rows);
    }
    bool setDims(const QList<VariantDim>& dims, const QList<VariantEditing::AddedValue>& added = {})
    {
        const std::optional<QList<ProductVariant>> rows =
            VariantEditing::rowsFor(dims, currentRows(), m_inputs.storedIds, added);
        if (!rows) {
            m_section.say(VariantEditing::kLimitMessage);
            return false;
        }
        send(dims, *rows);
        return true;
    }

    ProviderContainer& m_container;
    VariantsSectionInputs m_inputs;
    VariantsSectionPort& m_section;
    std::optional<std::pair<QList<VariantDim>, QList<ProductVariant>>> m_pending;
    bool m_busy = false;
};

}  // namespace brelvo

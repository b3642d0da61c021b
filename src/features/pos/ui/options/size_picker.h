#pragma once

// A product's size chosen one dimension at a time: one option button per dimension, each
// offering only the values that still lead to a size on sale.

#include "base/di/provider_container.h"
#include "common_widgets/keyed_widgets.h"
#include "features/inventory/model/stock_summary.h"
#include "features/products/model/product.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace brelvo {

struct SizePickerInputs {
    Product product;
    std::optional<QString> variantId;   // the size chosen now
    // After every pick: the size the picks make up, or none while one is missing.
    std::function<void(const std::optional<ProductVariant>&)> onChanged;
    // On-hand stock by stock item id; a size's stock is found under the size's id. None: no
    // counts are shown.
    std::optional<QHash<QString, double>> stockByItem;
    bool readOnly = false;
};

class SizePicker : public QWidget {
    Q_OBJECT
public:
    SizePicker(ProviderContainer& container, SizePickerInputs inputs, QWidget* parent = nullptr);

    // New inputs keep the picks made so far; only the first ones start from `variantId`.
    void setInputs(SizePickerInputs inputs);

    // One entry per dimension: the chosen value, or none.
    const QList<std::optional<QString>>& picked() const { return m_picked; }
    // Dimension `index` as the option group its button shows: only the values that fit the
    // other picks, each labelled with its stock when counts are given.
    ProductOption group(int index) const;
    // Picks a value of dimension `index` as its button reports it ("size-<i>:<value>"), or
    // clears it when `newValue` is none.
    void pick(int index, const std::optional<QString>& newValue);

    // The counts the picker shows for `product`: the site's on-hand stock by item id when the
    // product is its own stock item, else none.
    static std::optional<QHash<QString, double>> stockByItemFor(const Product& product,
                                                                const QList<StockSummary>& summaries);

private:
    QList<ProductVariant> sold() const;
    QList<ProductVariant> matching(int index) const;
    std::optional<ProductVariant> pickedSize() const;
    void redraw();

    ProviderContainer& m_container;
    SizePickerInputs m_inputs;
    QList<std::optional<QString>> m_picked;
    std::optional<KeyedWidgets<QWidget>> m_buttons;  // one per dimension
};

}  // namespace brelvo

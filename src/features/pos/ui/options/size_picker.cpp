/*
 * Turns a product's variant dimensions into one ModButton per dimension and holds the picked
 * values in m_picked, one optional entry per dimension. A change on a button goes to pick(), which
 * updates the entry, redraws and then reports the size the picks make up. redraw() asks group()
 * what each dimension offers, and group() builds on matching(), so one pick can narrow the other
 * buttons. These lists are worked out afresh from m_inputs and m_picked on each call, so both must
 * be up to date before redraw() runs.
 */
#include "features/pos/ui/options/size_picker.h"

#include "common_widgets/flow_layout.h"
#include "features/inventory/services/costing/recipe_resolver.h"
#include "features/pos/ui/options/mod_button.h"

namespace brelvo {

namespace {

// The index holds no colon, so the first colon ends the prefix even when the value has one itself:
// index 1 and value "2:1" give "size-1:2:1".
QString sizeValueId(int index, const QString& value)
{
    return QStringLiteral("size-%1:%2").arg(index).arg(value);
}

// Fifteen significant digits drop trailing zeros and hide binary rounding: 12.0 shows as "12", and
// 0.1 + 0.2 as "0.3".
QString countText(double sum)
{
    return QString::number(sum, 'g', 15);
}

}  // namespace

SizePicker::SizePicker(ProviderContainer& container, SizePickerInputs inputs, QWidget* parent)
    : QWidget(parent), m_container(container), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("size-picker"));
    // redraw() builds m_buttons on layout(), so the layout has to be in place before the first
    // redraw().
    new FlowLayout(0, 0, this);
    const QList<VariantDim>& dims = m_inputs.product.variantDims;
    const ProductVariant* start = nullptr;
    if (m_inputs.variantId)
        for (const ProductVariant& size : m_inputs.product.variants)
            if (size.id == *m_inputs.variantId) {
                start = &size;
                break;
            }
    // Makes an entry for every dimension even without a starting size. A size with fewer values
    // than there are dimensions leaves the rest unpicked.
    for (qsizetype i = 0; i < dims.size(); ++i)
        m_picked.push_back(start && i < start->values.size() ? std::optional<QString>(start->values[i]) : std::nullopt);
    redraw();
}

void SizePicker::setInputs(SizePickerInputs inputs)
{
    m_inputs = std::move(inputs);
    // Picks are kept by position, with surplus ones dropped and new dimensions unpicked. The
    // length must equal the number of dimensions, because redraw() calls group() for each entry
    // and group() indexes variantDims with it.
    m_picked.resize(m_inputs.product.variantDims.size());
    redraw();
}

std::optional<QHash<QString, double>> SizePicker::stockByItemFor(const Product& product,
                                                                 const QList<StockSummary>& summaries)
{
    // None differs from an empty map here: with an empty map group() would label every value
    // "(0)".
    if (!RecipeResolver::isSelfLine(product))
        return std::nullopt;
    QHash<QString, double> onHand;
    for (const StockSummary& summary : summaries)
        onHand.insert(summary.itemId, summary.onHand);
    return onHand;
}

QList<ProductVariant> SizePicker::sold() const
{
    QList<ProductVariant> result;
    for (const ProductVariant& size : m_inputs.product.variants)
        if (size.active)
            result.push_back(size);
    return result;
}

// Skips the pick of `index` itself, so a button still offers the alternatives to its own value.
// With L and Red picked, index 0 checks only Red and finds both S/Red and L/Red.
QList<ProductVariant> SizePicker::matching(int index) const
{
    QList<ProductVariant> result;
    for (const ProductVariant& size : sold()) {
        bool fits = true;
        for (qsizetype j = 0; j < m_picked.size() && fits; ++j) {
            if (j == index || !m_picked[j])
                continue;
            fits = j < size.values.size() && size.values[j] == *m_picked[j];
        }
        if (fits)
            result.push_back(size);
    }
    return result;
}

ProductOption SizePicker::group(int index) const
{
    const VariantDim& dim = m_inputs.product.variantDims[index];
    ProductOption group;
    group.id = QStringLiteral("size-%1").arg(index);
    group.name = dim.name;
    const QList<ProductVariant> fitting = matching(index);
    for (const QString& value : dim.values) {
        QList<ProductVariant> withValue;
        for (const ProductVariant& size : fitting)
            if (index < size.values.size() && size.values[index] == value)
                withValue.push_back(size);
        if (withValue.isEmpty())
            continue;
        ProductOption choice;
        choice.id = sizeValueId(index, value);
        choice.name = value;
        // Several sizes can share a value while other dimensions are unpicked, so their stock is
        // added up: L/Red with 3 and L/Blue with 4 show "L (7)". A size without an entry counts as
        // 0.
        if (m_inputs.stockByItem) {
            double sum = 0;
            for (const ProductVariant& size : withValue)
                sum += m_inputs.stockByItem->value(size.id, 0);
            // Both texts go in with one arg() call, so a "%2" inside the value is not replaced in
            // turn.
            choice.name = QStringLiteral("%1 (%2)").arg(value, countText(sum));
        }
        group.options.push_back(choice);
    }
    return group;
}

// Compares whole value lists, so length and order must agree. Complete picks that match no active
// size also give none.
std::optional<ProductVariant> SizePicker::pickedSize() const
{
    QStringList values;
    for (const std::optional<QString>& entry : m_picked) {
        if (!entry)
            return std::nullopt;
        values.push_back(*entry);
    }
    for (const ProductVariant& size : sold())
        if (size.values == values)
            return size;
    return std::nullopt;
}

void SizePicker::pick(int index, const std::optional<QString>& newValue)
{
    if (index < 0 || index >= m_picked.size())
        return;
    if (!newValue) {
        m_picked[index].reset();
    } else {
        // Cuts only at the first colon, undoing sizeValueId(): "size-1:2:1" gives "2:1".
        const qsizetype colon = newValue->indexOf(u':');
        m_picked[index] = colon < 0 ? *newValue : newValue->mid(colon + 1);
    }
    redraw();
    // Runs last, when the picks and the buttons already agree.
    if (m_inputs.onChanged)
        m_inputs.onChanged(pickedSize());
}

void SizePicker::redraw()
{
    if (!m_buttons)
        m_buttons.emplace(layout());
    QStringList names;
    QStringList keys;
    for (int i = 0; i < m_picked.size(); ++i) {
        QStringList values;
        for (const ProductOption& choice : group(i).options)
            values.push_back(choice.name);
        // Offered values (or their counts) or a pick that change make the button anew, starting
        // from the pick, so the button always reads what is picked.
        names.append(
            QStringLiteral("size-picker-%1-%2@%3").arg(i).arg(values.join(u'|'), m_picked[i].value_or(QString())));
        // The read-only state belongs in the key so that a switch makes the button anew, while the
        // object name stays the same.
        keys.append(names.last() + (m_inputs.readOnly ? QStringLiteral("/readOnly") : QString()));
    }
    const QList<QWidget*> shown = m_buttons->set(keys, [&](const QString& key) -> QWidget* {
        // Each key contains its dimension's number, so no two are equal and the position found is
        // the dimension.
        const int i = int(keys.indexOf(key));
        ModButtonArgs args;
        args.option = group(i);
        if (m_picked[i]) {
            ProductOption chosen;
            chosen.id = sizeValueId(i, *m_picked[i]);
            args.selectedOptions = QList<ProductOption>{chosen};
        }
        args.readOnly = m_inputs.readOnly;
        args.onOptionChanged = [this, i](const ModButtonValChange& change) { pick(i, change.newValue); };
        auto* button = new ModButton(m_container, std::move(args), this);
        button->setObjectName(names[i]);
        return button;
    });
    // Qt keeps a child hidden when it is added to a parent already visible, so buttons made by a
    // later redraw need show().
    for (QWidget* widget : shown)
        widget->show();
}

}  // namespace brelvo

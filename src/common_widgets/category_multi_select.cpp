/*
 * Draws the current site's categories as checkable chips, with a hint in their place when the site
 * has none. The categories come from the provider watch and the selected ids from the owner; both
 * are stored and then drawn by redraw. A click goes the other way: toggle hands the next list to
 * the callback without storing it.
 */
#include "category_multi_select.h"

#include "common_widgets/flow_layout.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_chip.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace brelvo {

CategoryMultiSelect::CategoryMultiSelect(ProviderContainer& container, QStringList selectedIds,
                                         std::function<void(const QStringList&)> onChanged, bool enabled,
                                         QWidget* parent)
    : QWidget(parent),
      m_consumer(container),
      m_selectedIds(std::move(selectedIds)),
      m_onChanged(std::move(onChanged)),
      m_enabled(enabled),
      m_empty(new QLabel(QStringLiteral("No categories yet — add some in Settings."), this)),
      m_chips(new QWidget(this)),
      m_flow(new FlowLayout(6, 4, m_chips)),
      m_chipsById(std::make_unique<KeyedWidgets<PosChip>>(m_flow))
{
    m_empty->setProperty("role", QStringLiteral("bodySmall"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_empty);
    column->addWidget(m_chips);
    m_consumer.watch(currentSiteProvider,
                     [this](const AsyncValue<std::optional<Site>>& site) { setCategories(siteCategoryChoices(site)); });
}

// Defined here because the header only forward declares KeyedWidgets, and unique_ptr needs the
// full type to delete it.
CategoryMultiSelect::~CategoryMultiSelect() = default;

void CategoryMultiSelect::setSelectedIds(QStringList selectedIds)
{
    m_selectedIds = std::move(selectedIds);
    redraw();
}

void CategoryMultiSelect::setCategories(const std::optional<QList<CategoryChoice>>& categories)
{
    m_categories = categories;
    redraw();
}

void CategoryMultiSelect::redraw()
{
    // No value hides both hint and chips, an empty list shows the hint, and a filled one shows the
    // chips.
    const bool none = m_categories && m_categories->isEmpty();
    m_empty->setVisible(none);
    m_chips->setVisible(m_categories && !none);
    QStringList ids;
    QHash<QString, QString> names;
    for (const CategoryChoice& category : m_categories.value_or(QList<CategoryChoice>{})) {
        // A repeated id keeps its first name and place, since ids are the keys of the chips.
        if (names.contains(category.id))
            continue;
        ids.append(category.id);
        names.insert(category.id, category.name);
    }
    // A chip stays itself while its category does: the click that brought the new list may
    // still be arriving at it.
    const QList<PosChip*> chips = m_chipsById->set(ids, [this](const QString& id) {
        auto* chip = new PosChip(QString(), m_chips);
        chip->setObjectName(QStringLiteral("category-chip-") + id);
        chip->setCheckable(true);
        // The chip shows the screen's list, not the click: it changes when the list
        // comes back.
        connect(chip, &PosChip::clicked, this, [this, chip, id] {
            // The chip has already flipped itself when clicked arrives, so it is put back first.
            // With a selected, a click on b makes select true, unchecks b again and reports a, b.
            const bool select = !m_selectedIds.contains(id);
            chip->setChecked(!select);
            toggle(id, select);
        });
        return chip;
    });
    // Relies on chips being in the order of ids. Reused chips pass here too, so a new name or
    // selection reaches them.
    for (qsizetype i = 0; i < chips.size(); ++i) {
        chips[i]->setText(names.value(ids[i]));
        chips[i]->setChecked(m_selectedIds.contains(ids[i]));
        chips[i]->setEnabled(m_enabled);
    }
}

void CategoryMultiSelect::toggle(const QString& id, bool select)
{
    if (!m_enabled)
        return;
    QStringList next = m_selectedIds;
    if (select) {
        if (!next.contains(id))
            next.push_back(id);
    } else {
        next.removeOne(id);
    }
    if (m_onChanged)
        m_onChanged(next);
}

} // namespace brelvo

#pragma once

#include "base/di/provider_consumer.h"
#include "common_widgets/site_categories.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace brelvo {

class FlowLayout;
class PosChip;
template <typename Widget>
class KeyedWidgets;

// Picks any number of the current shop's categories as chips. It keeps no
// choice of its own: a toggle reports the new list, and the chips change when
// the screen passes it back.
class CategoryMultiSelect : public QWidget {
    Q_OBJECT
public:
    // Follows the current site (`currentSiteProvider`) for as long as it is
    // shown.
    CategoryMultiSelect(ProviderContainer& container, QStringList selectedIds,
                        std::function<void(const QStringList&)> onChanged, bool enabled, QWidget* parent = nullptr);
    ~CategoryMultiSelect() override;

    void setSelectedIds(QStringList selectedIds);
    // What the current site gives: its categories in stored order, none while no
    // site is loaded (nothing is drawn).
    void setCategories(const std::optional<QList<CategoryChoice>>& categories);

private:
    ProviderConsumer m_consumer;
    void redraw();
    void toggle(const QString& id, bool select);

    QStringList m_selectedIds;
    std::function<void(const QStringList&)> m_onChanged;
    bool m_enabled;
    std::optional<QList<CategoryChoice>> m_categories;
    QLabel* m_empty;
    QWidget* m_chips;
    FlowLayout* m_flow;
    std::unique_ptr<KeyedWidgets<PosChip>> m_chipsById;
};

} // namespace brelvo

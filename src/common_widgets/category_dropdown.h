#pragma once

#include "base/di/provider_consumer.h"
#include "common_widgets/site_categories.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;

namespace brelvo {

// Picks one category of the current shop. It keeps no choice of its own: the
// screen passes the chosen id back.
class CategoryDropdown : public QWidget {
    Q_OBJECT
public:
    // Follows the current site (`currentSiteProvider`) for as long as it is
    // shown.
    CategoryDropdown(ProviderContainer& container, std::optional<QString> selectedId,
                     std::function<void(const QString&)> onSelected, bool enabled, QString label,
                     QWidget* parent = nullptr);

    // What the current site gives: its categories in stored order, none while no
    // site is loaded (nothing is drawn).
    void setCategories(const std::optional<QList<CategoryChoice>>& categories);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProviderConsumer m_consumer;
    std::optional<QString> m_selectedId;
    std::function<void(const QString&)> m_onSelected;
    QLabel* m_label;
    QComboBox* m_field;
};

} // namespace brelvo

/*
 * Shows the current site's categories in a labelled combo box and reports a pick through a
 * callback. The watch set up in the constructor feeds setCategories, which refills the box and
 * selects the entry for m_selectedId. A pick does not change that id, so a later refill goes back
 * to it.
 */
#include "category_dropdown.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace brelvo {

CategoryDropdown::CategoryDropdown(ProviderContainer& container, std::optional<QString> selectedId,
                                   std::function<void(const QString&)> onSelected, bool enabled, QString label,
                                   QWidget* parent)
    : QWidget(parent),
      m_consumer(container),
      m_selectedId(std::move(selectedId)),
      m_onSelected(std::move(onSelected)),
      m_label(new QLabel(label, this)),
      m_field(new QComboBox(this))
{
    m_field->setObjectName(QStringLiteral("category-dropdown"));
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_field->setEnabled(enabled);
    m_field->installEventFilter(this);
    m_label->setBuddy(m_field);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_label);
    column->addWidget(m_field);
    // activated fires only for a person's choice, so the clear and setCurrentIndex calls in
    // setCategories never reach the callback.
    connect(m_field, &QComboBox::activated, this, [this](int index) {
        if (m_onSelected && index >= 0)
            m_onSelected(m_field->itemData(index).toString());
    });
    m_consumer.watch(currentSiteProvider,
                     [this](const AsyncValue<std::optional<Site>>& site) { setCategories(siteCategoryChoices(site)); });
}

void CategoryDropdown::setCategories(const std::optional<QList<CategoryChoice>>& categories)
{
    // No value hides both label and field, while an empty list still shows them.
    m_label->setVisible(categories.has_value());
    m_field->setVisible(categories.has_value());
    m_field->clear();
    if (!categories)
        return;
    for (const CategoryChoice& category : *categories)
        m_field->addItem(category.name, category.id);
    // findData gives -1 for an id that is not listed, which selects nothing. Without this call the
    // first item added would stay current.
    m_field->setCurrentIndex(m_selectedId ? m_field->findData(*m_selectedId) : -1);
}

bool CategoryDropdown::eventFilter(QObject* watched, QEvent* event)
{
    // A tap also gives the keyboard, so typing jumps to an entry.
    if (watched == m_field && event->type() == QEvent::MouseButtonPress && m_field->isEnabled())
        m_field->setFocus(Qt::MouseFocusReason);
    return QWidget::eventFilter(watched, event);
}

} // namespace brelvo

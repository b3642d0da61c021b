/*
 * Stacks a checkable header button over a content widget and shows or hides the content with it.
 * The header's checked state is the only record of being open.
 */
#include "common_widgets/collapsible_section.h"

#include "common_widgets/pos_icon.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

CollapsibleSection::CollapsibleSection(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), m_header(new QToolButton), m_content(content)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_header->setText(title);
    m_header->setCheckable(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setMinimumHeight(48);
    column->addWidget(m_header);
    column->addWidget(m_content);
    connect(m_header, &QToolButton::toggled, this, &CollapsibleSection::setOpen);
    // A new button is already unchecked, so toggled does not fire; this call sets the icon and
    // hides the content.
    setOpen(false);
}

bool CollapsibleSection::isOpen() const
{
    return m_header->isChecked();
}

void CollapsibleSection::setOpen(bool open)
{
    // setChecked emits toggled, which calls setOpen again; the states match by then, so the
    // recursion ends there.
    if (m_header->isChecked() != open)
        m_header->setChecked(open);
    m_header->setIcon(posIcon(open ? PosIcon::expandLess : PosIcon::expandMore));
    m_content->setVisible(open);
}

}  // namespace brelvo

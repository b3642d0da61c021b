/*
 * Small builders that give settings pages the same margins, touch sizes and object names. The text
 * and button makers return widgets without a parent, so the caller must add them to a layout;
 * settingsRadioChoice() adds its own.
 */
#include "features/settings/ui/settings_page_parts.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/responsive_center.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

// `page` must not have a layout yet, since this installs one. The layout returned is that of the
// scrolled column, not of the page, and it ends without a stretch, so a caller who wants the rows
// packed at the top adds one.
QVBoxLayout* buildSettingsListPage(QWidget* page, QWidget* leading, const QString& title, const QString& name)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBarFrame(leading, title, page));
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(16, 16, 16, 16);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name + QStringLiteral("-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(column, 600));
    layout->addWidget(scroll, 1);
    return stack;
}

QLabel* settingsText(const QString& text, TextRole role, TextTone tone)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    return label;
}

QPushButton* settingsAddButton(const QString& text, const QString& name)
{
    auto* add = new QPushButton(posIcon(PosIcon::add, TextTone::onAccent), text);
    add->setObjectName(name);
    add->setMinimumHeight(48);
    return add;
}

QToolButton* settingsIconButton(PosIcon icon, TextTone tone, const QString& tooltip, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(posIcon(icon, tone));
    button->setToolTip(tooltip);
    // The button shows only an icon, so the tooltip is also what a screen reader announces.
    button->setAccessibleName(tooltip);
    button->setMinimumSize(48, 48);
    return button;
}

// `id` is what the group reports as its checked id, so it should be unique there. The group only
// manages exclusivity; the widgets belong to the parent of `into`.
QRadioButton* settingsRadioChoice(QVBoxLayout* into, QButtonGroup* group, int id, const QString& title,
                                  const QString& line, const QString& name)
{
    auto* radio = new QRadioButton(title);
    radio->setObjectName(name);
    radio->setMinimumHeight(48);
    group->addButton(radio, id);
    into->addWidget(radio);
    QLabel* below = settingsText(line, TextRole::bodySmall, TextTone::muted);
    below->setContentsMargins(32, 0, 0, 4);
    into->addWidget(below);
    return radio;
}

}  // namespace brelvo

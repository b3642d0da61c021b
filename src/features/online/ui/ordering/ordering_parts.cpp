#include "features/online/ui/ordering/ordering_parts.h"

#include "common_widgets/pos_switch.h"
#include "core/theme/text_role.h"
#include "features/online/ui/online_text.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace brelvo {

void addSectionHeading(QVBoxLayout* column, const QString& heading, const QString& explanation)
{
    column->addWidget(onlineText(heading, TextRole::titleMedium));
    if (!explanation.isEmpty())
        column->addWidget(onlineText(explanation, TextRole::bodySmall, TextTone::muted));
}

QWidget* switchRow(PosSwitch* toggle, const QString& title, const QString& subtitle, const QString& name,
                   QLabel** subtitleOut)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(onlineText(title, TextRole::bodyLarge));
    QLabel* under = onlineText(subtitle, TextRole::bodySmall, TextTone::muted, name + QStringLiteral("-subtitle"));
    words->addWidget(under);
    line->addLayout(words, 1);
    toggle->setObjectName(name);
    toggle->setCheckable(true);
    toggle->setMinimumSize(48, 48);   // a thumb's target
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    if (subtitleOut)
        *subtitleOut = under;
    return row;
}

QToolButton* rowToolButton(PosIcon icon, const QString& tip, const QString& name, bool enabled)
{
    auto* tool = new QToolButton;
    tool->setObjectName(name);
    tool->setIcon(posIcon(icon, TextTone::muted));
    tool->setToolTip(tip);
    tool->setAutoRaise(true);
    tool->setMinimumSize(40, 40);
    tool->setEnabled(enabled);
    return tool;
}

QProgressBar* loadingBar()
{
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

}  // namespace brelvo

#include "features/pos/ui/cart_list/cart_panel_stand_ins.h"

#include "common_widgets/pos_icon.h"
#include "core/theme/text_role.h"

namespace brelvo {

namespace {

QToolButton* standInToolButton(PosIcon icon, const QString& name, const QString& tip)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(posIcon(icon));
    button->setToolTip(tip);
    button->setFixedSize(48, 48);
    button->setEnabled(false);
    return button;
}

}  // namespace

OrderFulfilmentCard::OrderFulfilmentCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OrderFulfilmentCard"));
    setFixedHeight(0);
}

QToolButton* cartTableControlStandIn()
{
    return standInToolButton(PosIcon::tab, QStringLiteral("cart-table-control"), QStringLiteral("Table"));
}

QToolButton* cartActionsMenuStandIn()
{
    return standInToolButton(PosIcon::menu, QStringLiteral("cart-actions-menu"), QStringLiteral("Actions"));
}

QWidget* cartFooterStandIn()
{
    auto* label = new QLabel(QStringLiteral("Totals and payments"));
    label->setObjectName(QStringLiteral("cart-footer"));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(48);
    setTextTone(label, TextTone::muted);
    return label;
}

}  // namespace brelvo

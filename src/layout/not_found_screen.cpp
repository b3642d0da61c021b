#include "layout/not_found_screen.h"

#include "common_widgets/empty_placeholder_widget.h"
#include "layout/router_view.h"
#include "routing/app_route.h"

#include <QToolBar>
#include <QVBoxLayout>

namespace brelvo {

NotFoundScreen::NotFoundScreen(const QString& message, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NotFoundScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setProperty("appBar", true);
    layout->addWidget(bar);
    m_placeholder = new EmptyPlaceholderWidget(
        message, [this] { goInArea(this, routeName(AppRoute::home)); }, this);
    layout->addWidget(m_placeholder, 1);
}

}  // namespace brelvo

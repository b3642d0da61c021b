/*
 * Lays an empty app bar over a placeholder that fills the rest of the page and whose action leads
 * home.
 */
#include "layout/not_found_screen.h"

#include "common_widgets/empty_placeholder_widget.h"
#include "layout/app_bar.h"
#include "layout/router_view.h"
#include "routing/app_route.h"

#include <QVBoxLayout>

namespace brelvo {

NotFoundScreen::NotFoundScreen(const QString& message, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NotFoundScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(this, QString()));
    // The page itself is the context, so the router view is looked up when the action runs, not
    // here.
    m_placeholder = new EmptyPlaceholderWidget(
        message, [this] { goInArea(this, routeName(AppRoute::home)); }, this);
    layout->addWidget(m_placeholder, 1);
}

}  // namespace brelvo

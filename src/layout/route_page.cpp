/*
 * Carries one routed screen at full size and tells it whether Back can leave it. PageStack makes
 * the page, sets goesBack first and the content after.
 */
#include "layout/route_page.h"

#include "common_widgets/snack_bar.h"
#include "layout/nearest_ancestor.h"

namespace brelvo {

RoutePage::RoutePage(QString key, PageKind kind, QString routeName, RouterView* view, QWidget* parent)
    : QWidget(parent), m_key(std::move(key)), m_kind(kind), m_routeName(std::move(routeName)), m_view(view)
{
    markAsScreen(this);
    // A dialog page lets the page below show through around its dialog.
    if (kind == PageKind::dialog)
        setAttribute(Qt::WA_TranslucentBackground);
}

RoutePage* RoutePage::of(const QWidget* context)
{
    return nearestAncestor<RoutePage>(context);
}

void RoutePage::setGoesBack(bool goesBack)
{
    // PageStack::sync calls this on each pass, so the signal is sent only for a real change.
    if (goesBack == m_goesBack)
        return;
    m_goesBack = goesBack;
    emit goesBackChanged();
}

void RoutePage::setContent(QWidget* content)
{
    m_content = content;
    if (content) {
        content->setGeometry(rect());
        // A child added to a parent that is already visible stays hidden until it is shown.
        content->show();
    }
}

void RoutePage::resizeEvent(QResizeEvent*)
{
    if (m_content)
        m_content->setGeometry(rect());
}

}  // namespace brelvo

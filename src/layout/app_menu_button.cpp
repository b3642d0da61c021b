/*
 * Builds the leading buttons of an app bar from two things found through a widget: its route page,
 * which says whether it can go back, and its menu scope, which says whether a menu can be opened.
 * The constructor listens to both and rebuild() makes the buttons anew when either reports a
 * change. The static helpers use the same two tests, so the width follows the buttons shown.
 */
#include "layout/app_menu_button.h"

#include "common_widgets/pos_icon.h"
#include "layout/menu_host.h"
#include "layout/route_page.h"
#include "layout/router_view.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace brelvo {

namespace {

bool goesBack(const QWidget* context)
{
    const RoutePage* page = RoutePage::of(context);
    return page && page->goesBack();
}

bool opensMenu(const QWidget* context)
{
    const AppMenuScope* scope = AppMenuScope::maybeOf(context);
    return scope && scope->openMenu();
}

}  // namespace

QWidget* AppMenuButton::leadingFor(QWidget* context)
{
    if (!goesBack(context) && !opensMenu(context))
        return nullptr;
    return new AppMenuButton(context);
}

int AppMenuButton::leadingWidthFor(const QWidget* context)
{
    // Two buttons of 48 make 96 and one makes 48; both widths, 104 and 56, add 8 to that.
    return goesBack(context) && opensMenu(context) ? kDoubleWidth : kSingleWidth;
}

AppMenuButton::AppMenuButton(QWidget* context) : QWidget(context)
{
    setObjectName(QStringLiteral("appBarLeading"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (RoutePage* page = RoutePage::of(context))
        connect(page, &RoutePage::goesBackChanged, this, &AppMenuButton::rebuild);
    if (AppMenuScope* scope = AppMenuScope::maybeOf(context))
        connect(scope, &AppMenuScope::changed, this, &AppMenuButton::rebuild);
    // From here on the lookups start at this widget and not at `context`; the base constructor has
    // already made it a child of `context`.
    rebuild();
}

void AppMenuButton::rebuild()
{
    // Deleting a button also takes it out of the layout. Both pointers are then cleared, so the
    // accessors return null for a button that is not made again below.
    delete m_back;
    delete m_menu;
    m_back = nullptr;
    m_menu = nullptr;
    if (goesBack(this)) {
        // Not null here, since goesBack() is true only when a page was found.
        RoutePage* page = RoutePage::of(this);
        const bool close = page->isFullScreenDialog();
        m_back = new QToolButton(this);
        m_back->setObjectName(close ? QStringLiteral("appBarClose") : QStringLiteral("appBarBack"));
        m_back->setToolTip(close ? tr("Close") : tr("Back"));
        m_back->setIcon(posIcon(close ? PosIcon::close : PosIcon::arrowBack, TextTone::barInk));
        m_back->setIconSize(QSize(24, 24));
        m_back->setFixedSize(48, 48);
        connect(m_back, &QToolButton::clicked, this, [this] {
            // The page and the view are looked up at the click, so the handler keeps no pointer
            // that could go stale.
            RoutePage* from = RoutePage::of(this);
            if (RouterView* view = RouterView::of(this))
                view->backFrom(from);
        });
        layout()->addWidget(m_back);
    }
    if (const AppMenuScope* scope = AppMenuScope::maybeOf(this); scope && scope->openMenu()) {
        m_menu = new QToolButton(this);
        m_menu->setObjectName(QStringLiteral("appBarMenu"));
        m_menu->setToolTip(tr("Open navigation menu"));
        m_menu->setIcon(posIcon(PosIcon::menu, TextTone::barInk));
        m_menu->setIconSize(QSize(24, 24));
        m_menu->setFixedSize(48, 48);
        connect(m_menu, &QToolButton::clicked, this, [this] {
            if (const AppMenuScope* current = AppMenuScope::maybeOf(this)) {
                // The handler calls its own copy of the function, which stays valid even if the
                // scope replaces its own during the call.
                if (const auto open = current->openMenu())
                    open();
            }
        });
        layout()->addWidget(m_menu);
    }
    setFixedWidth(leadingWidthFor(this));
}

}  // namespace brelvo

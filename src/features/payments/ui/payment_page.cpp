/*
 * Lays out the payment screen as the master of a MasterDetailPage, with a stacked side panel
 * beside it. A SidePanelRoute's integer value is its slot in the stack: rebuildPage puts a newly
 * built page into a slot, and changeSidePanel brings a slot to the front. A tapped cart line or an
 * opened history is first stored in a member, then its page is built from that member, then it is
 * shown.
 */
#include "payment_page.h"

#include "base/clock_provider.h"
#include "common_widgets/master_detail_page.h"
#include "features/payments/ui/payment_screen.h"
#include "features/pos/services/cart_providers.h"

#include <QLabel>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace brelvo {

PaymentPage::PaymentPage(ProviderContainer& container, QToolBar* appBar, QWidget* parent)
    : QWidget(parent), m_container(container), m_screen(new PaymentScreen(container)), m_sidePanel(new QStackedWidget)
{
    setObjectName(QStringLiteral("paymentPage"));
    // The slots are filled with empty widgets first, because rebuildPage replaces the widget it
    // finds at the route's index. A route with a value of 4 or more would need another slot here.
    for (int i = 0; i < 4; ++i)
        m_sidePanel->addWidget(new QWidget);
    rebuildPage(SidePanelRoute::cart);
    m_layout = new MasterDetailPage({.master = m_screen,
                                     .panel = m_sidePanel,
                                     .appBar = appBar,
                                     .collapsedWhenNarrow = true,
                                     .rememberCollapsed = false},
                                    container.read(clockProvider), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_layout);
}

void PaymentPage::rebuildPage(SidePanelRoute route)
{
    const int index = static_cast<int>(route);
    QWidget* page = nullptr;
    switch (route) {
    case SidePanelRoute::cart:
        page = tillCartPanel(m_container,
                             CartPanelActions{
                                 .onLineTapped = [this](const CartItem& item) { handleLineTapped(item); },
                                 .onOpenHistory = [this](const QString& cartId) { handleOpenHistory(cartId); },
                                 .onOpenPayments = [this] { changeSidePanel(SidePanelRoute::payments); },
                                 .paying = true,
                             });
        break;
    case SidePanelRoute::item:
        page = m_selectedItem
                   ? tillLineDrawerPage(m_container, *m_selectedItem, [this] { changeSidePanel(SidePanelRoute::cart); })
                   : new QWidget;
        break;
    case SidePanelRoute::history:
        if (m_historyCartId) {
            page = tillOrderHistory(m_container, *m_historyCartId, [this] { changeSidePanel(SidePanelRoute::cart); });
        } else {
            auto* none = new QLabel(QStringLiteral("No cart selected"));
            none->setAlignment(Qt::AlignCenter);
            page = none;
        }
        break;
    case SidePanelRoute::payments:
        page = tillOrderPayments(m_container, [this] { changeSidePanel(SidePanelRoute::cart); });
        break;
    }
    // The new page goes in before the old one comes out, so the other pages end at the index they
    // had. removeWidget does not delete the page, and deleteLater leaves that to the event loop.
    QWidget* old = m_sidePanel->widget(index);
    m_sidePanel->insertWidget(index, page);
    m_sidePanel->removeWidget(old);
    old->deleteLater();
    // Removing the shown page makes the stack show a neighbour: keep the route's page on top.
    m_sidePanel->setCurrentIndex(static_cast<int>(m_route));
}

void PaymentPage::changeSidePanel(SidePanelRoute route)
{
    m_route = route;
    m_sidePanel->setCurrentIndex(static_cast<int>(route));
}

void PaymentPage::handleLineTapped(const CartItem& item)
{
    // Stored before the rebuild, which would otherwise put an empty widget in the slot.
    m_selectedItem = item;
    rebuildPage(SidePanelRoute::item);
    changeSidePanel(SidePanelRoute::item);
}

void PaymentPage::handleOpenHistory(const QString& cartId)
{
    m_historyCartId = cartId;
    m_selectedItem.reset();
    // Dropped before the history page is built, so a second opening of the same cart reads its
    // events anew.
    m_container.invalidate(cartAuditEventsProvider(cartId));
    rebuildPage(SidePanelRoute::history);
    changeSidePanel(SidePanelRoute::history);
}

}  // namespace brelvo

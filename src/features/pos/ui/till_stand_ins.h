#pragma once

// The till's parts that other work builds, in one place, each a plain stand-in until then:
//
//   OnlineOrderBanner  the banner of new online orders
//   AppUpdateBanner    the banner of a downloaded update
//   LineDrawerScrim    the dimmed backdrop that carries the line drawer beside the cart
//
// The line drawer, order history and order payments pages are the payment screens' stand-ins
// (`paymentStandInsProvider`); the till's app bar is the shell's, given by the pos module.

#include "core/di/provider.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace brelvo {

class ProviderContainer;

struct TillStandIns {
    std::function<QWidget*(ProviderContainer& container)> onlineOrderBanner;
    std::function<QWidget*(ProviderContainer& container)> appUpdateBanner;

    static TillStandIns defaults();
};

inline const Provider<TillStandIns> tillStandInsProvider{[](Ref&) { return TillStandIns::defaults(); }};

// Covers the product area while the drawer lies beside the cart: a dimmed area that closes the
// line when tapped, with the drawer along its right edge. Hidden without a drawer.
class LineDrawerScrim : public QWidget {
    Q_OBJECT
public:
    static constexpr int drawerWidth = 360;

    LineDrawerScrim(std::function<void()> onDismiss, QWidget* parent = nullptr);

    // Takes the drawer, replacing (and deleting) the one carried before; none hides the scrim.
    void setDrawer(QWidget* drawer);
    QWidget* drawer() const { return m_drawer; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    std::function<void()> m_onDismiss;
    QPointer<QWidget> m_drawer;
};

}  // namespace brelvo

#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/app_bar_frame.h"
#include "features/products/ui/home_app_bar/home_app_bar_hooks.h"

#include <QPointer>
#include <QString>
#include <QToolButton>

#include <functional>
#include <optional>

class QLabel;

namespace brelvo {

class ConnectivityDot;
class ProductImage;

// The register this device sells as, on the bar: green when open, amber when not; a tap offers
// the registers to switch to.
class RegisterChip : public QToolButton {
    Q_OBJECT
public:
    explicit RegisterChip(QWidget* parent = nullptr);
    void setRegister(const QString& name, bool open);
    bool showsOpen() const { return m_open; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_open = false;
};

// The bar's cart icon with the count badge, "shopping-cart".
class ShoppingCartIcon : public QToolButton {
    Q_OBJECT
public:
    explicit ShoppingCartIcon(QWidget* parent = nullptr);
    void setCount(int count);
    int count() const { return m_count; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count = 0;
};

// The bar across the top of the till: the shop's logo and name, the register this device sells
// as, and the till's shortcuts, drawn from `homeAppBarViewProvider` through its look at the
// window's width. It changes nothing but the keep-open flag; everything else is a way somewhere.
class HomeAppBar : public AppBarFrame {
    Q_OBJECT
public:
    static constexpr int kPreferredHeight = 60;

    // What the shell gives the bar: its leading buttons, the account button at its end, the
    // ways to a named route (within the area, or pushed over the till) and the other features'
    // hooks.
    struct Parts {
        QWidget* leading = nullptr;
        QWidget* account = nullptr;
        // The bell of the audit viewer; none takes no room.
        QWidget* notifications = nullptr;
        std::function<void(const QString& routeName)> goInArea;
        std::function<void(const QString& routeName)> push;
        HomeAppBarHooks hooks{};
    };

    HomeAppBar(ProviderContainer& container, Parts parts, QWidget* parent = nullptr);

    ConnectivityDot* connectivityDot() const { return m_dot; }
    QWidget* accountButton() const { return m_account; }
    RegisterChip* registerChip() const { return m_chip; }
    ShoppingCartIcon* cartIcon() const { return m_cart; }
    QWidget* signInButton() const { return m_signIn; }
    QToolButton* tablesButton() const { return m_tables; }
    QToolButton* newCartButton() const { return m_newCart; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupTitle();
    void setupTrailing();
    void watchView();
    void refresh();
    void placeTitle();
    void watchWindow();
    int screenWidth() const;

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    Parts m_parts;
    ConnectivityDot* m_dot;
    QWidget* m_account;
    ProductImage* m_logo;
    RegisterChip* m_chip;
    QWidget* m_chipGap;
    QWidget* m_signIn;
    QWidget* m_briefing;
    QWidget* m_notifications;
    ShoppingCartIcon* m_cart;
    QToolButton* m_tables;
    QToolButton* m_newCart;
    QString m_fullTitle;
    QPointer<QWidget> m_watchedWindow;
    TaskScope m_tasks;
};

}  // namespace brelvo

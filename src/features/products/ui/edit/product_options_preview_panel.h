#pragma once

// The product form's side panel: the product as staff meet it at the till, its button with
// photo, name and price, and its option buttons, which can be tried to see the price move. The
// picks are a preview only: nothing changes in the product and nothing is stored.

#include "base/di/provider_consumer.h"
#include "features/pos/model/cart_item.h"
#include "features/products/model/product.h"
#include "features/products/ui/options/product_options_hooks.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace brelvo {

class OptionsDisplay;
class ProductImage;
class ProviderContainer;
class ScrollingSidePanel;

class ProductOptionsPreviewPanel : public QWidget {
    Q_OBJECT
public:
    ProductOptionsPreviewPanel(ProviderContainer& container, Product product, bool visibleToCustomer,
                               QWidget* parent = nullptr);

    // The form's copy of the product again; the picks stay, those of options gone add nothing.
    void setInputs(Product product, bool visibleToCustomer);
    void handleOptionChanged(const ModButtonValChange& change);

    const QList<CartItemOption>& selectedOptions() const { return m_selected; }
    double currentPrice() const { return m_currentPrice; }
    ScrollingSidePanel* panel() const { return m_panel; }

    // The product's price (0 when none) with each pick's amount, choice price and option price.
    static double priceWith(const Product& product, const QList<CartItemOption>& picks);
    // The picks after one button change: at most one per top-level option, in the order first
    // picked; a change that names no option of the product changes nothing.
    static QList<CartItemOption> picksAfter(const Product& product, QList<CartItemOption> picks,
                                            const ModButtonValChange& change);

private:
    void setupTile(QVBoxLayout* column);
    void setupOptions(QVBoxLayout* column);
    void setupTotal(QVBoxLayout* column);
    // `buttons`: the option buttons too, for a product whose options changed.
    void redraw(bool buttons);

    ProviderContainer& m_container;
    Product m_product;
    bool m_visibleToCustomer = false;
    QList<CartItemOption> m_selected;
    double m_currentPrice = 0;
    ScrollingSidePanel* m_panel = nullptr;
    ProductImage* m_image = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_tilePrice = nullptr;
    QWidget* m_online = nullptr;
    QLabel* m_hint = nullptr;
    OptionsDisplay* m_display = nullptr;
    QLabel* m_noOptions = nullptr;
    QLabel* m_totalLabel = nullptr;
    QLabel* m_total = nullptr;
};

}  // namespace brelvo

#pragma once

#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/products/model/product.h"
#include "features/settings/model/category.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;
class QVariantAnimation;
class QVBoxLayout;

namespace brelvo {

class IconView;
class ProductButton;

// The collapsible strip of favourite products above the till's grid; a button's tap goes to
// `onTap` with the product id and the button's rectangle. It takes no space until the
// favourites and the products have loaded and at least one favourite matches a product.
class CompactFavoritesPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;

    using TapAction = std::function<void(const QString& productId, const QRectF& origin)>;

    CompactFavoritesPanel(ProviderContainer& container, TapAction onTap, QSizeF tileSize, double textSize,
                          QWidget* parent = nullptr);

    void setSizes(QSizeF tileSize, double textSize);
    bool expanded() const { return m_expanded; }
    void toggleExpanded();
    // The buttons shown, in order (none while collapsed or empty).
    QList<QWidget*> buttons() const;
    QWidget* strip() const { return m_strip; }

private:
    void setupHeader(QVBoxLayout* column);
    void setupStrip(QVBoxLayout* column);
    void watchFavorites();
    void refresh();
    void fadeStrip(bool in);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    TapAction m_onTap;
    QSizeF m_tileSize;
    double m_textSize;
    bool m_expanded = true;
    std::optional<QStringList> m_ids;
    std::optional<QList<Product>> m_products;
    QList<Category> m_categories;
    IconView* m_chevron;
    QLabel* m_count;
    QWidget* m_strip;
    QWidget* m_row;
    // What a favourite's button was built from: a button whose look stays is kept.
    struct FavoriteLook {
        Product product;
        std::optional<Category> category;
        QSizeF tileSize;
        double textSize = 0;
        bool operator==(const FavoriteLook&) const = default;
    };
    QHBoxLayout* m_buttons;  // the buttons, then room to spare
    std::optional<KeyedLooks<ProductButton, FavoriteLook>> m_favorites;
    QVariantAnimation* m_fade = nullptr;
};

}  // namespace brelvo

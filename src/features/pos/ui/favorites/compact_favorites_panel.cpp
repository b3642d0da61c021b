/*
 * Shows the favorite products as a row of tiles under a header that folds the row away. Three
 * watched providers each store their part, the ids, the products or the categories, and then call
 * refresh, which combines whatever is there and decides whether the panel shows at all. Folding is
 * separate from that: toggleExpanded flips m_expanded and fades only the strip, so new data
 * neither opens nor closes it. Tile taps go out through m_onTap with the product's id and the
 * rectangle the tile reports.
 */
#include "features/pos/ui/favorites/compact_favorites_panel.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/site_categories.h"
#include "common_widgets/tap_area.h"
#include "core/theme/text_role.h"
#include "features/pos/services/favorite_products_service.h"
#include "features/pos/ui/favorites/favorite_rows.h"
#include "features/pos/ui/favorites/favorites_look.h"
#include "features/pos/ui/product_button.h"
#include "features/products/data/products_cached_repository.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScroller>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace brelvo {

namespace {

// The whole width of the header flips the strip.
class FavoritesHeader : public TapArea {
public:
    explicit FavoritesHeader(std::function<void()> onTap) : TapArea(std::move(onTap))
    {
        setObjectName(QStringLiteral("favorites-strip-header"));
        setMinimumHeight(48);
    }
};

}  // namespace

CompactFavoritesPanel::CompactFavoritesPanel(ProviderContainer& container, TapAction onTap, QSizeF tileSize,
                                             double textSize, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_onTap(std::move(onTap)),
      m_tileSize(tileSize),
      m_textSize(textSize)
{
    setObjectName(QStringLiteral("compact-favorites-panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setupHeader(column);
    setupStrip(column);
    // Has to come last: refresh writes to the count label, the strip and m_favorites, which the
    // two setups above create.
    watchFavorites();
}

// The header that opens and closes the strip, with the count of favorites.
void CompactFavoritesPanel::setupHeader(QVBoxLayout* column)
{
    auto* header = new FavoritesHeader([this] { toggleExpanded(); });
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 2, 10, 2);
    headerRow->setSpacing(6);
    m_chevron = new IconView(posIcon(PosIcon::expandLess, TextTone::muted), 20);
    headerRow->addWidget(m_chevron);
    headerRow->addWidget(favoriteStarBeside(18));
    auto* title = new QLabel(QStringLiteral("Favorites"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    headerRow->addWidget(title);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("favorites-strip-count"));
    setTextRole(m_count, TextRole::bodySmall, TextTone::muted);
    headerRow->addWidget(m_count);
    headerRow->addStretch();
    column->addWidget(header);
}

// The strip of favorite tiles, dragged sideways.
void CompactFavoritesPanel::setupStrip(QVBoxLayout* column)
{
    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("favorites-strip"));
    auto* stripColumn = new QVBoxLayout(m_strip);
    stripColumn->setContentsMargins(0, 2, 0, 2);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row is stretched to the viewport when the tiles are few, and the stretch at its end
    // keeps them to the left. With more tiles than fit, the row stays wider than the viewport and
    // can be dragged.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    auto* rowLayout = new QHBoxLayout(m_row);
    rowLayout->setContentsMargins(14, 0, 14, 0);
    rowLayout->setSpacing(8);
    // The tiles have a layout of their own inside the row, so buttons() can walk it without
    // meeting the margin or the stretch.
    m_buttons = new QHBoxLayout;
    m_buttons->setContentsMargins(0, 0, 0, 0);
    m_buttons->setSpacing(8);
    rowLayout->addLayout(m_buttons);
    rowLayout->addStretch();
    m_favorites.emplace(m_buttons);
    scroll->setWidget(m_row);
    // Touch and the mouse both drag the row sideways.
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    stripColumn->addWidget(scroll);
    column->addWidget(m_strip);

    column->addSpacing(4);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setLineWidth(2);
    divider->setFixedHeight(2);
    column->addWidget(divider);
}

// Hidden until there are favorites to show; the ids, the catalogue and the categories each redraw it.
void CompactFavoritesPanel::watchFavorites()
{
    setVisible(false);
    m_consumer.watch(favoriteProductsServiceProvider, [this](const AsyncValue<QStringList>& ids) {
        const QStringList* value = ids.valueOrNull();
        // Without ids m_ids is empty, which refresh treats like having no favorites: the panel
        // hides.
        m_ids = value ? std::optional(*value) : std::nullopt;
        refresh();
    });
    m_consumer.watch(productsListFutureProvider, [this](const AsyncValue<QList<Product>>& products) {
        // The last list stays while it reloads; a failure hides the strip.
        const QList<Product>* value = products.latestValue();
        m_products = value && !products.hasError() ? std::optional(*value) : std::nullopt;
        refresh();
    });
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>& site) {
        // Unknown categories become an empty list and do not hide the panel, unlike missing ids or
        // products.
        m_categories = siteCategories(site).value_or(QList<Category>{});
        refresh();
    });
}

void CompactFavoritesPanel::setSizes(QSizeF tileSize, double textSize)
{
    // Unchanged sizes stop here, which spares a refresh when the owner sets the same values again.
    if (tileSize == m_tileSize && textSize == m_textSize)
        return;
    m_tileSize = tileSize;
    m_textSize = textSize;
    refresh();
}

QList<QWidget*> CompactFavoritesPanel::buttons() const
{
    // Goes by m_expanded and not by the strip's visibility: while the strip fades out it is still
    // on screen, but its tiles no longer count.
    if (!m_expanded || isHidden())
        return {};
    QList<QWidget*> shown;
    for (int i = 0; i < m_buttons->count(); ++i)
        if (QWidget* button = m_buttons->itemAt(i)->widget())
            shown.append(button);
    return shown;
}

void CompactFavoritesPanel::toggleExpanded()
{
    m_expanded = !m_expanded;
    m_chevron->setIcon(posIcon(m_expanded ? PosIcon::expandLess : PosIcon::expandMore, TextTone::muted));
    fadeStrip(m_expanded);
}

void CompactFavoritesPanel::fadeStrip(bool in)
{
    // A second tap can come while a fade is running. Deleting an animation does not emit finished,
    // so the old fade's end handler cannot hide the strip or clear m_fade under the new one. After
    // a completed fade the pointer is null and this does nothing.
    delete m_fade;
    auto* effect = new QGraphicsOpacityEffect(m_strip);
    // The widget owns its effect and deletes the previous one here. The effect is also the context
    // of the valueChanged connection, so that connection ends with it.
    m_strip->setGraphicsEffect(effect);
    // Needed in both directions: fading in starts from a hidden strip, and fading out must stay
    // visible until the end handler hides it.
    m_strip->setVisible(true);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(in ? 0.0 : 1.0);
    m_fade->setEndValue(in ? 1.0 : 0.0);
    connect(m_fade, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
    connect(m_fade, &QVariantAnimation::finished, this, [this, in] {
        // Dropping the effect lets the strip paint directly again once it has reached its final
        // state.
        m_strip->setGraphicsEffect(nullptr);
        m_strip->setVisible(in);
        // The animation is still emitting finished, so it may only be deleted later. Clearing
        // m_fade keeps the next fade from deleting it a second time.
        m_fade->deleteLater();
        m_fade = nullptr;
    });
    m_fade->start();
}

void CompactFavoritesPanel::refresh()
{
    // Both the ids and the products are needed; while either is missing the list is empty, and the
    // panel hides below.
    const QList<Product> shown = m_ids && m_products ? favoriteProducts(*m_ids, *m_products) : QList<Product>{};
    QList<FavoriteLook> looks;
    for (const Product& product : shown)
        looks.append({product, favoriteCategory(product, m_categories), m_tileSize, m_textSize});
    // The product id is the key of a tile, and the look carries what the tile is built from,
    // including the sizes, so a size change goes through the same path as new data.
    m_favorites->set(
        looks, [](const FavoriteLook& look) { return look.product.id; },
        [this](const FavoriteLook& look) {
            // The tap handler copies the id, because `look` is only a reference given to this
            // builder, while the button lives on.
            auto* button = new ProductButton(
                m_container, look.product, look.category ? &*look.category : nullptr, look.tileSize, look.textSize,
                [this, id = look.product.id](const QRectF& origin) {
                    if (m_onTap)
                        m_onTap(id, origin);
                },
                {}, true, m_row);
            button->setFixedSize(look.tileSize.toSize());
            return button;
        });
    // With nothing to show, the count and the height keep their last values unseen; they are set
    // again as soon as there is a favorite. Three favorites give "(3)".
    setVisible(!shown.isEmpty());
    if (shown.isEmpty())
        return;
    m_count->setText(QStringLiteral("(%1)").arg(shown.size()));
    // The height follows the current tile size on each refresh, which is how setSizes reaches the
    // scroll area.
    if (auto* scroll = m_strip->findChild<QScrollArea*>())
        scroll->setFixedHeight(static_cast<int>(m_tileSize.height()));
}

}  // namespace brelvo

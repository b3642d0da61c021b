#pragma once

// The catalogue's rows as data, their model, the delegate that paints them and the list view
// that holds them. A catalogue may hold thousands of products, so rows are painted as they
// scroll into view, never built as widgets, and only the rows on screen watch their stock.

#include "base/clock.h"
#include "common_widgets/keyed_list_model.h"
#include "core/theme/swatch.h"
#include "features/products/services/catalogue_stock.h"

#include <QHash>
#include <QImage>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace brelvo {

class CurrencyFormatter;
struct Category;
struct Product;

struct CatalogueRowLook {
    QString id{};
    QString name{};
    QString subtitle{};       // the category's name, or "No category"
    bool noCategory = false;  // the subtitle in the danger colour
    QString price{};          // "$12.50", or "No price"
    bool noPrice = false;
    bool listed = false;
    std::optional<QString> thumbB64{};
    bool hasPhoto = false;  // a thumbnail or a photo key: the picture, else the category's square
    const Swatch* swatch = nullptr;
    std::optional<SwatchTone> tone{};

    // `category` is the shop's category of the product's id, none when it has none.
    static CatalogueRowLook of(const Product& product, const Category* category, const CurrencyFormatter& money);
    bool operator==(const CatalogueRowLook&) const = default;
};

class CatalogueRowsModel : public KeyedListModel<CatalogueRowLook> {
public:
    CatalogueRowsModel() : KeyedListModel([](const CatalogueRowLook& row) { return row.id; }) {}
    QVariant data(const QModelIndex& index, int role) const override;
};

class CatalogueListView;

class CatalogueRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int rowHeight = 60;
    static constexpr int pictureSide = 40;

    explicit CatalogueRowDelegate(CatalogueListView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QImage& thumbnailOf(const CatalogueRowLook& row) const;

    CatalogueListView* m_view;
    mutable QHash<QString, std::pair<QString, QImage>> m_thumbs;  // by product id: the text decoded
};

// The list: a tap opens or ticks a row, a long press ticks it; the rows on screen watch their
// product's stock through `watchCatalogueStockProvider`, and the rows that scroll away let go.
class CatalogueListView : public QListView {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds longPress{500};

    CatalogueListView(WatchCatalogueStock watchStock, Clock& clock, QWidget* parent = nullptr);

    CatalogueRowsModel& rows() { return m_model; }
    void setOnlineShown(bool shown);
    bool onlineShown() const { return m_online; }
    void setTicked(bool selecting, const QSet<QString>& ticked);
    bool selecting() const { return m_selecting; }
    bool ticked(const QString& id) const { return m_ticked.contains(id); }
    // None while the row is not built or its product keeps no stock.
    std::optional<CatalogueStockFigures> stockOf(const QString& id) const;
    // The ids whose stock is watched now: the rows on screen.
    QStringList watchedIds() const;
    // The row's rectangle in the viewport, for taps in tests.
    QRect rowRect(const QString& id) const;

signals:
    void rowTapped(const QString& id);
    void rowLongPressed(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void watchShownRows();

    CatalogueRowsModel m_model;
    WatchCatalogueStock m_watchStock;
    Clock& m_clock;
    bool m_online = false;
    bool m_selecting = false;
    QSet<QString> m_ticked;
    QHash<QString, CatalogueStockWatch> m_watches;
    QHash<QString, CatalogueStockFigures> m_stock;
    bool m_watchQueued = false;
    QString m_pressed;
    QPoint m_pressedAt;
    bool m_longPressed = false;
    TimerHandle m_pressTimer;
};

}  // namespace brelvo

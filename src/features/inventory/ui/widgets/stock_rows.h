#pragma once

// The painted rows of the stock screens' lists (locations, expiring batches, suppliers, freight
// dockets, stock items): a title and a muted subtitle on the left, one or two lines of figures on
// the right, each piece in its own tone, and section headings between them. The rows are a
// `KeyedListModel`, so a new value updates the list in place and keeps its scroll and selection.

#include "common_widgets/keyed_list_model.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/row_list_view.h"

#include <QList>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace brelvo {

struct PosTokens;

enum class RowTone { ink, muted, danger, warn, success, accent };
QColor colourOf(RowTone tone, const PosTokens& tokens);

// One run of text in a row.
struct RowText {
    QString text;
    RowTone tone = RowTone::ink;
    bool bold = false;

    bool operator==(const RowText&) const = default;
};

struct StockRowLook {
    QString key;      // the row's stable key, as the screen's Part names it
    QString heading;  // not empty: a section heading, and nothing else is drawn
    QString title;
    RowTone titleTone = RowTone::ink;
    QString subtitle;             // muted; empty: none
    int subtitleLines = 1;        // at most this many, cut with an ellipsis
    QList<RowText> figures;       // the line at the right, left to right
    QList<RowText> figuresBelow;  // a smaller second line at the right
    bool chevron = false;
    std::optional<PosIcon> icon{};  // at the left, in `iconTone`
    RowTone iconTone = RowTone::muted;
    QString iconKey;  // not empty: the icon is a button of its own, reported by this key
    QString iconTip;  // the icon button's tooltip
    int indent = 0;  // logical pixels, for rows under a group
    bool tappable = true;

    QString text() const;  // every piece of text, joined by blanks: what a test reads
    bool operator==(const StockRowLook&) const = default;
};

class StockRowsModel : public KeyedListModel<StockRowLook> {
public:
    StockRowsModel() : KeyedListModel([](const StockRowLook& row) { return row.key; }) {}
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

class StockRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The view over the rows; a tap on a row that is not a heading reports its key.
class StockRowList : public RowListView {
    Q_OBJECT
public:
    explicit StockRowList(std::function<void(const QString&)> onTap, QWidget* parent = nullptr);

    StockRowsModel& rows() { return m_rows; }
    const StockRowsModel& rows() const { return m_rows; }
    void setRows(QList<StockRowLook> rows) { m_rows.setRecords(std::move(rows)); }
    // The row of `key`, or none.
    const StockRowLook* row(const QString& key) const;
    // Taps the row of `key` as a finger would.
    void tap(const QString& key);
    // A tap on the icon of a row with an `iconKey` goes here, not to the row.
    void setOnIconTap(std::function<void(const QString& iconKey)> onIconTap) { m_onIconTap = std::move(onIconTap); }
    // Taps the icon of the row of `key`.
    void tapIcon(const QString& key);

    // With a handler, a row dragged from the end towards the start past `swipeShare` of the width
    // is handed to it when let go; short of that it springs back. While it moves, the danger
    // colour and a delete icon show behind it.
    void setOnSwiped(std::function<void(const QString&)> onSwiped) { m_onSwiped = std::move(onSwiped); }
    static constexpr double swipeShare = 0.4;
    // The row being swiped and how far, in pixels towards the start (0 at rest).
    const QString& swipingKey() const { return m_swipeKey; }
    int swipeOffset() const { return m_swipeOffset; }

protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void endSwipe();
    // The row whose icon button lies under `at`, or none.
    const StockRowLook* iconAt(const QPoint& at) const;

    StockRowsModel m_rows;
    std::function<void(const QString&)> m_onTap;
    std::function<void(const QString&)> m_onSwiped;
    std::function<void(const QString&)> m_onIconTap;
    bool m_iconTapped = false;  // the release went to an icon: it is no row tap
    QString m_swipeKey;
    QPoint m_pressAt;
    int m_swipeOffset = 0;
    bool m_swiping = false;   // the press became a swipe: it is no tap
};

}  // namespace brelvo

/*
 * One routine, arrange, both measures and places: heightForWidth runs it without applying,
 * setGeometry runs it again to move the items, so the two agree on where rows break.
 */
#include "flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace brelvo {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : QLayout(parent), m_horizontal(horizontalSpacing), m_vertical(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Ends when takeAt returns null for the empty list; the layout owns its items, not the widgets
    // in them.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize FlowLayout::minimumSize() const
{
    // Rows can shrink to a single item, so the widest item sets the least width; the height for a
    // given width comes from arrange.
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    QList<std::pair<QLayoutItem*, QSize>> row;
    int rowWidth = 0;
    int rowHeight = 0;
    auto endRow = [&] {
        if (apply) {
            const int gaps = int(row.size()) - 1;
            const int room = std::max(0, area.width() - rowWidth);
            // Spreading needs at least two items, so a lone one falls back to the alignment.
            const int spare = m_spread && gaps > 0 ? room : 0;
            int x = area.x() + (!spare && (alignment() & Qt::AlignHCenter) ? room / 2 : 0);
            for (int i = 0; i < row.size(); ++i) {
                row[i].first->setGeometry(QRect(QPoint(x, y), row[i].second));
                x += row[i].second.width() + m_horizontal;
                // Differences of running totals lose no pixel to rounding: 25 spare over 2 gaps
                // gives 12, then 13.
                if (gaps > 0)
                    x += spare * (i + 1) / gaps - spare * i / gaps;
            }
        }
        // rowHeight is left alone, as the caller still needs it to step y or to return the height.
        row.clear();
        rowWidth = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // An item wider than the area still gets a row of its own, since an empty row never wraps.
        if (!row.isEmpty() && rowWidth + m_horizontal + hint.width() > area.width()) {
            endRow();
            y += rowHeight + m_vertical;
            rowHeight = 0;
        }
        rowWidth += (row.isEmpty() ? 0 : m_horizontal) + hint.width();
        row.push_back({item, hint});
        rowHeight = std::max(rowHeight, hint.height());
    }
    endRow();
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace brelvo

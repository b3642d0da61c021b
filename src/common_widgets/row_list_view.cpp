#include "common_widgets/row_list_view.h"

#include <QResizeEvent>

namespace brelvo {

RowListView::RowListView(QWidget* parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(false);
    setSpacing(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setProperty("clear", true);
}

void RowListView::setFitsRows(bool fits)
{
    m_fitsRows = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    updateGeometry();
}

QSize RowListView::sizeHint() const
{
    if (!m_fitsRows || !model())
        return QListView::sizeHint();
    int height = 2 * frameWidth();
    for (int row = 0, rows = model()->rowCount(rootIndex()); row < rows; ++row)
        height += sizeHintForRow(row);
    return {QListView::sizeHint().width(), height};
}

QSize RowListView::minimumSizeHint() const
{
    return m_fitsRows ? QSize(QListView::minimumSizeHint().width(), sizeHint().height()) : QListView::minimumSizeHint();
}

void RowListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // A row keeps the width it was laid out at (its delegate is asked with its old rectangle), so
    // a list first laid out wider than its page would cut its rows' right end, the row's button
    // with it: rows are laid out again for each new width.
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

void RowListView::updateGeometries()
{
    QListView::updateGeometries();
    if (m_fitsRows)
        updateGeometry();
}

}  // namespace brelvo

/*
 * Keeps one row widget per id and reuses it across updates for as long as the data it was built
 * from stays equal. setRows renews three members together: the order of the ids, the widgets and
 * their data, the last two keyed by id. lay then fills the column in that order. A row's drag
 * request makes the list grab the mouse, after which its own move and release handlers reorder the
 * ids, lay the rows again and report the result.
 */
#include "common_widgets/display_order_list.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reorderable_list_row.h"
#include "common_widgets/status_pill.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace brelvo {

namespace {

// A 36-pixel circle in the swatch's fill for the theme shown, ringed by a 2-pixel line in its
// border colour.
class ColourChip : public QWidget {
public:
    ColourChip(QString swatch, SwatchTone tone) : m_swatch(std::move(swatch)), m_tone(tone) { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The theme level is read at each paint, so a repaint is enough to follow a theme change.
        const PaintedSwatch& paint = paintSwatch(PosTokensContext::of(this).level, swatchFor(m_swatch), m_tone);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(paint.edge, 2));
        painter.setBrush(paint.fill);
        // A 2-pixel pen is centred on the outline, so the inset of 1 keeps its outer half inside
        // the widget.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QString m_swatch;
    SwatchTone m_tone;
};

}  // namespace

DisplayOrderList::DisplayOrderList(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("display-order-list"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

ReorderableListRow* DisplayOrderList::makeRow(const DisplayOrderRow& row, int index)
{
    // Hidden wins over tappable here: a row that is both shows the pill and no chevron, yet still
    // gets the tap callback below.
    QWidget* trailing = nullptr;
    if (row.hidden)
        trailing = new StatusPill(StatusTone::neutral, QStringLiteral("Hidden"), PosIcon::visibilityOff);
    else if (row.tappable)
        trailing = new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 24);
    // The callback outlives the `row` reference, so it captures a copy of the id.
    const QString id = row.id;
    auto* shown = new ReorderableListRow(index, row.title, trailing,
                                         row.tappable ? std::function<void()>([this, id] { emit tapped(id); })
                                                      : std::function<void()>(),
                                         row.hidden, this);
    shown->setObjectName(QStringLiteral("display-order-row-") + row.id);
    if (row.chip)
        shown->setLeading(new ColourChip(row.chip->first, row.chip->second));
    else if (row.icon)
        shown->setLeading(new IconView(posIcon(*row.icon, TextTone::muted), 24));
    if (!row.subtitle.isEmpty())
        shown->setSubtitle(row.subtitle);
    shown->setMinimumHeight(56);
    // The press lands on the row's handle; grabbing the mouse sends the following moves and the
    // release to the list instead.
    connect(shown, &ReorderableListRow::dragRequested, this, [this](int from) {
        m_dragFrom = from;
        m_dragAt = from;
        grabMouse();
    });
    return shown;
}

void DisplayOrderList::setRows(const QList<DisplayOrderRow>& rows)
{
    QHash<QString, ReorderableListRow*> kept;
    QList<QString> order;
    for (const DisplayOrderRow& row : rows) {
        // Taking each id that is still wanted leaves in m_rows just the widgets whose ids are
        // gone, which the loop below deletes.
        ReorderableListRow* shown = m_rows.take(row.id);
        // Position is not part of this comparison, so a row that only moved keeps its widget and
        // gets its new index in lay.
        if (shown && m_shown.value(row.id) != row) {
            shown->deleteLater();   // its look changed: a fresh row
            shown = nullptr;
        }
        if (!shown)
            shown = makeRow(row, static_cast<int>(order.size()));
        kept.insert(row.id, shown);
        m_shown.insert(row.id, row);
        order.append(row.id);
    }
    for (ReorderableListRow* gone : std::as_const(m_rows))
        gone->deleteLater();
    for (auto it = m_shown.begin(); it != m_shown.end();)
        it = kept.contains(it.key()) ? std::next(it) : m_shown.erase(it);
    m_rows = kept;
    m_order = order;
    lay();
}

void DisplayOrderList::lay()
{
    // The column is emptied and refilled because its items must follow m_order.
    while (m_column->count() > 0)
        delete m_column->takeAt(0);   // the item only: the rows are kept
    for (int i = 0; i < m_order.size(); ++i) {
        ReorderableListRow* row = m_rows.value(m_order[i]);
        row->setIndex(i);
        m_column->addWidget(row);
        row->show();
    }
}

QList<ReorderableListRow*> DisplayOrderList::rows() const
{
    QList<ReorderableListRow*> shown;
    for (const QString& id : m_order)
        shown.append(m_rows.value(id));
    return shown;
}

// Changes nothing itself: during a drag mouseMoveEvent has already reordered m_order, so this only
// drops an unmoved or out-of-range drag and reports the others.
void DisplayOrderList::finishDrag(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= m_order.size() || to >= m_order.size())
        return;
    emit moved(from, to);
}

void DisplayOrderList::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragFrom) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The dragged row goes where the pointer is among the others.
    const int y = event->position().toPoint().y();
    const QString dragged = m_order.value(m_dragAt);
    // Counting the other rows centred above the pointer gives the index with the dragged row taken
    // out, which is what QList::move expects. With 56-pixel rows A B C D, A dragged to y = 150
    // passes the centres of B (about 84) and C (about 140), so `at` is 2 and the order becomes B C
    // A D.
    int at = 0;
    for (const QString& id : std::as_const(m_order)) {
        ReorderableListRow* row = m_rows.value(id);
        if (id != dragged && row->geometry().center().y() < y)
            ++at;
    }
    if (at != m_dragAt) {
        m_order.move(m_dragAt, at);
        m_dragAt = at;
        lay();
    }
}

void DisplayOrderList::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragFrom) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    releaseMouse();
    // The start is copied before the reset empties it, and the drag is over before `moved` is
    // emitted, so mouse events handled in a slot are not taken for it.
    const int from = *m_dragFrom;
    m_dragFrom.reset();
    finishDrag(from, m_dragAt);
}

}  // namespace brelvo

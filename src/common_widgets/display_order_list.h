#pragma once

// The rows of an online display order (and of other reorderable settings lists), each a `ReorderableListRow` kept by its id: a new list
// moves the rows already shown instead of making them again, and a drag started on a row's
// handle moves the row under the pointer and reports where it ended.

#include "common_widgets/pos_icon.h"
#include "core/theme/swatch.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace brelvo {

class ReorderableListRow;

struct DisplayOrderRow {
    QString id;
    QString title;
    bool hidden = false;     // dimmed, with the "Hidden" pill
    bool tappable = false;   // with a chevron; a tap reports the id
    QString subtitle;        // a muted line under the title, when not empty
    std::optional<PosIcon> icon;   // before the title
    // A category colour chip before the title: the swatch's key and tone, painted for the theme.
    std::optional<std::pair<QString, SwatchTone>> chip;

    bool operator==(const DisplayOrderRow&) const = default;
};

class DisplayOrderList : public QWidget {
    Q_OBJECT
public:
    explicit DisplayOrderList(QWidget* parent = nullptr);

    void setRows(const QList<DisplayOrderRow>& rows);
    QList<ReorderableListRow*> rows() const;
    // Where a drag of the row at `from` ends; `to` is counted after the row was taken out.
    void finishDrag(int from, int to);

signals:
    // Only for a drag that ended somewhere else than it began.
    void moved(int from, int to);
    void tapped(const QString& id);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ReorderableListRow* makeRow(const DisplayOrderRow& row, int index);
    void lay();

    QVBoxLayout* m_column;
    QList<QString> m_order;
    QHash<QString, DisplayOrderRow> m_shown;
    QHash<QString, ReorderableListRow*> m_rows;
    std::optional<int> m_dragFrom;
    int m_dragAt = 0;
};

}  // namespace brelvo

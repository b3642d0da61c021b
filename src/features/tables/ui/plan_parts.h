#pragma once

// The parts the tables view and the tables' dialogs share: the row of plan chips, a legend key
// and a dialog's close cross.

#include "features/tables/model/layout.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QDialog;
class QPainter;
class QScrollArea;
class QToolButton;

namespace brelvo {

class PosChip;

// One choice chip per plan in list order, labelled with its name, 8 apart in a row that scrolls
// sideways; a chip calls `choose` with its plan's index. The chips go to `chips`.
QScrollArea* planChipRow(const QList<Layout>& plans, std::function<void(qsizetype)> choose, QList<PosChip*>& chips);

// A key of a legend: a small mark in the look it names, then its text in the muted colour.
class PlanLegendKey : public QWidget {
public:
    // `mark` paints the mark into its 16 × 16 box each time the key paints, so it follows the theme.
    using Mark = std::function<void(QPainter& painter, const QRectF& box, const QWidget& key)>;
    PlanLegendKey(Mark mark, const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Mark m_mark;
};

// The cross at the top right of a dialog, "Close", rejecting `dialog`.
QToolButton* dialogCloseButton(const QString& name, QDialog* dialog);

}  // namespace brelvo

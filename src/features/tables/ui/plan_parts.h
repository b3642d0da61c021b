#pragma once

// The parts the tables view, the tables' dialogs and the floor-plan pages share: the row of plan
// chips, a legend key, a dialog's close cross and the centred notice of an empty view.

#include "common_widgets/pos_icon.h"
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

// A large icon in the muted colour, the title in bold and the message muted below it (at most
// `messageWidth` wide), centred; more can be added at `panel->layout()`'s second-last place.
QWidget* planEmptyPanel(const QString& name, PosIcon icon, const QString& title, const QString& message,
                        int messageWidth = QWIDGETSIZE_MAX);

// An icon button of an app bar, in the bar's ink, 48 square, its tooltip also its accessible name.
QToolButton* planBarButton(PosIcon icon, const QString& tip, const QString& name);

// The cross at the top right of a dialog, "Close", rejecting `dialog`.
QToolButton* dialogCloseButton(const QString& name, QDialog* dialog);

}  // namespace brelvo

/*
 * Builds the chips into a plain row, wraps that in a scroll area and hands both back to the
 * caller.
 */
#include "features/tables/ui/plan_chips.h"

#include "common_widgets/pos_chip.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace brelvo {

QScrollArea* planChipRow(const QList<Layout>& plans, std::function<void(qsizetype)> choose, QList<PosChip*>& chips)
{
    auto* row = new QWidget;
    auto* chipRow = new QHBoxLayout(row);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (qsizetype i = 0; i < plans.size(); ++i) {
        auto* chip = new PosChip(plans[i].name);
        chip->setObjectName(QStringLiteral("plan-chip-%1").arg(i));
        // Exclusive among the buttons of one parent, which the chips share once they are in the
        // row's layout.
        chip->setAutoExclusive(true);
        chip->setMinimumHeight(48);
        // Captured by value, as the chip outlives this call.
        QObject::connect(chip, &PosChip::clicked, chip, [choose, i] { choose(i); });
        chipRow->addWidget(chip);
        // Appended without clearing, so entries already in the list stay.
        chips.append(chip);
    }
    chipRow->addStretch(1);
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("plan-chips"));
    scroller->setProperty("clear", true);
    // The scroll area takes ownership of the row here.
    scroller->setWidget(row);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFixedHeight(56);
    return scroller;
}

}  // namespace brelvo

#pragma once

// The row of plan chips above a plan, for choosing which of the shop's plans shows.

#include "features/tables/model/layout.h"

#include <QList>

#include <functional>

class QScrollArea;

namespace brelvo {

class PosChip;

// One choice chip per plan in list order, labelled with its name, 8 apart in a row that scrolls
// sideways; a chip calls `choose` with its plan's index. The chips go to `chips`.
QScrollArea* planChipRow(const QList<Layout>& plans, std::function<void(qsizetype)> choose, QList<PosChip*>& chips);

}  // namespace brelvo

#pragma once

#include "common_widgets/overlay_panel.h"

#include <QPointer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

namespace brelvo {

// A sheet that rises from the bottom of its parent on the surface colour.
class BottomSheet : public OverlayPanel {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget* parent) : OverlayPanel(Edge::bottom, parent) {}
};

// Opens the sheet, resumes once it has closed and then lets it go. A sheet gone with its window
// meanwhile is not touched again.
inline QCoro::Task<void> openSheetUntilClosed(QPointer<BottomSheet> sheet)
{
    sheet->open();
    co_await qCoro(sheet.data(), &OverlayPanel::closed);
    if (sheet)
        sheet->deleteLater();
}

}  // namespace brelvo

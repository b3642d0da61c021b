#pragma once

#include "common_widgets/overlay_panel.h"
#ifndef Q_MOC_RUN   // moc cannot parse the standard library's concepts
#include "base/async/shared_result.h"
#endif

#include <QCoreApplication>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>

namespace brelvo {

// A sheet that rises from the bottom of its parent on the surface colour.
class BottomSheet : public OverlayPanel {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget* parent) : OverlayPanel(Edge::bottom, parent) {}
};

// Opens the sheet and resumes, from the event loop, once it has closed (true), then lets it go.
// A sheet destroyed before that (gone with its window) ends the wait with false, inside its
// destruction, so the waiting work is freed: the caller then touches nothing but what it holds,
// not even the sheet (a QPointer to it still reads set inside ~QWidget).
inline QCoro::Task<bool> openSheetUntilClosed(QPointer<BottomSheet> sheet)
{
    auto closed = std::make_shared<SharedResult<bool>>();
    QObject::connect(sheet.data(), &OverlayPanel::closed, sheet.data(), [closed] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [closed] { closed->setValue(true); }, Qt::QueuedConnection);
    });
    QObject::connect(sheet.data(), &QObject::destroyed, [closed] { closed->setValue(false); });
    sheet->open();
    if (!co_await *closed)
        co_return false;
    if (sheet)
        sheet->deleteLater();
    co_return true;
}

}  // namespace brelvo

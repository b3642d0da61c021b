#pragma once

#include "common_widgets/overlay_panel.h"

namespace brelvo {

// A sheet that rises from the bottom of its parent on the surface colour.
class BottomSheet : public OverlayPanel {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget* parent) : OverlayPanel(Edge::bottom, parent) {}
};

}  // namespace brelvo

#pragma once

#include "common_widgets/overlay_panel.h"

namespace brelvo {

// The side drawer along the leading edge of its parent, on the surface colour.
class PosDrawer : public OverlayPanel {
    Q_OBJECT
public:
    explicit PosDrawer(QWidget* parent) : OverlayPanel(Edge::start, parent) {}
};

}  // namespace brelvo

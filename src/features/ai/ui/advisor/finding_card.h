#pragma once

#include "features/ai/model/briefing.h"
#include "features/ai/ui/ai_widgets.h"

#include <QString>

#include <functional>

namespace brelvo {

// One finding: its kind's icon and title with the severity pill, the headline, the lines (each
// opening its record where it points at one), and the remaining facts side by side.
class FindingCard : public ai::SurfaceCard {
    Q_OBJECT
public:
    using Open = std::function<void(const QString& path)>;

    FindingCard(const Finding& finding, Open open, QWidget* parent = nullptr);
};

}  // namespace brelvo

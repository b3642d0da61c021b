/*
 * Gives a plain label its heading look, with 16 above but 8 below.
 */
#include "common_widgets/setup_section_header.h"

#include "core/theme/text_role.h"

namespace brelvo {

SetupSectionHeader::SetupSectionHeader(const QString& title, QWidget* parent) : QLabel(title, parent)
{
    setContentsMargins(16, 16, 16, 8);
    setTextRole(this, TextRole::labelLarge, TextTone::accent);
}

}  // namespace brelvo

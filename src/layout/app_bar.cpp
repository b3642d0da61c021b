/*
 * Gives the frame the leading buttons that suit `context`, or null when none apply.
 */
#include "layout/app_bar.h"

#include "layout/app_menu_button.h"

namespace brelvo {

AppBar::AppBar(QWidget* context, const QString& title)
    : AppBarFrame(AppMenuButton::leadingFor(context), title, context)
{
}

}  // namespace brelvo

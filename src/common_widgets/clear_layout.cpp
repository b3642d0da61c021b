/*
 * Empties a layout item by item, going into nested layouts.
 */
#include "common_widgets/clear_layout.h"

#include "common_widgets/keyed_widgets.h"

#include <QLayout>
#include <QWidget>

namespace brelvo {

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            discardWidget(widget);
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
            // The item is the layout itself.
            delete inner;
            // The item is already freed with inner, so reaching the delete below would free it
            // twice.
            continue;
        }
        delete item;
    }
}

}  // namespace brelvo

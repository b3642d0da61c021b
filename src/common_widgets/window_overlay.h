#pragma once

class QDialog;
class QFrame;
class QWidget;

namespace brelvo {

enum class OverlayScrim { dim, clear };

// Lays `dialog` inside the widget it was made a child of, covering it on a scrim that takes every
// press: a press outside `card` asks the dialog to reject, so a dialog that cannot be cancelled
// ignores it by its own reject(). A dialog without a parent stays a window of its own.
void layInWindow(QDialog* dialog, QWidget* card, OverlayScrim scrim = OverlayScrim::dim);

// How wide an in-window card is: as its content asks, or as wide as the window leaves room for
// up to the card's maximum width (a form whose rows would otherwise be squeezed), whatever
// minimum width it sets.
enum class CardWidth { content, fill };

// A surface card centred in `dialog`, laid over its parent (a window) as above; the dialog's
// content goes in the card.
QFrame* inWindowCard(QDialog* dialog, CardWidth width = CardWidth::content);

}  // namespace brelvo

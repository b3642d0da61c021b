#pragma once

namespace brelvo {

// The till's side panel pages, in the order they lie side by side.
enum class SidePanelRoute { cart, item, history, payments };

// Where the line drawer lies: over the product area next to the cart panel, or as the side
// panel's `item` page on a narrow window.
enum class DrawerPresentation { beside, page };

}  // namespace brelvo

#pragma once

namespace brelvo {

// Drop-downs, spin boxes and sliders take the wheel only once they have focus (a click or Tab
// gives it): a wheel over a scrolling page scrolls the page, never the choice that passes under
// the pointer. One filter on the application; a second call does nothing.
void installWheelGuard();

}  // namespace brelvo

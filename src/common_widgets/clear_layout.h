#pragma once

class QLayout;

namespace brelvo {

// Empties `layout` for a rebuild. Its widgets leave the screen at once and are deleted once
// the event being handled is done (it may be a tap on one of them); nested layouts are emptied
// the same way and deleted.
void clearLayout(QLayout* layout);

}  // namespace brelvo

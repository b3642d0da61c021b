#pragma once

// Where a PDF holding a customer's receipt or statement is written when nobody chose a place:
// a folder of the system's temporary one that only this user may open, and in it a new file
// named afresh each time, so no other user reads it or plants a link there first.

#include <QString>

namespace brelvo {

// The folder ("brelvo-" and the user's id), made 0700 when missing; throws AppException when it
// is not this user's own private folder.
QString privatePdfFolder();
// A new empty file of mode 0600 in that folder, "<stem>-XXXXXX.pdf"; throws AppException when
// it cannot be made.
QString newPrivatePdfPath(const QString& stem);

}  // namespace brelvo

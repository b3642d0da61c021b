/*
 * Composes print styles by value: a helper takes a style, sets its own fields and returns the
 * copy, so nesting calls leaves the shared constants as they are.
 */
#pragma once

// The named styles of the docket and receipt, composed: bold(large(centred)).

#include "features/print/model/print_surface.h"

namespace brelvo::looks {

inline PrintStyles aligned(PrintAlign align)
{
    PrintStyles styles;
    styles.align = align;
    return styles;
}
inline const PrintStyles plain{};
inline const PrintStyles centred = aligned(PrintAlign::center);
inline const PrintStyles right = aligned(PrintAlign::right);

// Overwrites both dimensions instead of multiplying them, so the outermost size wins:
// large(huge(centred)) comes out 2 by 2, still centred.
inline PrintStyles sized(PrintStyles styles, int height, int width)
{
    styles.height = height;
    styles.width = width;
    return styles;
}
inline PrintStyles large(PrintStyles styles = {}) { return sized(styles, 2, 2); }
inline PrintStyles huge(PrintStyles styles = {}) { return sized(styles, 3, 3); }
inline PrintStyles wide(PrintStyles styles = {}) { return sized(styles, 1, 2); }
inline PrintStyles bold(PrintStyles styles = {})
{
    styles.bold = true;
    return styles;
}
inline PrintStyles reversed(PrintStyles styles = {})
{
    styles.reverse = true;
    return styles;
}
inline PrintStyles underlined(PrintStyles styles = {})
{
    styles.underline = true;
    return styles;
}

}  // namespace brelvo::looks

#pragma once

#include <QString>

namespace brelvo {

// The decimal with two places nearest the double's exact value, an exact half away from zero:
// what writing it with two decimals and reading it back gives (2.675 gives 2.67, 0.125 gives 0.13).
double toTwoDecimals(double value);

// The value brought to a multiple of `step`, then to two decimals. A nudge of 1e-9 decides
// halves: down by default (2.345 gives 2.34, -2.345 gives -2.35), up when asked.
double roundToPrecision(double value, double step, bool midpointDown = true);
double roundToPrecision01(double value, bool midpointDown = true);   // cents
double roundToPrecision10(double value);                             // tenths, midpoint down

// The shortest decimal that reads back as the value, with at least one decimal: 10 gives 10.0,
// 2.5 gives 2.5, 12.35 gives 12.35.
QString plainDecimal(double value);
// Exactly two decimals, the value first brought to cents: 3 gives 3.00, -1.5 gives -1.50.
QString twoDecimalText(double value);
// A quantity as staff read it on screen and paper: "3" for a whole number, else "2.500".
QString quantityAsString(double quantity);

}  // namespace brelvo

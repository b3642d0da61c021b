#pragma once

namespace brelvo {

// What one WinAnsiEncoding byte advances in Helvetica (or Helvetica-Bold), in ems.
double helveticaAdvance(unsigned char byte, bool bold);

}  // namespace brelvo

#pragma once

// What the printer setup screens need of the label printing above them: the test label. The
// labels module fills it; without it a test label is refused.

#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "features/print/model/printer_device.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

// A print refused before anything was sent, for a reason of the printer's setup rather than
// the network (a label printer without its label size): staff read the reason, not "Could not
// reach".
class PrinterNotReadyException : public AppException {
public:
    using AppException::AppException;
};

// One test label on the printer; fails as the print does.
using PrintTestLabel = std::function<QCoro::Task<void>(PrinterDevice printer)>;
QCoro::Task<void> noTestLabel(PrinterDevice printer);
inline const Provider<PrintTestLabel> printTestLabelProvider{[](Ref&) { return PrintTestLabel(&noTestLabel); }};

}  // namespace brelvo

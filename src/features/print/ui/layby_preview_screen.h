#pragma once

// A layby's receipt on screen as it prints, with Print, Email and Done.

#include "features/customers/model/layby.h"
#include "features/print/ui/captured_document_screen.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

class ProviderContainer;

CapturedDocumentScreen* makeLaybyPreviewScreen(ProviderContainer& container, Layby layby, std::function<void()> onDone = {},
                                               QWidget* parent = nullptr);

// Over the whole window of `context`; completes when "Done" closes it.
QCoro::Task<void> showLaybyPrintPreview(QWidget* context, ProviderContainer& container, Layby layby);

}  // namespace brelvo

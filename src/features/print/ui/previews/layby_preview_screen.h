#pragma once

// A layby's receipt on screen, drawn for the eye, with Print and Email of the printed receipt and
// Done.

#include "features/customers/model/layby.h"
#include "features/print/ui/previews/captured_document_screen.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QTimeZone;

namespace brelvo {

class ProviderContainer;

// The layby as the preview draws it: the shop, the reference, customer and day, the lines and
// what is paid and due.
OnScreenPaper* laybyPaper(const Layby& layby, const std::optional<QString>& siteName, const QTimeZone& zone);

CapturedDocumentScreen* makeLaybyPreviewScreen(ProviderContainer& container, Layby layby, std::function<void()> onDone = {},
                                               QWidget* parent = nullptr);

// Over the whole window of `context`; completes when "Done" closes it.
QCoro::Task<void> showLaybyPrintPreview(QWidget* context, ProviderContainer& container, Layby layby);

}  // namespace brelvo

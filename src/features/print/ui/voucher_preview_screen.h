#pragma once

// A gift voucher's slip on screen as it prints, with Print and Email, its code to copy, and Done.

#include "features/customers/model/voucher.h"
#include "features/print/ui/captured_document_screen.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

class ProviderContainer;

CapturedDocumentScreen* makeVoucherPreviewScreen(ProviderContainer& container, Voucher voucher,
                                                 std::function<void()> onDone = {}, QWidget* parent = nullptr);

// Over the whole window of `context`; completes when "Done" closes it.
QCoro::Task<void> showVoucherPrintPreview(QWidget* context, ProviderContainer& container, Voucher voucher);

}  // namespace brelvo

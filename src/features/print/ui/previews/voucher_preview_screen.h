#pragma once

// A gift voucher on screen, drawn for the eye, with Print and Email of its printed slip, its code
// to copy, and Done.

#include "features/customers/model/voucher.h"
#include "features/print/ui/previews/captured_document_screen.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QTimeZone;

namespace brelvo {

class ProviderContainer;

// The voucher as the preview draws it: the shop, the code and its QR code, the values and dates.
OnScreenPaper* voucherPaper(const Voucher& voucher, const std::optional<QString>& siteName, const QTimeZone& zone);

CapturedDocumentScreen* makeVoucherPreviewScreen(ProviderContainer& container, Voucher voucher,
                                                 std::function<void()> onDone = {}, QWidget* parent = nullptr);

// Over the whole window of `context`; completes when "Done" closes it.
QCoro::Task<void> showVoucherPrintPreview(QWidget* context, ProviderContainer& container, Voucher voucher);

}  // namespace brelvo

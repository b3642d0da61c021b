#pragma once

// A customer's statement of account as it prints, with Print, Save PDF and Email.

#include "features/customers/model/customer.h"
#include "features/print/ui/previews/captured_document_screen.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

class ProviderContainer;

CapturedDocumentScreen* makeStatementPreviewScreen(ProviderContainer& container, Customer customer,
                                                   std::function<void()> onBack = {}, QWidget* parent = nullptr);

// Over the whole window of `context`; completes when its back button closes it.
QCoro::Task<void> showStatementPreview(QWidget* context, ProviderContainer& container, Customer customer);

}  // namespace brelvo

#pragma once

// Reads a supplier's invoice or delivery docket with the language model: one call, one output
// tool ("invoice.write"), its input turned into an InvoiceFile. Nothing is matched or stored.

#include "base/di/provider.h"
#include "features/ai/model/chat_message.h"
#include "features/ai/model/tool_spec.h"
#include "features/inventory/model/invoice_file.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class LlmProvider;

class InvoiceReader {
public:
    static inline const QString kSurface = QStringLiteral("invoiceRead");
    static inline const QString kToolName = QStringLiteral("invoice.write");

    explicit InvoiceReader(LlmProvider& model) : m_model(model) {}

    // Fails with InvoiceReadException when the answer holds no invoice with a line; the model's
    // own failures pass on unchanged.
    QCoro::Task<InvoiceFile> read(QList<ChatAttachment> files, std::optional<QString> supplierName);

    static QString userText(const std::optional<QString>& supplierName);
    static QString systemPrompt();
    static ToolSpec writeTool();

private:
    LlmProvider& m_model;
};

extern const Provider<InvoiceReader> invoiceReaderProvider;

}  // namespace brelvo

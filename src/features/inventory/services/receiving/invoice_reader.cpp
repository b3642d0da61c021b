/*
 * Asks the language model once for a written-out invoice and hands back what it put into the one
 * tool it was offered. read sends the attachments with the text from userText, the rules from
 * systemPrompt and the schema from writeTool, then looks through the reply's tool calls and
 * ignores any plain text. The prompt and the schema describe the same fields, so a change to one
 * needs the matching change in the other. The reader keeps no state between calls.
 */
#include "features/inventory/services/receiving/invoice_reader.h"

#include "features/ai/services/llm_provider.h"

#include <QJsonArray>
#include <QJsonObject>

namespace brelvo {

// An absent name and an empty one get the same neutral sentence, so the text never reads "from ."
// with nothing in between.
QString InvoiceReader::userText(const std::optional<QString>& supplierName)
{
    if (supplierName && !supplierName->isEmpty())
        return QStringLiteral("Here is the invoice from ") + *supplierName +
               QStringLiteral(". Write it out with invoice_write.");
    return QStringLiteral("Here is the invoice. Write it out with invoice_write.");
}

QString InvoiceReader::systemPrompt()
{
    // The entries are joined with newlines, so the empty string becomes a blank line between the
    // task and its rules.
    return QStringList{
        QStringLiteral("You read a supplier's invoice or delivery docket and write it out with the invoice_write "
                       "tool, exactly as printed."),
        QString(),
        QStringLiteral("Rules:"),
        QStringLiteral("- Every product line, in the order printed. Leave out freight, fuel levies, deposits and "
                       "subtotals as lines: freight goes in freight."),
        QStringLiteral("- desc: the product description as printed. code: the supplier's product code or item "
                       "number for it, when printed. barcode: only a barcode number printed on the line."),
        QStringLiteral("- qty and unit: how many were supplied and what that counts, as printed: 2 and \"ctn\", 12 "
                       "and \"ea\", 4.35 and \"kg\". Use the supplied or delivered quantity, not the ordered one, "
                       "when both are printed."),
        QStringLiteral("- unitPrice: the price of one of that unit, as printed. lineTotal: the line's total as "
                       "printed. Never invent a number; leave it out when it isn't printed."),
        QStringLiteral("- pricesIncludeTax: true only when the line prices include GST."),
        QStringLiteral("- invoiceDate as yyyy-mm-dd. total: the invoice total to pay. tax: the GST amount when "
                       "printed."),
        QStringLiteral("- unsure: a few words, only when you could not read something on that line for certain."),
        QStringLiteral("Call invoice_write once, with the whole invoice."),
    }
        .join(QLatin1Char('\n'));
}

ToolSpec InvoiceReader::writeTool()
{
    // Builds one field's schema: typed("number") gives {"type": "number"}.
    const auto typed = [](const char* type) { return QJsonObject{{"type", QString::fromLatin1(type)}}; };
    // Only desc is required, which lets the model leave out a price or code that isn't printed, as
    // the prompt tells it to.
    const QJsonObject line{
        {"type", "object"},
        {"properties", QJsonObject{{"desc", typed("string")},
                                   {"code", typed("string")},
                                   {"barcode", typed("string")},
                                   {"qty", typed("number")},
                                   {"unit", typed("string")},
                                   {"unitPrice", typed("number")},
                                   {"lineTotal", typed("number")},
                                   {"unsure", typed("string")}}},
        {"required", QJsonArray{"desc"}}};
    return {kToolName, QStringLiteral("Writes out the whole invoice that was read."),
            QJsonObject{{"type", "object"},
                        {"properties", QJsonObject{{"supplier", typed("string")},
                                                   {"invoiceNumber", typed("string")},
                                                   {"invoiceDate", typed("string")},
                                                   {"pricesIncludeTax", typed("boolean")},
                                                   {"total", typed("number")},
                                                   {"tax", typed("number")},
                                                   {"freight", typed("number")},
                                                   {"lines", QJsonObject{{"type", "array"}, {"items", line}}}}},
                        {"required", QJsonArray{"lines"}}}};
}

// Both parameters are taken by value because the coroutine outlives the call expression; a
// reference could dangle once it suspends.
QCoro::Task<InvoiceFile> InvoiceReader::read(QList<ChatAttachment> files, std::optional<QString> supplierName)
{
    const ChatResponse reply = co_await m_model.generate({ChatMessage::user(userText(supplierName), std::move(files))},
                                                         kSurface, systemPrompt(), {writeTool()});
    // The first call with the right name settles the outcome, by returning or throwing; a later
    // one is not looked at.
    for (const ToolCall& call : reply.toolCalls) {
        if (call.name != kToolName)
            continue;
        InvoiceFile file = InvoiceFile::fromJson(call.input);
        // The schema demands a lines field but an empty array satisfies that, so emptiness is
        // checked here.
        if (file.lines.isEmpty())
            throw InvoiceReadException();
        co_return file;
    }
    // Reached when no call carried the tool's name, for example when the model answered in words
    // alone.
    throw InvoiceReadException();
}

const Provider<InvoiceReader> invoiceReaderProvider{
    [](Ref& ref) { return std::make_unique<InvoiceReader>(ref.watch(llmProviderProvider)); }};

}  // namespace brelvo

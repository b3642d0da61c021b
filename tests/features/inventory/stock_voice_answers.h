/*
 * Builds the tool call a scripted model returns to the stock voice reader, with its spoken lines
 * and the names it could not match.
 */
#pragma once

// The stock voice reader's tool answers as the scripted model gives them.

#include "scripted_llm_provider.h"

#include "features/inventory/services/stock/stock_voice_reader.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace brelvo::test {

// An absent unit or reason leaves its key out altogether instead of writing null, so the reader
// meets a line as if the model had never mentioned it.
inline QJsonObject spokenLine(QString id, double qty, QString heard, std::optional<QString> unit = std::nullopt,
                              std::optional<QString> reason = std::nullopt)
{
    QJsonObject made{{"id", id}, {"qty", qty}, {"heard", heard}};
    if (unit)
        made.insert("unit", *unit);
    if (reason)
        made.insert("reason", *reason);
    return made;
}

inline ChatResponse stockWrite(QJsonArray lines, QJsonArray notFound = {})
{
    return ScriptedLlmProvider::tools(
        {ToolCall{"toolu_1", StockVoiceReader::kToolName, QJsonObject{{"lines", lines}, {"notFound", notFound}}}});
}

}  // namespace brelvo::test

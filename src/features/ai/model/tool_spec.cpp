/*
 * Reduces a registered tool to what a model is told of it, without the handler, and writes that as
 * JSON.
 */
#include "features/ai/model/tool_spec.h"

namespace brelvo {

ToolSpec ToolSpec::fromDefinition(const ToolDefinition& definition)
{
    return {definition.name, definition.description, definition.inputSchema};
}

QJsonObject ToolSpec::toJson() const
{
    return {{"name", name}, {"description", description}, {"input_schema", inputSchema}};
}

}  // namespace brelvo

/*
 * Keeps tool definitions in a list and finds them by name, both to replace one and to run one. A
 * call first applies the caller's filter, then hands a copy of the handler to a coroutine that
 * awaits it.
 */
#include "features/ai/services/tool_registry.h"

namespace brelvo {

namespace {

QString notFoundText(const QString& name, const QStringList& registered)
{
    return QStringLiteral("ToolNotFoundException: \"%1\" not registered. Known tools: [%2]")
        .arg(name, registered.join(QStringLiteral(", ")));
}

}  // namespace

ToolNotFoundException::ToolNotFoundException(QString name, QStringList registered)
    : std::runtime_error(notFoundText(name, registered).toStdString()), m_name(std::move(name)),
      m_registered(std::move(registered))
{
}

ToolDefinition ToolRegistry::registerTool(ToolDefinition definition)
{
    for (ToolDefinition& held : m_tools)
        if (held.name == definition.name)
            return held = std::move(definition);
    m_tools.append(definition);
    return definition;
}

// Not a coroutine itself, so the lookup and the exception happen at the call and not at the await;
// `name` and `admits` are no longer needed once it returns.
QCoro::Task<QJsonValue> ToolRegistry::call(const QString& name, QJsonObject input, const Admits& admits) const
{
    if (!admits || admits(name))
        for (const ToolDefinition& tool : m_tools)
            if (tool.name == name)
                return run(tool.handler, std::move(input));
    // A caller's refusal tells of no tool it was never offered.
    QStringList registered;
    for (const ToolDefinition& tool : m_tools)
        if (!admits || admits(tool.name))
            registered.append(tool.name);
    throw ToolNotFoundException(name, registered);
}

// The frame owns the handler until the awaited task ends, which keeps a lambda's captures alive
// while its coroutine is suspended.
QCoro::Task<QJsonValue> ToolRegistry::run(ToolDefinition::Handler handler, QJsonObject input)
{
    co_return co_await handler(std::move(input));
}

}  // namespace brelvo

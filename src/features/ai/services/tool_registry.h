#pragma once

// The one registry of the tools features offer to language models. Features fill it through
// registrars of their own before they open a session; nothing is ever removed.

#include "base/di/provider.h"
#include "features/ai/model/tool_spec.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <stdexcept>

namespace brelvo {

class ToolNotFoundException : public std::runtime_error {
public:
    ToolNotFoundException(QString name, QStringList registered);

    const QString& name() const { return m_name; }
    const QStringList& registered() const { return m_registered; }

private:
    QString m_name;
    QStringList m_registered;
};

class ToolRegistry {
public:
    // Stores the definition under its name; a second one of that name replaces the first in
    // the first one's place. ("register" is taken by C++.)
    ToolDefinition registerTool(ToolDefinition definition);
    // Every definition, in registration order.
    const QList<ToolDefinition>& all() const { return m_tools; }
    using Admits = std::function<bool(const QString& toolName)>;

    // Runs the named tool's handler. An unknown name, or one that `admits` (when given) refuses,
    // throws ToolNotFoundException here, before anything runs; it lists only the admitted tools.
    QCoro::Task<QJsonValue> call(const QString& name, QJsonObject input, const Admits& admits = {}) const;

private:
    // The handler is copied into the task, so a tool replaced while it runs runs on.
    static QCoro::Task<QJsonValue> run(ToolDefinition::Handler handler, QJsonObject input);

    QList<ToolDefinition> m_tools;
};

// For the life of the application: never disposed, whoever stops watching.
inline const Provider<ToolRegistry> toolRegistryProvider{[](Ref&) { return ToolRegistry(); }};

}  // namespace brelvo

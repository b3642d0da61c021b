#pragma once

// The tools features offer a model: what the model is told of a tool, and what a feature
// registers (the same with the handler that runs it).

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

// A tool that a feature registers. Its name is dotted: the feature's prefix, ".", a verb
// ("reporting.query"). The handler gives the tool's result (as a rule a map) or throws; a
// refusal is a map with the one key "error".
struct ToolDefinition {
    using Handler = std::function<QCoro::Task<QJsonValue>(QJsonObject input)>;

    QString name;
    QString description;
    QJsonObject inputSchema;   // a JSON Schema object
    Handler handler;
};

struct ToolSpec {
    QString name;
    QString description;
    QJsonObject inputSchema;

    static ToolSpec fromDefinition(const ToolDefinition& definition);
    QJsonObject toJson() const;   // {"name", "description", "input_schema"}

    bool operator==(const ToolSpec&) const = default;
};

}  // namespace brelvo

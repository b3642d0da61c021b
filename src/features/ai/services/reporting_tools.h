#pragma once

// The reporting chat's one tool: the model writes one read-only SQL query over the reporting
// views, and "reporting.query" runs it through the reporting service for the current site
// alone. The prompt tells the model the views, the rules and how to show results.

#include "base/di/provider.h"
#include "features/ai/model/tool_spec.h"

#include <QDateTime>
#include <QString>

namespace brelvo {

class ToolRegistry;

inline const QString kReportingQueryTool = QStringLiteral("reporting.query");

// The tool; its handler reads the current site, the staff member's right to reports and the
// reporting client from `container` at each call.
ToolDefinition reportingQueryTool(ProviderContainer& container);
void registerReportingTools(ToolRegistry& registry, ProviderContainer& container);

// Built once, for the container's life: the tool is in the shared registry before a question.
extern const Provider<bool> reportingToolsRegistrarProvider;

// YYYY-MM-DD of `now`'s own (local) date.
QString reportingPromptDate(const QDateTime& now);
QString buildReportingSystemPrompt(const QDateTime& now);

}  // namespace brelvo

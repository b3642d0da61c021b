#include "features/ai/model/chat_response.h"

#include <cmath>

namespace brelvo {

namespace {

qint64 tokenCount(const QJsonValue& value)
{
    return value.isDouble() ? static_cast<qint64>(std::trunc(value.toDouble())) : 0;
}

}  // namespace

QJsonObject TokenUsage::toJson() const
{
    return {{"inputTokens", inputTokens}, {"outputTokens", outputTokens}};
}

TokenUsage TokenUsage::fromReply(const QJsonValue& usage)
{
    if (!usage.isObject())
        return {};
    const QJsonObject counts = usage.toObject();
    return {tokenCount(counts.value(QStringLiteral("inputTokens"))),
            tokenCount(counts.value(QStringLiteral("outputTokens")))};
}

}  // namespace brelvo

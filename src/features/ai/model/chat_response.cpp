#include "features/ai/model/chat_response.h"

#include <cmath>

namespace brelvo {

namespace {

// A count as the service sent it, held within what a count can be: a reply's "1e300" or "-5"
// is no count to convert as it stands.
qint64 tokenCount(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double count = std::trunc(value.toDouble());
    if (!(count > 0))  // negative, zero or not a number
        return 0;
    constexpr double most = 9007199254740992.0;  // 2^53: past it a double counts no tokens exactly
    return count >= most ? static_cast<qint64>(most) : static_cast<qint64>(count);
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

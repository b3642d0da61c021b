// A model's reply: its token counts, and the key order the reporting rows are read in.

#include "features/ai/model/chat_response.h"
#include "utils/ordered_json.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonObject reply = QJsonDocument::fromJson(bytes).object();
    const brelvo::TokenUsage usage = brelvo::TokenUsage::fromReply(reply.value(QStringLiteral("usage")));
    (void)(usage + usage);
    brelvo::jsonKeyOrder(bytes);
    return 0;
}

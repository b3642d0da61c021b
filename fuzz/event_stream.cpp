// One frame of the live transcription's event stream.

#include "features/ai/services/event_stream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        brelvo::decodeEventMessage(bytes);
    } catch (const brelvo::FormatException&) {
    } catch (const brelvo::TranscribeStreamingException&) {  // the service's own exception event
    }
    return 0;
}

// A record as the cloud table hands it back, read in both forms.

#include "exceptions/format_exception.h"
#include "utils/dynamo_attributes.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonObject item = QJsonDocument::fromJson(bytes).object();
    for (const bool document : {false, true}) {
        try {
            const QJsonObject read = document ? brelvo::ddbToDocument(item) : brelvo::ddbToJson(item);
            if (document)
                brelvo::documentToDdb(read);
        } catch (const brelvo::FormatException&) {
        } catch (const std::invalid_argument&) {  // a value of no kind the table has
        }
    }
    return 0;
}

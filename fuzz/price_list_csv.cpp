// A price list as a spreadsheet saved it: any bytes are decoded or refused, then read as rows.

#include "features/products/services/import/csv_parser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const QString text = brelvo::decodeImportText(bytes);
        brelvo::parseCsv(text);
        brelvo::detectDelimiter(text);
    } catch (const brelvo::ImportEncodingException&) {
    }
    return 0;
}

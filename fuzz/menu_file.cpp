// A menu file, as a model's reading of a menu hands it over.

#include "features/products/model/menu_file.h"
#include "exceptions/format_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes through Qt's JSON parser into MenuFile::fromJson. A FormatException counts
// as an ordinary refusal, while any other exception escapes and ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    try {
        // Bytes that do not parse give a null document, whose object() is empty, so fromJson still
        // runs, on {}.
        brelvo::menu_import::MenuFile::fromJson(document.isArray() ? QJsonValue(document.array())
                                                                   : QJsonValue(document.object()));
    } catch (const brelvo::FormatException&) {
    }
    return 0;
}

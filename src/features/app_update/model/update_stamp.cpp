/*
 * Reads build stamps out of build texts and installer file names, and writes them into such names.
 * The two name functions are inverses, swapping only the time's separator, so a stamp survives
 * being stored as a file name.
 */
#include "features/app_update/model/update_stamp.h"

#include <QRegularExpression>

namespace brelvo {

namespace {
const QString kInstallerPrefix = QStringLiteral("Brelvo-setup-");
}  // namespace

std::optional<QString> builtStampOf(const QString& text)
{
    static const QRegularExpression stamp(QStringLiteral(R"(on:\s*(\d{4}-\d{2}-\d{2}:\d{4}))"));
    const QRegularExpressionMatch match = stamp.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

bool isCompleteStamp(const QString& value)
{
    // The captured part must equal the whole value: "2026-11-11:1032x" captures "2026-11-11:1032"
    // and is refused.
    return builtStampOf(QStringLiteral("on: ") + value) == value;
}

QString installerFileName(const QString& stamp)
{
    return kInstallerPrefix + QString(stamp).replace(QLatin1Char(':'), QLatin1Char('-'));
}

std::optional<QString> stampOfInstallerName(const QString& fileName)
{
    static const QRegularExpression name(QStringLiteral(R"(^Brelvo-setup-(\d{4}-\d{2}-\d{2})-(\d{4})$)"));
    const QRegularExpressionMatch match = name.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1) + QLatin1Char(':') + match.captured(2);
}

}  // namespace brelvo

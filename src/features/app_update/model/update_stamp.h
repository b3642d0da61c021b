#pragma once

// Build stamps ("2026-11-11:1032"): they order correctly as plain text, and name the installer
// file an update is stored under.

#include <QString>

#include <optional>

namespace brelvo {

// The first "on: YYYY-MM-DD:HHMM" stamp in a build text ("Revision: 6154ba60, on: 2026-11-11:1032").
std::optional<QString> builtStampOf(const QString& text);
// Exactly a stamp, nothing before or after it.
bool isCompleteStamp(const QString& value);

// "Brelvo-setup-2026-11-11-1032": the ":" of the stamp written "-".
QString installerFileName(const QString& stamp);
// The stamp an installer's file name carries; none for any other name.
std::optional<QString> stampOfInstallerName(const QString& fileName);

}  // namespace brelvo

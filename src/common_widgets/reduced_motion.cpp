/*
 * Answers from an override if one is set, else from a desktop setting read through a command-line
 * tool and kept for the life of the process.
 */
#include "common_widgets/reduced_motion.h"

#include <QProcess>
#include <QStandardPaths>

namespace brelvo {

namespace {

std::optional<bool>& overrideValue()
{
    static std::optional<bool> value;
    return value;
}

bool desktopAsksForLessMotion()
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return false;
    QProcess process;
    process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                              QStringLiteral("enable-animations")});
    // The caller is blocked for up to half a second here; a timeout or failed command counts as no
    // request for less motion.
    if (!process.waitForFinished(500) || process.exitCode() != 0)
        return false;
    return process.readAllStandardOutput().trimmed() == "false";
}

}  // namespace

bool ReducedMotion::requested()
{
    if (overrideValue())
        return *overrideValue();
    // Runs on the first call without an override, so later desktop changes go unnoticed.
    static const bool fromDesktop = desktopAsksForLessMotion();
    return fromDesktop;
}

void ReducedMotion::setOverride(std::optional<bool> requested)
{
    overrideValue() = requested;
}

}  // namespace brelvo

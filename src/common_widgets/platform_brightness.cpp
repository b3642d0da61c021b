#include "common_widgets/platform_brightness.h"

#include <QApplication>
#include <QPalette>

#include <optional>

namespace brelvo {

namespace {
std::optional<bool> g_dark;
}

bool PlatformBrightness::isDark()
{
    if (!g_dark)
        g_dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    return *g_dark;
}

void PlatformBrightness::setDarkForTests(bool dark)
{
    g_dark = dark;
}

}  // namespace brelvo

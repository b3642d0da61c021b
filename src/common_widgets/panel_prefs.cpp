/*
 * Holds the side panel's state in memory and ties it to the device preferences. fromShared reads
 * both keys, falls back to defaults and builds an object whose saver writes the same keys back;
 * save and startSave run that saver. The process-wide slot behind shared starts with defaults and
 * no saver, so saving it writes nothing until setShared puts in an object that has one.
 */
#include "common_widgets/panel_prefs.h"

#include "core/storage/device_preferences.h"
#include "utils/log_categories.h"

#include <algorithm>

namespace brelvo {

namespace {

const QString widthKey = QStringLiteral("side_panel_width");
const QString collapsedKey = QStringLiteral("side_panel_collapsed");

std::shared_ptr<PanelPrefs>& sharedSlot()
{
    static std::shared_ptr<PanelPrefs> slot = std::make_shared<PanelPrefs>();
    return slot;
}

// Each write takes the value held when it begins, so overlapping saves end with the newest.
QCoro::Task<void> writePanelPrefs(std::shared_ptr<DevicePreferences> preferences, const PanelPrefs& prefs)
{
    preferences->setDouble(widthKey, prefs.width());
    preferences->setBool(collapsedKey, prefs.collapsed());
    co_return;
}

// A value the panel cannot read must not stop the application: it reads as absent.
template <typename T>
std::optional<T> readOrNone(const std::function<std::optional<T>()>& read)
{
    // Only a type mismatch reads as absent; other exceptions pass on to the caller.
    try {
        return read();
    } catch (const PreferenceTypeException&) {
        return std::nullopt;
    }
}

}  // namespace

PanelPrefs::PanelPrefs(double width, bool collapsed, Saver saver)
    : m_width(std::max(width, minWidth)),
      m_collapsed(collapsed),
      m_saver(std::move(saver)),
      m_saves(logFailureTo(lcWidgets(), "PanelPrefs"))
{
}

void PanelPrefs::setWidth(double width)
{
    m_width = std::max(width, minWidth);
}

QCoro::Task<void> PanelPrefs::save() const
{
    if (m_saver)
        co_await m_saver(*this);
}

void PanelPrefs::startSave(const std::shared_ptr<PanelPrefs>& prefs)
{
    prefs->m_saves.start([prefs]() -> QCoro::Task<void> { co_await prefs->save(); });
}

std::shared_ptr<PanelPrefs> PanelPrefs::fromShared(std::shared_ptr<DevicePreferences> preferences)
{
    // The saver's copy of the pointer keeps the preferences alive as long as the saver itself.
    auto saver = [preferences](const PanelPrefs& prefs) { return writePanelPrefs(preferences, prefs); };
    const auto width = readOrNone<double>([&] { return preferences->getDouble(widthKey); });
    const auto collapsed = readOrNone<bool>([&] { return preferences->getBool(collapsedKey); });
    // A stored width of 100 is raised to 280 by the constructor; a missing or unreadable one
    // becomes 320.
    return std::make_shared<PanelPrefs>(width.value_or(defaultWidth), collapsed.value_or(false), saver);
}

std::shared_ptr<PanelPrefs> PanelPrefs::shared()
{
    return sharedSlot();
}

void PanelPrefs::setShared(std::shared_ptr<PanelPrefs> prefs)
{
    // Null puts in a fresh default object, so shared never returns null.
    sharedSlot() = prefs ? std::move(prefs) : std::make_shared<PanelPrefs>();
}

}  // namespace brelvo

#pragma once

#include "base/async/task_scope.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace brelvo {

class DevicePreferences;

// The side panel's remembered width and collapsed state, one instance for every master-detail
// page of the process: a width dragged on one screen applies on all of them.
class PanelPrefs {
public:
    static constexpr double minWidth = 280;
    static constexpr double defaultWidth = 320;
    using Saver = std::function<QCoro::Task<void>(const PanelPrefs&)>;

    explicit PanelPrefs(double width = defaultWidth, bool collapsed = false, Saver saver = {});

    double width() const { return m_width; }
    void setWidth(double width);   // raised to the minimum
    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed) { m_collapsed = collapsed; }

    // Writes through the saver; without one it completes at once.
    QCoro::Task<void> save() const;
    // Starts save() without waiting; a failed write keeps the values in memory for this run.
    static void startSave(const std::shared_ptr<PanelPrefs>& prefs);

    // "side_panel_width" and "side_panel_collapsed" of the device preferences; its saver
    // writes them back in that order.
    static std::shared_ptr<PanelPrefs> fromShared(std::shared_ptr<DevicePreferences> preferences);

    static std::shared_ptr<PanelPrefs> shared();
    static void setShared(std::shared_ptr<PanelPrefs> prefs);   // start-up; tests

private:
    double m_width;
    bool m_collapsed;
    Saver m_saver;
    TaskScope m_saves;  // last: goes first
};

}  // namespace brelvo

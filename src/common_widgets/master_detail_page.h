#pragma once

#include "common_widgets/frame_ticker.h"
#include "common_widgets/panel_prefs.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QToolBar;

namespace brelvo {

class PanelHandle;
class PanelSheet;
class PanelScrim;

// A main area with a side panel on the right. From 600 logical pixels of window width the panel
// is docked beside the master at the remembered, draggable width; below that it floats over the
// master at 90 % of the window, above a dimming scrim. The handle on the panel's edge opens,
// collapses and resizes it. Motion runs on the clock's frames.
class MasterDetailPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 600;
    static constexpr double floatingShare = 0.9;
    static constexpr double openSeconds = 0.24;

    struct Config {
        QWidget* master = nullptr;             // required
        QWidget* panel = nullptr;              // none: the master alone
        QToolBar* appBar = nullptr;
        bool collapsedWhenNarrow = false;
        std::optional<QString> collapsedLabel = std::nullopt;
        bool rememberCollapsed = false;        // the collapsed state is kept in the panel preferences
    };

    explicit MasterDetailPage(Config config, Clock& clock = Clock::system(), QWidget* parent = nullptr);
    ~MasterDetailPage() override;

    // Shows the panel, also one the user collapsed.
    void open();
    // Gives the panel new content; none animates it shut with the old content still shown.
    void setPanel(QWidget* panel);
    void setCollapsedLabel(std::optional<QString> label);

    bool isCollapsed() const { return m_collapsed; }
    bool isArmed() const { return m_armed; }
    bool isDocked() const;
    double openness() const { return m_openness; }
    double panelWidth() const { return m_width; }   // docked
    QWidget* master() const { return m_config.master; }
    QWidget* shownPanel() const;                    // the content on screen, also while closing
    PanelHandle* handle() const { return m_handle; }
    QWidget* scrim() const;
    QWidget* sheet() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PanelSheet;
    enum class Motion { none, tween, spring };

    double windowWidth() const;
    double floatingWidth() const { return windowWidth() * floatingShare; }
    double dragScale() const { return isDocked() ? m_width : floatingWidth(); }
    void initialise();
    void relayout();
    void updateHandle();
    void collapse();
    void animateTo(double target, bool easeOut, std::function<void()> done = {});
    void stopMotion();
    void onFrame(double elapsed);

    void dragStart();
    void dragUpdate(double delta, double scale);
    void dragEnd(double velocity, double scale);
    void settle(double target, double velocity, double scale);

    Config m_config;
    std::shared_ptr<PanelPrefs> m_prefs;
    QWidget* m_body;
    QWidget* m_strip;            // docked: clips the panel to width × openness
    PanelSheet* m_sheet;         // the panel's surface, docked or floating
    QWidget* m_content;          // holds the content, faded with the openness
    PanelScrim* m_scrim;
    PanelHandle* m_handle;
    QPointer<QWidget> m_closingPanel;

    double m_openness = 0;
    double m_width;
    bool m_collapsed = false;
    bool m_initialised = false;
    double m_dragDx = 0;
    double m_dragStartWidth = 0;
    bool m_dragFromOpen = true;
    bool m_armed = false;

    FrameTicker m_ticker;
    Motion m_motion = Motion::none;
    double m_from = 0, m_target = 0, m_velocity = 0;
    bool m_easeOut = true;
    std::function<void()> m_done;
};

}  // namespace brelvo

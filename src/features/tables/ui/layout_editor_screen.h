#pragma once

// The full-page floor-plan editor: the plan on a pan-and-zoom canvas with its add bar and view
// controls, an app bar with the name, undo, redo, a menu and Save, and the selected element's
// inspector beside the canvas on a wide body or in a bottom sheet over it on a narrow one.

#include "base/async/task_scope.h"
#include "features/tables/model/layout_editor.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace brelvo {

class AppBarFrame;
class BottomSheet;
class EditorCanvas;
class ElementInspector;
class ProviderContainer;

class LayoutEditorScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBody = 900;
    static constexpr int kCompactCanvas = 600;
    static constexpr int kSidePanelWidth = 320;

    // Without a plan, a new one. `leading` gives the app bar's back button.
    LayoutEditorScreen(ProviderContainer& container, std::optional<Layout> layout,
                       std::function<QWidget*(QWidget*)> leading = {}, QWidget* parent = nullptr);
    ~LayoutEditorScreen() override;

    // Whether Back may leave now; with unsaved changes it asks first and leaves on "Discard".
    bool mayClose();

    const LayoutEditor& editor() const { return m_editor; }
    EditorCanvas* canvas() const { return m_canvas; }
    AppBarFrame* appBar() const { return m_bar; }
    QPushButton* titleButton() const { return m_title; }
    QPushButton* saveButton() const { return m_save; }
    QToolButton* undoButton() const { return m_undo; }
    QToolButton* redoButton() const { return m_redo; }
    // "snap", "grid", "rename", "cards".
    QAction* menuAction(const QString& value) const;
    // The shown inspector, wherever it is; none without a selection.
    ElementInspector* inspector() const { return m_inspector; }
    QFrame* sidePanel() const { return m_side; }
    BottomSheet* bottomSheet() const { return m_sheet; }
    QWidget* emptyHint() const { return m_empty; }
    QFrame* addBar() const { return m_addBar; }
    bool wide() const { return m_wide; }
    // "Table", "Shape", "Label".
    QToolButton* addChip(const QString& text) const;

    // The operations the controls and shortcuts run.
    void select(std::optional<QString> id);
    void addTable(TableShape shape);
    void addShape(LayoutShapeForm form);
    void addLabel();
    void zoomBy(double factor);
    void fitToContent(bool animate = true);
    QCoro::Task<void> save();
    QCoro::Task<void> renameLayout();
    void printCards();
    void showQrForSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildAppBar(std::function<QWidget*(QWidget*)> leading);
    QWidget* buildCanvasArea();
    void bindShortcuts();
    void changed();
    void showElements();
    void showInspector();
    void placeOverlays();
    void ensureSelectionVisible();
    void afterSelection();
    double bottomObstruction() const;
    bool blockedByUnsaved();
    QCoro::Task<void> saveOnce();
    QCoro::Task<void> confirmDiscard();
    void inspectorEdit(const LayoutElement& element, const QString& field);

    ProviderContainer& m_container;
    LayoutEditor m_editor;
    AppBarFrame* m_bar = nullptr;
    QPushButton* m_title = nullptr;
    QToolButton* m_undo = nullptr;
    QToolButton* m_redo = nullptr;
    QToolButton* m_more = nullptr;
    QHash<QString, QAction*> m_menu;
    QPushButton* m_save = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_canvasArea = nullptr;
    EditorCanvas* m_canvas = nullptr;
    QWidget* m_empty = nullptr;
    QFrame* m_addBar = nullptr;
    QHash<QString, QToolButton*> m_chips;
    QFrame* m_viewControls = nullptr;
    QToolButton* m_snapToggle = nullptr;
    QFrame* m_side = nullptr;
    BottomSheet* m_sheet = nullptr;
    ElementInspector* m_inspector = nullptr;
    bool m_wide = false;
    bool m_didInitialFit = false;
    bool m_discarded = false;
    bool m_asking = false;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo

/*
 * Lets a manager draw and save a floor plan of tables, background shapes and labels. The plan,
 * selection, undo state and save state sit in m_editor. Edits from the app bar, canvas, shortcuts
 * and inspector go there first, and changed() then brings the widgets in line with it. The
 * inspector for the selected element lives in a side panel on a wide body and in a bottom sheet on
 * a narrow one. Saving, renaming and discarding are coroutines run by m_tasks, which check their
 * cancellation token after a wait before touching the screen again.
 */
#include "features/tables/ui/layout_editor_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/tables/data/tables_remote_repository.h"
#include "features/tables/model/layout_geometry.h"
#include "features/tables/ui/element_inspector.h"
#include "features/tables/ui/layout_editor_canvas.h"
#include "features/tables/ui/plan_parts.h"
#include "features/tables/ui/table_cards_printing.h"
#include "routing/app_router_provider.h"
#include "routing/screen_names.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

namespace brelvo {

namespace {

const QString kPlanNotSaved = QStringLiteral("Could not save the floor plan.");
constexpr int kOverlayInset = 16;
// Upper limit in pixels for the bottom sheet. bottomObstruction() uses the same limit, so the view
// is moved clear of the space the sheet may take.
constexpr int kSheetMostHigh = 420;

// A card floating over the canvas: the surface, a thin rule, rounded 16, a soft shadow.
class FloatingCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PosTokens& tokens = PosTokensContext::of(this);
        painter.setPen(QPen(tokens.rule, 1));
        painter.setBrush(tokens.surface);
        // The half pixel inset puts the 1 px pen on pixel centres: a card 100 wide gets its
        // outline from 0.5 to 99.5. Drawn on the bare rect, the line would straddle the edge and
        // be partly cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

QFrame* floatingCard(const QString& name, QWidget* parent)
{
    auto* card = new FloatingCard(parent);
    card->setObjectName(name);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 4);
    QColor ink = PosTokensContext::of(parent).ink;
    ink.setAlphaF(0.14f);
    shadow->setColor(ink);
    // The card takes ownership of the effect, so the shadow goes when the card does.
    card->setGraphicsEffect(shadow);
    return card;
}

// The inspector's place on a wide body: the surface, a rule on its left.
class SidePanel : public QFrame {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const PosTokens& tokens = PosTokensContext::of(this);
        painter.fillRect(rect(), tokens.surface);
        // The rule is painted over the surface at x = 0, inside the panel's own width, so it takes
        // no room in the layout.
        painter.fillRect(QRect(0, 0, 1, height()), tokens.rule);
    }
};

// Makes a 48 by 48 icon button without a parent. The caller must put it in a layout, which then
// gives it its owner.
QToolButton* controlButton(PosIcon icon, const QString& tip, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(posIcon(icon, TextTone::ink));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFixedSize(48, 48);
    return button;
}

// The name asked for a plan: trimmed, none when cancelled.
class RenameDialog : public QDialog {
public:
    // Builds the whole dialog here. m_field starts without a parent and is taken over when it
    // joins the column, so that addWidget call is also what gets it deleted with the dialog.
    RenameDialog(QWidget* parent, const QString& name) : QDialog(parent), m_field(new QLineEdit(name))
    {
        setObjectName(QStringLiteral("layout-rename-dialog"));
        setModal(true);
        QFrame* card = inWindowCard(this);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(16);
        auto* heading = new QLabel(QStringLiteral("Floor plan name"));
        setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
        column->addWidget(heading);
        m_field->setObjectName(QStringLiteral("layout-rename-field"));
        m_field->setPlaceholderText(QStringLiteral("Ground floor, Courtyard..."));
        m_field->setMinimumSize(280, 48);
        column->addWidget(m_field);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        cancel->setObjectName(QStringLiteral("layout-rename-cancel"));
        cancel->setProperty("variant", "text");
        // With auto default off on both buttons, Enter in the field doesn't also press a button.
        // It accepts through returnPressed alone; otherwise Enter could reach Cancel, the first
        // button in the row.
        cancel->setAutoDefault(false);
        auto* done = new QPushButton(QStringLiteral("Done"));
        done->setObjectName(QStringLiteral("layout-rename-done"));
        done->setAutoDefault(false);
        cancel->setMinimumHeight(48);
        done->setMinimumHeight(48);
        actions->addWidget(cancel);
        actions->addWidget(done);
        column->addLayout(actions);
        connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
        connect(done, &QPushButton::clicked, this, [this] { accept(); });
        connect(m_field, &QLineEdit::returnPressed, this, [this] { accept(); });
    }

    // The text stays readable after the dialog closes, whichever way it closed. The caller has to
    // look at the dialog's result before using it.
    QString answer() const { return m_field->text().trimmed(); }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        m_field->setFocus();
        // The old name is selected whenever the dialog is shown, so typing replaces it at once.
        m_field->selectAll();
    }

private:
    QLineEdit* m_field;
};

// Finds the first element with this id and returns a copy, or nothing. Callers may change the copy
// freely: the plan itself stays as it was until the copy is handed to m_editor.
template <typename T>
std::optional<T> byId(const QList<T>& list, const QString& id)
{
    for (const T& element : list)
        if (element.id == id)
            return element;
    return std::nullopt;
}

}  // namespace

// The build order matters. The bar, canvas area and side panel must exist before the closing
// changed() call, because that call writes to widgets from all three without null checks.
LayoutEditorScreen::LayoutEditorScreen(ProviderContainer& container, std::optional<Layout> layout,
                                       std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_editor(std::move(layout), container.read(clockProvider))
    , m_tasks(logFailureTo(lcTables(), "LayoutEditorScreen"))
{
    setObjectName(screens::layoutEditorScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildAppBar(std::move(leading));
    column->addWidget(m_bar);

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("layout-editor-body"));
    // The body must be able to hold focus, since the shortcuts are bound to it and work while it
    // or one of its children is focused.
    m_body->setFocusPolicy(Qt::StrongFocus);
    // eventFilter() watches the body's width to choose between side panel and bottom sheet, and
    // the canvas area's size to place the overlays.
    m_body->installEventFilter(this);
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildCanvasArea(), 1);
    m_side = new SidePanel;
    m_side->setObjectName(QStringLiteral("layout-editor-side"));
    m_side->setFixedWidth(kSidePanelWidth);
    auto* sideColumn = new QVBoxLayout(m_side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    m_side->hide();
    row->addWidget(m_side);
    column->addWidget(m_body, 1);
    bindShortcuts();
    // Focus is asked for once the event loop runs, after construction is over. With m_body as
    // context, the call is dropped if the body is gone by then.
    QTimer::singleShot(0, m_body, [body = m_body] { body->setFocus(Qt::OtherFocusReason); });
    changed();
}

LayoutEditorScreen::~LayoutEditorScreen() = default;

// Fills the app bar and m_menu. An empty leading function is allowed and passes a null leading
// widget to the bar.
void LayoutEditorScreen::buildAppBar(std::function<QWidget*(QWidget*)> leading)
{
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QString(), this);
    m_title = new QPushButton;
    m_title->setObjectName(QStringLiteral("layout-editor-title"));
    m_title->setProperty("variant", "barText");
    m_title->setIcon(posIcon(PosIcon::edit, TextTone::barInk));
    m_title->setIconSize(QSize(16, 16));
    m_title->setLayoutDirection(Qt::RightToLeft);   // the pencil after the name
    m_title->setToolTip(QStringLiteral("Rename floor plan"));
    connect(m_title, &QPushButton::clicked, this, [this] { m_tasks.start(renameLayout()); });
    m_bar->setTitleWidget(m_title);

    m_undo = planBarButton(PosIcon::undo, QStringLiteral("Undo"), QStringLiteral("layout-editor-undo"));
    connect(m_undo, &QToolButton::clicked, this, [this] {
        m_editor.undo();
        changed();
    });
    m_bar->addTrailing(m_undo);
    m_redo = planBarButton(PosIcon::redo, QStringLiteral("Redo"), QStringLiteral("layout-editor-redo"));
    connect(m_redo, &QToolButton::clicked, this, [this] {
        m_editor.redo();
        changed();
    });
    m_bar->addTrailing(m_redo);

    m_more = planBarButton(PosIcon::moreVert, QStringLiteral("More"), QStringLiteral("layout-editor-more"));
    auto* menu = new QMenu(m_more);
    menu->setProperty("rows", "touch");
    QAction* snap = menu->addAction(QStringLiteral("Snap to grid"));
    snap->setCheckable(true);
    // The action toggles its own check mark on a click, but the value is taken from m_editor and
    // changed() writes it back to both the menu and the snap button. setChecked doesn't emit
    // triggered, so this can't loop.
    connect(snap, &QAction::triggered, this, [this] {
        m_editor.setSnapToGrid(!m_editor.snapToGrid());
        changed();
    });
    QAction* grid = menu->addAction(QStringLiteral("Show grid"));
    grid->setCheckable(true);
    connect(grid, &QAction::triggered, this, [this] {
        m_editor.setShowGrid(!m_editor.showGrid());
        changed();
    });
    menu->addSeparator();
    QAction* rename = menu->addAction(QStringLiteral("Rename floor plan"));
    connect(rename, &QAction::triggered, this, [this] { m_tasks.start(renameLayout()); });
    QAction* cards = menu->addAction(QStringLiteral("Print table cards"));
    connect(cards, &QAction::triggered, this, [this] { printCards(); });
    // changed() looks up "snap", "grid" and "cards" by these exact keys and uses the result
    // directly. A renamed or missing key would give it a null pointer.
    m_menu = {{QStringLiteral("snap"), snap}, {QStringLiteral("grid"), grid}, {QStringLiteral("rename"), rename},
              {QStringLiteral("cards"), cards}};
    // popup() returns at once instead of blocking, and the menu opens with its top left corner at
    // the button's lower left.
    connect(m_more, &QToolButton::clicked, menu,
            [this, menu] { menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height()))); });
    m_bar->addTrailing(m_more);

    m_save = new QPushButton;
    m_save->setObjectName(QStringLiteral("layout-editor-save"));
    m_save->setProperty("variant", "barText");
    m_save->setIconSize(QSize(20, 20));
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(save()); });
    m_bar->addTrailing(m_save);
}

// Builds the canvas and what floats over it: the empty hint, the add bar, the view controls and
// the sheet. They are children of m_canvasArea without a layout, so placeOverlays() has to
// position the first four parts by hand.
QWidget* LayoutEditorScreen::buildCanvasArea()
{
    m_canvasArea = new QWidget;
    m_canvasArea->setObjectName(QStringLiteral("layout-editor-area"));
    m_canvasArea->installEventFilter(this);
    m_canvas = new EditorCanvas(m_canvasArea);
    m_canvas->setOnFloorTap([this] { select(std::nullopt); });
    // A new zoom level doesn't alter the plan, so the elements are rebuilt without the full
    // changed() pass.
    m_canvas->setOnScaleChanged([this](double) { showElements(); });
    m_canvas->setOnSized([this] {
        // The first fit needs a real canvas size. While either side is zero the flag stays unset,
        // so a later sizing tries again; once it is set, further resizes leave the user's pan and
        // zoom alone.
        if (m_didInitialFit || m_canvas->width() <= 0 || m_canvas->height() <= 0)
            return;
        m_didInitialFit = true;
        QTimer::singleShot(0, this, [this] { fitToContent(false); });
    });

    QWidget* empty = planEmptyPanel(QStringLiteral("layout-editor-empty"), PosIcon::architecture,
                                    QStringLiteral("Draw your floor plan"),
                                    QStringLiteral("Start with the shapes that give the room its context - walls, a "
                                                   "courtyard, the bar - then drop tables on top and label the areas."),
                                    380);
    empty->setParent(m_canvasArea);
    // The hint covers the entire canvas, so it must let the mouse through. Otherwise an empty plan
    // couldn't be panned or tapped.
    empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* inside : empty->findChildren<QWidget*>())
        inside->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_empty = empty;

    m_addBar = floatingCard(QStringLiteral("layout-editor-add-bar"), m_canvasArea);
    auto* addRow = new QHBoxLayout(m_addBar);
    addRow->setContentsMargins(8, 6, 8, 6);
    addRow->setSpacing(4);
    // Makes one button of the add bar and files it in m_chips under its caption, where addChip()
    // and placeOverlays() find it. The object name comes from the caption too: "Table" becomes
    // "layout-add-table".
    const auto chip = [this, addRow](const QString& text, PosIcon icon, TextTone tone) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("layout-add-") + text.toLower());
        button->setIcon(posIcon(icon, tone));
        button->setIconSize(QSize(22, 22));
        button->setText(text);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QFont font = button->font();
        font.setWeight(QFont::DemiBold);
        button->setFont(font);
        button->setMinimumSize(48, 48);
        m_chips.insert(text, button);
        addRow->addWidget(button);
        return button;
    };
    QToolButton* table = chip(QStringLiteral("Table"), PosIcon::tableRestaurant, TextTone::accent);
    auto* tableMenu = new QMenu(table);
    tableMenu->setToolTip(QStringLiteral("Add table"));
    connect(tableMenu->addAction(posIcon(PosIcon::cropSquare, TextTone::ink), QStringLiteral("Rectangle")),
            &QAction::triggered, this, [this] { addTable(TableShape::rectangle); });
    connect(tableMenu->addAction(posIcon(PosIcon::circle, TextTone::ink), QStringLiteral("Round")),
            &QAction::triggered, this, [this] { addTable(TableShape::circle); });
    // The add bar sits at the bottom of the canvas, so the menu is shifted up by its own height
    // and opens above the chip. The shape menu does the same.
    connect(table, &QToolButton::clicked, tableMenu,
            [table, tableMenu] { tableMenu->popup(table->mapToGlobal(QPoint(0, -tableMenu->sizeHint().height()))); });
    QToolButton* shape = chip(QStringLiteral("Shape"), PosIcon::category, TextTone::muted);
    auto* shapeMenu = new QMenu(shape);
    shapeMenu->setToolTip(QStringLiteral("Add background shape"));
    for (const auto& [text, hint, icon, form] :
         {std::tuple{QStringLiteral("Rectangle"), QStringLiteral("A courtyard, a deck, the bar"), PosIcon::cropSquare,
                     LayoutShapeForm::rectangle},
          std::tuple{QStringLiteral("Circle"), QStringLiteral("A pillar, a planter, a round feature"), PosIcon::circle,
                     LayoutShapeForm::circle},
          std::tuple{QStringLiteral("Line"), QStringLiteral("A wall or divider"), PosIcon::horizontalRule,
                     LayoutShapeForm::line}}) {
        QAction* entry = shapeMenu->addAction(posIcon(icon, TextTone::ink), text + u'\n' + hint);
        entry->setToolTip(hint);
        // The form is captured by value, because the list being looped over is gone long before
        // the entry is clicked.
        connect(entry, &QAction::triggered, this, [this, form] { addShape(form); });
    }
    connect(shape, &QToolButton::clicked, shapeMenu,
            [shape, shapeMenu] { shapeMenu->popup(shape->mapToGlobal(QPoint(0, -shapeMenu->sizeHint().height()))); });
    QToolButton* label = chip(QStringLiteral("Label"), PosIcon::textFields, TextTone::muted);
    connect(label, &QToolButton::clicked, this, [this] { addLabel(); });

    m_viewControls = floatingCard(QStringLiteral("layout-editor-view-controls"), m_canvasArea);
    auto* controls = new QVBoxLayout(m_viewControls);
    controls->setContentsMargins(4, 4, 4, 4);
    controls->setSpacing(2);
    QToolButton* zoomIn = controlButton(PosIcon::add, QStringLiteral("Zoom in"), QStringLiteral("layout-zoom-in"));
    connect(zoomIn, &QToolButton::clicked, this, [this] { zoomBy(kEditorZoomStep); });
    controls->addWidget(zoomIn);
    QToolButton* zoomOut =
        controlButton(PosIcon::remove, QStringLiteral("Zoom out"), QStringLiteral("layout-zoom-out"));
    // Zooming out uses the reciprocal of the zoom-in factor, so one step in and one step out
    // multiply to 1.
    connect(zoomOut, &QToolButton::clicked, this, [this] { zoomBy(1 / kEditorZoomStep); });
    controls->addWidget(zoomOut);
    QToolButton* fit = controlButton(PosIcon::fitScreen, QStringLiteral("Fit to plan"), QStringLiteral("layout-fit"));
    connect(fit, &QToolButton::clicked, this, [this] { fitToContent(); });
    controls->addWidget(fit);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    controls->addWidget(divider);
    m_snapToggle = controlButton(PosIcon::gridOn, QString(), QStringLiteral("layout-snap"));
    m_snapToggle->setCheckable(true);
    // Does the same as the menu's snap entry. Both go through m_editor, and changed() then sets
    // the check marks, the icon and the tooltip.
    connect(m_snapToggle, &QToolButton::clicked, this, [this] {
        m_editor.setSnapToGrid(!m_editor.snapToGrid());
        changed();
    });
    controls->addWidget(m_snapToggle);

    m_sheet = new BottomSheet(m_canvasArea);
    m_sheet->setObjectName(QStringLiteral("layout-editor-sheet"));
    m_sheet->setModeless(true, kSheetMostHigh);
    return m_canvasArea;
}

// Binds the editing keys to the body rather than the window, so they don't fire while focus is in
// the app bar or in a dialog.
void LayoutEditorScreen::bindShortcuts()
{
    const auto bind = [this](const QKeySequence& keys, std::function<void()> action) {
        auto* shortcut = new QShortcut(keys, m_body);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    const auto remove = [this] {
        m_editor.deleteSelected();
        changed();
    };
    bind(QKeySequence(Qt::Key_Delete), remove);
    bind(QKeySequence(Qt::Key_Backspace), remove);
    bind(QKeySequence(Qt::Key_Escape), [this] { select(std::nullopt); });
    const auto undo = [this] {
        m_editor.undo();
        changed();
    };
    const auto redo = [this] {
        m_editor.redo();
        changed();
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), undo);
    // On macOS Qt maps CTRL to the Command key and META to Control, so binding both makes either
    // key work there. Redo is doubled in the same way.
    bind(QKeySequence(Qt::META | Qt::Key_Z), undo);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), redo);
    bind(QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_Z), redo);
    bind(QKeySequence(Qt::CTRL | Qt::Key_D), [this] {
        m_editor.duplicateSelected();
        changed();
        // The selection is followed here as after a tap, so that the duplicate is scrolled into
        // view if needed.
        afterSelection();
    });
}

QAction* LayoutEditorScreen::menuAction(const QString& value) const
{
    return m_menu.value(value);
}

QToolButton* LayoutEditorScreen::addChip(const QString& text) const
{
    return m_chips.value(text);
}

// Redraws the screen from m_editor and must follow a change made there. It runs on each drag step
// too, so it updates existing widgets and keeps the inspector in place where it can. It doesn't
// change the plan.
void LayoutEditorScreen::changed()
{
    const Layout& plan = m_editor.layout();
    m_title->setText(plan.name.isEmpty() ? QStringLiteral("Untitled") : plan.name);
    m_undo->setEnabled(m_editor.canUndo());
    m_redo->setEnabled(m_editor.canRedo());
    m_menu.value(QStringLiteral("snap"))->setChecked(m_editor.snapToGrid());
    m_menu.value(QStringLiteral("grid"))->setChecked(m_editor.showGrid());
    m_menu.value(QStringLiteral("cards"))->setEnabled(!plan.tables.isEmpty());
    m_save->setText(m_editor.dirty() ? QStringLiteral("Save") : QStringLiteral("Saved"));
    // Save is off while a write runs, even if the plan is dirty, so a second click can't start
    // another write.
    m_save->setEnabled(m_editor.dirty() && !m_editor.saving());
    m_save->setIcon(posIcon(PosIcon::save, TextTone::barInk));
    if (m_editor.saving()) {
        // The ring over the disk while the write runs.
        if (!m_save->findChild<ProgressSpinner*>()) {
            auto* ring = new ProgressSpinner(16, m_container.read(clockProvider), m_save);
            ring->move(12, (m_save->height() - 16) / 2);
            ring->show();
            m_save->setIcon(QIcon());
        }
    } else {
        // Without a ring findChild gives null, and deleting null does nothing, so this can run on
        // each pass outside a save.
        delete m_save->findChild<ProgressSpinner*>();
    }
    m_snapToggle->setChecked(m_editor.snapToGrid());
    m_snapToggle->setIcon(posIcon(m_editor.snapToGrid() ? PosIcon::gridOn : PosIcon::gridOff, TextTone::ink));
    m_snapToggle->setToolTip(m_editor.snapToGrid() ? QStringLiteral("Snapping on") : QStringLiteral("Snapping off"));
    m_empty->setVisible(plan.isEmpty());
    const PosTokens& tokens = PosTokensContext::of(this);
    m_canvas->setFloor(LayoutFloorPainter{.floorColour = tokens.surface, .borderColour = tokens.rule,
                                          .showGrid = m_editor.showGrid()});
    m_canvas->setPanEnabled(m_editor.panEnabled());
    showElements();
    showInspector();
}

// Turns the plan into canvas elements, shapes first, then tables, then labels, each with its
// painter and gesture callbacks. The list is built anew each time; the callbacks hold ids rather
// than elements and so don't depend on this call's data.
void LayoutEditorScreen::showElements()
{
    const Layout& plan = m_editor.layout();
    const std::optional<QString>& selectedId = m_editor.selectedId();
    QList<EditorCanvas::Element> elements;
    const auto common = [this](const QString& id, bool label) {
        CanvasCallbacks callbacks;
        callbacks.onSelect = [this, id] { select(id); };
        callbacks.onPanSuppressed = [this](bool suppressed) {
            // Panning is switched on the canvas just when setPanSuppressed() reports a change.
            // Nothing else on the screen depends on it, so a full changed() isn't needed.
            if (m_editor.setPanSuppressed(suppressed))
                m_canvas->setPanEnabled(m_editor.panEnabled());
        };
        // Looks the element up again at each step of a gesture, because every preview puts a new
        // state in m_editor and a captured element would be out of date. It gives nothing if the
        // element has been removed meanwhile, and the step is then skipped.
        const auto current = [this, id]() -> std::optional<LayoutElement> {
            const Layout& shown = m_editor.layout();
            if (auto table = byId(shown.tables, id))
                return *table;
            if (auto shape = byId(shown.objects, id))
                return *shape;
            if (auto text = byId(shown.labels, id))
                return *text;
            return std::nullopt;
        };
        // beginGesture() records the element as it is at the start. The move, resize and rotate
        // steps that follow are worked out by m_editor from that start, so it has to be called
        // before them.
        callbacks.onMoveStart = [this, current] {
            if (const auto element = current())
                m_editor.beginGesture(*element);
        };
        callbacks.onMove = [this, current, label](QPointF offset) {
            std::optional<LayoutElement> element = current();
            if (!element)
                return;
            // A label stores no width or height, so it is moved with a size of 0 by 0, as a point.
            // Tables and shapes pass their real size.
            QSizeF size(0, 0);
            if (!label)
                std::visit(
                    [&size](const auto& shown) {
                        if constexpr (!std::is_same_v<std::decay_t<decltype(shown)>, LayoutLabel>)
                            size = QSizeF(shown.width, shown.height);
                    },
                    *element);
            const QPointF at = m_editor.movedTo(offset, size);
            std::visit(
                [&at](auto& shown) {
                    shown.x = at.x();
                    shown.y = at.y();
                },
                *element);
            // A drag step is just a preview. The result is committed once, by commitShown() when
            // the gesture ends, rather than at each pointer move.
            m_editor.preview(m_editor.replaced(*element));
            changed();
        };
        callbacks.onMoveEnd = [this] {
            m_editor.commitShown();
            changed();
        };
        // Labels get neither resize nor rotate callbacks: the size of their box follows from
        // labelFigureSize().
        if (!label) {
            callbacks.onResizeStart = [this, current](ResizeHandle) {
                if (const auto element = current())
                    m_editor.beginGesture(*element);
            };
            callbacks.onResize = [this, current](ResizeHandle handle, QPointF offset) {
                std::optional<LayoutElement> element = current();
                if (!element)
                    return;
                const auto* shape = std::get_if<LayoutObject>(&*element);
                // The smallest side allowed in a resize is 24, but 2 for a line shape, so a wall
                // can be drawn thin. Shrinking a table to 10 is therefore held at 24, while a line
                // may go down to 10.
                const double minSize = shape && shape->form == LayoutShapeForm::line ? 2 : 24;
                const QRectF box = m_editor.resized(handle, offset, minSize);
                std::visit(
                    [&box](auto& shown) {
                        if constexpr (!std::is_same_v<std::decay_t<decltype(shown)>, LayoutLabel>) {
                            shown.x = box.x();
                            shown.y = box.y();
                            shown.width = box.width();
                            shown.height = box.height();
                        }
                    },
                    *element);
                m_editor.preview(m_editor.replaced(*element));
                changed();
            };
            // Resizing and rotating end like a move, by committing what is shown. This copies the
            // callback, so onMoveEnd has to be set before it.
            callbacks.onResizeEnd = callbacks.onMoveEnd;
            callbacks.onRotateStart = [this, current] {
                if (const auto element = current())
                    m_editor.beginGesture(*element);
            };
            callbacks.onRotate = [this, current](double degrees) {
                std::optional<LayoutElement> element = current();
                if (!element)
                    return;
                const double rotation = m_editor.rotated(degrees);
                std::visit([rotation](auto& shown) { shown.rotation = rotation; }, *element);
                m_editor.preview(m_editor.replaced(*element));
                changed();
            };
            callbacks.onRotateEnd = callbacks.onMoveEnd;
        }
        return callbacks;
    };
    for (const LayoutObject& shape : plan.objects) {
        // The selected id is optional. With nothing selected the comparison is false for each
        // element.
        const bool selected = selectedId == shape.id;
        // The prefix keeps the keys of the three kinds apart even if a shape, a table and a label
        // had the same id. The painter captures its own copy of the element, since it runs after
        // this method has returned.
        elements.append({.key = QStringLiteral("shape-") + shape.id,
                         .rect = QRectF(shape.x, shape.y, shape.width, shape.height),
                         .rotation = shape.rotation,
                         .figure = [shape, selected](QPainter& painter,
                                                     const FigureInk&) { paintShape(painter, shape, selected); },
                         .selected = selected,
                         .callbacks = common(shape.id, false)});
    }
    for (const RestaurantTable& table : plan.tables) {
        const bool selected = selectedId == table.id;
        elements.append({.key = QStringLiteral("table-") + table.id,
                         .rect = QRectF(table.x, table.y, table.width, table.height),
                         .rotation = table.rotation,
                         .figure =
                             [table, selected](QPainter& painter, const FigureInk& ink) {
                                 paintTable(painter, TableFigure{.table = table, .selected = selected}, ink);
                             },
                         .selected = selected,
                         .callbacks = common(table.id, false)});
    }
    for (const LayoutLabel& label : plan.labels) {
        const bool selected = selectedId == label.id;
        elements.append({.key = QStringLiteral("label-") + label.id,
                         .label = true,
                         .rect = QRectF(QPointF(label.x, label.y), labelFigureSize(label)),
                         .rotation = label.rotation,
                         .figure = [label, selected](QPainter& painter,
                                                     const FigureInk& ink) { paintLabel(painter, label, selected, ink); },
                         .selected = selected,
                         .callbacks = common(label.id, true)});
    }
    m_canvas->setElements(std::move(elements));
}

// Shows, updates, moves or removes the inspector so that it fits the selection and the body's
// width. It is called on each changed() and also when the body crosses the wide limit.
void LayoutEditorScreen::showInspector()
{
    const std::optional<LayoutElement> element = m_editor.selected();
    if (!element) {
        if (m_inspector) {
            // The inspector may be the caller: its delete button ends up here through changed().
            // deleteLater() lets its running handler finish before the object goes, and hide()
            // takes it off the screen meanwhile.
            m_inspector->deleteLater();
            m_inspector->hide();
            m_inspector = nullptr;
        }
        m_side->hide();
        m_sheet->close();
        return;
    }
    const QString key = QStringLiteral("inspector-") + elementId(*element);
    const bool sideWanted = m_wide;
    // The inspector is kept if it shows the same element and sits in the right host. Each edit in
    // it leads back here, so building a new one would take the focus from the field being typed
    // in. If the body turns from wide to narrow, the parent is still m_side, the test fails and a
    // new one is built for the sheet.
    const bool inPlace = m_inspector && m_inspector->objectName() == key
                         && (sideWanted ? m_inspector->parentWidget() == m_side
                                        : m_inspector->parentWidget() != m_side);
    if (inPlace) {
        m_inspector->setElement(*element);
    } else {
        if (m_inspector) {
            m_inspector->hide();
            m_inspector->deleteLater();
        }
        ElementInspectorInputs inputs{.element = *element};
        inputs.onTableChanged = [this](const RestaurantTable& table, const QString& field) {
            inspectorEdit(table, field);
        };
        inputs.onShapeChanged = [this](const LayoutObject& shape, const QString& field) { inspectorEdit(shape, field); };
        inputs.onLabelChanged = [this](const LayoutLabel& label, const QString& field) { inspectorEdit(label, field); };
        inputs.onDelete = [this] {
            m_editor.deleteSelected();
            changed();
        };
        inputs.onDuplicate = [this] {
            m_editor.duplicateSelected();
            changed();
            afterSelection();
        };
        inputs.onClose = [this] { select(std::nullopt); };
        // Callbacks that don't suit the element's kind stay empty: the QR code is for tables, and
        // the front and back order is for shapes.
        if (std::holds_alternative<RestaurantTable>(*element))
            inputs.onShowQr = [this] { showQrForSelected(); };
        if (std::holds_alternative<LayoutObject>(*element)) {
            inputs.onSendToBack = [this] {
                m_editor.reorderShape(true);
                changed();
            };
            inputs.onBringToFront = [this] {
                m_editor.reorderShape(false);
                changed();
            };
        }
        m_inspector = new ElementInspector(std::move(inputs));
        m_inspector->setObjectName(key);
        if (sideWanted) {
            m_sheet->close();
            m_side->layout()->addWidget(m_inspector);
        } else {
            m_side->hide();
            m_sheet->setContent(m_inspector);
        }
    }
    if (sideWanted) {
        m_side->show();
    } else {
        // The sheet takes 55 percent of the canvas area, up to the limit. An area 600 high gives
        // 330; one 800 high would give 440 and is held at 420.
        m_sheet->setModeless(true, std::min(int(0.55 * m_canvasArea->height()), kSheetMostHigh));
        if (!m_sheet->isOpen())
            m_sheet->open();
    }
}

void LayoutEditorScreen::inspectorEdit(const LayoutElement& element, const QString& field)
{
    m_editor.edit(element, field);
    changed();
}

// Sizes the canvas and the hint to the area and puts the two cards in the bottom corners. It must
// run again when the area is resized or the sheet opens or closes.
void LayoutEditorScreen::placeOverlays()
{
    const QSize area = m_canvasArea->size();
    m_canvas->setGeometry(QRect(QPoint(0, 0), area));
    m_empty->setGeometry(QRect(QPoint(0, 0), area));
    const bool compact = area.width() < kCompactCanvas;
    for (QToolButton* chip : std::as_const(m_chips)) {
        chip->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        // In icon-only style the caption isn't drawn but still kept on the button, so it can serve
        // as the tooltip. With the caption visible the tooltip is cleared.
        chip->setToolTip(compact ? chip->text() : QString());
    }
    // Icon-only chips are narrower, so the cards are resized before their width and height are
    // used for the positions below.
    m_addBar->adjustSize();
    m_viewControls->adjustSize();
    // Above the sheet while it covers the bottom.
    const int lift = m_sheet->isOpen() ? m_sheet->height() : 0;
    // In an area 600 high, a bar 60 high sits at 600 - 16 - 60 = 524. With a sheet 330 high open,
    // it moves up to 194.
    m_addBar->move(kOverlayInset, area.height() - kOverlayInset - m_addBar->height() - lift);
    m_viewControls->move(area.width() - kOverlayInset - m_viewControls->width(),
                         area.height() - kOverlayInset - m_viewControls->height() - lift);
    m_addBar->raise();
    m_viewControls->raise();
    // The order of the raise calls sets the stacking: the sheet comes last and so lies over both
    // cards where they overlap.
    m_sheet->raise();
}

bool LayoutEditorScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_body) {
            const bool wide = m_body->width() >= kWideBody;
            // The inspector is rehoused when the width crosses kWideBody, not on each resize step
            // within the same mode.
            if (wide != m_wide) {
                m_wide = wide;
                showInspector();
            }
        } else if (watched == m_canvasArea) {
            placeOverlays();
            if (m_sheet->isOpen())
                m_sheet->setModeless(true, std::min(int(0.55 * m_canvasArea->height()), kSheetMostHigh));
        }
    }
    // Resize events are only observed. They are passed on, so the watched widgets still handle
    // them.
    return QWidget::eventFilter(watched, event);
}

void LayoutEditorScreen::select(std::optional<QString> id)
{
    // Stops when m_editor reports no change, for example so that a repeated choice doesn't redraw
    // the screen or move the view.
    if (!m_editor.select(std::move(id)))
        return;
    changed();
    afterSelection();
}

// To be called after changed(), which opens or closes the inspector. The overlays are then placed
// for the sheet's new state, and the view is moved from the next event loop pass, when a side
// panel just shown has had the chance to narrow the canvas.
void LayoutEditorScreen::afterSelection()
{
    placeOverlays();
    if (m_editor.selectedId())
        QTimer::singleShot(0, this, [this] { ensureSelectionVisible(); });
}

// Height at the bottom of the canvas that the inspector sheet may cover. It is 0 without a
// selection, and 0 on a wide body, where the side panel stands beside the canvas. It is worked out
// by the sheet's own rule instead of read from the sheet.
double LayoutEditorScreen::bottomObstruction() const
{
    if (!m_editor.selectedId() || m_wide)
        return 0;
    return std::min(0.55 * m_canvas->height(), double(kSheetMostHigh));
}

void LayoutEditorScreen::ensureSelectionVisible()
{
    // The selection is read again because this runs late: the element may have been deleted or
    // deselected since it was asked for.
    const std::optional<LayoutElement> element = m_editor.selected();
    if (!element)
        return;
    // followed() gives no transform when the view need not move, and the canvas then stays where
    // it is.
    if (const std::optional<EditorViewTransform> moved =
            followed(m_canvas->view(), elementBounds(*element), m_canvas->size(), bottomObstruction()))
        m_canvas->animateTo(*moved);
}

void LayoutEditorScreen::addTable(TableShape shape)
{
    // New elements go to the middle of what the user is looking at, in plan coordinates, so they
    // appear on screen at any pan or zoom.
    m_editor.addTable(shape, m_canvas->viewportCentreWorld());
    changed();
    afterSelection();
}

void LayoutEditorScreen::addShape(LayoutShapeForm form)
{
    m_editor.addShape(form, m_canvas->viewportCentreWorld());
    changed();
    afterSelection();
}

void LayoutEditorScreen::addLabel()
{
    m_editor.addLabel(m_canvas->viewportCentreWorld());
    changed();
    afterSelection();
}

void LayoutEditorScreen::zoomBy(double factor)
{
    if (m_canvas->width() <= 0 || m_canvas->height() <= 0)
        return;
    if (const std::optional<EditorViewTransform> zoomed = zoomedAbout(m_canvas->view(), factor, m_canvas->size()))
        m_canvas->animateTo(*zoomed);
}

void LayoutEditorScreen::fitToContent(bool animate)
{
    if (m_canvas->width() <= 0 || m_canvas->height() <= 0)
        return;
    m_canvas->animateTo(fittedTo(m_editor.layout(), m_canvas->size()), animate);
}

QCoro::Task<void> LayoutEditorScreen::renameLayout()
{
    const CancellationToken token = m_tasks.token();
    // The dialog belongs to the window and could be destroyed while it is awaited. The QPointer
    // turns null then, the answer stays empty and nothing is renamed.
    QPointer<RenameDialog> dialog = new RenameDialog(window(), m_editor.layout().name);
    const int outcome = co_await awaitDialog(dialog, token);
    const QString answer = dialog ? dialog->answer() : QString();
    if (dialog)
        dialog->deleteLater();
    // A name of blanks alone is trimmed to empty and counts as a cancel, so the old name is kept.
    if (token.isCancelled() || outcome != QDialog::Accepted || answer.isEmpty())
        co_return;
    m_editor.rename(answer);
    changed();
}

QCoro::Task<void> LayoutEditorScreen::save()
{
    // Checked before the name, so that no rename dialog opens while a write is running.
    if (m_editor.saving())
        co_return;
    const CancellationToken token = m_tasks.token();
    // A plan needs a name before it is stored. If the dialog is cancelled the name is still empty,
    // and the save is given up without an error.
    if (m_editor.layout().name.trimmed().isEmpty()) {
        co_await renameLayout();
        if (token.isCancelled() || m_editor.layout().name.trimmed().isEmpty())
            co_return;
    }
    co_await saveOnce();
}

// Does one write and deals with its outcome: saved, failed, or in conflict with a newer version.
// Choosing to overwrite ends in a further call of this method.
QCoro::Task<void> LayoutEditorScreen::saveOnce()
{
    const CancellationToken token = m_tasks.token();
    std::optional<Layout> plan = m_editor.beginSave();
    if (!plan)
        co_return;
    changed();
    // The id is kept apart because the plan is moved into the write below, and the id is needed to
    // find the stored version after a conflict.
    const QString planId = plan->id;
    // A copy: the write outlives a rebuilt repository, and this screen.
    TablesRemoteRepository repository = m_container.read(tablesRemoteRepositoryProvider);
    std::optional<Layout> saved;
    bool conflict = false;
    QString failure;
    // The outcome is only noted in the handlers and dealt with further down, since C++ doesn't
    // allow co_await inside a catch block and the conflict case has to await a dialog. The
    // conflict handler must stand before the general one to be reached.
    try {
        saved = co_await repository.upsertLayout(std::move(*plan));
    } catch (const LayoutVersionConflictException&) {
        conflict = true;
    } catch (...) {
        failure = staffSentence(std::current_exception(), kPlanNotSaved, lcTables());
    }
    // Nothing of the screen may be used between the write and this check, as the write can finish
    // after the screen has gone.
    if (token.isCancelled())
        co_return;
    if (saved) {
        m_editor.saveSucceeded(*saved);
        changed();
        SnackBar::showOn(this, QStringLiteral("Floor plan saved"));
        co_return;
    }
    // The saving state is ended before the user is asked anything. The plan can then be edited
    // again, and an overwrite can begin a new save.
    m_editor.saveFailed();
    changed();
    if (!conflict) {
        SnackBar::showOn(this, failure, SnackBar::Tone::danger);
        co_return;
    }
    // Another device saved this plan since it was read here: the manager chooses, never the app.
    const std::optional<bool> overwrite = co_await showAlertDialog(
        this, QStringLiteral("Floor plan changed elsewhere"),
        QStringLiteral("Another device saved this floor plan after you opened it. Reload it to see that version "
                       "(your changes here are dropped), or overwrite it with this plan."),
        QStringLiteral("Reload"), QStringLiteral("Overwrite"));
    // Closing the question without an answer is neither choice: the local changes stay, and
    // nothing is written.
    if (token.isCancelled() || !overwrite)
        co_return;
    std::optional<Layout> stored;
    try {
        // The stored plans are read again for both answers: a reload needs the content, an
        // overwrite the current version. No match means the plan no longer exists there.
        for (const Layout& layout : co_await repository.fetchLayouts())
            if (layout.id == planId)
                stored = layout;
    } catch (...) {
        failure = staffSentence(std::current_exception(), kPlanNotSaved, lcTables());
        if (!token.isCancelled())
            SnackBar::showOn(this, failure, SnackBar::Tone::danger);
        co_return;
    }
    if (token.isCancelled())
        co_return;
    if (*overwrite) {
        // The local plan takes over the version just read, or none if the stored plan is gone, so
        // that the next write is made against the present state. Should yet another device save in
        // between, the conflict comes up again and the question is asked anew.
        m_editor.overwriteAt(stored ? stored->version : std::nullopt);
        co_await saveOnce();
        co_return;
    }
    if (!stored) {
        SnackBar::showOn(this, QStringLiteral("This floor plan was deleted on another device."));
        // There is nothing to reload, so the local plan stays in the editor without a version, and
        // a later save isn't tied to the deleted one.
        m_editor.overwriteAt(std::nullopt);
        co_return;
    }
    m_editor.reload(*stored);
    changed();
}

// Tells the caller to stop while there are unsaved changes, and shows the reason itself. Callers
// must not add a message of their own.
bool LayoutEditorScreen::blockedByUnsaved()
{
    if (!m_editor.dirty())
        return false;
    SnackBar::showOn(this, QStringLiteral("Save the floor plan first, so the codes work."));
    return true;
}

void LayoutEditorScreen::printCards()
{
    if (blockedByUnsaved())
        return;
    // The cards are printed from the editor's tables, which match the last save because unsaved
    // changes were ruled out above.
    m_tasks.start(printTableCards(this, m_container, m_editor.layout().tables));
}

void LayoutEditorScreen::showQrForSelected()
{
    const std::optional<Site>* site = m_container.read(currentSiteProvider).valueOrNull();
    const std::optional<LayoutElement> element = m_editor.selected();
    // The order of the tests decides what the user sees: the request to save first appears only if
    // a table is selected. The site needs two checks, as the value may not be there yet, or may be
    // there and hold no site.
    if (!element || !std::holds_alternative<RestaurantTable>(*element) || blockedByUnsaved() || !site || !*site)
        return;
    m_tasks.start(showTableQrDialog(this, m_container, (*site)->id, std::get<RestaurantTable>(*element)));
}

// Answers at once and can't wait for the user. With unsaved changes it says no and starts the
// question; if that ends in a discard, confirmDiscard() leaves the screen itself.
bool LayoutEditorScreen::mayClose()
{
    if (!m_editor.dirty() || m_discarded)
        return true;
    // Guards against a second dialog when closing is tried again while the first question is still
    // open.
    if (!m_asking)
        m_tasks.start(confirmDiscard());
    return false;
}

QCoro::Task<void> LayoutEditorScreen::confirmDiscard()
{
    const CancellationToken token = m_tasks.token();
    m_asking = true;
    const std::optional<bool> discard =
        co_await showAlertDialog(this, QStringLiteral("Discard changes?"),
                                 QStringLiteral("This floor plan has unsaved changes."), QStringLiteral("Keep editing"),
                                 QStringLiteral("Discard"));
    if (token.isCancelled())
        co_return;
    // Reset before the answer is looked at, so that after "Keep editing" the next attempt to close
    // asks again.
    m_asking = false;
    if (discard != true)
        co_return;
    // Must be set before the pop runs, since the plan is still dirty and mayClose() would
    // otherwise refuse and ask once more.
    m_discarded = true;
    // Out of the running step: the pop takes this screen down.
    QTimer::singleShot(0, &m_container.read(appRouterProvider), [&container = m_container] {
        // The router is the timer's context and the container is captured by reference, so this
        // step doesn't use the screen and runs even if the screen is already gone.
        Router& router = container.read(appRouterProvider);
        if (router.canPop())
            router.pop();
    });
}

}  // namespace brelvo

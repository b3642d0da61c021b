/*
 * Shows and edits a product's variants: up to a fixed number of value lists, such as sizes and
 * colours, and a row of fields for each variant shown. The controller holds the data and decides
 * what a change does; the widgets pass edits to it by list position or row id, and redraw paints
 * the view it gives back. Text typed into an add box is handed over on a comma, on Enter, by the
 * Add button, when focus leaves, or when the on-screen keyboard closes. Work that waits runs in
 * the section's task scope and carries its token.
 */
#include "features/products/ui/edit/variants_section.h"

#include "base/di/provider_container.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/barcode_camera_scanner.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/products/services/product_edit_form.h"
#include "features/products/services/product_form_hooks.h"
#include "features/products/ui/edit/size_list_dialogs.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

// Puts a caption above a field, with an optional button to its right. A null `trailing` is allowed
// and gives the field the whole width, which read-only rows rely on because they have no scan
// button. The holder comes back without a parent.
QWidget* labelled(const QString& caption, QWidget* field, QWidget* trailing = nullptr)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(noteLabel(caption));
    if (!trailing) {
        column->addWidget(field);
        return holder;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(field, 1);
    row->addWidget(trailing);
    column->addLayout(row);
    return holder;
}

// Keeps a blank box from being stored as an empty text: "  " gives none and " A1 " gives "A1".
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

}  // namespace

// The widgets for the list at one position. They are made on first use and afterwards hidden
// rather than deleted, so a list that comes back at that position finds them again. In a read-only
// section `pickSaved`, `remove`, `addRow`, `addBox` and `saveList` stay null and must be tested
// before use.
struct VariantsSection::ListEditor {
    QFrame* frame = nullptr;
    QLineEdit* name = nullptr;
    QToolButton* pickSaved = nullptr;
    QToolButton* remove = nullptr;
    QWidget* chips = nullptr;
    // A value's chip, by its value: a value that stays keeps its chip.
    std::unique_ptr<KeyedWidgets<QPushButton>> chipValues;
    QWidget* addRow = nullptr;
    QLineEdit* addBox = nullptr;
    QPushButton* saveList = nullptr;
};

// The fields of one variant, found by its row id. The cells are the captioned holders around the
// boxes and are what the grid moves about; the bare boxes are kept for reading and writing text.
// `scan` is null in a read-only section. The struct only points at the widgets, so it must be
// dropped when they go.
struct VariantsSection::RowEditor {
    QWidget* widget = nullptr;
    QGridLayout* grid = nullptr;
    QCheckBox* sold = nullptr;
    QLabel* label = nullptr;
    QWidget* barcodeCell = nullptr;
    QLineEdit* barcode = nullptr;
    QToolButton* scan = nullptr;
    QWidget* skuCell = nullptr;
    QLineEdit* sku = nullptr;
    QWidget* priceCell = nullptr;
    QLineEdit* price = nullptr;
    QWidget* costCell = nullptr;
    QLineEdit* cost = nullptr;
};

VariantsSection::VariantsSection(ProviderContainer& container, VariantsSectionInputs inputs, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_controller(container, std::move(inputs), *this),
      m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "VariantsSection"); })
{
    setObjectName(QStringLiteral("variants-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(noteLabel(QStringLiteral("Each size and colour gets its own barcode, code, price, cost and stock. "
                                               "Leave Price or Cost blank to use the product's. Customers pick one at "
                                               "the till before it goes on the order.")));
    m_listsColumn = new QVBoxLayout;
    m_listsColumn->setSpacing(8);
    column->addLayout(m_listsColumn);
    m_addList = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QString());
    m_addList->setObjectName(QStringLiteral("variants-add-list"));
    m_addList->setProperty("variant", "text");
    connect(m_addList, &QPushButton::clicked, this, [this] { addList(); });
    column->addWidget(m_addList, 0, Qt::AlignLeft);
    m_soldLine = new QLabel;
    m_soldLine->setObjectName(QStringLiteral("variants-sold-count"));
    setTextRole(m_soldLine, TextRole::bodyMedium, TextTone::ink, QFont::Bold);
    column->addWidget(m_soldLine);
    m_rowsColumn = new QVBoxLayout;
    m_rowsColumn->setSpacing(4);
    m_rowWidgets = std::make_unique<KeyedWidgets<QWidget>>(m_rowsColumn);
    column->addLayout(m_rowsColumn);
    m_makeBarcodes = new QPushButton(posIcon(PosIcon::autoAwesome, TextTone::accent), QString());
    m_makeBarcodes->setObjectName(QStringLiteral("variants-make-barcodes"));
    m_makeBarcodes->setProperty("variant", "text");
    connect(m_makeBarcodes, &QPushButton::clicked, this, [this] {
        // redraw disables the button while the controller is busy; this test also covers a click
        // that arrives before that redraw, so a second run does not start beside the first.
        if (!m_controller.busy())
            m_tasks.start(makeBarcodes());
    });
    column->addWidget(m_makeBarcodes, 0, Qt::AlignLeft);
    m_onlineNote = noteLabel(QStringLiteral("Not shown online while it has sizes. Online ordering with sizes is coming."));
    column->addWidget(m_onlineNote);
    m_updateNote = noteLabel(QStringLiteral("Every till in the shop needs the latest update before you sell sizes. An "
                                            "older till sells it without one."));
    column->addWidget(m_updateNote);
    auto* oldGroups = new QVBoxLayout;
    // One line of text for each old option group in the view; redraw fills it.
    m_oldGroups = std::make_unique<KeyedWidgets<QLabel>>(oldGroups);
    column->addLayout(oldGroups);
    m_stop = new QPushButton(QStringLiteral("Stop using sizes on this product"));
    m_stop->setObjectName(QStringLiteral("variants-stop"));
    m_stop->setProperty("variant", "text");
    connect(m_stop, &QPushButton::clicked, this, [this] { stopUsing(); });
    column->addWidget(m_stop, 0, Qt::AlignLeft);
    // The saved lists follow the site's record.
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { redraw(); });
    QInputMethod* keyboard = QGuiApplication::inputMethod();
    // The input method belongs to the application and outlives the section. With the section as
    // context, the connection ends when the section does.
    connect(keyboard, &QInputMethod::keyboardRectangleChanged, this,
            [this, keyboard] { keyboardHeightChanged(qRound(keyboard->keyboardRectangle().height())); });
}

void VariantsSection::keyboardHeightChanged(int height)
{
    // Only a drop from some height to none counts as closing: 300 to 0 commits, while 300 to 250,
    // or 0 to 0, does not. The old height is needed for this, so it is replaced only afterwards.
    // Closing the keyboard can leave the focus in the box, and the focus filter would then see
    // nothing.
    const bool closed = m_keyboardHeight > 0 && height == 0;
    m_keyboardHeight = height;
    if (!closed)
        return;
    // After the frame the keyboard's going starts, and only while the section is still there.
    QTimer::singleShot(0, this, [this] { commitTyped(); });
}

// Defined here because the editors held by unique pointers are complete types only in this file; a
// destructor generated in the header could not delete them.
VariantsSection::~VariantsSection() = default;

void VariantsSection::setInputs(VariantsSectionInputs inputs)
{
    // The controller tells whether the new inputs call for drawing, so inputs that bring nothing
    // new leave the widgets alone.
    if (m_controller.setInputs(std::move(inputs)))
        redraw();
}

void VariantsSection::say(const QString& text)
{
    // The application's messenger comes first; if it could not show the text, the snack bar is
    // placed on this window instead.
    if (appMessengerKey.showSnackBar(text))
        return;
    SnackBar::showOn(window(), text);
}

void VariantsSection::showBarcode(const QString& rowId, const QString& code)
{
    // Setting the text does not emit textEdited, so the row's data is not changed from here; this
    // only brings the box in line with it. It is needed because redrawRows leaves the boxes of an
    // existing row as they are. A row that is not on screen is skipped.
    if (const auto editor = m_rows.find(rowId); editor != m_rows.end())
        editor->second->barcode->setText(code);
}

QCoro::Task<std::optional<QString>> VariantsSection::askListName(const QString& initial)
{
    // No refusal is passed, so a name already in use is let through: saving again under the same
    // name is how the sizes of a saved list are changed. The answer arrives untrimmed.
    return askName(this, {.title = QStringLiteral("Save this list"),
                          .initial = initial,
                          .fieldKey = QStringLiteral("size-list-name"),
                          .saveKey = QStringLiteral("size-list-save"),
                          .hint = QStringLiteral("For example Women's shoes AU, or Clothing XS-XL.")});
}

QCoro::Task<std::optional<QString>> VariantsSection::scanBarcode()
{
    return m_container.read(barcodeCameraScanProvider)(this);
}

// The list changes ------------------------------------------------------------------------------

void VariantsSection::commitTyped(bool keepLast, std::optional<std::set<int>> only)
{
    QList<TypedBox> typed;
    // Without `only`, the boxes of all the lists made so far are gathered. Positions never drawn,
    // and read-only lists without an add box, are passed over.
    for (int i = 0; i < VariantEditing::kMaxLists; ++i)
        if (m_lists[i] && m_lists[i]->addBox && (!only || only->contains(i)))
            typed.append({i, m_lists[i]->addBox->text()});
    // `keepLast` is true when a comma was just typed, since what follows the comma may still be
    // unfinished. The other callers pass or mean the whole text.
    const std::optional<QList<TypedBox>> boxes = m_controller.commitTyped(typed, keepLast);
    // Refused for the limit, the boxes keep what was typed, so nothing typed is lost.
    for (const auto& [position, text] : boxes.value_or(QList<TypedBox>())) {
        QLineEdit* box = m_lists[position]->addBox;
        // setText does not emit textEdited, so the comma handler does not run again for text put
        // back here. The cursor goes to the end so that typing carries on there.
        box->setText(text);
        box->setCursorPosition(static_cast<int>(text.size()));
    }
}

// This and the next four pass the user's action on unchanged. The rules for what a list or value
// change does to the rows are the controller's.
void VariantsSection::addList()
{
    m_controller.addList();
}

void VariantsSection::removeList(int position)
{
    m_controller.removeList(position);
}

void VariantsSection::removeValue(int position, const QString& value)
{
    m_controller.removeValue(position, value);
}

void VariantsSection::useSaved(int position, const SizeList& list)
{
    m_controller.useSaved(position, list);
}

void VariantsSection::stopUsing()
{
    m_controller.stopUsing();
}

QCoro::Task<void> VariantsSection::saveAsList(int position)
{
    // The token lets the controller notice, after a wait, that the section has gone. The next two
    // hand it over for the same reason.
    return m_controller.saveAsList(position, m_tasks.token());
}

QCoro::Task<void> VariantsSection::makeBarcodes()
{
    return m_controller.makeBarcodes(m_tasks.token());
}

QCoro::Task<void> VariantsSection::scanInto(QString rowId)
{
    return m_controller.scanInto(std::move(rowId), m_tasks.token());
}

// Drawing ------------------------------------------------------------------------------------------

VariantsSection::ListEditor& VariantsSection::listEditor(int position)
{
    // Made once for each position and reused from then on. A new frame is added at the end of the
    // column, so positions must be first asked for in rising order; redraw does that by counting
    // up from 0.
    if (m_lists[position])
        return *m_lists[position];
    auto editor = std::make_unique<ListEditor>();
    const QString at = QString::number(position);
    editor->frame = new QFrame;
    editor->frame->setObjectName(QStringLiteral("variants-list-") + at);
    editor->frame->setProperty("outlined", true);
    auto* column = new QVBoxLayout(editor->frame);
    column->setContentsMargins(12, 8, 8, 8);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    editor->name = new QLineEdit;
    editor->name->setObjectName(QStringLiteral("variants-list-name-") + at);
    editor->name->setPlaceholderText(QStringLiteral("Size, Colour, Width"));
    editor->name->setReadOnly(m_controller.inputs().readOnly);
    // textEdited reports typing only. redrawList sets the name by code, and that must not come
    // back here as a rename.
    connect(editor->name, &QLineEdit::textEdited, this,
            [this, position](const QString& text) { m_controller.renameList(position, text); });
    top->addWidget(labelled(QStringLiteral("List name"), editor->name), 1);
    if (!m_controller.inputs().readOnly) {
        editor->pickSaved = iconButton(PosIcon::viewAgenda, QStringLiteral("Pick a saved list"),
                                       QStringLiteral("variants-pick-saved-") + at);
        editor->pickSaved->setPopupMode(QToolButton::InstantPopup);
        editor->pickSaved->setProperty("menuArrow", false);
        auto* menu = new QMenu(editor->pickSaved);
        // The menu is filled each time it opens, so it offers the lists the site has at that
        // moment. Clearing it first removes the entries of the last opening.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, position] {
            menu->clear();
            const QFontMetrics metrics(menu->font());
            for (const SizeList& list : savedSizeLists(m_container)) {
                const QString text = list.name + QStringLiteral(" (") + list.values.join(QStringLiteral(", ")) + QLatin1Char(')');
                QAction* entry = menu->addAction(metrics.elidedText(text, Qt::ElideRight, 320));
                entry->setObjectName(QStringLiteral("variants-saved-") + list.name);
                // Each entry keeps its own copy of the list, because the fetched lists are gone
                // when the loop ends.
                connect(entry, &QAction::triggered, this, [this, position, list] { useSaved(position, list); });
            }
            menu->addSeparator();
            QAction* manage = menu->addAction(QStringLiteral("Rename or remove saved lists"));
            manage->setObjectName(QStringLiteral("variants-manage-saved"));
            connect(manage, &QAction::triggered, this, [this] { m_tasks.start(showSavedListsDialog(m_container, this)); });
        });
        editor->pickSaved->setMenu(menu);
        top->addWidget(editor->pickSaved, 0, Qt::AlignBottom);
        editor->remove = iconButton(PosIcon::trash, QStringLiteral("Remove this list"),
                                    QStringLiteral("variants-remove-list-") + at);
        connect(editor->remove, &QToolButton::clicked, this, [this, position] { removeList(position); });
        top->addWidget(editor->remove, 0, Qt::AlignBottom);
    }
    column->addLayout(top);
    editor->chips = new QWidget;
    editor->chipValues = std::make_unique<KeyedWidgets<QPushButton>>(new FlowLayout(6, 6, editor->chips));
    column->addWidget(editor->chips);
    // Decided when the editor is made: a read-only list gets no add box, no Add button and no
    // saving.
    if (!m_controller.inputs().readOnly) {
        editor->addRow = new QWidget;
        auto* addLine = new QHBoxLayout(editor->addRow);
        addLine->setContentsMargins(0, 0, 0, 0);
        editor->addBox = new QLineEdit;
        editor->addBox->setObjectName(QStringLiteral("variants-add-value-") + at);
        // Lets eventFilter see the focus leave, so a value typed but not confirmed is still handed
        // over.
        editor->addBox->installEventFilter(this);
        // Typing "S," hands the box over at once, for this list alone. Text waiting in the other
        // lists' boxes is not disturbed.
        connect(editor->addBox, &QLineEdit::textEdited, this, [this, position](const QString& text) {
            if (text.contains(QLatin1Char(',')))
                commitTyped(true, std::set<int>{position});
        });
        connect(editor->addBox, &QLineEdit::returnPressed, this, [this, position] { commitTyped(false, std::set<int>{position}); });
        addLine->addWidget(editor->addBox, 1);
        QToolButton* go = iconButton(PosIcon::add, QStringLiteral("Add"), QStringLiteral("variants-add-value-go-") + at,
                                     TextTone::accent);
        connect(go, &QToolButton::clicked, this, [this, position] { commitTyped(false, std::set<int>{position}); });
        addLine->addWidget(go);
        editor->saveList = new QPushButton(QStringLiteral("Save as a list"));
        editor->saveList->setObjectName(QStringLiteral("variants-save-list-") + at);
        editor->saveList->setProperty("variant", "text");
        connect(editor->saveList, &QPushButton::clicked, this, [this, position] { m_tasks.start(saveAsList(position)); });
        addLine->addWidget(editor->saveList);
        column->addWidget(editor->addRow);
    }
    m_listsColumn->addWidget(editor->frame);
    m_lists[position] = std::move(editor);
    return *m_lists[position];
}

bool VariantsSection::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        for (int i = 0; i < VariantEditing::kMaxLists; ++i)
            if (m_lists[i] && m_lists[i]->addBox == watched)
                commitTyped(false, std::set<int>{i});
    return QWidget::eventFilter(watched, event);
}

void VariantsSection::redrawList(int position, const VariantListLook& look, bool hasSavedLists)
{
    ListEditor& editor = listEditor(position);
    editor.frame->show();
    // Written only when it differs. Setting the text moves the cursor to the end, which would
    // disturb somebody typing in the middle of the name.
    if (editor.name->text() != look.name)
        editor.name->setText(look.name);
    if (editor.pickSaved)
        editor.pickSaved->setVisible(hasSavedLists);
    // The function runs for a value that has no chip yet. The whole chip is the remove button, so
    // its click carries both the position and the value.
    editor.chipValues->set(look.values, [this, position](const QString& value) {
        auto* chip = new QPushButton(value);
        chip->setObjectName(QStringLiteral("variants-value-%1-%2").arg(position).arg(value));
        chip->setProperty("variant", "outlined");
        if (!m_controller.inputs().readOnly) {
            chip->setIcon(posIcon(PosIcon::close, TextTone::muted));
            // Mirrors the button so that the cross stands after the text instead of before it.
            chip->setLayoutDirection(Qt::RightToLeft);
            chip->setToolTip(QStringLiteral("Remove ") + value);
            connect(chip, &QPushButton::clicked, this, [this, position, value] { removeValue(position, value); });
        } else {
            chip->setEnabled(false);
        }
        return chip;
    });
    editor.chips->setVisible(!look.values.isEmpty());
    // `addBox` and `saveList` are made together, so one test covers both.
    if (editor.addBox) {
        editor.addBox->setPlaceholderText(look.addHint);
        editor.saveList->setVisible(look.savable);
    }
}

// A row's fields, made from the row when it has none on screen.
VariantsSection::RowEditor& VariantsSection::rowEditor(const ProductVariant& row)
{
    // An existing editor is returned untouched, even if the row's values have changed since; the
    // row's texts are read only when the editor is made.
    if (const auto existing = m_rows.find(row.id); existing != m_rows.end())
        return *existing->second;
    auto made = std::make_unique<RowEditor>();
    RowEditor* editor = made.get();
    const QString id = row.id;
    editor->widget = new QWidget;
    editor->widget->setObjectName(QStringLiteral("variants-row-") + id);
    editor->grid = new QGridLayout(editor->widget);
    editor->grid->setContentsMargins(0, 4, 0, 4);
    editor->grid->setHorizontalSpacing(8);
    editor->grid->setVerticalSpacing(4);
    editor->sold = new QCheckBox;
    editor->sold->setObjectName(QStringLiteral("variants-sold-") + id);
    editor->sold->setMinimumSize(48, 48);
    // clicked comes from the user only. redrawRows ticks the box by code, and that does not come
    // back here as a change.
    connect(editor->sold, &QCheckBox::clicked, this, [this, id](bool checked) {
        // The controller gets a function rather than a finished row. It is applied to the row as
        // it stands then, so an old copy cannot undo what was typed in another field.
        m_controller.changeRow(id, [checked](const ProductVariant& current) {
            return current.copyWith({.active = checked});
        });
    });
    editor->label = new QLabel;
    editor->label->setWordWrap(true);
    const bool readOnly = m_controller.inputs().readOnly;
    const auto box = [readOnly](const QString& key, const QString& text) {
        auto* field = new QLineEdit(text);
        field->setObjectName(key);
        field->setReadOnly(readOnly);
        field->setMinimumWidth(72);
        return field;
    };
    editor->barcode = box(QStringLiteral("variants-barcode-") + id, row.barcode.value_or(QString()));
    if (!readOnly) {
        editor->scan = iconButton(PosIcon::photoCamera, QStringLiteral("Scan with the camera"),
                                  QStringLiteral("variants-scan-") + id);
        connect(editor->scan, &QToolButton::clicked, this, [this, id] { m_tasks.start(scanInto(id)); });
    }
    // `scan` is still null here for a read-only row, and labelled then leaves the button out.
    editor->barcodeCell = labelled(QStringLiteral("Barcode"), editor->barcode, editor->scan);
    editor->sku = box(QStringLiteral("variants-sku-") + id, row.sku.value_or(QString()));
    editor->skuCell = labelled(QStringLiteral("Code"), editor->sku);
    editor->price = box(QStringLiteral("variants-price-") + id, formNumberText(row.price));
    editor->cost = box(QStringLiteral("variants-cost-") + id, formNumberText(row.cost));
    for (QLineEdit* amount : {editor->price, editor->cost}) {
        // Seen while the box is blank, which means the product's own price or cost applies.
        amount->setPlaceholderText(QStringLiteral("Same"));
        amount->setValidator(decimalInput(2, amount));
        amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    editor->priceCell = labelled(QStringLiteral("Price"), editor->price);
    editor->costCell = labelled(QStringLiteral("Cost"), editor->cost);
    using Field = std::function<ProductVariant(const ProductVariant&, const QString&)>;
    // Ties a box to one field of the row, by id and not by reference, since the list of rows may
    // be replaced while the box stays. The inner function borrows local names, so changeRow has to
    // call it before returning.
    const auto bind = [this, id](QLineEdit* field, Field change) {
        connect(field, &QLineEdit::textEdited, this, [this, id, field, change] {
            m_controller.changeRow(id, [&](const ProductVariant& current) { return change(current, field->text()); });
        });
    };
    // The value goes in wrapped in a function, which lets none be handed over as a new value.
    // Emptying the box therefore clears the barcode. The next three work the same way, with the
    // amounts read as decimals.
    bind(editor->barcode, [](const ProductVariant& r, const QString& text) {
        return r.copyWith({.barcode = [value = trimmedOrNone(text)] { return value; }});
    });
    bind(editor->sku, [](const ProductVariant& r, const QString& text) {
        return r.copyWith({.sku = [value = trimmedOrNone(text)] { return value; }});
    });
    bind(editor->price, [](const ProductVariant& r, const QString& text) {
        return r.copyWith({.price = [value = parseDecimal(text)] { return value; }});
    });
    bind(editor->cost, [](const ProductVariant& r, const QString& text) {
        return r.copyWith({.cost = [value = parseDecimal(text)] { return value; }});
    });
    // The struct lives on the heap, so `editor` still points at it after the owning pointer has
    // moved into the map.
    m_rows.emplace(id, std::move(made));
    arrange(*editor);
    return *editor;
}

void VariantsSection::arrangeRows()
{
    for (const auto& [id, editor] : m_rows)
        arrange(*editor);
}

// Lays one row out for the current width, and serves new rows as well as rows already on screen.
// Wide rows put all six cells on one line. Narrow ones put the tick and label on top, with barcode
// beside code and price beside cost below.
void VariantsSection::arrange(RowEditor& row)
{
    {
        RowEditor* editor = &row;
        QGridLayout* grid = editor->grid;
        // Takes the cells out of the grid without deleting them, so they can be added at new
        // places. For a new row there is nothing to take out yet.
        for (QWidget* cell : {static_cast<QWidget*>(editor->sold), static_cast<QWidget*>(editor->label), editor->barcodeCell,
                              editor->skuCell, editor->priceCell, editor->costCell})
            grid->removeWidget(cell);
        // Stretches outlast the cells. Going from wide to narrow, columns 3 to 5 would otherwise
        // go on claiming width while empty.
        for (int c = 0; c < 6; ++c)
            grid->setColumnStretch(c, 0);
        if (m_wide) {
            grid->addWidget(editor->sold, 0, 0, Qt::AlignBottom);
            grid->addWidget(editor->label, 0, 1, Qt::AlignBottom);
            grid->addWidget(editor->barcodeCell, 0, 2);
            grid->addWidget(editor->skuCell, 0, 3);
            grid->addWidget(editor->priceCell, 0, 4);
            grid->addWidget(editor->costCell, 0, 5);
            // The spare width is shared 2, 3, 2, 1, 1, so the barcode gets three times the share
            // of the price. The tick keeps its own size.
            grid->setColumnStretch(1, 2);
            grid->setColumnStretch(2, 3);
            grid->setColumnStretch(3, 2);
            grid->setColumnStretch(4, 1);
            grid->setColumnStretch(5, 1);
        } else {
            grid->addWidget(editor->sold, 0, 0);
            // Spans both box columns, so a long label has the full width before it wraps.
            grid->addWidget(editor->label, 0, 1, 1, 2);
            grid->addWidget(editor->barcodeCell, 1, 1);
            grid->addWidget(editor->skuCell, 1, 2);
            grid->addWidget(editor->priceCell, 2, 1);
            grid->addWidget(editor->costCell, 2, 2);
            grid->setColumnStretch(1, 1);
            grid->setColumnStretch(2, 1);
        }
    }
}

void VariantsSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideRowFrom;
    // Rows are moved only when the width crosses the limit, not at every step of a resize. Rows
    // made later read `m_wide` in arrange and so match the others.
    if (wide != m_wide) {
        m_wide = wide;
        arrangeRows();
    }
}

// The rows shown, in their order. A row that goes loses its fields; what was typed in them is
// in the row already, so they come back as they were.
void VariantsSection::redrawRows(const VariantsSectionView& view)
{
    const QList<ProductVariant>& rows = m_controller.inputs().rows;
    QStringList shown;
    for (const VariantRowLook& look : view.rows)
        shown.append(look.id);
    // rowEditor is called for a row that needs a widget. Each id in the view must belong to a row
    // in the inputs, as the search result is used without a check.
    m_rowWidgets->set(shown, [&](const QString& id) {
        const auto row =
            std::find_if(rows.begin(), rows.end(), [&](const ProductVariant& held) { return held.id == id; });
        return rowEditor(*row).widget;
    });
    // Drops the editors of rows no longer shown, whose pointers would lead to widgets that are
    // gone. Without this, rowEditor would hand out the old editor when such a row returns.
    std::erase_if(m_rows, [&shown](const auto& entry) { return !shown.contains(entry.first); });
    const bool readOnly = m_controller.inputs().readOnly;
    // Only the tick, the label and its tone are refreshed. The boxes are left alone, so a redraw
    // in the middle of typing changes neither text nor cursor.
    for (const VariantRowLook& look : view.rows) {
        RowEditor& editor = *m_rows.at(look.id);
        editor.widget->show();
        editor.sold->setChecked(look.sold);
        editor.sold->setEnabled(!readOnly);
        editor.label->setText(look.label);
        setTextRole(editor.label, TextRole::bodyMedium, look.sold ? TextTone::ink : TextTone::muted);
    }
}

void VariantsSection::redraw()
{
    // One view serves the whole pass, so the lists, rows and counts drawn together agree with each
    // other.
    const VariantsSectionView view = m_controller.view();
    const bool hasSavedLists = !savedSizeLists(m_container).isEmpty();
    // With one list in the view, position 0 is drawn and a frame already made at a later position
    // is hidden. Positions that were never used stay without widgets.
    for (int i = 0; i < VariantEditing::kMaxLists; ++i) {
        if (i < view.lists.size())
            redrawList(i, view.lists[i], hasSavedLists);
        else if (m_lists[i])
            m_lists[i]->frame->hide();
    }
    m_addList->setVisible(view.addListShown);
    m_addList->setText(view.addListText);
    m_soldLine->setVisible(view.soldLineShown);
    m_soldLine->setText(view.soldLine);

    redrawRows(view);
    m_makeBarcodes->setVisible(view.makeBarcodesShown);
    m_makeBarcodes->setText(view.makeBarcodesText);
    m_makeBarcodes->setEnabled(!m_controller.busy());
    m_onlineNote->setVisible(view.soldNotesShown);
    m_updateNote->setVisible(view.soldNotesShown);
    QStringList oldGroups;
    // The labels are keyed by name alone, so the notes are set aside here for the function that
    // makes a label to look up.
    QHash<QString, QString> notes;
    for (const auto& [name, note] : view.oldGroups) {
        oldGroups.append(name);
        notes.insert(name, note);
    }
    m_oldGroups->set(oldGroups, [&notes](const QString& name) {
        QLabel* line = noteLabel(notes.value(name));
        line->setObjectName(QStringLiteral("variants-old-option-") + name);
        return line;
    });
    m_stop->setVisible(view.stopShown);
}

}  // namespace brelvo

/*
 * Builds the widgets for editing the fields of a form: a panel that adds a field, a tile that
 * shows one field with its menu, and a bottom sheet that edits one. The add panel writes what is
 * typed and switched straight into a shared PendingElement, so its Add and Cancel buttons carry no
 * values. The tile changes nothing itself and reports a choice as a short string such as "edit" or
 * "to:2". The sheet works on its own FieldEditState and hands back a FieldEdit, or nothing when it
 * is cancelled or dismissed. Columns and options are lists redrawn by key, so the data is changed
 * first and showColumns or showOptions is called after it.
 */
#include "features/food_safety/ui/forms/form_builder_widgets.h"

#include "common_widgets/bottom_sheet.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/text_buttons.h"
#include "core/theme/text_role.h"
#include "features/food_safety/ui/forms/form_builder_parts.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace brelvo {

namespace {

QLineEdit* textBox(const QString& text, const QString& hint, const QString& key)
{
    auto* box = new QLineEdit(text);
    // The key is more than a label here: showColumns finds the column boxes again by this object
    // name, so the name built there and the one passed in must stay the same.
    box->setObjectName(key);
    box->setPlaceholderText(hint);
    box->setMinimumHeight(48);
    return box;
}

// A switch with its title and, when given, a muted line under it.
QWidget* switchRow(const QString& title, const QString& subtitle, bool on, const QString& key,
                   std::function<void(bool)> changed)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(formText(title, TextRole::bodyLarge));
    if (!subtitle.isEmpty())
        text->addWidget(noteLabel(subtitle));
    line->addLayout(text, 1);
    auto* toggle = new PosSwitch;
    toggle->setObjectName(key);
    toggle->setCheckable(true);
    toggle->setChecked(on);
    toggle->setMinimumSize(48, 48);
    toggle->setAccessibleName(title);
    // Connected after setChecked, so the starting state does not call the handler. The row is the
    // context object, which ends the connection when the row is destroyed. A later setChecked from
    // code does call the handler if it changes the state.
    QObject::connect(toggle, &QAbstractButton::toggled, row, std::move(changed));
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

QComboBox* typeChooser(const QList<FieldType>& types, FieldType chosen, const QString& key)
{
    auto* box = new QComboBox;
    box->setObjectName(key);
    box->setMinimumHeight(48);
    // Each entry carries its type as an int in the item data. Handlers read that back with
    // currentData, so the order of the list passed in need not follow the order of the enum.
    for (FieldType type : types)
        box->addItem(fieldTypeLabel(type), static_cast<int>(type));
    // A type that is not in the list gives indexOf -1, which becomes 0, so the box shows its first
    // entry instead of standing empty.
    box->setCurrentIndex(std::max(0, static_cast<int>(types.indexOf(chosen))));
    return box;
}

QPushButton* textButton(const QString& text, const QString& key, std::optional<char16_t> glyph = std::nullopt)
{
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    button->setProperty("variant", "text");
    button->setMinimumHeight(48);
    // In a QDialog an auto-default button can be pressed by Enter from a line edit; switching it
    // off keeps Enter in a text box from triggering this one.
    button->setAutoDefault(false);
    if (glyph)
        button->setIcon(glyphIcon(*glyph, TextTone::accent));
    return button;
}

constexpr char16_t kAddFieldGlyph = 0xe145;

}  // namespace

// ---- inline add ----

InlineAddField::InlineAddField(std::shared_ptr<PendingElement> pending, QWidget* parent)
    : QFrame(parent), m_pending(std::move(pending))
{
    setObjectName(QStringLiteral("builder-add-panel"));
    setProperty("surface", "card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    // The three setup calls add their controls from top to bottom and set the members that
    // showType reads. showType therefore has to come after all of them, and it also fills the
    // column editors for the first time.
    QLineEdit* label = setupLabelAndType(column);
    setupColumns(column);
    setupSwitchesAndButtons(column);
    showType();
    label->setFocus(Qt::OtherFocusReason);
}

QLineEdit* InlineAddField::setupLabelAndType(QVBoxLayout* column)
{
    PendingElement& pending = *m_pending;
    QLineEdit* label = textBox(pending.label, QString(), QStringLiteral("builder-add-label"));
    // Text goes into the pending element on each change. A panel built again over the same element
    // starts from what was typed, because the boxes here take their first text from it.
    connect(label, &QLineEdit::textChanged, this, [this](const QString& text) { m_pending->label = text; });
    column->addWidget(captioned(QStringLiteral("Label *"), label));
    QComboBox* type = typeChooser(addableFieldTypes(), pending.type, QStringLiteral("builder-add-type"));
    // QComboBox::activated comes only from the user's choice and not from setCurrentIndex. The
    // type is stored before showType, which decides from the stored type and not from the box.
    connect(type, &QComboBox::activated, this, [this, type] {
        m_pending->type = static_cast<FieldType>(type->currentData().toInt());
        showType();
    });
    column->addWidget(captioned(QStringLiteral("Type"), type));
    m_fromSuppliers = switchRow(QStringLiteral("Choices come from your supplier list"),
                                QStringLiteral("Pick a supplier, or type a new one. For a receiving check."),
                                pending.fromSuppliers, QStringLiteral("builder-from-suppliers"), [this](bool on) {
                                    // The switch also decides whether the options box is needed,
                                    // so a change has to go through showType and not just be
                                    // stored.
                                    m_pending->fromSuppliers = on;
                                    showType();
                                });
    column->addWidget(m_fromSuppliers);
    QLineEdit* options =
        textBox(pending.options, QStringLiteral("e.g. Pass, Fail, N/A"), QStringLiteral("builder-add-options"));
    // The options stay one raw string here, commas included; this panel does not split or check
    // them.
    connect(options, &QLineEdit::textChanged, this, [this](const QString& text) { m_pending->options = text; });
    m_options = captioned(QStringLiteral("Options (comma-separated)"), options);
    column->addWidget(m_options);
    return label;
}

void InlineAddField::setupColumns(QVBoxLayout* column)
{
    m_columns = new QWidget;
    auto* lines = new QVBoxLayout(m_columns);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    lines->addWidget(formText(QStringLiteral("Row columns"), TextRole::labelLarge));
    lines->addWidget(
        noteLabel(QStringLiteral("Staff add one or more rows when filling this in. Each row captures these columns.")));
    // The column editors get a layout of their own, so adding and removing them by place does not
    // disturb the heading above or the "Add column" button below.
    auto* editors = new QVBoxLayout;
    editors->setSpacing(8);
    lines->addLayout(editors);
    m_columnEditors = std::make_unique<KeyedWidgets<QFrame>>(editors);
    QPushButton* add = textButton(QStringLiteral("Add column"), QStringLiteral("builder-add-column"), kAddFieldGlyph);
    // The new column is appended before showColumns runs, because the editors are made from the
    // list. With two columns the new one gets key "2", and editors "0" and "1" stay as they are.
    connect(add, &QPushButton::clicked, this, [this] {
        m_pending->columns.append(PendingColumn{});
        showColumns();
    });
    lines->addWidget(add, 0, Qt::AlignLeft);
    column->addWidget(m_columns);
}

void InlineAddField::setupSwitchesAndButtons(QVBoxLayout* column)
{
    PendingElement& pending = *m_pending;
    column->addWidget(switchRow(QStringLiteral("Required"), QString(), pending.required,
                                QStringLiteral("builder-add-required"), [this](bool on) { m_pending->required = on; }));
    // This switch and the next are built whatever the type is, since the type can still change
    // while the panel is open; showType shows or hides them. The edit sheet, whose field has a
    // fixed type, builds only those that apply.
    m_followUp = switchRow(QStringLiteral("Schedule a follow-up reminder"),
                           QStringLiteral("Setting this date on a record surfaces an in-app reminder to recheck."),
                           pending.followUp, QStringLiteral("builder-add-follow-up"),
                           [this](bool on) { m_pending->followUp = on; });
    column->addWidget(m_followUp);
    m_corrective = switchRow(QStringLiteral("This records the corrective action"),
                             QStringLiteral("The report reads this field for what was done about a failure."),
                             pending.correctiveAction, QStringLiteral("builder-add-corrective"),
                             [this](bool on) { m_pending->correctiveAction = on; });
    column->addWidget(m_corrective);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("builder-add-cancel"));
    // Neither this handler nor the one for Add passes any values: the controls have already
    // written theirs into the pending element.
    connect(cancel, &QPushButton::clicked, this, &InlineAddField::cancelPressed);
    buttons->addWidget(cancel);
    auto* add = new QPushButton(QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("builder-add-confirm"));
    add->setMinimumHeight(48);
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &InlineAddField::addPressed);
    buttons->addWidget(add);
    column->addLayout(buttons);
}

// Shows the controls of the chosen type; the others keep what was typed in them.
void InlineAddField::showType()
{
    const PendingElement& pending = *m_pending;
    const bool dropdown = pending.type == FieldType::dropdown;
    m_fromSuppliers->setVisible(dropdown);
    // A dropdown needs typed options only while the supplier switch is off. A multi-select always
    // shows them, even if that switch was left on while the type was still dropdown, because the
    // test of fromSuppliers applies to the dropdown alone.
    m_options->setVisible((dropdown && !pending.fromSuppliers) || pending.type == FieldType::multiSelect);
    m_columns->setVisible(pending.type == FieldType::repeatableRow);
    m_followUp->setVisible(pending.type == FieldType::date);
    m_corrective->setVisible(canBeCorrectiveAction(pending.type));
    // Runs for each type, so the column editors match the pending list even while they are hidden.
    showColumns();
}

// A column keeps its editor by its place; the editors take the columns now in their places.
void InlineAddField::showColumns()
{
    // The keys are plain positions, so after a removal it is the last editor that goes and the
    // others take over new contents. With columns A, B, C, removing B leaves keys "0" and "1":
    // editor 1 now has to show C, and editor 2 is dropped. That is why the loop below writes the
    // values into the kept editors too.
    QStringList keys;
    for (int i = 0; i < m_pending->columns.size(); ++i)
        keys.append(QString::number(i));
    const QList<QFrame*> editors =
        m_columnEditors->set(keys, [this](const QString& key) { return columnEditor(key.toInt()); });
    for (int i = 0; i < editors.size(); ++i) {
        const PendingColumn& pending = m_pending->columns[i];
        const QString suffix = QString::number(i);
        // The text is set only when it differs, because setText moves the cursor to the end and
        // would disturb someone typing in the box. When it is set, textChanged writes the same
        // text back to the same column, which changes nothing.
        if (auto* label = editors[i]->findChild<QLineEdit*>(QStringLiteral("builder-column-label-") + suffix);
            label && label->text() != pending.label)
            label->setText(pending.label);
        // setCurrentIndex does not emit activated, so refreshing the box never writes to the
        // column.
        if (auto* type = editors[i]->findChild<QComboBox*>(QStringLiteral("builder-column-type-") + suffix))
            type->setCurrentIndex(std::max(0, type->findData(static_cast<int>(pending.type))));
        // A change made here emits toggled, and the handler stores the value just read from the
        // same column, so nothing is lost.
        if (auto* required =
                editors[i]->findChild<QAbstractButton*>(QStringLiteral("builder-column-required-") + suffix))
            required->setChecked(pending.required);
        // Worked out again for each editor, since a change in the count affects them all: going
        // from one column to two must enable the button of the first, and going back must disable
        // it.
        if (auto* remove = editors[i]->findChild<QToolButton*>(QStringLiteral("builder-column-remove-") + suffix))
            remove->setEnabled(m_pending->columns.size() > 1);
    }
}

QFrame* InlineAddField::columnEditor(int index)
{
    const QString suffix = QString::number(index);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("builder-column-") + suffix);
    box->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    // This reference serves only to fill the new controls. The handlers below keep the index and
    // look the column up each time, because appending or removing columns can move the list's
    // elements and leave a stored reference dangling.
    PendingColumn& pending = m_pending->columns[index];
    auto* top = new QHBoxLayout;
    QLineEdit* label =
        textBox(pending.label, QStringLiteral("e.g. Time, Temperature"), QStringLiteral("builder-column-label-") + suffix);
    // The bounds check covers the time between a removal and the queued showColumns. With three
    // columns and one just removed, the editor with index 2 still exists while the list has only
    // two entries.
    connect(label, &QLineEdit::textChanged, this, [this, index](const QString& text) {
        if (index < m_pending->columns.size())
            m_pending->columns[index].label = text;
    });
    top->addWidget(captioned(QStringLiteral("Column label *"), label), 1);
    QToolButton* remove = iconButton(PosIcon::close, QStringLiteral("Remove column"),
                                     QStringLiteral("builder-column-remove-") + suffix, TextTone::danger);
    remove->setEnabled(m_pending->columns.size() > 1);
    // One column always remains: the count is checked again here and not left to the button's
    // enabled state alone. The index may also be past the end if an earlier removal has not been
    // redrawn yet.
    connect(remove, &QToolButton::clicked, this, [this, index] {
        if (m_pending->columns.size() > 1 && index < m_pending->columns.size())
            m_pending->columns.removeAt(index);
        // Redrawing can drop the very editor whose button is being clicked, so it waits until the
        // click handler has returned. With the panel as context, the call is discarded if the
        // panel is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { showColumns(); }, Qt::QueuedConnection);
    });
    top->addWidget(remove, 0, Qt::AlignBottom);
    column->addLayout(top);
    QComboBox* type = typeChooser(columnFieldTypes(), pending.type, QStringLiteral("builder-column-type-") + suffix);
    connect(type, &QComboBox::activated, this, [this, index, type] {
        if (index < m_pending->columns.size())
            m_pending->columns[index].type = static_cast<FieldType>(type->currentData().toInt());
    });
    column->addWidget(captioned(QStringLiteral("Type"), type));
    column->addWidget(switchRow(QStringLiteral("Required"), QString(), pending.required,
                                QStringLiteral("builder-column-required-") + suffix, [this, index](bool on) {
                                    if (index < m_pending->columns.size())
                                        m_pending->columns[index].required = on;
                                }));
    return box;
}

// ---- field tile ----

FieldTile::FieldTile(const FormElement& field, bool mayMoveUp, bool mayMoveDown, int sectionIndex,
                     std::function<QStringList()> sectionTitles, std::function<void(const QString&)> onChoice,
                     QWidget* parent)
    : QFrame(parent), m_mayMoveUp(mayMoveUp), m_mayMoveDown(mayMoveDown), m_sectionIndex(sectionIndex),
      m_sectionTitles(std::move(sectionTitles)), m_onChoice(std::move(onChoice))
{
    // The tile does not keep the field, only what it draws from it now, together with the two move
    // flags and the section index. A change to any of these needs a new tile; only the section
    // titles are asked for afresh.
    setObjectName(QStringLiteral("builder-field-") + field.id);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 0, 4);
    row->setSpacing(12);
    auto* icon = new IconView(glyphIcon(fieldTypeIcon(field.type), TextTone::muted), 18);
    icon->setProperty("decorative", true);
    row->addWidget(icon);
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    QLabel* title = field.label.isEmpty() ? formText(QStringLiteral("(no label)"), TextRole::bodyLarge, TextTone::muted)
                                          : formText(field.label, TextRole::bodyLarge);
    title->setObjectName(QStringLiteral("builder-field-title-") + field.id);
    text->addWidget(title);
    QLabel* subtitle = formText(fieldTileSubtitle(field), TextRole::bodySmall, TextTone::muted);
    subtitle->setObjectName(QStringLiteral("builder-field-subtitle-") + field.id);
    text->addWidget(subtitle);
    row->addLayout(text, 1);
    QToolButton* more = iconButton(PosIcon::moreVert, QStringLiteral("Move or remove"),
                                   QStringLiteral("builder-field-menu-") + field.id);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setProperty("menuArrow", false);
    m_menu = new QMenu(more);
    // The menu is refilled each time it is about to open, so the "Move to" entries show the
    // section titles as they are then and not as they were when the tile was built.
    connect(m_menu, &QMenu::aboutToShow, this, &FieldTile::fillMenu);
    more->setMenu(m_menu);
    row->addWidget(more);
    // Filled once already so that the entries exist before the menu is first opened. This calls
    // the section titles function from inside the constructor, so that function must be usable by
    // then.
    fillMenu();
}

void FieldTile::fillMenu()
{
    // clear() deletes the actions the menu owns, so no pointer to an action may be kept from one
    // filling to the next.
    m_menu->clear();
    const auto entry = [this](const QString& text, const QString& value, bool enabled = true) {
        QAction* action = m_menu->addAction(text);
        action->setObjectName(value);
        // The value serves both as the object name and as the choice handed to the callback, so
        // renaming one changes what the receiver has to understand.
        action->setData(value);
        action->setEnabled(enabled);
        // The value is captured by copy, as the action may be gone when the queued call runs. If
        // the tile itself is destroyed first, the call is dropped.
        connect(action, &QAction::triggered, this, [this, value] {
            // The choice may rebuild the card this tile sits in: after the menu has closed.
            QMetaObject::invokeMethod(this, [this, value] { m_onChoice(value); }, Qt::QueuedConnection);
        });
        return action;
    };
    entry(QStringLiteral("Edit field"), QStringLiteral("edit"));
    entry(QStringLiteral("Move up"), QStringLiteral("up"), m_mayMoveUp);
    entry(QStringLiteral("Move down"), QStringLiteral("down"), m_mayMoveDown);
    // A missing titles function counts as no sections. With none or one there is nowhere to move
    // the field, so the separator and the move entries are left out together.
    const QStringList titles = m_sectionTitles ? m_sectionTitles() : QStringList{};
    if (titles.size() > 1) {
        m_menu->addSeparator();
        // The number after "to:" is the place in the full list of sections, not in the menu. In
        // section 1 of three the menu offers "to:0" and "to:2".
        for (int t = 0; t < titles.size(); ++t)
            if (t != m_sectionIndex)
                entry(QStringLiteral("Move to “") + titles[t] + QStringLiteral("”"), QStringLiteral("to:") + QString::number(t));
    }
    m_menu->addSeparator();
    QAction* remove = entry(QStringLiteral("Delete field"), QStringLiteral("delete"));
    remove->setIcon(posIcon(PosIcon::trash, TextTone::danger));
}

void FieldTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the tile and released outside does not open the field. The
    // choice is called directly here, with no menu to wait for, and nothing in the handler uses
    // the tile afterwards, which matters if the callback rebuilds the card.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onChoice(QStringLiteral("edit"));
    else
        QFrame::mouseReleaseEvent(event);
}

// ---- field edit sheet ----

FieldEditForm::FieldEditForm(FormElement field, std::function<void(std::optional<FieldEdit>)> done, QWidget* parent)
    : QWidget(parent), m_field(std::move(field)), m_state(FieldEditState::of(m_field)), m_done(std::move(done))
{
    setObjectName(QStringLiteral("field-edit-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    setupHeader(column);
    QLineEdit* label = setupTexts(column);
    setupSwitches(column);
    setupWidth(column);
    // For a field without options m_options and m_errorLabel are never created, which is why
    // showOptions and save test them before use.
    if (hasOptions(m_field))
        setupOptions(column);
    setupButtons(column);
    label->setFocus(Qt::OtherFocusReason);
}

void FieldEditForm::setupHeader(QVBoxLayout* column)
{
    auto* header = new QHBoxLayout;
    QLabel* title = formText(QStringLiteral("Edit field"), TextRole::titleMedium);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    header->addWidget(title, 1);
    QLabel* type = formText(fieldTypeLabel(m_field.type), TextRole::bodySmall, TextTone::muted);
    type->setWordWrap(false);
    header->addWidget(type);
    column->addLayout(header);
    column->addWidget(noteLabel(
        QStringLiteral("Renaming changes nothing in the records already filed — they keep the words they were filled in with.")));
}

QLineEdit* FieldEditForm::setupTexts(QVBoxLayout* column)
{
    QLineEdit* label = textBox(m_state.label, QString(), QStringLiteral("field-edit-label"));
    connect(label, &QLineEdit::textChanged, this, [this](const QString& text) { m_state.label = text; });
    column->addWidget(captioned(QStringLiteral("Label"), label));
    QLineEdit* hint = textBox(m_state.hint, QString(), QStringLiteral("field-edit-hint"));
    connect(hint, &QLineEdit::textChanged, this, [this](const QString& text) { m_state.hint = text; });
    column->addWidget(captioned(QStringLiteral("Hint"), hint, QStringLiteral("Shown inside the box, greyed out")));
    auto* help = new QPlainTextEdit(m_state.help);
    help->setObjectName(QStringLiteral("field-edit-help"));
    help->setFixedHeight(64);
    // This textChanged signal carries no text, unlike that of QLineEdit, so the handler reads it
    // from the box.
    connect(help, &QPlainTextEdit::textChanged, this, [this, help] { m_state.help = help->toPlainText(); });
    column->addWidget(captioned(QStringLiteral("Help text"), help, QStringLiteral("Shown under the label, for the rule behind it")));
    return label;
}

void FieldEditForm::setupSwitches(QVBoxLayout* column)
{
    column->addWidget(switchRow(QStringLiteral("Must be answered"), QString(), m_state.required,
                                QStringLiteral("field-edit-required"), [this](bool on) { m_state.required = on; }));
    // For any other type the switch is not built and m_state keeps the value it began with. The
    // same holds for the corrective action below.
    if (m_field.type == FieldType::date)
        column->addWidget(switchRow(QStringLiteral("This is a follow-up date"),
                                    QStringLiteral("Filing the form sets a reminder for that day"), m_state.followUpDate,
                                    QStringLiteral("field-edit-follow-up"), [this](bool on) { m_state.followUpDate = on; }));
    if (canBeCorrectiveAction(m_field.type))
        column->addWidget(switchRow(QStringLiteral("This records the corrective action"),
                                    QStringLiteral("The report reads this field for what was done about a failure"),
                                    m_state.correctiveAction, QStringLiteral("field-edit-corrective"),
                                    [this](bool on) { m_state.correctiveAction = on; }));
}

void FieldEditForm::setupWidth(QVBoxLayout* column)
{
    column->addWidget(formText(QStringLiteral("Width"), TextRole::labelLarge, TextTone::muted));
    auto* widths = new QHBoxLayout;
    widths->setSpacing(0);
    for (const auto& [text, width] : {std::pair{QStringLiteral("Full width"), ElementWidth::full},
                                      std::pair{QStringLiteral("Half width"), ElementWidth::compact}}) {
        auto* segment = new QPushButton(text);
        segment->setObjectName(width == ElementWidth::full ? QStringLiteral("field-edit-full")
                                                           : QStringLiteral("field-edit-half"));
        segment->setMinimumHeight(48);
        segment->setCheckable(true);
        // Auto-exclusive buttons form a group through their common parent. Another such button
        // placed directly on this form would join the two widths and clear their choice.
        segment->setAutoExclusive(true);
        segment->setChecked(m_state.width == width);
        makeSegment(segment);
        // clicked comes only from the segment that was pressed. With toggled, the segment being
        // switched off would report as well and could store the wrong width.
        connect(segment, &QPushButton::clicked, this, [this, width = width] { m_state.width = width; });
        widths->addWidget(segment);
    }
    column->addLayout(widths);
}

void FieldEditForm::setupOptions(QVBoxLayout* column)
{
    column->addWidget(formText(QStringLiteral("Options"), TextRole::labelLarge, TextTone::muted));
    // Options from a shared list cannot be edited here, so this branch shows a note and returns
    // before the rows, the add button and the error label are made. The supplier wording is for a
    // dropdown only; a multi-select fed by suppliers gets the general note.
    if (optionsAreShared(m_field)) {
        column->addWidget(noteLabel(
            m_field.optionsSourceId == QStringLiteral("suppliers") && m_field.type == FieldType::dropdown
                ? QStringLiteral("This field lists your suppliers. Add or change them under Suppliers; someone "
                                 "filling it in can also type a new one.")
                : QStringLiteral("This field takes its options from a shared list — edit them there and every "
                                 "form using it follows.")));
        return;
    }
    column->addWidget(
        noteLabel(QStringLiteral("Renaming an option leaves old entries reading what they were filled in with.")));
    auto* rows = new QWidget;
    auto* lines = new QVBoxLayout(rows);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    m_options = std::make_unique<KeyedWidgets<FieldOptionRow>>(lines);
    column->addWidget(rows);
    QPushButton* add =
        textButton(QStringLiteral("Add option"), QStringLiteral("field-edit-add-option"), kAddFieldGlyph);
    // Each new option is a separate OptionBox, so several empty ones added in a row still count as
    // different options with rows of their own.
    connect(add, &QPushButton::clicked, this, [this] {
        m_state.options.append(std::make_shared<OptionBox>());
        showOptions();
    });
    column->addWidget(add, 0, Qt::AlignLeft);
    m_errorLabel = formText(QString(), TextRole::bodySmall, TextTone::danger);
    m_errorLabel->setObjectName(QStringLiteral("field-edit-error"));
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    showOptions();
}

void FieldEditForm::setupButtons(QVBoxLayout* column)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("field-edit-cancel"));
    // Cancel passes an empty optional, so whatever was typed into m_state is dropped with the
    // form.
    connect(cancel, &QPushButton::clicked, this, [this] { m_done(std::nullopt); });
    buttons->addWidget(cancel);
    auto* doneButton = new QPushButton(QStringLiteral("Done"));
    doneButton->setObjectName(QStringLiteral("field-edit-done"));
    doneButton->setMinimumHeight(48);
    doneButton->setAutoDefault(false);
    connect(doneButton, &QPushButton::clicked, this, &FieldEditForm::save);
    buttons->addWidget(doneButton);
    column->addLayout(buttons);
}

// One option of the sheet: its box, its arrows and its meaning, named by its place.
class FieldOptionRow : public QWidget {
public:
    FieldOptionRow(std::shared_ptr<OptionBox> box, const QStringList& meanings) : m_box(std::move(box))
    {
        auto* lines = new QVBoxLayout(this);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        text = textBox(m_box->text, QString(), QString());
        // The handler holds the box itself and not a position, so typing reaches the right option
        // after rows have been moved.
        connect(text, &QLineEdit::textChanged, this, [box = m_box](const QString& now) { box->text = now; });
        row->addWidget(text, 1);
        up = iconButton(PosIcon::arrowUpward, QStringLiteral("Move up"), QString());
        row->addWidget(up);
        down = iconButton(PosIcon::arrowDownward, QStringLiteral("Move down"), QString());
        row->addWidget(down);
        remove = iconButton(PosIcon::close, QStringLiteral("Remove option"), QString(), TextTone::danger);
        row->addWidget(remove);
        lines->addLayout(row);
        if (meanings.isEmpty())
            return;
        auto* line = new QHBoxLayout;
        line->addWidget(noteLabel(QStringLiteral("Checked as: ")));
        meaning = new QComboBox;
        meaning->setMinimumHeight(48);
        // "Not set" carries an empty string as its data and is offered only while the option has
        // no meaning. Being added first, it is also what the box shows until a choice is made.
        if (!m_box->meaning)
            meaning->addItem(QStringLiteral("Not set"), QString());
        for (const QString& key : meanings)
            meaning->addItem(optionMeaningLabel(key), key);
        if (m_box->meaning)
            meaning->setCurrentIndex(std::max(0, meaning->findData(*m_box->meaning)));
        line->addWidget(meaning, 1);
        lines->addLayout(line);
    }

    // Called after each change in the list, because a kept row may have a new place or a new
    // neighbour. Object names count from 0 and the spoken name from 1. Of three rows, index 0 can
    // only go down and index 2 only up, since 2 + 1 < 3 is false; a single row can do neither.
    void place(int index, int count)
    {
        const QString suffix = QString::number(index);
        text->setObjectName(QStringLiteral("field-edit-option-") + suffix);
        text->setAccessibleName(QStringLiteral("Option ") + QString::number(index + 1));
        up->setObjectName(QStringLiteral("field-edit-option-up-") + suffix);
        up->setEnabled(index > 0);
        down->setObjectName(QStringLiteral("field-edit-option-down-") + suffix);
        down->setEnabled(index + 1 < count);
        remove->setObjectName(QStringLiteral("field-edit-option-remove-") + suffix);
        // Rows of fields without option meanings have no such box, and their placing ends here.
        if (!meaning)
            return;
        meaning->setObjectName(QStringLiteral("field-edit-meaning-") + suffix);
        // Once a meaning is chosen, "Not set" is no longer offered.
        if (m_box->meaning && meaning->count() > 0 && meaning->itemData(0).toString().isEmpty())
            meaning->removeItem(0);
    }

    QLineEdit* text = nullptr;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
    QToolButton* remove = nullptr;
    QComboBox* meaning = nullptr;

private:
    std::shared_ptr<OptionBox> m_box;
};

// An option keeps its row, with what was typed and the focus, while others come, go or move.
void FieldEditForm::showOptions()
{
    if (!m_options)
        return;
    // The address of the box is the key, because texts can be equal or empty. The row holds its
    // box through a shared pointer, so the address cannot be reused by another option while that
    // row exists.
    const auto keyOf = [](const std::shared_ptr<OptionBox>& box) {
        return QString::number(reinterpret_cast<quintptr>(box.get()));
    };
    QStringList keys;
    QHash<QString, std::shared_ptr<OptionBox>> boxes;
    for (const std::shared_ptr<OptionBox>& box : std::as_const(m_state.options)) {
        keys.append(keyOf(box));
        boxes.insert(keys.last(), box);
    }
    // The map is captured by reference and lives only in this call, so rows have to be made before
    // set returns.
    const QList<FieldOptionRow*> rows =
        m_options->set(keys, [this, &boxes](const QString& key) { return optionRow(boxes.value(key)); });
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->place(i, static_cast<int>(rows.size()));
}

FieldOptionRow* FieldEditForm::optionRow(const std::shared_ptr<OptionBox>& box)
{
    auto* row = new FieldOptionRow(box, optionMeaningsFor(m_field.id));
    // The box is looked up at the time of the click, so the row needs no index that could go
    // stale. From place 2, a step of -1 swaps places 2 and 1; a step past either end swaps
    // nothing.
    const auto move = [this, box](int by) {
        const qsizetype at = m_state.options.indexOf(box);
        if (at + by >= 0 && at + by < m_state.options.size())
            m_state.options.swapItemsAt(at, at + by);
        showOptions();
    };
    connect(row->up, &QToolButton::clicked, this, [move] { move(-1); });
    connect(row->down, &QToolButton::clicked, this, [move] { move(1); });
    connect(row->remove, &QToolButton::clicked, this, [this, box] {
        m_state.options.removeAll(box);
        showOptions();
    });
    if (QComboBox* meaning = row->meaning)
        connect(meaning, &QComboBox::activated, this, [this, box, meaning] {
            const QString key = meaning->currentData().toString();
            // Picking "Not set" leaves the option as it is; a meaning can be replaced by another
            // but not taken back.
            if (key.isEmpty())
                return;
            box->meaning = key;
            // Hides the message left by the last press of Done, which may no longer fit; the next
            // press works it out again. "Not set" itself leaves the box only when showOptions next
            // places the row.
            m_error.clear();
            if (m_errorLabel)
                m_errorLabel->hide();
        });
    return row;
}

void FieldEditForm::save()
{
    QString error;
    // editedField turns the state into an edit or gives none. Without an edit m_done is not
    // called, so the sheet stays open with everything typed, and the message is shown if the form
    // has an error label.
    std::optional<FieldEdit> edit = editedField(m_field, m_state, &error);
    m_error = error;
    if (m_errorLabel) {
        m_errorLabel->setText(error);
        m_errorLabel->setVisible(!error.isEmpty());
    }
    if (edit)
        m_done(std::move(edit));
}

QCoro::Task<std::optional<FieldEdit>> showFieldEditSheet(QWidget* over, FormElement field)
{
    // A QPointer turns null when the sheet is destroyed, for instance along with the window that
    // is its parent. The widget passed as over is used only here, before the wait, so it may
    // disappear while the sheet is open.
    QPointer<BottomSheet> sheet = new BottomSheet(over->window());
    sheet->setObjectName(QStringLiteral("field-edit"));
    // Shared between this coroutine and the form's callback, so neither is left with a dangling
    // reference whichever ends first. It starts empty, so closing the sheet without pressing a
    // button gives the same result as Cancel.
    auto result = std::make_shared<std::optional<FieldEdit>>();
    auto* scroll = clearScrollArea(QStringLiteral("field-edit-scroll"), Qt::Vertical);
    scroll->setWidget(new FieldEditForm(std::move(field), [result, sheet](std::optional<FieldEdit> edit) {
        // Only the first answer counts: once the sheet has closed or gone, a further press of Done
        // or Cancel cannot overwrite the result.
        if (!sheet || !sheet->isOpen())
            return;
        *result = std::move(edit);
        sheet->close();
    }));
    sheet->setContent(scroll);
    if (!co_await openSheetUntilClosed(sheet))
        co_return std::nullopt;   // gone with its window
    co_return *result;
}

}  // namespace brelvo

/*
 * Keeps every edit in one draft, m_draft, and treats the widgets as views of it. Typing writes
 * straight to the draft, while a change of kind or a choice added, moved or deleted alters the
 * draft first and then redraws the rows from it. Each of these paths ends in checkForChanges(),
 * which compares the draft with the copy taken at opening. Saving turns the draft into an option
 * for the caller's callback. Questions to the user run as coroutines in m_tasks, and they test a
 * token after each wait before they touch the dialog again.
 */
#include "features/pos/ui/options/option_editor_dialog.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/pos/services/option_draft.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace brelvo {

namespace {

// In pixels; the card fills the window's width up to this.
constexpr int kEditorMaxWidth = 500;
// How long tell() leaves a snack bar up before it dismisses it.
constexpr std::chrono::seconds kEditorNoticeTime{4};

// A price typed as an adjustment: an optional minus, digits, at most one "." and two decimals.
QValidator* signedPriceInput(QObject* parent)
{
    // Every part of the pattern is optional, so "", "-" and "-.5" pass while "1.234" is refused at
    // its third decimal. Half-typed text must pass for typing to work, so the field's text isn't
    // necessarily a number. QLineEdit also holds back returnPressed until its validator accepts
    // the text, and here whatever can be typed is already acceptable.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*\\.?\\d{0,2}")), parent);
}

// A money field with its "$" in front, as one row.
QWidget* dollarField(QLineEdit* field, QWidget* parent)
{
    // The box takes ownership of the field, so callers may create the field without a parent.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* sign = new QLabel(QStringLiteral("$"), box);
    setTextRole(sign, TextRole::bodyLarge, TextTone::muted);
    row->addWidget(sign);
    row->addWidget(field, 1);
    field->setParent(box);
    return box;
}

QLabel* fieldCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    setTextRole(label, TextRole::labelLarge, TextTone::muted);
    return label;
}

QToolButton* arrowButton(PosIcon icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(posIcon(icon, TextTone::ink));   // disabled arrows take the muted ink
    button->setIconSize({20, 20});
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

// "Are you sure you want to delete "<name>"?" with a danger-toned "Delete"; true on "Delete".
QCoro::Task<bool> confirmDeletion(QWidget* context, QString title, QString name)
{
    // The dialog is a child of `context` and can be destroyed with it while this coroutine waits,
    // hence the QPointer. The title and name are taken by value so that they live in the
    // coroutine's frame, and `context` isn't used after the wait.
    QPointer<AlertDialog> dialog =
        new AlertDialog(title, QStringLiteral("Are you sure you want to delete \"%1\"?").arg(name),
                        QStringLiteral("Cancel"), QStringLiteral("Delete"), context);
    dialog->defaultButton()->setProperty("tone", "danger");
    QCoro::Task<int> answered = awaitDialog(dialog);
    const int outcome = co_await answered;
    // Deletion is left to the event loop, so a dialog that is still on the call stack when the
    // answer arrives isn't destroyed under itself.
    if (dialog)
        dialog->deleteLater();
    // Any outcome other than yes counts as a refusal.
    co_return outcome == AlertDialog::yes;
}

}  // namespace

// One choice of a dropdown: its own name and price text, kept while rows move.
class OptionEditorDialog::ChoiceRow : public QWidget {
public:
    ChoiceRow(OptionEditorDialog& dialog, const ProductOption& choice, QWidget* parent)
        : QWidget(parent), m_dialog(dialog), m_choice(choice)
    {
        setObjectName(QStringLiteral("choice-") + choice.id);
        // The name has a line of its own, so a choice's whole name shows even in a narrow dialog;
        // its order arrows and price go under it.
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* first = new QHBoxLayout;
        first->setSpacing(6);
        name = new QLineEdit(choice.name, this);
        name->setPlaceholderText(QStringLiteral("Name"));
        name->setAccessibleName(QStringLiteral("Name"));
        first->addWidget(name, 1);
        remove = new QToolButton(this);
        remove->setIcon(posIcon(PosIcon::trash, TextTone::danger));
        remove->setIconSize({20, 20});
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setAutoRaise(true);
        first->addWidget(remove);
        column->addLayout(first);
        auto* second = new QHBoxLayout;
        second->setSpacing(6);
        up = arrowButton(PosIcon::arrowUpward, QStringLiteral("Move up"), this);
        down = arrowButton(PosIcon::arrowDownward, QStringLiteral("Move down"), this);
        second->addWidget(up);
        second->addWidget(down);
        // Created without a parent; dollarField() below gives it one.
        price = new QLineEdit(optionPriceText(choice.price));
        price->setPlaceholderText(QStringLiteral("+/- for discount"));
        price->setAccessibleName(QStringLiteral("Price"));
        price->setValidator(signedPriceInput(price));
        price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        second->addWidget(dollarField(price, this), 1);
        column->addLayout(second);

        // Connected only after both fields are filled. While the row is being built it isn't in
        // m_rows yet, so a report sent now would carry index -1.
        connect(name, &QLineEdit::textChanged, this, [this] { notifyUpdate(); });
        connect(price, &QLineEdit::textChanged, this, [this] { notifyUpdate(); });
        // The index is looked up at the click rather than captured, because moves and deletions
        // shift the rows after this connection is made.
        connect(up, &QToolButton::clicked, this, [this] { m_dialog.moveChoice(index(), -1); });
        connect(down, &QToolButton::clicked, this, [this] { m_dialog.moveChoice(index(), 1); });
        // Runs in the dialog's task scope, not the row's, since the row itself may go once the
        // deletion is confirmed.
        connect(remove, &QToolButton::clicked, this,
                [this] { m_dialog.m_tasks.start(m_dialog.deleteChoice(index())); });
        // "Next" on all but the last row's price, "done" on the last.
        connect(price, &QLineEdit::returnPressed, this, [this] {
            // With three rows, Enter in the price of row 0 focuses the name of row 1, and Enter in
            // row 2 does nothing because 2 + 1 isn't below 3.
            const int at = index();
            if (at + 1 < m_dialog.m_rows.size())
                m_dialog.m_rows[at + 1]->name->setFocus();
        });
    }

    const QString& id() const { return m_choice.id; }

    // Called for each row after each redraw, since one move changes which rows are at the ends. Of
    // three rows, row 0 can't go up and row 2 can't go down; a single row can do neither. The text
    // fields aren't written: the draft already follows each keystroke, and setting text here would
    // disturb the cursor.
    void place(int at, int count, bool allowDelete, const ProductOption& choice)
    {
        m_choice = choice;
        up->setEnabled(at > 0);
        down->setEnabled(at + 1 < count);
        remove->setVisible(allowDelete);
    }

    QLineEdit* name = nullptr;
    QLineEdit* price = nullptr;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
    QToolButton* remove = nullptr;

private:
    // m_rows is the one record of the rows' order, so a row stores no position of its own. The
    // result is -1 for a row that isn't in the list. The cast only lets the pointer match the
    // list's element type.
    int index() const { return static_cast<int>(m_dialog.m_rows.indexOf(const_cast<ChoiceRow*>(this))); }

    void notifyUpdate()
    {
        // An emptied price is no price: the copy drops the old one rather than keeping it.
        const std::optional<double> typed = optionPriceOf(price->text());
        // Both fields are read whichever one changed, and the whole copy goes to the draft.
        // Emptying the price leaves `typed` without a value, so clearPrice becomes true.
        m_choice = m_choice.copyWith({.name = name->text(), .price = typed, .clearPrice = !typed});
        m_dialog.updateChoice(index(), m_choice);
    }

    OptionEditorDialog& m_dialog;
    // The row's copy of its draft entry, renewed by place() and by typing. Edits start from it, so
    // what the row doesn't show carries over.
    ProductOption m_choice;
};

// The dialog attaches to the parent's top-level window, not to the widget passed in, because the
// card is laid out within that window. The steps in the body depend on their order: draft, title,
// form, texts, connections.
OptionEditorDialog::OptionEditorDialog(const EditOptionDialogArgs& args, Clock& clock, OptionEditorGo go,
                                       QWidget* parent)
    : EditOptionDialog(parent ? parent->window() : nullptr),
      m_args(args),
      m_clock(clock),
      m_go(std::move(go)),
      m_tasks(logFailureTo(lcPos(), "OptionEditorDialog"))
{
    setObjectName(QStringLiteral("edit-option-dialog"));
    setModal(true);
    // Must come before buildForm(), which reads the kind and the choices from the draft.
    m_draft = OptionDraft::of(m_args.option);
    // Copied before any edit can happen; checkForChanges() measures against it.
    m_start = m_draft;
    // Set before buildForm(), because setupTitle() copies windowTitle() into the visible heading.
    setWindowTitle(m_args.option ? QStringLiteral("Edit Option") : QStringLiteral("Add Option"));
    buildForm();
    // The texts go in before the signals are connected, so filling the form doesn't pass for an
    // edit.
    m_price->setText(m_draft.priceText);
    m_name->setText(m_draft.name);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_draft.name = text;
        checkForChanges();
    });
    connect(m_price, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_draft.priceText = text;
        checkForChanges();
    });
}

void OptionEditorDialog::showEvent(QShowEvent* event)
{
    EditOptionDialog::showEvent(event);
    m_name->setFocus();
}

// Defined here, where ChoiceRow is complete, because m_rowWidgets is a template over it and the
// header only declares the class.
OptionEditorDialog::~OptionEditorDialog() = default;

// The setup steps create the widgets and the three calls at the end bring them in line with the
// draft. Those calls must stay last: refreshVisibility() and redrawChoices() use the sections and
// the row layout without a null check.
void OptionEditorDialog::buildForm()
{
    // As wide as the window allows up to its most, so the choices' names have room.
    QFrame* card = inWindowCard(this, CardWidth::fill);
    card->setMaximumWidth(kEditorMaxWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    setupTitle(column, card);
    setupForm(column, card);
    setupActions(column, card);
    // Measured once, at construction: in a window 800 high the card stops at 680, and the body
    // scrolls beyond that. Without a parent there is no limit.
    if (parentWidget())
        card->setMaximumHeight(static_cast<int>(parentWidget()->height() * 0.85));
    redrawChoices();
    refreshVisibility();
    refreshOrderButtons();
}

// The title, and for an option of a list the arrows that move it among its siblings.
void OptionEditorDialog::setupTitle(QVBoxLayout* column, QFrame* card)
{
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(windowTitle(), card);
    setTextRole(title, TextRole::dialogTitle, TextTone::ink);
    titleRow->addWidget(title, 1);
    // The arrows are made only for an existing option with at least one move callback. Otherwise
    // m_up and m_down stay null, which refreshOrderButtons() allows for.
    if (m_args.option && (m_args.onMoveUp || m_args.onMoveDown)) {
        auto* order = new QWidget(card);
        order->setObjectName(QStringLiteral("option-order"));
        order->setToolTip(QStringLiteral("Change option order"));
        auto* orderRow = new QHBoxLayout(order);
        orderRow->setContentsMargins(0, 0, 0, 0);
        orderRow->setSpacing(0);
        orderRow->addWidget(fieldCaption(QStringLiteral("Order:"), order));
        m_up = arrowButton(PosIcon::arrowUpward, QStringLiteral("Move up"), order);
        m_down = arrowButton(PosIcon::arrowDownward, QStringLiteral("Move down"), order);
        orderRow->addWidget(m_up);
        orderRow->addWidget(m_down);
        connect(m_up, &QToolButton::clicked, this, [this] {
            // Read from m_args at the click, so a callback replaced by rebuild() is the one used.
            // It can be empty, as one direction is enough for both arrows to be shown.
            if (m_args.onMoveUp)
                m_args.onMoveUp();
            refreshOrderButtons();
        });
        connect(m_down, &QToolButton::clicked, this, [this] {
            if (m_args.onMoveDown)
                m_args.onMoveDown();
            refreshOrderButtons();
        });
        titleRow->addWidget(order);
    }
    column->addLayout(titleRow);
}

// The name, the kind and what the kind asks for, in a scrolling body.
void OptionEditorDialog::setupForm(QVBoxLayout* column, QFrame* card)
{
    auto* scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("clear", true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    setupNameAndType(form, body);
    setupPrice(form, body);
    setupChoices(form, body);
    if (m_args.allowEditFullProduct) {
        auto* full =
            new QPushButton(posIcon(PosIcon::edit, TextTone::accent), QStringLiteral("Edit Full Product"), body);
        full->setObjectName(QStringLiteral("edit-full-product"));
        full->setProperty("variant", "text");
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text
        // field would then click one. Each push button of this form turns that off, so Enter in a
        // choice's price only moves the focus.
        full->setAutoDefault(false);
        connect(full, &QPushButton::clicked, this, [this] { m_tasks.start(editFullProduct()); });
        form->addWidget(full, 0, Qt::AlignLeft);
    }
    form->addStretch();
    // The scroll area takes ownership of the body, which has no parent until now. Its layout has
    // to be set before this call for the body to show.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

// The option's name and its kind.
void OptionEditorDialog::setupNameAndType(QVBoxLayout* form, QWidget* body)
{
    form->addWidget(fieldCaption(QStringLiteral("Option Name"), body));
    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("option-name"));
    m_name->setAccessibleName(QStringLiteral("Option Name"));
    m_name->setPlaceholderText(QStringLiteral("e.g., Milk, Size, Extra Shot"));
    form->addWidget(m_name);

    form->addWidget(fieldCaption(QStringLiteral("Option Type"), body));
    m_type = new QComboBox(body);
    m_type->setObjectName(QStringLiteral("option-type"));
    m_type->addItem(QStringLiteral("Yes/No Toggle"), toggleType);
    m_type->addItem(QStringLiteral("Dropdown (Multiple Choices)"), dropdownType);
    m_type->addItem(QStringLiteral("Price Input (User Enters)"), priceInputType);
    // Matched by the item's data rather than its position, so the order of the items above is free
    // to change.
    m_type->setCurrentIndex(m_type->findData(m_draft.type));
    // `activated` fires only when the user picks an item. setOptionType() can therefore set the
    // index itself without being called a second time.
    connect(m_type, &QComboBox::activated, this, [this](int at) { setOptionType(m_type->itemData(at).toString()); });
    form->addWidget(m_type);
}

// A toggle's price adjustment.
void OptionEditorDialog::setupPrice(QVBoxLayout* form, QWidget* body)
{
    m_priceSection = new QWidget(body);
    auto* priceColumn = new QVBoxLayout(m_priceSection);
    priceColumn->setContentsMargins(0, 0, 0, 0);
    priceColumn->addWidget(fieldCaption(QStringLiteral("Price Adjustment"), m_priceSection));
    // Created for every kind of option, even while its section is hidden, because the constructor
    // fills and connects it regardless.
    m_price = new QLineEdit;
    m_price->setObjectName(QStringLiteral("option-price"));
    m_price->setAccessibleName(QStringLiteral("Price Adjustment"));
    m_price->setPlaceholderText(QStringLiteral("0.50, or -0.50"));
    m_price->setValidator(signedPriceInput(m_price));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    priceColumn->addWidget(dollarField(m_price, m_priceSection));
    form->addWidget(m_priceSection);
}

// A dropdown's choices, kept row by row, and the button that adds one.
void OptionEditorDialog::setupChoices(QVBoxLayout* form, QWidget* body)
{
    m_choicesSection = new QWidget(body);
    auto* choicesColumn = new QVBoxLayout(m_choicesSection);
    choicesColumn->setContentsMargins(0, 8, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Dropdown Options:"), m_choicesSection);
    setTextRole(heading, TextRole::titleMedium, TextTone::ink);
    choicesColumn->addWidget(heading);
    // Holds nothing but the choice rows. The heading and the add button stay outside, so positions
    // in this layout match positions in the list of choices.
    m_choiceRows = new QVBoxLayout;
    m_choiceRows->setSpacing(16);  // apart, so each price reads with its own name
    choicesColumn->addLayout(m_choiceRows);
    auto* add = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("Add Choice"), m_choicesSection);
    add->setObjectName(QStringLiteral("add-choice"));
    add->setProperty("variant", "outlined");
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { addChoice(); });
    choicesColumn->addWidget(add, 0, Qt::AlignLeft);
    form->addWidget(m_choicesSection);
}

// Delete, Cancel and Save.
void OptionEditorDialog::setupActions(QVBoxLayout* column, QFrame* card)
{
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The button needs an option that already exists, a callback to carry out the deletion, and
    // permission. allowDelete also decides whether the choice rows show their own delete button.
    const bool canDelete = m_args.option && m_args.onDelete && m_args.allowDelete;
    if (canDelete) {
        auto* remove = new QPushButton(QStringLiteral("Delete"), card);
        remove->setObjectName(QStringLiteral("option-delete"));
        remove->setProperty("variant", "outlined");
        remove->setProperty("tone", "danger");
        remove->setAutoDefault(false);
        connect(remove, &QPushButton::clicked, this, [this] { m_tasks.start(deleteOption()); });
        actions->addWidget(remove, 1);
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), card);
    cancel->setObjectName(QStringLiteral("option-cancel"));
    cancel->setProperty("variant", "outlined");
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    actions->addWidget(cancel, 1);
    auto* saveButton = new QPushButton(QStringLiteral("Save"), card);
    saveButton->setObjectName(QStringLiteral("option-save"));
    saveButton->setAutoDefault(false);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    // With Delete present the three buttons share the width equally, 1:1:1. Without it Save takes
    // two parts to Cancel's one.
    actions->addWidget(saveButton, canDelete ? 1 : 2);
    column->addLayout(actions);
}

// Takes over the siblings and the callbacks only. The option, the product id and the allow flags
// stay as they were at opening, as do the draft and m_start, so a move neither loses typed text
// nor alters what counts as a change.
void OptionEditorDialog::rebuild(const EditOptionDialogArgs& args)
{
    // A move changed the siblings; what the form holds stays.
    m_args.options = args.options;
    m_args.onMoveUp = args.onMoveUp;
    m_args.onMoveDown = args.onMoveDown;
    m_args.onSave = args.onSave;
    m_args.onDelete = args.onDelete;
    refreshOrderButtons();
}

bool OptionEditorDialog::canMoveUp() const
{
    // The place is worked out from the siblings in m_args, so it follows a move only once
    // rebuild() has brought the new list. An option being added has no place yet and can't move.
    return m_args.option && m_args.onMoveUp && optionPlaceAmong(m_args.options, m_args.option->id).canMoveUp;
}

bool OptionEditorDialog::canMoveDown() const
{
    return m_args.option && m_args.onMoveDown && optionPlaceAmong(m_args.options, m_args.option->id).canMoveDown;
}

void OptionEditorDialog::refreshOrderButtons()
{
    if (m_up)
        m_up->setEnabled(canMoveUp());
    if (m_down)
        m_down->setEnabled(canMoveDown());
}

// A price input matches neither test, so it shows just the name and the kind.
void OptionEditorDialog::refreshVisibility()
{
    m_priceSection->setVisible(m_draft.type == toggleType);
    m_choicesSection->setVisible(m_draft.type == dropdownType);
}

void OptionEditorDialog::setOptionType(const QString& type)
{
    // After a pick in the selector its data already equals `type` and this is skipped; it matters
    // when other code calls the method.
    if (m_type->currentData().toString() != type)
        m_type->setCurrentIndex(m_type->findData(type));
    // A fresh id is passed on every call, whatever the kind, for the draft to use if it needs one.
    // The rows are redrawn below because the change of kind may alter the choices.
    m_draft.setType(type, idGen8());
    refreshVisibility();
    redrawChoices();
    checkForChanges();
}

QLineEdit* OptionEditorDialog::choiceNameField(int index) const
{
    // Gives null outside the rows now on display, so a caller must check the result.
    return index >= 0 && index < m_rows.size() ? m_rows[index]->name : nullptr;
}

QLineEdit* OptionEditorDialog::choicePriceField(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows[index]->price : nullptr;
}

void OptionEditorDialog::redrawChoices()
{
    // Rows follow their choice by id, so typed text moves with them.
    const QList<ProductOption>& choices = m_draft.choices;
    QStringList ids;
    for (const ProductOption& choice : choices)
        ids.append(choice.id);
    // Each choice needs a key of its own: the lambda below finds a choice by the first match of
    // its key, so a repeated key would give two rows the same choice.
    const QStringList keys = distinctKeys(ids);
    // Made on the first redraw, since the layout it manages exists only after setupChoices().
    if (!m_rowWidgets)
        m_rowWidgets.emplace(m_choiceRows);
    // The lambda makes a row for a key that has none yet. It refers to locals of this method, so
    // it is valid only during this call.
    m_rows = m_rowWidgets->set(keys, [this, &keys, &choices](const QString& key) {
        return new ChoiceRow(*this, choices[keys.indexOf(key)], m_choicesSection);
    });
    const int count = static_cast<int>(m_rows.size());
    for (int at = 0; at < count; ++at)
        m_rows[at]->place(at, count, m_args.allowDelete, choices[at]);
}

// Comes from a row's own typing, so the field already shows the text and no redraw is needed.
void OptionEditorDialog::updateChoice(int index, const ProductOption& choice)
{
    m_draft.updateChoice(index, choice);
    checkForChanges();
}

void OptionEditorDialog::addChoice()
{
    m_draft.addChoice(idGen8());
    redrawChoices();
    checkForChanges();
}

// `by` is -1 for up and 1 for down: index 2 with -1 asks for place 1. The rows are drawn from the
// draft, so the draft has to change first.
void OptionEditorDialog::moveChoice(int index, int by)
{
    m_draft.moveChoice(index, by);
    redrawChoices();
    checkForChanges();
}

QCoro::Task<void> OptionEditorDialog::deleteChoice(int index)
{
    // Also catches the -1 that a row gives when it is no longer in the list.
    if (index < 0 || index >= m_draft.choices.size())
        co_return;
    const CancellationToken alive = m_tasks.token();
    // Id and name are copied before the wait. The index may point at another choice by the time
    // the answer comes, so the removal below goes by id.
    const QString id = m_draft.choices[index].id;
    const QString title = QStringLiteral("Delete Sub-Option");
    const QString name = m_draft.choices[index].name;
    QCoro::Task<bool> asking = confirmDeletion(this, title, name);
    const bool confirmed = co_await asking;
    // The token is tested before any member is used, because the dialog may have been destroyed
    // during the wait.
    if (!confirmed || !alive)
        co_return;
    m_draft.removeChoice(id);
    redrawChoices();
    checkForChanges();
}

void OptionEditorDialog::checkForChanges()
{
    // Worked out afresh each time rather than only switched on, so typing a letter and deleting it
    // again leaves no change to warn about.
    m_hasChanges = m_draft.differsFrom(m_start);
}

void OptionEditorDialog::tell(const QString& text)
{
    QPointer<SnackBar> bar = SnackBar::showOn(this, text);
    // The callback holds only a guarded pointer to the bar, which may be gone before the time is
    // up. The handle is kept in a member so that the timer outlasts this call.
    m_snackTimer = m_clock.singleShot(kEditorNoticeTime, [bar] {
        if (bar)
            bar->dismiss();
    });
}

void OptionEditorDialog::save()
{
    // The result is either the finished option or the text of a refusal. The option as opened goes
    // in with the draft, and so does a new id.
    const std::variant<ProductOption, QString> saved = savedOption(m_draft, m_args.option, idGen8());
    if (const QString* refusal = std::get_if<QString>(&saved)) {
        tell(*refusal);
        return;
    }
    // The option is handed over before the dialog closes. Without a callback the dialog still
    // closes as accepted.
    if (m_args.onSave)
        m_args.onSave(std::get<ProductOption>(saved));
    accept();
}

QCoro::Task<void> OptionEditorDialog::deleteOption()
{
    // Checked here as well as in setupActions(), since the method is public and can be called
    // without the button.
    if (!m_args.option || !m_args.onDelete)
        co_return;
    const CancellationToken alive = m_tasks.token();
    const QString title = QStringLiteral("Delete Option");
    const QString name = m_args.option->name;
    QCoro::Task<bool> asking = confirmDeletion(this, title, name);
    const bool confirmed = co_await asking;
    // A dialog that was closed while the question stood open no longer deletes anything, even on a
    // "Delete".
    if (!confirmed || !alive || !isVisible())
        co_return;
    const QString id = m_args.option->id;
    // The callback and the id are local copies, because the call may lead to m_args being replaced
    // or the dialog being destroyed while it runs.
    std::function<void(const QString&)> onDelete = m_args.onDelete;
    onDelete(id);
    // The token is tested again since the callback itself may have ended the dialog.
    if (alive)
        accept();
}

QCoro::Task<void> OptionEditorDialog::editFullProduct()
{
    const CancellationToken alive = m_tasks.token();
    if (m_hasChanges) {
        const QString title = QStringLiteral("Unsaved Changes");
        const QString text = QStringLiteral("You have unsaved changes in this option. These will be lost if you "
                                            "navigate away. Do you want to continue?");
        const QString cancel = QStringLiteral("Cancel");
        const QString discard = QStringLiteral("Discard & Continue");
        QCoro::Task<std::optional<bool>> asking = showAlertDialog(this, title, text, cancel, discard);
        const std::optional<bool> answer = co_await asking;
        // No answer at all and a "Cancel" both differ from true, so either one keeps the dialog
        // open with its edits.
        if (answer != true || !alive)
            co_return;
    }
    // Copied before reject(), since closing may end the dialog; from there on only locals are
    // used. The dialog closes first so that it doesn't stay over the page it leads to.
    const OptionEditorGo go = m_go;
    const QString productId = m_args.productId;
    reject();
    if (go)
        go(QStringLiteral("productEdit"), {{QStringLiteral("id"), productId}});
}

EditOptionDialog* TillOptionEditorDialogs::create(const EditOptionDialogArgs& args, QWidget* parent)
{
    // goFrom gets the widget as passed, while the dialog attaches itself to that widget's window.
    // Without goFrom the navigation is empty, and editFullProduct() then just closes the dialog.
    return new OptionEditorDialog(args, m_clock, m_goFrom ? m_goFrom(parent) : OptionEditorGo{}, parent);
}

}  // namespace brelvo

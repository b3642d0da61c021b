/*
 * Builds the widget that shows one form field and lets staff answer it, keeping the answers
 * themselves in the FieldEditorHost. buildFieldEditor picks an editor by the field's type and puts
 * an error line in its place when construction throws. Editors that take input read the host's
 * value or text when built and again in refresh(), and write back from widget signals. Where a
 * signal also fires for writes made by the program, a flag mutes it during refresh, or the
 * screen's own update would return as a user's change. Typed fields keep their raw text in the
 * host beside the answer, so startText() has to run before that text is first read.
 */
#include "features/food_safety/ui/form_field_editors.h"

#include "base/async/task_scope.h"
#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/time_of_day_picker.h"
#include "core/theme/text_role.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/model/answer_text.h"
#include "features/food_safety/services/form_answers.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/supplier_checks.h"
#include "features/food_safety/ui/form_editor_parts.h"
#include "features/food_safety/ui/form_field_hooks.h"
#include "features/food_safety/ui/temperature_input_field.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

namespace brelvo {

// ---- shared parts ----

QLabel* inputLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("form-field-label"));
    setTextRole(label, TextRole::bodySmall, TextTone::muted);
    label->setWordWrap(true);
    return label;
}

// The key becomes the label's object name. The line starts hidden, so it takes no room in the
// layout until showError() gives it a text.
QLabel* errorLine(const QString& key, QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setObjectName(key);
    setTextRole(line, TextRole::bodySmall, TextTone::danger);
    line->setWordWrap(true);
    line->hide();
    return line;
}

// An empty text both clears and hides the line, so callers need no separate call to remove an
// error.
void showError(QLabel* line, const QString& text)
{
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

// Sets a dynamic "error" property that style rules can select on. A property never set reads as
// false, so clearing an input that was never marked returns at once.
void markInputError(QWidget* input, bool error)
{
    if (input->property("error").toBool() == error)
        return;
    input->setProperty("error", error);
    // Qt does not look at style rules again when a dynamic property changes. Taking the style off
    // and putting it on again makes the new value show; without this pair the input would keep its
    // old look.
    input->style()->unpolish(input);
    input->style()->polish(input);
}

// Fill and border are functions of the tokens rather than colours. They run at each paint, so a
// repaint picks up whatever tokens apply then. A null function means that part is not drawn.
ToneBox::ToneBox(Paint fill, Paint border, QWidget* parent)
    : QFrame(parent), m_fill(std::move(fill)), m_border(std::move(border))
{
}

void ToneBox::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = m_fill ? m_fill(tokens) : QColor(Qt::transparent);
    const QColor border = m_border ? m_border(tokens) : QColor(Qt::transparent);
    painter.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
    painter.setBrush(fill);
    // A pen one pixel wide is centred on its path, so the path is pulled in by half a pixel to
    // keep the whole stroke inside the widget. A box 100 wide gets its outline from 0.5 to 99.5,
    // and the stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// Installs the column as the widget's layout. A widget holds one layout at a time, so call this
// once per editor and add later parts to the column it returns.
QVBoxLayout* editorColumn(QWidget* editor, int spacing)
{
    auto* column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Stacks the label, the input and a hidden error line, and remembers the last two for setMissing()
// and takeFocus(). Both use those pointers unchecked, so an editor relying on the inherited
// versions must call this in its constructor. An empty label adds no label row, for inputs that
// draw their own.
QVBoxLayout* InputEditor::layInput(QWidget* input, const QString& label)
{
    m_input = input;
    auto* column = editorColumn(this);
    if (!label.isEmpty())
        column->addWidget(inputLabel(label, this));
    column->addWidget(input);
    m_error = errorLine(QStringLiteral("form-field-error"), this);
    column->addWidget(m_error);
    return column;
}

void InputEditor::setMissing(bool missing)
{
    FieldEditor::setMissing(missing);
    showError(m_error, missing ? QStringLiteral("Required") : QString());
    markInputError(m_input, missing);
}

void InputEditor::takeFocus()
{
    m_input->setFocus();
}

// A frame that acts as a button for mouse and keyboard. The callback is called without a test for
// emptiness, so it must be a real function.
TapBox::TapBox(std::function<void()> onTap, Paint fill, Paint border, QWidget* parent)
    : ToneBox(std::move(fill), std::move(border), parent), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    // A plain frame takes no keyboard focus. Strong focus lets both Tab and a click reach the box,
    // which the key handling below depends on.
    setFocusPolicy(Qt::StrongFocus);
}

void TapBox::mousePressEvent(QMouseEvent* event)
{
    // Accepting stops the press from travelling on to the parent widgets. The tap itself counts
    // only on release.
    event->accept();
}

void TapBox::mouseReleaseEvent(QMouseEvent* event)
{
    // The release has to land inside the box, so pressing, dragging off and letting go cancels the
    // tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        m_onTap();
}

void TapBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        m_onTap();
    else
        ToneBox::keyPressEvent(event);
}

// ---- the base ----

FieldEditor::FieldEditor(FieldEditorHost& host, FormElement field, QWidget* parent)
    : QWidget(parent), m_host(host), m_field(std::move(field))
{
    // Reads the id from the member because the parameter has already been moved from. The name is
    // unique per field id, for example "form-field-temp1" for the id "temp1".
    setObjectName(QStringLiteral("form-field-") + m_field.id);
    // As tall as its content, whatever room the step has.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void FieldEditor::setMissing(bool missing)
{
    m_missing = missing;
}

QString fieldLabel(const FormElement& field)
{
    return field.required ? field.label + QStringLiteral(" *") : field.label;
}

namespace {

constexpr char16_t kCameraGlyph = 0xe3af;
constexpr char16_t kInfoGlyph = 0xe88e;

QString required()
{
    return QStringLiteral("Required");
}

IconView* iconView(PosIcon icon, int size, TextTone tone = TextTone::muted)
{
    return new IconView(posIcon(icon, tone), size);
}

// An icon beside a text that says it all.
IconView* glyphView(char16_t glyph, int size, TextTone tone)
{
    auto* view = new IconView(glyphIcon(glyph, tone), size);
    view->setProperty("decorative", true);
    return view;
}

// ---- typed editors ----

// A text editor shared with the screen: what the user types goes to the host, what the screen
// writes comes back through refresh().
class TypedEditor : public InputEditor {
public:
    using InputEditor::InputEditor;

protected:
    // Seeds the host's text from the stored answer, but only when the host has none for this
    // field. An editor built a second time therefore finds the text as the user left it, even an
    // entry that is only half typed.
    void startText() { host().ensureText(field().id, answerText(host().value(field().id))); }
    // Writes the host's text into the box without echoing it back as a user's change.
    template <typename Set>
    void writeQuietly(Set set)
    {
        // Qt runs the connected handler inside the setter call, so the flag is still up when
        // textChanged arrives. The flag is a plain bool and not a counter, so these calls must not
        // be nested.
        m_writing = true;
        set();
        m_writing = false;
    }
    bool writing() const { return m_writing; }

private:
    bool m_writing = false;
};

class TextFieldEditor : public TypedEditor {
public:
    // Stores the text as typed under both the text key and the answer. Clearing the box stores an
    // empty string, not null.
    TextFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent) : TypedEditor(host, field, parent)
    {
        startText();
        m_box = new QPlainTextEdit(this);
        m_box->setObjectName(QStringLiteral("form-field-box"));
        m_box->setPlaceholderText(field.hint.value_or(QString()));
        // Without this, Tab would insert a tab character and keyboard users could not leave the
        // box.
        m_box->setTabChangesFocus(true);
        m_box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        layInput(m_box, fieldLabel(field));
        // The handler is connected only after this first write. Lambdas in this constructor go
        // through this->field() because the parameter of the same name is a reference that need
        // not outlive the call, while the member lives as long as the editor.
        writeQuietly([this] { m_box->setPlainText(this->host().text(this->field().id)); });
        connect(m_box, &QPlainTextEdit::textChanged, this, [this] {
            // Resizing comes before the writing test, so text written by the screen also changes
            // the height. Only the two host calls are skipped for such writes.
            fit();
            if (writing())
                return;
            const QString text = m_box->toPlainText();
            this->host().editText(this->field().id, text);
            this->host().setValue(this->field().id, text);
        });
        // The first text was set before the signal was connected, so the height has to be worked
        // out once by hand.
        fit();
    }

    void refresh() override
    {
        const QString text = host().text(field().id);
        // Writing an equal text would still move the cursor to the start and drop the undo
        // history, so the box is touched only when the texts differ.
        if (text != m_box->toPlainText())
            writeQuietly([&] { m_box->setPlainText(text); });
    }

private:
    // One to three lines high; more text scrolls.
    void fit()
    {
        // A plain text document gives its height in lines, not pixels, and counts wrapped lines.
        // The clamp gives an empty box one line and stops growth at three.
        const int lines = std::clamp(int(m_box->document()->size().height()), 1, 3);
        const QFontMetrics metrics(m_box->font());
        const int frame = m_box->frameWidth() * 2 + int(m_box->document()->documentMargin() * 2);
        // With a line spacing of 20 and a frame part of 10, one line needs 20 + 10 + 16 = 46 and
        // is raised to the minimum of 57, while three lines give 60 + 10 + 16 = 86.
        m_box->setFixedHeight(std::max(57, lines * metrics.lineSpacing() + frame + 16));
    }

    QPlainTextEdit* m_box = nullptr;
};

class NumberFieldEditor : public TypedEditor {
public:
    // Keeps two things in step: the raw text, which the box shows again on refresh, and the answer
    // that FormAnswers::numberAnswer makes from it. Showing the answer instead would rewrite what
    // the user is in the middle of typing.
    NumberFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
        : TypedEditor(host, field, parent)
    {
        startText();
        m_box = new QLineEdit(this);
        m_box->setObjectName(QStringLiteral("form-field-box"));
        m_box->setPlaceholderText(field.hint.value_or(QString()));
        m_box->setValidator(TemperatureInputField::filter(m_box));
        m_box->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhPreferNumbers);
        m_box->setMinimumHeight(57);
        if (field.unit && !field.unit->isEmpty())
            TemperatureInputField::placeUnitInside(m_box, *field.unit, QStringLiteral("form-field-unit"));
        layInput(m_box, fieldLabel(field));
        writeQuietly([this] { m_box->setText(this->host().text(this->field().id)); });
        connect(m_box, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (writing())
                return;
            this->host().editText(this->field().id, text);
            this->host().setValue(this->field().id, FormAnswers::numberAnswer(text));
        });
    }

    void refresh() override
    {
        const QString text = host().text(field().id);
        // The comparison is with the host's text, not the stored number, so an equal number
        // written in another way does not replace the user's text or move the cursor.
        if (text != m_box->text())
            writeQuietly([&] { m_box->setText(text); });
    }

private:
    QLineEdit* m_box = nullptr;
};

// The answer is read from the text when answers are tested or saved; the box stores nothing
// itself.
class TemperatureFieldEditor : public TypedEditor {
public:
    // Does not use layInput(), because TemperatureInputField brings its own label and error text.
    // That is why setMissing() and takeFocus() are both overridden here.
    TemperatureFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
        : TypedEditor(host, field, parent)
    {
        startText();
        auto* column = editorColumn(this, 0);
        m_input = new TemperatureInputField(
            {.label = fieldLabel(field), .hint = field.hint.value_or(QString()), .autofocus = false, .enabled = true},
            this);
        column->addWidget(m_input);
        writeQuietly([this] { m_input->box()->setText(this->host().text(this->field().id)); });
        connect(m_input->box(), &QLineEdit::textChanged, this, [this](const QString& text) {
            // Passes on the text alone. Code that needs this field's current answer must take it
            // from the host's text, since setValue() is not called here.
            if (!writing())
                this->host().editText(this->field().id, text);
        });
    }

    void refresh() override
    {
        const QString text = host().text(field().id);
        if (text != m_input->box()->text())
            writeQuietly([&] { m_input->box()->setText(text); });
    }
    void setMissing(bool missing) override
    {
        // Calls the FieldEditor version on purpose. The InputEditor version uses the input and
        // error line that layInput() would have made, and this editor has neither.
        FieldEditor::setMissing(missing);
        m_input->setErrorText(missing ? required() : QString());
    }
    void takeFocus() override { m_input->box()->setFocus(); }

private:
    TemperatureInputField* m_input = nullptr;
};

// ---- chosen editors ----

class DropdownFieldEditor : public InputEditor {
public:
    DropdownFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
        : InputEditor(host, field, parent)
    {
        m_box = new QComboBox(this);
        m_box->setObjectName(QStringLiteral("form-field-box"));
        m_box->setPlaceholderText(field.hint.value_or(QString()));
        layInput(m_box, fieldLabel(field));
        refresh();
        // The activated signal fires only when the user picks an entry. Clearing and refilling the
        // box in refresh() therefore writes nothing back, and no muting flag is needed.
        connect(m_box, &QComboBox::activated, this,
                [this](int index) { this->host().setValue(this->field().id, m_box->itemText(index)); });
    }

    // The shared list the field names, else the field's own options.
    static QStringList optionsOf(const FormElement& field, const FoodSafetyForm& form)
    {
        // A named list that is found wins even when it is empty. The field's own options are used
        // only when no list is named or no list has that id, and a field with neither gets an
        // empty drop-down.
        if (field.optionsSourceId && !field.optionsSourceId->isEmpty()) {
            const OptionList* found = nullptr;
            for (const OptionList& list : form.optionLists)
                if (list.id == *field.optionsSourceId)
                    found = &list;  // a later list of the same id replaces an earlier one
            if (found)
                return found->options;
        }
        return field.options.value_or(QStringList());
    }

    void refresh() override
    {
        QStringList entries = optionsOf(field(), host().form());
        const QJsonValue stored = host().value(field().id);
        // A stored value that is not a string is treated as no answer, so the placeholder shows
        // and the stored value is left alone.
        const QString answer = stored.isString() ? stored.toString() : QString();
        // An answer no longer among the options (they changed after the record was started)
        // stays shown and kept until another is chosen.
        if (!answer.isEmpty() && !entries.contains(answer))
            entries.prepend(answer);
        m_box->clear();
        m_box->addItems(entries);
        // Adding entries to an empty combo box may select the first one, so the index is set in
        // every case. With options A and B, a stored B gives index 1, a stored C is put in front
        // and gives index 0, and no answer gives -1, which shows the placeholder.
        m_box->setCurrentIndex(answer.isEmpty() ? -1 : int(entries.indexOf(answer)));
    }

private:
    QComboBox* m_box = nullptr;
};

class SupplierFieldEditor : public FieldEditor {
public:
    // The picker comes from a hook and takes its value and error only when it is made. Any change
    // to either therefore means building a new picker, which redraw() does.
    SupplierFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
        : FieldEditor(host, field, parent)
    {
        m_column = editorColumn(this, 0);
        redraw();
    }

    void refresh() override { redraw(); }
    void setMissing(bool missing) override
    {
        // Compare before calling the base class, which overwrites the old mark. Redrawing only on
        // a real change matters because a new picker loses the keyboard focus and cursor of the
        // old one.
        const bool changed = missing != this->missing();
        FieldEditor::setMissing(missing);
        if (changed)
            redraw();
    }
    void takeFocus() override
    {
        if (m_picker)
            m_picker->setFocus();
    }

private:
    // Replaces the picker with one made from the current answer and mark. The old one is hidden
    // and detached at once, so it leaves the column before its successor is added, though its
    // deletion waits for the event loop.
    void redraw()
    {
        if (m_picker) {
            m_picker->hide();
            m_picker->setParent(nullptr);
            m_picker->deleteLater();  // it may be the sender of what is being handled
        }
        const QJsonValue stored = host().value(field().id);
        SupplierFieldInputs inputs{
            .value = stored.isString() ? std::optional(stored.toString()) : std::nullopt,
            .onChanged =
                [this](std::optional<QString> name) {
                    // No name is stored as JSON null, which the reading code above turns back into
                    // an empty optional because null is not a string.
                    host().setValue(field().id, name ? QJsonValue(*name) : QJsonValue(QJsonValue::Null));
                },
            .label = fieldLabel(field()),
            .error = missing() ? std::optional(required()) : std::nullopt,
            .key = QStringLiteral("form-supplier-") + field().id,
        };
        m_picker = host()
                       .container()
                       .read(formFieldHooksProvider)
                       .supplierPickField(host().container(), std::move(inputs), this);
        m_column->addWidget(m_picker);
    }

    QVBoxLayout* m_column = nullptr;
    // A guarded pointer, which becomes null by itself if the picker is destroyed elsewhere, so the
    // tests before its use hold.
    QPointer<QWidget> m_picker;
};

// Keeps the answer as a JSON array of option texts and makes one chip per option. The host's array
// is the only record of the choice; the chips merely mirror it.
class MultiSelectFieldEditor : public FieldEditor {
public:
    MultiSelectFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
        : FieldEditor(host, field, parent)
    {
        auto* column = editorColumn(this);
        auto* box = new ToneBox(
            nullptr, [](const PosTokens& tokens) { return tokens.rule; }, this);
        box->setObjectName(QStringLiteral("form-field-box"));
        auto* inside = new QVBoxLayout(box);
        inside->setContentsMargins(12, 8, 12, 12);
        inside->setSpacing(8);
        inside->addWidget(inputLabel(fieldLabel(field), box));
        m_error = errorLine(QStringLiteral("form-field-error"), box);
        inside->addWidget(m_error);
        auto* chips = new QWidget(box);
        auto* flow = new FlowLayout(8, 8, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& option : field.options.value_or(QStringList())) {
            auto* chip = new PosChip(option, chips);
            chip->setObjectName(QStringLiteral("form-chip-") + option);
            chip->setCheckable(true);
            flow->addWidget(chip);
            m_chips.append(chip);
            // The option is captured by value because the loop variable is a reference that is
            // gone once the constructor ends.
            connect(chip, &PosChip::toggled, this, [this, option](bool on) { choose(option, on); });
        }
        inside->addWidget(chips);
        column->addWidget(box);
        refresh();
    }

    void refresh() override
    {
        const QStringList chosen = stored();
        // Setting a chip's state emits toggled just as a tap does. Without the flag, each chip
        // changed here would call choose() and rewrite the answer that is being shown.
        m_refreshing = true;
        for (PosChip* chip : std::as_const(m_chips))
            chip->setChecked(chosen.contains(chip->text()));
        m_refreshing = false;
    }
    void setMissing(bool missing) override
    {
        FieldEditor::setMissing(missing);
        showError(m_error, missing ? QStringLiteral("Select at least one") : QString());
    }
    void takeFocus() override
    {
        if (!m_chips.isEmpty())
            m_chips.first()->setFocus();
    }

private:
    // A value that is missing or not an array reads as an empty list, and items that are not
    // strings are passed over.
    QStringList stored() const
    {
        QStringList texts;
        for (const QJsonValue& item : host().value(field().id).toArray())
            if (item.isString())
                texts.append(item.toString());
        return texts;
    }
    // In the order they were chosen: a new choice goes last.
    void choose(const QString& option, bool on)
    {
        if (m_refreshing)
            return;
        // Starts from the stored answer rather than from the chips, so a stored text that no
        // longer has a chip survives other choices. Removing before appending prevents duplicates:
        // from [A, B], switching A off gives [B], and switching it on again gives [B, A].
        // Switching the last one off stores an empty array.
        QStringList chosen = stored();
        chosen.removeAll(option);
        if (on)
            chosen.append(option);
        host().setValue(field().id, QJsonArray::fromStringList(chosen));
    }

    QList<PosChip*> m_chips;
    QLabel* m_error = nullptr;
    bool m_refreshing = false;
};

// A card row whose whole face toggles its control, as a list tile would.
class ToggleCard : public ToneBox {
public:
    // Forwards taps on the row to the control and holds no state itself. The control is not owned
    // through this pointer; it becomes a child of the card when it is added to the card's layout.
    ToggleCard(QAbstractButton* control, QWidget* parent)
        : ToneBox([](const PosTokens& tokens) { return tokens.surface; },
                  [](const PosTokens& tokens) { return tokens.rule; }, parent),
          m_control(control)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Using click() makes a tap on the card the same as one on the control, including the
        // toggled signal and being ignored while the control is disabled. A tap on the control
        // itself is handled there and does not reach the card, so it toggles once.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_control->click();
    }

private:
    QAbstractButton* m_control;
};

class ToggleFieldEditor : public FieldEditor {
public:
    ToggleFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
        : FieldEditor(host, field, parent)
    {
        auto* column = editorColumn(this);
        if (field.type == FieldType::yesNo) {
            m_control = new PosSwitch;
            // A check box is checkable from the start, but a general button emits toggled only
            // once it has been made checkable, so the switch asks for it here.
            m_control->setCheckable(true);
            m_control->setObjectName(QStringLiteral("form-field-switch"));
        } else {
            m_control = new QCheckBox;
            m_control->setObjectName(QStringLiteral("form-field-check"));
        }
        auto* card = new ToggleCard(m_control, this);
        card->setObjectName(QStringLiteral("form-field-box"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 8, 12, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(fieldLabel(field));
        title->setObjectName(QStringLiteral("form-field-label"));
        setTextRole(title, TextRole::bodyLarge, TextTone::ink);
        title->setWordWrap(true);
        texts->addWidget(title);
        if (field.hint && !field.hint->isEmpty()) {
            auto* hint = new QLabel(*field.hint);
            hint->setObjectName(QStringLiteral("form-field-hint"));
            setTextRole(hint, TextRole::bodySmall, TextTone::muted);
            hint->setWordWrap(true);
            texts->addWidget(hint);
        }
        // Adding this layout to the card's row also gives the title and hint their parent; they
        // were made without one.
        row->addLayout(texts, 1);
        // The whole card toggles; the control itself is a thumb's height too.
        m_control->setMinimumSize(48, 48);
        row->addWidget(m_control, 0, Qt::AlignVCenter);
        column->addWidget(card);
        refresh();
        // Connected after the first refresh(), and muted during later ones, so an unanswered field
        // stays without a value until someone toggles it.
        connect(m_control, &QAbstractButton::toggled, this, [this](bool on) {
            if (!m_refreshing)
                this->host().setValue(this->field().id, on);
        });
    }

    void refresh() override
    {
        m_refreshing = true;
        // A missing value and a stored false look the same here, both off. The difference exists
        // only in the host.
        m_control->setChecked(host().value(field().id).toBool(false));
        m_refreshing = false;
    }
    void takeFocus() override { m_control->setFocus(); }

private:
    QAbstractButton* m_control = nullptr;
    bool m_refreshing = false;
};

// ---- date editors ----

class DateFieldEditor : public InputEditor {
public:
    // Shows the stored date as text and opens the pickers on a tap. Picking runs as a coroutine in
    // a task scope owned by the editor, because the dialogs return control to the event loop and
    // the editor may be destroyed while one is open.
    DateFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
        : InputEditor(host, field, parent),
          m_withTime(field.type == FieldType::datetime),
          m_tasks(
              [](std::exception_ptr failure) { qCWarning(lcFoodSafety).noquote() << ErrorLogger::errorText(failure); })
    {
        m_box = new TapBox([this] { m_tasks.start(pick()); }, nullptr,
                           [](const PosTokens& tokens) { return tokens.rule; }, this);
        m_box->setObjectName(QStringLiteral("form-field-box"));
        m_box->setMinimumHeight(57);
        auto* row = new QHBoxLayout(m_box);
        row->setContentsMargins(12, 6, 12, 6);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(inputLabel(fieldLabel(field), m_box));
        m_text = new QLabel(m_box);
        m_text->setObjectName(QStringLiteral("form-field-date-text"));
        texts->addWidget(m_text);
        row->addLayout(texts, 1);
        row->addWidget(iconView(PosIcon::calendarToday, 24));
        // The label already sits inside the box, so an empty one is passed to avoid a second label
        // above it.
        layInput(m_box, QString());
        refresh();
    }

    void refresh() override
    {
        const QJsonValue stored = host().value(field().id);
        if (stored.isString() && !stored.toString().isEmpty()) {
            m_text->setText(FormAnswers::shownDate(stored.toString(), m_withTime));
            setTextRole(m_text, TextRole::bodyLarge, TextTone::ink);
        } else {
            m_text->setText(m_withTime ? QStringLiteral("Tap to pick date & time")
                                       : QStringLiteral("Tap to pick date"));
            setTextRole(m_text, TextRole::bodyLarge, TextTone::muted);
        }
    }

private:
    // Opens at today whatever is stored; a cancelled time keeps the day at midnight.
    QCoro::Task<void> pick()
    {
        // Taken before the first wait and kept in the coroutine's own frame, so it can still be
        // asked after the editor is gone.
        const CancellationToken alive = m_tasks.token();
        // The clock is read once, so the allowed days, the proposed time and the time zone of the
        // answer all come from the same moment, however long the dialogs stay open.
        const QDateTime now = host().container().read(clockProvider).now();
        const QDate today = now.date();
        const std::optional<QDate> day =
            co_await pickDay(this, today, QDate(today.year() - 2, 1, 1), QDate(today.year() + 1, 1, 1),
                             QStringLiteral("form-date-picker"));
        // The token is tested first, and no member is touched before it after a wait. A cancelled
        // day dialog leaves the stored answer as it was.
        if (alive.isCancelled() || !day)
            co_return;
        // The day alone is already a full answer. The time step below only replaces it, so
        // cancelling that step still stores the chosen day.
        QString answer = FormAnswers::dateAnswer(*day);
        if (m_withTime) {
            const std::optional<QTime> time =
                co_await pickTimeOfDay(this, QStringLiteral("Time"), QTime(now.time().hour(), now.time().minute()));
            // The second dialog is another wait, so the earlier test no longer counts and has to
            // be repeated before the host is used.
            if (alive.isCancelled())
                co_return;
            if (time)
                answer = FormAnswers::dateAnswer(QDateTime(*day, QTime(time->hour(), time->minute()), now.timeZone()));
        }
        host().setValue(field().id, answer);
        // Storing does not update this label by itself, so the new answer is shown explicitly.
        refresh();
    }

    bool m_withTime = false;
    TapBox* m_box = nullptr;
    QLabel* m_text = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// ---- fixed editors ----

// The acting staff member fills it when drawn holding nothing; a stored id stays as it was.
class StaffFieldEditor : public FieldEditor {
public:
    StaffFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
        : FieldEditor(host, field, parent)
    {
        FormService& forms = host.container().read(formServiceProvider);
        const QJsonValue stored = host.value(field.id);
        // Building the editor is enough to store an answer here, with no action by the user. Only
        // a missing or null value is filled; an empty string counts as stored and is kept.
        if (stored.isUndefined() || stored.isNull())
            host.setValue(field.id, forms.currentActorId());
        auto* column = editorColumn(this);
        column->addWidget(inputLabel(fieldLabel(field), this));
        auto* box = new ToneBox([](const PosTokens& tokens) { return tokens.well; },
                                [](const PosTokens& tokens) { return tokens.rule; }, this);
        box->setObjectName(QStringLiteral("form-field-box"));
        box->setMinimumHeight(48);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(iconView(PosIcon::person, 24));
        auto* name = new QLabel(forms.currentActorName(), box);
        name->setObjectName(QStringLiteral("form-field-staff-name"));
        setTextRole(name, TextRole::bodyLarge, TextTone::ink);
        row->addWidget(name, 1);
        column->addWidget(box);
    }
};

// Photos are taken on phones and tablets only.
class PhotoStubEditor : public FieldEditor {
public:
    // Shows the question and a fixed note, and neither reads nor writes the answer, so photos
    // already stored for the field are left as they are.
    PhotoStubEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent) : FieldEditor(host, field, parent)
    {
        auto* column = editorColumn(this);
        auto* box = new ToneBox(
            nullptr, [](const PosTokens& tokens) { return tokens.rule; }, this);
        box->setObjectName(QStringLiteral("form-field-box"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        row->addWidget(glyphView(kCameraGlyph, 24, TextTone::muted), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* label = new QLabel(field.label);
        label->setObjectName(QStringLiteral("form-field-label"));
        setTextRole(label, TextRole::bodyMedium, TextTone::ink, QFont::DemiBold);
        label->setWordWrap(true);
        texts->addWidget(label);
        auto* note = new QLabel(QStringLiteral("Photo capture — iOS/Android only"));
        note->setObjectName(QStringLiteral("form-field-note"));
        setTextRole(note, TextRole::bodySmall, TextTone::muted);
        note->setWordWrap(true);
        texts->addWidget(note);
        row->addLayout(texts, 1);
        column->addWidget(box);
    }
};

class InfoFieldEditor : public FieldEditor {
public:
    // Text for reading only: the field's label is the whole content, and no answer is read or
    // stored.
    InfoFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent) : FieldEditor(host, field, parent)
    {
        auto* column = editorColumn(this);
        auto* box = new ToneBox(
            [](const PosTokens& tokens) {
                QColor tint = tokens.accent;
                // The alpha is set on a copy of the accent colour and applies to the fill alone,
                // so the text on top stays at full strength.
                tint.setAlphaF(0.3);
                return tint;
            },
            nullptr, this);
        box->setObjectName(QStringLiteral("form-field-box"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        row->addWidget(glyphView(kInfoGlyph, 24, TextTone::ink), 0, Qt::AlignTop);
        auto* text = new QLabel(field.label);
        text->setObjectName(QStringLiteral("form-field-label"));
        setTextRole(text, TextRole::bodyMedium, TextTone::ink);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addWidget(box);
    }
};

// Maps a field type to its editor and lets exceptions through to buildFieldEditor(). When adding a
// type, give it a case here, otherwise its fields end at the throw below.
FieldEditor* buildUnguarded(FieldEditorHost& host, const FormElement& field, QWidget* parent)
{
    switch (field.type) {
    case FieldType::info: return new InfoFieldEditor(host, field, parent);
    case FieldType::text: return new TextFieldEditor(host, field, parent);
    case FieldType::number: return new NumberFieldEditor(host, field, parent);
    case FieldType::temperature: return new TemperatureFieldEditor(host, field, parent);
    case FieldType::dropdown:
        // Supplier fields share the drop-down type, so this test has to come before the general
        // drop-down editor.
        if (SupplierChecks::isSupplierField(field))
            return new SupplierFieldEditor(host, field, parent);
        return new DropdownFieldEditor(host, field, parent);
    case FieldType::multiSelect: return new MultiSelectFieldEditor(host, field, parent);
    case FieldType::yesNo:
    case FieldType::checkbox: return new ToggleFieldEditor(host, field, parent);
    case FieldType::datetime:
    case FieldType::date: return new DateFieldEditor(host, field, parent);
    case FieldType::image: return new PhotoStubEditor(host, field, parent);
    case FieldType::signature: return buildSignatureField(host, field, parent);
    case FieldType::attachment: return buildAttachmentField(host, field, parent);
    case FieldType::staffRef: return new StaffFieldEditor(host, field, parent);
    case FieldType::repeatableRow: return buildRepeatableRowField(host, field, parent);
    case FieldType::entryRef: return buildEntryRefField(host, field, parent);
    }
    // Reached only by a type that no case covers, since there is no default branch and each case
    // returns.
    throw AppException(QStringLiteral("Unknown field type"));
}

// A plain box for the supplier's name, for when no feature offers the supplier picker.
QWidget* plainSupplierBox(ProviderContainer&, SupplierFieldInputs inputs, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = editorColumn(holder);
    column->addWidget(inputLabel(inputs.label, holder));
    auto* box = new QLineEdit(inputs.value.value_or(QString()), holder);
    box->setObjectName(inputs.key);
    box->setMinimumHeight(57);
    column->addWidget(box);
    auto* error = errorLine(QStringLiteral("form-field-error"), holder);
    showError(error, inputs.error.value_or(QString()));
    markInputError(box, inputs.error.has_value());
    column->addWidget(error);
    // The textEdited signal fires only for the user's own typing, so no muting flag is needed. The
    // callback is copied into the handler because the inputs are gone once this function returns.
    // An emptied box reports no name rather than an empty one.
    QObject::connect(box, &QLineEdit::textEdited, holder, [onChanged = inputs.onChanged](const QString& text) {
        onChanged(text.isEmpty() ? std::nullopt : std::optional(text));
    });
    // The caller knows only the holder and focuses that. The proxy passes the focus on to the box.
    holder->setFocusProxy(box);
    return holder;
}

}  // namespace

FormFieldHooks FormFieldHooks::defaults()
{
    return FormFieldHooks{.supplierPickField = &plainSupplierBox};
}

FieldEditor* buildFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
{
    try {
        // If an editor's constructor throws, C++ destroys the parts already built, including the
        // widget base, which takes itself out of the parent. No half-made editor remains beside
        // the replacement.
        return buildUnguarded(host, field, parent);
    } catch (...) {
        const QString why = ErrorLogger::errorText(std::current_exception());
        host.container()
            .read(errorLoggerProvider)
            .logError(std::make_exception_ptr(
                AppException(QStringLiteral("Form question \"%1\" (%2) failed: %3").arg(field.label, field.id, why))));
        // The plain base class is enough here: its refresh() does nothing, its setMissing() only
        // records the mark, and it never writes to the host. Callers get a usable editor and need
        // no null test.
        auto* editor = new FieldEditor(host, field, parent);
        auto* line =
            new QLabel(QStringLiteral("\"%1\" can't be shown. You can still fill in the rest.").arg(field.label),
                       editor);
        line->setObjectName(QStringLiteral("form-field-broken"));
        setTextRole(line, TextRole::bodyMedium, TextTone::danger);
        line->setWordWrap(true);
        editorColumn(editor)->addWidget(line);
        return editor;
    }
}

}  // namespace brelvo

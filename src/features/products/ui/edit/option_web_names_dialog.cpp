/*
 * Edits the names customers see for one option group and its choices, beside the till names that
 * staff use. The dialog keeps its own copy of the group in m_source and builds a text box for the
 * group and for each choice shown online. The boxes hold the edits until result merges them into a
 * fresh option, so m_source stays as it was and cancelling has nothing to undo. The coroutine at
 * the end opens the dialog, waits, and asks for that result only when it was accepted.
 */
#include "features/products/ui/edit/option_web_names_dialog.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace brelvo {

namespace {

// A flag remembers that the next letter begins a sentence; spaces keep it, while a digit or other
// sign ends it. "hello. world" becomes "Hello. World", "2 eggs" stays as it is, and "e.g. x"
// becomes "E.G. X". Characters are replaced one for one, so the length does not change. Capitals
// already typed are kept.
QString capitaliseSentences(const QString& text)
{
    QString out = text;
    bool start = true;
    for (QChar& c : out) {
        if (start && c.isLetter()) {
            c = c.toUpper();
            start = false;
        } else if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')) {
            start = true;
        } else if (!c.isSpace()) {
            start = false;
        }
    }
    return out;
}

// Adds a till name and its text box to the column and returns the box, so that the caller can name
// it and read it later. The till name doubles as the placeholder, showing what applies when the
// box is left blank.
QLineEdit* webNameBox(QVBoxLayout* column, const QString& tillName, const std::optional<QString>& webName, bool group,
                      int indent)
{
    auto* label = new QLabel(tillName);
    if (group)
        setTextRole(label, TextRole::bodyMedium, TextTone::ink, QFont::DemiBold);
    else
        setTextRole(label, TextRole::bodySmall, TextTone::muted);
    label->setContentsMargins(indent, 0, 0, 0);
    column->addWidget(label);
    auto* box = new QLineEdit(webName.value_or(QString()));
    box->setPlaceholderText(tillName);
    // Listens to textEdited, which setText does not emit, so the correction below does not call
    // this handler again. A stored name is likewise left as it is until the user types.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        const QString fixed = capitaliseSentences(text);
        if (fixed != text) {
            // Setting the text moves the cursor to the end, which would throw the user out of the
            // middle of a word. The old position still fits because the corrected text has the
            // same length.
            const int at = box->cursorPosition();
            box->setText(fixed);
            box->setCursorPosition(at);
        }
    });
    auto* row = new QHBoxLayout;
    row->setContentsMargins(indent, 0, 0, 0);
    row->addWidget(box);
    column->addLayout(row);
    column->addSpacing(12);
    return box;
}

}  // namespace

OptionWebNamesDialog::OptionWebNamesDialog(ProductOption group, QWidget* parent)
    : QDialog(parent), m_source(std::move(group))
{
    setObjectName(QStringLiteral("option-web-names-dialog"));
    setWindowTitle(QStringLiteral("Names customers see"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Names customers see"));
    title->setObjectName(QStringLiteral("option-web-names-title"));
    setTextRole(title, TextRole::dialogTitle);
    outer->addWidget(title);
    setupNames(outer);
    setupButtons(outer);
    // Comes after the setup so that the size hint takes in the contents. A hint of 300 gives a
    // height of 340; a hint of 700 is held at 560, and the names scroll.
    resize(460, std::min(560, sizeHint().height() + 40));
}

// The group's name and each choice shown online, each with the name customers see, in a page that scrolls.
void OptionWebNamesDialog::setupNames(QVBoxLayout* outer)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setMaximumWidth(420);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* note = new QLabel(QStringLiteral("Your till names are for staff \u2014 \"FW\", \"TULIP\", \"V//\" and the like. "
                                           "Give anything a customer would not understand a plainer name here. Leave "
                                           "blank to use the till name."));
    note->setWordWrap(true);
    setTextRole(note, TextRole::labelSmall, TextTone::muted);
    column->addWidget(note);
    column->addSpacing(16);
    m_group = webNameBox(column, m_source.name, m_source.webName, true, 0);
    m_group->setObjectName(QStringLiteral("web-name-group"));
    // Gathered first so that the heading appears only if there is a choice to list. The pointers
    // refer into m_source.options, which is not changed while they are in use.
    QList<const ProductOption*> shown;
    for (const ProductOption& choice : m_source.options)
        if (choice.showOnline)
            shown.append(&choice);
    if (!shown.isEmpty()) {
        column->addSpacing(8);
        auto* heading = new QLabel(QStringLiteral("Choices"));
        heading->setObjectName(QStringLiteral("web-name-choices"));
        setTextRole(heading, TextRole::labelSmall, TextTone::muted);
        column->addWidget(heading);
        column->addSpacing(8);
        for (const ProductOption* choice : shown) {
            QLineEdit* box = webNameBox(column, choice->name, choice->webName, false, 16);
            box->setObjectName(QStringLiteral("web-name-") + choice->id);
            // Only choices with a box are entered here. That is how result tells the ones that
            // could be edited from the ones to leave alone.
            m_children.insert(choice->id, box);
        }
    }
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
}

void OptionWebNamesDialog::setupButtons(QVBoxLayout* outer)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("web-names-cancel"));
    cancel->setProperty("variant", "outlined");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("web-names-done"));
    // Makes Enter in a name box accept the dialog.
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(done);
    outer->addLayout(buttons);
}

// Builds the edited group from m_source and the current text of the boxes. The choices keep their
// number and order, including those not shown online.
ProductOption OptionWebNamesDialog::result() const
{
    const auto named = [](const QLineEdit* box, const ProductOption& option) {
        // Trimming comes before the test, so a box holding only spaces counts as blank and clears
        // the name, and " Tulip " is stored as "Tulip".
        const QString text = box->text().trimmed();
        return text.isEmpty() ? option.copyWith({.clearWebName = true}) : option.copyWith({.webName = text});
    };
    QList<ProductOption> choices;
    for (const ProductOption& choice : m_source.options) {
        // Gives null for a choice without a box, which is then passed on unchanged with whatever
        // name it already had for customers.
        const QLineEdit* box = m_children.value(choice.id);
        choices.append(box ? named(box, choice) : choice);
    }
    return named(m_group, m_source).copyWith({.options = choices});
}

// The group is taken by value, so the caller's option need not live until the dialog closes.
// Accepting without an edit still gives an answer; only a dialog that was cancelled or destroyed
// gives none.
QCoro::Task<std::optional<ProductOption>> showOptionWebNamesDialog(QWidget* context, ProductOption group)
{
    QPointer<OptionWebNamesDialog> dialog = new OptionWebNamesDialog(std::move(group), context);
    const int outcome = co_await awaitDialog(dialog);
    std::optional<ProductOption> answer;
    // The dialog can vanish together with its parent during the wait, so the guarded pointer is
    // checked before the boxes are read. Reading comes before deleteLater because result needs the
    // live text boxes.
    if (dialog && outcome == QDialog::Accepted)
        answer = dialog->result();
    if (dialog)
        dialog->deleteLater();
    co_return answer;
}

}  // namespace brelvo

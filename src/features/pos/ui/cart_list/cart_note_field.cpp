/*
 * Reports a note only when the text differs from the one the typing started from. Enter merely
 * drops the focus, so it and leaving the field both end in the event filter, which commits; the
 * cross skips that path and reports no note at once. Both paths move m_startedWith, the shared
 * baseline, before the callback runs, so the same text is not reported again when focus leaves
 * later.
 */
#include "features/pos/ui/cart_list/cart_note_field.h"

#include "common_widgets/pos_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace brelvo {

CartNoteField::CartNoteField(std::optional<QString> note, OnNote onNote, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit), m_clear(new QToolButton), m_onNote(std::move(onNote))
{
    setObjectName(QStringLiteral("cart-note-field"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_edit->setObjectName(QStringLiteral("cart-note-edit"));
    m_edit->setPlaceholderText(QStringLiteral("Add note..."));
    m_edit->installEventFilter(this);
    // Enter ends the typing as leaving the field does.
    connect(m_edit, &QLineEdit::returnPressed, m_edit, [this] { m_edit->clearFocus(); });
    row->addWidget(m_edit, 1);
    m_clear->setObjectName(QStringLiteral("cart-note-clear"));
    m_clear->setIcon(posIcon(PosIcon::close));
    m_clear->setToolTip(QStringLiteral("Delete note"));
    // Without this a click on the cross would take the focus from the edit, and the half-typed
    // text would be committed just before the note is removed.
    m_clear->setFocusPolicy(Qt::NoFocus);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_startedWith.clear();
        m_edit->clear();
        if (m_onNote)
            m_onNote(std::nullopt);
    });
    row->addWidget(m_clear);
    setNote(note);
}

void CartNoteField::setNote(const std::optional<QString>& note)
{
    m_startedWith = note.value_or(QString());
    if (!m_edit->hasFocus()) {
        m_edit->setText(m_startedWith);
        m_edit->setCursorPosition(0);   // a note longer than the field reads from its start
    }
}

void CartNoteField::focusField()
{
    m_edit->setFocus(Qt::OtherFocusReason);
}

bool CartNoteField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut) {
        commit();
        m_edit->setCursorPosition(0);
    }
    return QWidget::eventFilter(watched, event);
}

void CartNoteField::commit()
{
    const QString typed = m_edit->text();
    if (typed == m_startedWith)
        return;
    // With "A" stored, typing "AB" reports "AB" once. Three spaces are reported as no note, while
    // " no ice " keeps its outer spaces, since trimming serves only the emptiness test.
    m_startedWith = typed;
    if (m_onNote)
        m_onNote(typed.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(typed));
}

CartNoteField* cartNoteField(std::optional<QString> note, CartNoteField::OnNote onNote, QWidget* parent)
{
    return new CartNoteField(std::move(note), std::move(onNote), parent);
}

}  // namespace brelvo

#pragma once

// The note of a cart or of one of its lines: typed in place, kept when the field loses the
// focus, removed with its cross. The cart panel and the line drawer both use it.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;

namespace brelvo {

class CartNoteField : public QWidget {
    Q_OBJECT
public:
    // Told the new note, none for no note.
    using OnNote = std::function<void(std::optional<QString>)>;

    CartNoteField(std::optional<QString> note, OnNote onNote, QWidget* parent = nullptr);

    // The stored note, to show again. Typing in progress is kept: the note it started from
    // changes, so the field still reports when focus leaves it.
    void setNote(const std::optional<QString>& note);
    // Puts the cursor in the field.
    void focusField();

    QLineEdit* edit() const { return m_edit; }
    QToolButton* clearButton() const { return m_clear; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commit();

    QLineEdit* m_edit;
    QToolButton* m_clear;
    QString m_startedWith;
    OnNote m_onNote;
};

// Made afresh with the stored note each time its owner draws it.
CartNoteField* cartNoteField(std::optional<QString> note, CartNoteField::OnNote onNote, QWidget* parent = nullptr);

}  // namespace brelvo

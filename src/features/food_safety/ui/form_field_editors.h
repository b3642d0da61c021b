#pragma once

// The editors of a form's fields on the form entry screen: one widget per field, chosen by its
// type, that shows the field's stored answer and writes what staff type, pick, tick, attach or
// sign back into the record being filled. The record itself (its answers, its text editors, its
// id and media folder) is the screen's: editors reach it only through `FieldEditorHost`.

#include "features/food_safety/model/food_safety_form.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QWidget>

class QLabel;

namespace brelvo {

class FieldEditor;
class ProviderContainer;
class TaskScope;

// What the form entry screen lends its editors. It outlives every editor it is given to.
class FieldEditorHost {
public:
    virtual ~FieldEditorHost() = default;

    // The services: the form service (acting staff member), the media service, the recent failed
    // records and the record lookups, the clock, the error logger.
    virtual ProviderContainer& container() const = 0;
    // The form being filled: its shared option lists feed drop-downs.
    virtual const FoodSafetyForm& form() const = 0;
    // A filed record is being corrected (not a new record or a draft).
    virtual bool amending() const = 0;

    // The answers by field id; undefined when the field holds nothing.
    virtual QJsonValue value(const QString& fieldId) const = 0;
    // Stores an answer. The screen may redraw the step because of it (a condition met), but not
    // inside this call: the editor that calls lives on until control is back in the event loop.
    virtual void setValue(const QString& fieldId, const QJsonValue& value) = 0;

    // The text editors of text, number and temperature fields, also inside repeatable rows, by
    // field key: the field's id, or `FormAnswers::rowKey` for a sub-field of a row.
    virtual bool hasText(const QString& key) const = 0;
    virtual QString text(const QString& key) const = 0;
    // Makes the text editor with `initial` when there is none; one that exists keeps its text.
    virtual void ensureText(const QString& key, const QString& initial) = 0;
    // The user changed the text (arms the leave guard, refreshes the missing marks).
    virtual void editText(const QString& key, const QString& text) = 0;
    // Makes the text editors of row `row` of a repeatable field from the row's stored values.
    virtual void ensureRowTexts(const FormElement& field, int row) = 0;
    // A removed row's editor goes; a later row's editor moves to the key of the row before it.
    virtual void dropText(const QString& key) = 0;
    virtual void moveText(const QString& from, const QString& to) = 0;

    // The record's id, also the folder of its media; made (a random UUID) when there is none yet.
    virtual QString ensureRecordId() = 0;
    // Fields whose file or signature is being stored: their buttons are disabled meanwhile.
    virtual bool mediaBusy(const QString& fieldId) const = 0;
    virtual void setMediaBusy(const QString& fieldId, bool busy) = 0;
    // A media map an answer no longer holds (removed, replaced, re-signed) whose files the editor
    // did not delete: one already uploaded, one the corrected record holds, or one of another
    // record's folder (a copied record's). The screen deletes its files only once the record
    // being filled is saved holding no such map, and never on "Discard"; a new record never
    // deletes another record's files.
    virtual void releaseMedia(const QJsonObject& item) = 0;

    // Work that must outlive the editor that started it (a file pick, a signature save): the
    // scope goes with the screen, so its token says whether the screen is still open.
    virtual TaskScope& tasks() = 0;
    // The editor now shown for a field, none when its step is not on screen.
    virtual FieldEditor* shownEditor(const QString& fieldId) const = 0;
    // A short message at the bottom of the screen.
    virtual void showMessage(const QString& text) = 0;
};

// One field's editor. The screen lays it out, marks it missing, scrolls to it and focuses it;
// everything else it does on its own, through its host.
class FieldEditor : public QWidget {
    Q_OBJECT
public:
    FieldEditor(FieldEditorHost& host, FormElement field, QWidget* parent = nullptr);

    const FormElement& field() const { return m_field; }

    // Marks the field as missing (its "Required" text or line) or clears the mark.
    virtual void setMissing(bool missing);
    bool missing() const { return m_missing; }
    // Shows the stored answer and texts again, after the screen changed them (voice, copy last
    // entry, merged answers).
    virtual void refresh() {}
    // Puts the keyboard focus in the editor's first input.
    virtual void takeFocus() { setFocus(); }

protected:
    FieldEditorHost& host() const { return m_host; }

private:
    FieldEditorHost& m_host;
    FormElement m_field;
    bool m_missing = false;
};

// The field's label, with " *" when it is required.
QString fieldLabel(const FormElement& field);

// The editor of one field, by its type. When building it fails, the failure is logged and the
// editor shows only the line saying the field can't be shown; the other fields are unaffected.
FieldEditor* buildFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent = nullptr);

}  // namespace brelvo

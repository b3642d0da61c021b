#pragma once

// Pieces the form field editors share: the label over an input, the error line under it, and
// the boxes they draw in. Only the editors include it.

#include "features/food_safety/ui/form_field_editors.h"

#include <QColor>
#include <QFrame>
#include <QLabel>

#include <functional>

class QKeyEvent;
class QMouseEvent;
class QVBoxLayout;

namespace brelvo {

struct PosTokens;

// The text over an input, in small muted type.
QLabel* inputLabel(const QString& text, QWidget* parent = nullptr);
// A small line in the danger colour, hidden until given a text.
QLabel* errorLine(const QString& key, QWidget* parent = nullptr);
void showError(QLabel* line, const QString& text);
// Marks an input's outline as in error, or not.
void markInputError(QWidget* input, bool error);

// A rounded box drawn from the theme's tokens each time it paints.
class ToneBox : public QFrame {
public:
    using Paint = std::function<QColor(const PosTokens&)>;
    ToneBox(Paint fill, Paint border, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Paint m_fill;
    Paint m_border;
};

// The column every editor lays its parts in, without margins.
QVBoxLayout* editorColumn(QWidget* editor, int spacing = 4);

// An editor of one input: the label over it (none when empty) and "Required" under it while the
// field is marked missing.
class InputEditor : public FieldEditor {
public:
    using FieldEditor::FieldEditor;
    void setMissing(bool missing) override;
    void takeFocus() override;

protected:
    // The editor's column: the label, `input`, then the error line.
    QVBoxLayout* layInput(QWidget* input, const QString& label);

private:
    QWidget* m_input = nullptr;
    QLabel* m_error = nullptr;
};

// A box that answers a tap, or Space or Enter while it has the focus.
class TapBox : public ToneBox {
public:
    TapBox(std::function<void()> onTap, Paint fill, Paint border, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onTap;
};

// Editors of their own files, reached through `buildFieldEditor`.
FieldEditor* buildRepeatableRowField(FieldEditorHost& host, const FormElement& field, QWidget* parent);
FieldEditor* buildEntryRefField(FieldEditorHost& host, const FormElement& field, QWidget* parent);
FieldEditor* buildAttachmentField(FieldEditorHost& host, const FormElement& field, QWidget* parent);
FieldEditor* buildSignatureField(FieldEditorHost& host, const FormElement& field, QWidget* parent);

}  // namespace brelvo

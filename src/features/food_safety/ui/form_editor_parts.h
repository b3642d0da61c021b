#pragma once

// Pieces the form field editors share: the label over an input, the error line under it, and
// the boxes they draw in. Only the editors include it.

#include "features/food_safety/ui/form_field_editors.h"

#include <QColor>
#include <QFrame>
#include <QLabel>

#include <functional>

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

// Editors of their own files, reached through `buildFieldEditor`.
FieldEditor* buildRepeatableRowField(FieldEditorHost& host, const FormElement& field, QWidget* parent);
FieldEditor* buildEntryRefField(FieldEditorHost& host, const FormElement& field, QWidget* parent);
FieldEditor* buildAttachmentField(FieldEditorHost& host, const FormElement& field, QWidget* parent);
FieldEditor* buildSignatureField(FieldEditorHost& host, const FormElement& field, QWidget* parent);

}  // namespace brelvo

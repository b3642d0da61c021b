#include "features/food_safety/ui/form_field_editors.h"

#include <QBoxLayout>
#include <QLabel>

namespace brelvo {

FieldEditor::FieldEditor(FieldEditorHost& host, FormElement field, QWidget* parent)
    : QWidget(parent), m_host(host), m_field(std::move(field))
{
}

void FieldEditor::setMissing(bool missing) { m_missing = missing; }

QString fieldLabel(const FormElement& field)
{
    return field.required ? field.label + QStringLiteral(" *") : field.label;
}

FieldEditor* buildFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
{
    auto* editor = new FieldEditor(host, field, parent);
    auto* column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(fieldLabel(field), editor));
    return editor;
}

}  // namespace brelvo

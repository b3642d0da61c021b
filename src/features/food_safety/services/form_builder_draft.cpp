#include "features/food_safety/services/form_builder_draft.h"

#include "utils/id_gen.h"

#include <utility>

namespace brelvo {

DraftSection DraftSection::fromSection(const FormSection& section)
{
    return DraftSection{section.id, section.title, section.helpText, section.optional, section.elements};
}

FormSection DraftSection::toSection() const
{
    const QString trimmed = title.trimmed();
    return FormSection{id, trimmed.isEmpty() ? QStringLiteral("Section") : trimmed, helpText, optional, fields};
}

QString DraftSection::menuTitle() const
{
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Untitled section") : trimmed;
}

bool FormDraft::holds(int s, int i) const
{
    return s >= 0 && s < sections.size() && i >= 0 && i < sections[s].fields.size();
}

void FormDraft::addSection(const QString& id)
{
    sections.append(DraftSection{id, QString()});
}

void FormDraft::deleteSection(int s)
{
    if (s >= 0 && s < sections.size())
        sections.removeAt(s);
}

void FormDraft::moveSectionUp(int s)
{
    if (s > 0 && s < sections.size())
        sections.swapItemsAt(s, s - 1);
}

void FormDraft::moveSectionDown(int s)
{
    if (s >= 0 && s + 1 < sections.size())
        sections.swapItemsAt(s, s + 1);
}

void FormDraft::addElement(int s, const FormElement& field)
{
    if (s >= 0 && s < sections.size())
        sections[s].fields.append(field);
}

void FormDraft::deleteField(int s, int i)
{
    if (holds(s, i))
        sections[s].fields.removeAt(i);
}

void FormDraft::moveElementUp(int s, int i)
{
    if (!holds(s, i))
        return;
    if (i > 0)
        sections[s].fields.swapItemsAt(i, i - 1);
    else if (s > 0)
        sections[s - 1].fields.append(sections[s].fields.takeFirst());
}

void FormDraft::moveElementDown(int s, int i)
{
    if (!holds(s, i))
        return;
    QList<FormElement>& fields = sections[s].fields;
    if (i + 1 < fields.size())
        fields.swapItemsAt(i, i + 1);
    else if (s + 1 < sections.size())
        sections[s + 1].fields.prepend(fields.takeLast());
}

void FormDraft::moveFieldToSection(int s, int i, int t)
{
    if (!holds(s, i) || t == s || t < 0 || t >= sections.size())
        return;
    sections[t].fields.append(sections[s].fields.takeAt(i));
}

void FormDraft::replaceField(int s, int i, const FormElement& field)
{
    if (holds(s, i))
        sections[s].fields[i] = field;
}

void FormDraft::repointConditions(const QString& fieldId, const QHash<QString, QString>& changed)
{
    if (changed.isEmpty())
        return;
    for (DraftSection& section : sections)
        for (FormElement& field : section.fields)
            if (field.conditionFieldId == fieldId && field.conditionValue && changed.contains(*field.conditionValue))
                field = field.copyWith({.conditionValue = changed.value(*field.conditionValue)});
}

bool FormDraft::mayMoveDown(int s, int i) const
{
    return !(s == sections.size() - 1 && i == sections[s].fields.size() - 1);
}

QList<FormSection> FormDraft::toSections() const
{
    QList<FormSection> written;
    for (const DraftSection& section : sections)
        written.append(section.toSection());
    return written;
}

QStringList FormDraft::menuTitles() const
{
    QStringList titles;
    for (const DraftSection& section : sections)
        titles.append(section.menuTitle());
    return titles;
}

FoodSafetyForm formToSave(const FormToSave& page, const QDateTime& now, const Clock& clock)
{
    FoodSafetyForm form;
    if (!page.existing) {
        form.id = nanoid();
        form.siteId = page.siteId;
        form.name = page.name;
        form.sections = page.sections;
        form.isActive = true;
        form.createdAt = now;
        form.categoryId = page.categoryId;
        form.examplesSourceId = page.templateId;
    } else if (!page.existing->siteId) {
        form = FoodSafetyFormClone::cloneForSite(*page.existing, page.siteId, clock);
    } else {
        form = *page.existing;
    }
    if (!page.newId.isEmpty() && !(page.existing && page.existing->siteId))
        form.id = page.newId;
    form.name = page.name;
    form.description = page.description.isEmpty() ? std::nullopt : std::optional(page.description);
    form.categoryId = page.categoryId;
    form.sections = page.sections;
    // A stored form keeps the version read, which its save lands over; a new one has none.
    if (!(page.existing && page.existing->siteId))
        form.updatedAt = now;
    return form;
}

}  // namespace brelvo

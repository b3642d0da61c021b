#pragma once

// What the form builder holds while a manager edits: the sections and their fields in memory,
// changed by the page's operations and written only on Save. Pure: no widget, no service.

#include "base/clock.h"
#include "features/food_safety/model/food_safety_form.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// One section while it is edited. Its help text and optional flag are not shown but carried
// through, so a template's optional section stays optional once saved.
struct DraftSection {
    QString id;
    QString title;
    std::optional<QString> helpText{};
    bool optional = false;
    QList<FormElement> fields{};

    static DraftSection fromSection(const FormSection& section);
    // The trimmed title, "Section" when blank.
    FormSection toSection() const;
    // How the field menus name the section: the trimmed title, "Untitled section" when blank.
    QString menuTitle() const;
};

class FormDraft {
public:
    QList<DraftSection> sections;

    void addSection(const QString& id);
    void deleteSection(int s);
    void moveSectionUp(int s);
    void moveSectionDown(int s);
    void addElement(int s, const FormElement& field);
    void deleteField(int s, int i);
    // Up past a section's first field: to the end of the section before.
    void moveElementUp(int s, int i);
    // Down past a section's last field: to the start of the section after.
    void moveElementDown(int s, int i);
    // To the end of section t; nothing for the field's own section or one that is not there.
    void moveFieldToSection(int s, int i, int t);
    void replaceField(int s, int i, const FormElement& field);
    // The fields shown on an answer of `fieldId` follow that answer's option renamed old → new.
    void repointConditions(const QString& fieldId, const QHash<QString, QString>& changed);

    bool mayMoveUp(int s, int i) const { return !(s == 0 && i == 0); }
    bool mayMoveDown(int s, int i) const;
    QList<FormSection> toSections() const;
    QStringList menuTitles() const;

private:
    bool holds(int s, int i) const;
};

// What Save writes, given what the page holds.
struct FormToSave {
    std::optional<FoodSafetyForm> existing;
    QString siteId;
    QString name;          // trimmed, not empty
    QString description;   // trimmed; empty: none
    std::optional<QString> categoryId;
    QList<FormSection> sections;
    std::optional<QString> templateId;
    // A new form's or a template copy's id, taken when the page opened, so Save pressed again
    // after an error finds the form the first press wrote; empty: a fresh one.
    QString newId{};
};
// A new form (fresh 21-character id, or `newId`), a template's copy for the site, or the existing
// form, with the page's name, description, category and sections; a new form or copy is made
// `now`, the existing form keeps the "updatedAt" it was read with; everything else as it was.
FoodSafetyForm formToSave(const FormToSave& page, const QDateTime& now, const Clock& clock);

}  // namespace brelvo

#pragma once

// One entry the assistant made of the spoken words, for the person to check: the form, each
// answer under its field's label, who completed it and how the form's own checks come out; then
// "Discard", "Save as is" and "Edit in form". A card whose save was refused says what it still
// needs and offers only the form or discarding it.

#include "features/food_safety/ui/forms/voice_entry_controller.h"

#include "common_widgets/surface_card.h"

#include <QHash>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace brelvo {

struct EntryReviewActions {
    std::function<void()> save;
    std::function<void()> edit;
    std::function<void()> discard;
};

class EntryReviewCard : public SurfaceCard {
    Q_OBJECT
public:
    EntryReviewCard(const ProposedEntry& entry, EntryReviewActions actions, QWidget* parent = nullptr);

    QPushButton* saveButton() const { return m_save; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* discardButton() const { return m_discard; }

    // Field id to label over every section, table columns included; empty without a form.
    static QHash<QString, QString> labelsById(const std::optional<FoodSafetyForm>& form);
    // An answer as the card shows it: "—" for none, "Yes"/"No", lists joined, table rows as
    // "• " lines of "label: value".
    static QString formatValue(const QJsonValue& value, const QHash<QString, QString>& labels);

private:
    void setupHeader(QVBoxLayout* column, const ProposedEntry& entry);
    void setupAnswers(QVBoxLayout* column, const ProposedEntry& entry);
    void setupChecks(QVBoxLayout* column, const ProposedEntry& entry);
    void setupButtons(QVBoxLayout* column, const ProposedEntry& entry, EntryReviewActions actions);

    QPushButton* m_save = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_discard = nullptr;
};

}  // namespace brelvo

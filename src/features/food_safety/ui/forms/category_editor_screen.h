#pragma once

// The site's form categories: add one with a name and an icon, change a name or an icon, delete
// one (its forms then show as uncategorised). Reads `formCategoriesProvider`, writes through
// `FormService`.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/model/food_safety_form.h"

#include <QHash>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;

// What the category dialog closes with.
struct CategoryDraft {
    QString name;   // trimmed
    QString icon;
};

// The category a dialog's answer writes: with none given, the site's category of the same name
// in any letter case gets the icon, else a new one is made; a given one takes the name and icon.
FormCategory categoryToSave(const CategoryDraft& draft, const std::optional<FormCategory>& editing,
                            const QList<FormCategory>& existing, const QString& siteId, const QDateTime& now);

class CategoryEditorScreen : public QWidget {
    Q_OBJECT
public:
    CategoryEditorScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                         QWidget* parent = nullptr);

    // Adds (none) or changes a category through the dialog.
    void edit(const std::optional<FormCategory>& category);
    void remove(const FormCategory& category);

private:
    // What a category's card shows; a card whose look is unchanged stays.
    struct CardLook {
        QString id;
        QString name;
        std::optional<QString> color;
        std::optional<QString> icon;
        bool operator==(const CardLook&) const = default;
    };

    void setupBody(QVBoxLayout* column);
    void redraw();
    QWidget* cardFor(const CardLook& look);
    QWidget* emptyView();
    QCoro::Task<void> runEdit(std::optional<FormCategory> category);
    QCoro::Task<void> runRemove(FormCategory category);

    ProviderContainer& m_container;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_centred = nullptr;   // a failure or the spinner, in the middle
    QLabel* m_error = nullptr;
    QWidget* m_spinner = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_cardBox = nullptr;
    QWidget* m_below = nullptr;     // takes the room below the cards
    std::unique_ptr<KeyedLooks<QWidget, CardLook>> m_cards;
    QHash<QString, FormCategory> m_shown;   // by id, as last read: what a card's taps act on
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo

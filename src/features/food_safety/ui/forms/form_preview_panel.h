#pragma once

// The main pane of the build-with-AI screen: a read-only picture of the form the chat works on,
// reloaded by the screen as each tool call finishes. The form shown stays until its reload
// arrives.

#include "base/di/future_provider.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_family.h"
#include "features/food_safety/model/food_safety_form.h"

#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace brelvo {

// The form of that id: the current site's, else the starter template; none with neither.
extern const FutureProviderFamily<std::optional<FoodSafetyForm>, QString> previewFormProvider;

// "dropdown (3)" for a list with options; the stored name otherwise.
QString previewTypeLabel(const FormElement& element);

class FormPreviewPanel : public QWidget {
    Q_OBJECT
public:
    FormPreviewPanel(ProviderContainer& container, std::optional<QString> formId, QWidget* parent = nullptr);

    void setFormId(std::optional<QString> formId);
    const std::optional<QString>& formId() const { return m_formId; }

private:
    void show(const AsyncValue<std::optional<FoodSafetyForm>>& value);
    void setContent(QWidget* content);

    ProviderContainer& m_container;
    std::optional<ProviderConsumer> m_consumer;
    std::optional<QString> m_formId;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};

}  // namespace brelvo

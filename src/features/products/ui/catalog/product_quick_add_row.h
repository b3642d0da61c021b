#pragma once

// The catalogue's quick add: a name, a category and a price, one product after another from the
// keyboard, each created by the catalogue controller's `quickAdd`.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"

#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace brelvo {

class CategoryDropdown;
class PrimaryButton;

class ProductQuickAddRow : public QWidget {
    Q_OBJECT
public:
    // Narrower than this the fields stand one under another.
    static constexpr int sideBySideWidth = 520;

    // `sideBySide`: how the fields stand at first, from the width the row is about to get; the row
    // follows its own width after that.
    ProductQuickAddRow(ProviderContainer& container, std::function<void()> onDone, bool sideBySide = true,
                       QWidget* parent = nullptr);

    int added() const { return m_added; }
    std::optional<QString> error() const { return m_error; }
    bool fieldsSideBySide() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupHeader(QVBoxLayout* column);
    void setupFields(QVBoxLayout* column, bool sideBySide);
    void setupFooter(QVBoxLayout* column);
    bool canSubmit() const;
    void submit();
    void setBusy(bool busy);
    void showCounts();
    void standFields(bool sideBySide);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    std::function<void()> m_onDone;
    QLineEdit* m_nameBox;
    QLineEdit* m_priceBox;
    QWidget* m_categoryHolder;
    CategoryDropdown* m_category = nullptr;
    QBoxLayout* m_fields;
    QLabel* m_addedLabel;
    QLabel* m_errorLabel;
    PrimaryButton* m_save;
    std::optional<QString> m_categoryId;
    int m_added = 0;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_focused = false;
    TaskScope m_tasks;  // last: its token says whether the row is still shown
};

}  // namespace brelvo

#pragma once

// The till's customer field: staff type a name, and while search is on the shop's customers
// that match are suggested under it. A chosen customer goes to `onSelected`; text typed and
// left without choosing goes to `onCommitText`, trimmed, when the field loses the focus.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_container.h"
#include "features/customers/model/customer.h"
#include "features/customers/ui/customer_hooks.h"

#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLineEdit;

namespace brelvo {

class CustomerSearchField : public CustomerField {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds searchDelay{250};
    static constexpr std::chrono::seconds searchLimit{15};

    using Inputs = CustomerFieldInputs;

    CustomerSearchField(ProviderContainer& container, Inputs inputs, QWidget* parent = nullptr);
    ~CustomerSearchField() override;

    // Two characters at least, and not a number of 1 to 3 digits.
    static bool shouldSearchCustomers(const QString& text);

    // What the caller shows; applied after this frame unless staff are typing.
    void setText(const QString& text) override;
    void setHintText(const std::optional<QString>& hint) override;
    void setSuggestionsEnabled(bool enabled) override;
    void setReadOnly(bool readOnly) override;
    // Replaces the component before the text; none removes it.
    void setPrefix(QWidget* prefix) override;

    QLineEdit* editor() const { return m_editor; }
    // The suggestions, laid over the window under the field: a note row first when there is
    // one, then one row per customer. None until first shown.
    QListWidget* suggestions() const { return m_panel; }
    bool suggestionsShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Results {
        QString query;
        std::optional<QList<Customer>> customers;   // none while the first search runs
        bool fromCache = false;
        bool failed = false;
    };

    void onEdited();
    void lookAtText();
    void startSearch(const QString& text);
    void stopSearch();
    QCoro::Task<void> search(QString text, int generation);
    QCoro::Task<QList<Customer>> accountCustomersHere(QString text);
    void showResults();
    void hideResults();
    void chosen(int row);
    void picked(const Customer& customer);
    void commit();
    void applyLook();

    ProviderContainer& m_container;
    Clock& m_clock;
    Inputs m_inputs;
    QHBoxLayout* m_row;
    QLineEdit* m_editor;
    QWidget* m_prefix = nullptr;
    QPointer<QListWidget> m_panel;
    bool m_edited = false;
    QString m_lastLooked;
    std::optional<Results> m_results;
    QList<Customer> m_shownCustomers;   // by row, after the note rows
    int m_noteRows = 0;
    TimerHandle m_timer;
    int m_generation = 0;
    TaskScope m_tasks;
};

}  // namespace brelvo

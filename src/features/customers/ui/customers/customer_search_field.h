#pragma once

// The till's customer field: staff type a name, and while search is on the shop's customers
// that match are suggested under it, with a last line that adds a new customer by that name. A
// chosen customer goes to `onSelected`; text typed and left without choosing goes to
// `onCommitText`, trimmed, when the field loses the focus.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_container.h"
#include "features/customers/model/customer.h"
#include "features/customers/services/customers/customer_search.h"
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
class QLabel;
class QLineEdit;

namespace brelvo {

// A run of a name, bold where it matched a word of the query.
struct CustomerNameRun {
    QString text{};
    bool bold = false;
    bool operator==(const CustomerNameRun&) const = default;
};

// One suggested customer: the name with the query's words in bold where a word starts, the last
// three digits of the phone, and what the customer owes or holds in credit.
class CustomerSearchRow : public QWidget {
    Q_OBJECT
public:
    CustomerSearchRow(const Customer& customer, const QString& query, QWidget* parent = nullptr);
    // Shows `customer` for `query`: a kept row as the query narrows or the record changes.
    void set(const Customer& customer, const QString& query);

    // Each word of the query (split at white space, any letter case) marked where it starts the
    // name or follows a character that is no letter a-z or digit.
    static QList<CustomerNameRun> highlight(const QString& name, const QString& query);
    // The runs as rich text, every character escaped.
    static QString highlightMarkup(const QList<CustomerNameRun>& runs);
    // "Phone ends 234" for a phone of three digits or more, else empty.
    static QString phoneEnding(const std::optional<QString>& phone);
    // "20.00 credit", "Owes 7.50", or empty at 0.
    static QString balanceNote(const Customer& customer);

    // The row as plain text: the name, then the balance note.
    QString plainText() const { return m_plain; }

private:
    QLabel* m_name;
    QLabel* m_phone;
    QLabel* m_balance;
    QString m_plain;
};

class CustomerSearchField : public CustomerField, private CustomerSearchPort {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds searchDelay = CustomerSearch::searchDelay;
    static constexpr std::chrono::seconds searchLimit = CustomerSearch::searchLimit;
    // Customer rows made at once; more as the list is scrolled to its end.
    static constexpr qsizetype rowsPerPage = 50;

    using Inputs = CustomerFieldInputs;

    CustomerSearchField(ProviderContainer& container, Inputs inputs, QWidget* parent = nullptr);
    ~CustomerSearchField() override;

    static bool shouldSearchCustomers(const QString& text) { return brelvo::shouldSearchCustomers(text); }

    // What the caller shows; applied after this frame unless staff are typing.
    void setText(const QString& text) override;
    void setHintText(const std::optional<QString>& hint) override;
    void setSuggestionsEnabled(bool enabled) override;
    void setReadOnly(bool readOnly) override;
    // Replaces the component before the text; none removes it.
    void setPrefix(QWidget* prefix) override;

    QLineEdit* editor() const { return m_editor; }
    // The suggestions, laid over the window under the field: a note row first when there is
    // one, then one row per customer (a `CustomerSearchRow`), a divider and the "New customer"
    // line. None until first shown.
    QListWidget* suggestions() const { return m_panel; }
    bool suggestionsShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited();
    void lookAtText();
    void resultsChanged() override { showResults(); }
    void showResults();
    void showNote(const CustomerSuggestionsView& view);
    // The first `wanted` customers shown, each in its kept row.
    void keepRows(qsizetype wanted);
    void buildMoreRows();
    void addRow(qsizetype at);
    void fillRow(QListWidgetItem* item, const Customer& customer);
    void hideResults();
    void chosen(int row);
    bool isChoice(int row) const;
    QCoro::Task<void> addNewCustomer(QString text);
    void picked(const Customer& customer);
    void commit();
    void applyLook();
    void sizeText();  // the typed text's size, or the hint's while empty

    ProviderContainer& m_container;
    Clock& m_clock;
    Inputs m_inputs;
    QHBoxLayout* m_row;
    QLineEdit* m_editor;
    QWidget* m_prefix = nullptr;
    QPointer<QListWidget> m_panel;
    bool m_edited = false;
    QString m_lastLooked;
    QString m_shownQuery;
    QList<Customer> m_shownCustomers;   // by row, after the note rows
    qsizetype m_builtRows = 0;          // of them, the rows made so far, each kept by its customer's id
    bool m_keepingRows = false;         // the rows are being matched to new results
    int m_rowWidth = 0;
    int m_noteRows = 0;
    int m_newCustomerRow = -1;          // the last line, which adds a customer by the text
    CustomerSearch m_search;
    TaskScope m_tasks;
};

}  // namespace brelvo

#pragma once

// The site's saved size lists as the sizes section offers them: the small name dialog that
// saving and renaming use, and "Saved lists" with rename and remove. The lists change only
// through the site service.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/settings/model/size_list.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;

struct NameDialogArgs {
    QString title;
    QString initial;
    QString fieldKey;
    QString saveKey;
    std::optional<QString> hint;
    // A reason to refuse the trimmed name, shown under the field; none lets it through.
    std::function<std::optional<QString>(const QString& name)> refuse;
};

// One "Name" field with Cancel and Save; Save closes with the text exactly as typed (Enter does
// not save).
class NameDialog : public QDialog {
    Q_OBJECT
public:
    NameDialog(NameDialogArgs args, QWidget* parent);
    QLineEdit* field() const { return m_field; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* refusal() const { return m_refusal; }
    const std::optional<QString>& answer() const { return m_answer; }

private:
    NameDialogArgs m_args;
    QLineEdit* m_field = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_refusal = nullptr;
    std::optional<QString> m_answer;
};

// The typed text, or none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> askName(QWidget* context, NameDialogArgs args);

// The site's saved lists as its record delivers them; empty while there is no site.
QList<SizeList> savedSizeLists(ProviderContainer& container);

// Every list named exactly `from` under `to` (trimmed), unless another list already has that
// name in any case: then the lists are given back as they are, so a rename never merges two.
QList<SizeList> renamedSizeLists(const QList<SizeList>& lists, const QString& from, const QString& to);
// Whether a list other than `own` already carries `name`, in any case.
bool sizeListNameTaken(const QList<SizeList>& lists, const QString& own, const QString& name);

class SavedListsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    SavedListsDialog(ProviderContainer& container, QWidget* parent);

    QCoro::Task<void> rename(SizeList list);
    void remove(const SizeList& list);

private:
    // A saved list as its row shows it; the key tells apart two lists of one name.
    struct EntryLook {
        QString key;
        SizeList list;
        bool operator==(const EntryLook&) const = default;
    };

    QWidget* entryRow(const SizeList& list);
    void redraw();

    ProviderContainer& m_container;
    QVBoxLayout* m_entries = nullptr;
    QLabel* m_none = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, EntryLook>> m_rows;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

QCoro::Task<void> showSavedListsDialog(ProviderContainer& container, QWidget* context);

}  // namespace brelvo

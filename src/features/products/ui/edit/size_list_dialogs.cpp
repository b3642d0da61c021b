/*
 * Runs the dialogs for naming a size list and for managing the saved ones, and holds the rules a
 * rename must keep. Both dialogs are opened by a coroutine that waits for them to close and then
 * disposes of them. The saved lists are read from the current site's record, and changes go to the
 * site service as a function from the old lists to the new. The rows of the managing dialog are
 * not touched by a rename or removal directly: they are drawn again when the site's record
 * changes.
 */
#include "features/products/ui/edit/size_list_dialogs.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/window_overlay.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/settings/services/site_service.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QHash>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace brelvo {

// The name dialog -------------------------------------------------------------------------------

NameDialog::NameDialog(NameDialogArgs args, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_args(std::move(args))
{
    setObjectName(QStringLiteral("size-list-name-dialog"));
    setModal(true);
    setWindowTitle(m_args.title);
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(300);
    card->setMaximumWidth(480);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(8);
    auto* title = new QLabel(m_args.title);
    setTextRole(title, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(title);
    column->addWidget(noteLabel(QStringLiteral("Name")));
    m_field = new QLineEdit(m_args.initial);
    m_field->setObjectName(m_args.fieldKey);
    column->addWidget(m_field);
    m_refusal = noteLabel(QString(), TextTone::danger);
    m_refusal->setObjectName(QStringLiteral("size-list-name-refusal"));
    m_refusal->hide();
    column->addWidget(m_refusal);
    if (m_args.hint)
        column->addWidget(noteLabel(*m_args.hint));
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setProperty("variant", "text");
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the field
    // would then press one of them. Save has the same setting for the same reason.
    cancel->setAutoDefault(false);
    // Leaves `m_answer` unset, which the caller reads as no name given.
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    actions->addWidget(cancel);
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setObjectName(m_args.saveKey);
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] {
        const QString typed = m_field->text();
        // The check is optional, and calling an empty std::function would throw.
        if (m_args.refuse) {
            // The check sees the trimmed name, while the answer keeps the spaces: for " Shoes " it
            // judges "Shoes" and the caller receives " Shoes ". A refusal leaves the dialog open
            // with the text still in the field.
            if (const std::optional<QString> reason = m_args.refuse(typed.trimmed())) {
                m_refusal->setText(*reason);
                m_refusal->show();
                return;
            }
        }
        m_answer = typed;
        done(Accepted);
    });
    actions->addWidget(m_save);
    column->addLayout(actions);
    // Waits for the event loop to come round, so the focus is set after the code that opens the
    // dialog has run. The field may be gone by then, hence the guarded pointer.
    QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
        if (field)
            field->setFocus();
    });
}

QCoro::Task<std::optional<QString>> askName(QWidget* context, NameDialogArgs args)
{
    // The window can take the dialog with it while this coroutine waits. The guarded pointer then
    // turns null, and the result is the same as for a cancelled dialog.
    QPointer<NameDialog> dialog = new NameDialog(std::move(args), context);
    co_await awaitDialog(dialog);
    // Copied out before the dialog is given up for deletion.
    std::optional<QString> answer = dialog ? dialog->answer() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    co_return answer;
}

// The rules ------------------------------------------------------------------------------------

QList<SizeList> savedSizeLists(ProviderContainer& container)
{
    // Held in a local because `value` points into it.
    const AsyncValue<std::optional<Site>> site = container.read(currentSiteProvider);
    const std::optional<Site>* value = site.valueOrNull();
    // Two things can be absent: the value itself, and a site inside a value that has arrived. Both
    // give an empty list.
    if (!value || !*value)
        return {};
    return (*value)->settings.sizeLists;
}

bool sizeListNameTaken(const QList<SizeList>& lists, const QString& own, const QString& name)
{
    // The own name is compared exactly, the wanted one trimmed and in any case. With "Shoes" and
    // "Clothing" saved, renaming "Shoes" to "shoes" is free, but " CLOTHING " is taken. Two lists
    // that share the own name both count as own.
    for (const SizeList& list : lists)
        if (list.name != own && list.name.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<SizeList> renamedSizeLists(const QList<SizeList>& lists, const QString& from, const QString& to)
{
    // Tested here as well as in the dialog, because the lists passed in can differ from those the
    // dialog checked against.
    if (sizeListNameTaken(lists, from, to))
        return lists;
    QList<SizeList> renamed = lists;
    // If no list is called `from`, for instance after it was removed, the copy goes back
    // unchanged. An empty `to` is not caught here; the caller has to rule it out.
    for (SizeList& list : renamed)
        if (list.name == from)
            list.name = to.trimmed();
    return renamed;
}

// "Saved lists" ---------------------------------------------------------------------------------

SavedListsDialog::SavedListsDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_container(container), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "SavedListsDialog"); })
{
    setObjectName(QStringLiteral("saved-lists-dialog"));
    setModal(true);
    setWindowTitle(QStringLiteral("Saved lists"));
    QFrame* card = inWindowCard(this);
    card->setMaximumWidth(kWidth);
    card->setMinimumWidth(280);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Saved lists"));
    setTextRole(title, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(title);
    column->addWidget(noteLabel(QStringLiteral("To change the sizes in a list, pick it on a product, change them, and save "
                                           "it again under the same name.")));
    m_entries = new QVBoxLayout;
    m_entries->setSpacing(4);
    m_none = noteLabel(QStringLiteral("No saved lists."));
    m_none->setObjectName(QStringLiteral("saved-lists-none"));
    m_entries->addWidget(m_none);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(4);
    m_rows = std::make_unique<KeyedLooks<QWidget, EntryLook>>(rows);
    m_entries->addLayout(rows);
    column->addLayout(m_entries);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* doneButton = new QPushButton(QStringLiteral("Done"));
    doneButton->setObjectName(QStringLiteral("saved-lists-done"));
    doneButton->setAutoDefault(false);
    connect(doneButton, &QPushButton::clicked, this, [this] { done(Accepted); });
    actions->addWidget(doneButton);
    column->addLayout(actions);
    // Comes last because redraw uses `m_none` and `m_rows`. No other place calls redraw, so the
    // rows follow the site's record alone.
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { redraw(); });
}

QWidget* SavedListsDialog::entryRow(const SizeList& list)
{
    auto* entry = new QWidget;
    entry->setObjectName(QStringLiteral("saved-list-") + list.name);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel(list.name);
    setTextRole(name, TextRole::bodyLarge, TextTone::ink);
    texts->addWidget(name);
    texts->addWidget(noteLabel(list.values.join(QStringLiteral(", "))));
    row->addLayout(texts, 1);
    QToolButton* renameButton =
        iconButton(PosIcon::edit, QStringLiteral("Rename"), QStringLiteral("saved-list-rename-") + list.name);
    // The row's buttons keep their own copy of the list, since the one passed in belongs to the
    // redraw that made the row.
    connect(renameButton, &QToolButton::clicked, this, [this, list] { m_tasks.start(rename(list)); });
    row->addWidget(renameButton);
    QToolButton* removeButton =
        iconButton(PosIcon::trash, QStringLiteral("Remove"), QStringLiteral("saved-list-remove-") + list.name);
    connect(removeButton, &QToolButton::clicked, this, [this, list] { remove(list); });
    row->addWidget(removeButton);
    return entry;
}

void SavedListsDialog::redraw()
{
    const QList<SizeList> lists = savedSizeLists(m_container);
    m_none->setVisible(lists.isEmpty());
    QList<EntryLook> looks;
    QHash<QString, int> seen;
    for (const SizeList& list : lists) {
        // Counts how often the name came up before, to keep the keys apart: three lists called
        // "Shoes" get "Shoes", "Shoes#1" and "Shoes#2".
        const int before = seen[list.name]++;
        looks.append({.key = before ? list.name + QLatin1Char('#') + QString::number(before) : list.name, .list = list});
    }
    m_rows->set(looks, &EntryLook::key, [this](const EntryLook& look) { return entryRow(look.list); });
}

QCoro::Task<void> SavedListsDialog::rename(SizeList list)
{
    // Both are taken before the wait. Afterwards the dialog may be gone, so the code below uses
    // these locals and its own copy of the list and no member.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const QString from = list.name;
    // Checked against the lists as the site delivers them when Save is pressed: two lists are
    // never merged by a rename, which would lose one of them.
    const std::optional<QString> typed = co_await askName(
        this, {.title = QStringLiteral("Rename list"),
               .initial = from,
               .fieldKey = QStringLiteral("saved-list-new-name"),
               .saveKey = QStringLiteral("saved-list-rename-save"),
               .refuse = [&container, from](const QString& name) -> std::optional<QString> {
                   if (!sizeListNameTaken(savedSizeLists(container), from, name))
                       return std::nullopt;
                   return QStringLiteral("There is already a list called ") + name
                          + QStringLiteral(". Pick another name, or remove that list first.");
               }});
    // An empty name is dropped without a message, as if the dialog had been cancelled.
    if (!alive || !typed || typed->trimmed().isEmpty())
        co_return;
    const QString to = typed->trimmed();
    // The rename is worked out on the lists the service passes in. If the name has been taken
    // there since Save was pressed, renamedSizeLists gives them back unchanged.
    co_await container.read(siteServiceProvider).updateSizeLists([from, to](const QList<SizeList>& lists) {
        return renamedSizeLists(lists, from, to);
    });
}

void SavedListsDialog::remove(const SizeList& list)
{
    const QString name = list.name;
    // Removal goes by exact name, so lists that share it go together, whichever row was pressed.
    // The function holds its own copy of the name, as the row it came from may not last.
    m_tasks.start(m_container.read(siteServiceProvider).updateSizeLists([name](const QList<SizeList>& lists) {
        QList<SizeList> kept;
        for (const SizeList& each : lists)
            if (each.name != name)
                kept.append(each);
        return kept;
    }));
}

QCoro::Task<void> showSavedListsDialog(ProviderContainer& container, QWidget* context)
{
    // Guarded as in askName: the window may delete the dialog during the wait.
    QPointer<SavedListsDialog> dialog = new SavedListsDialog(container, context);
    co_await awaitDialog(dialog);
    if (dialog)
        dialog->deleteLater();
}

}  // namespace brelvo

/*
 * Builds a form with a tick, a name box and a spellings note for each group, then saves the ticked
 * ones as suppliers one after another. The tick and name lists run parallel to m_groups, and the
 * add step pairs them by index. add() marks the sheet busy and starts runAdd(), which copies the
 * user's choices before its first wait. When all are saved and the sheet still exists, the
 * callback closes it and shows the count on the window beneath.
 */
#include "features/inventory/ui/suppliers/supplier_tidy_sheet.h"

#include "base/di/provider_container.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "core/theme/text_role.h"
#include "features/inventory/data/suppliers_repository.h"
#include "features/inventory/model/supplier.h"
#include "features/inventory/services/suppliers/supplier_providers.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace brelvo {

QString tidySpellings(const NameGroup& group)
{
    // A total of 1 with one spelling gives just "1 record". The written forms are listed only when
    // there are at least two, since a single one already stands in the name box.
    QString text = group.total == 1 ? QStringLiteral("1 record") : QString::number(group.total) + QStringLiteral(" records");
    if (group.names.size() > 1) {
        QStringList quoted;
        for (const QString& name : group.names)
            quoted.append(QStringLiteral("\"") + name.trimmed() + QStringLiteral("\""));
        text += QStringLiteral(", written as ") + quoted.join(QStringLiteral(", "));
    }
    return text;
}

QStringList mergedOtherNames(const QString& supplierName, QStringList otherNames, const QStringList& spellings)
{
    const QString own = Supplier::key(supplierName);
    for (const QString& spelling : spellings) {
        // Compared by key, so a spelling that differs from the supplier's name only in ways the
        // key ignores is not stored as another name.
        if (Supplier::key(spelling) == own)
            continue;
        const QString trimmed = spelling.trimmed();
        // This test compares exact text, not keys: two spellings that differ in case are both
        // kept, while one already among the other names is not added again.
        if (!otherNames.contains(trimmed))
            otherNames.append(trimmed);
    }
    return otherNames;
}

SupplierTidySheet::SupplierTidySheet(ProviderContainer& container, QList<NameGroup> groups, std::function<void(int)> done,
                                     QWidget* parent)
    : QWidget(parent), m_container(container), m_groups(std::move(groups)), m_done(std::move(done)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "SupplierTidySheet"); })
{
    setObjectName(QStringLiteral("supplier-tidy-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Suppliers from your receiving checks"));
    title->setWordWrap(true);
    setTextRole(title, TextRole::titleLarge, TextTone::ink);
    column->addWidget(title);
    column->addWidget(noteLabel(QStringLiteral("Spellings that look like the same supplier are grouped. Untick anything "
                                               "that is not a supplier, and correct a name before adding it. Your old "
                                               "records stay as they were typed.")));
    auto* rows = new QWidget;
    auto* rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(8);
    for (int i = 0; i < m_groups.size(); ++i) {
        const NameGroup& group = m_groups[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("tidy-group-") + QString::number(i));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("tidy-tick-") + QString::number(i));
        tick->setMinimumSize(48, 48);
        // The tick is set before toggled is connected below. redraw() uses m_add, which is created
        // only after this loop, so a signal from here would reach it too early.
        tick->setChecked(!group.looksLikeANote());
        tick->setAccessibleName(group.name);
        connect(tick, &QCheckBox::toggled, this, [this] { redraw(); });
        line->addWidget(tick, 0, Qt::AlignTop);
        auto* fieldColumn = new QVBoxLayout;
        fieldColumn->setSpacing(2);
        auto* name = new QLineEdit(group.name);
        name->setObjectName(QStringLiteral("tidy-name-") + QString::number(i));
        name->setMinimumHeight(48);
        fieldColumn->addWidget(name);
        QLabel* help = noteLabel(tidySpellings(group));
        fieldColumn->addWidget(help);
        line->addLayout(fieldColumn, 1);
        rowsColumn->addWidget(row);
        // One entry is appended to each list per group, in group order, because runAdd() uses the
        // same index for m_groups, m_ticks and m_names.
        m_ticks.append(tick);
        m_names.append(name);
    }
    rowsColumn->addStretch(1);
    auto* scroll = clearScrollArea(QStringLiteral("tidy-groups"), Qt::Vertical);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
    m_add = new QPushButton;
    m_add->setObjectName(QStringLiteral("tidy-add"));
    m_add->setProperty("variant", "filled");
    m_add->setMinimumHeight(48);
    connect(m_add, &QPushButton::clicked, this, [this] { add(); });
    column->addWidget(m_add);
    redraw();
}

void SupplierTidySheet::redraw()
{
    // Counts ticks alone and does not look at the name boxes; runAdd() also leaves out a ticked
    // row whose name is blank.
    const auto ticked = int(std::count_if(m_ticks.begin(), m_ticks.end(), [](QCheckBox* tick) { return tick->isChecked(); }));
    m_add->setText(ticked == 1 ? QStringLiteral("Add 1 supplier")
                               : QStringLiteral("Add ") + QString::number(ticked) + QStringLiteral(" suppliers"));
    m_add->setEnabled(ticked > 0 && !m_busy);
}

void SupplierTidySheet::add()
{
    // add() is public and can be called without the button, so the disabled state alone would not
    // stop a second run from starting.
    if (m_busy)
        return;
    // Set before the task starts, so that the button is already disabled while runAdd() does its
    // first work.
    m_busy = true;
    redraw();
    m_tasks.start(runAdd());
}

QCoro::Task<void> SupplierTidySheet::runAdd()
{
    // Taken while the sheet surely exists. After a wait it is the token, not a member, that tells
    // whether the sheet can still be touched.
    const CancellationToken alive = m_tasks.token();
    // Read now: the adding goes on if the sheet is dismissed meanwhile.
    struct Pick {
        QString name;
        QStringList spellings;
    };
    QList<Pick> picks;
    for (int i = 0; i < m_groups.size(); ++i) {
        const QString name = m_names[i]->text().trimmed();
        if (m_ticks[i]->isChecked() && !name.isEmpty())
            picks.append({name, m_groups[i].names});
    }
    // Fetched before the first wait and held as a local, so the loop uses no member of the sheet
    // after it has been suspended.
    SuppliersRepository& suppliers = m_container.read(suppliersRepositoryProvider);
    int added = 0;
    // Suppliers are handled strictly in turn, each saved before the next is looked up. An
    // exception from either wait ends the loop: the ones saved before it stay saved, and m_done is
    // not called.
    for (const Pick& pick : std::as_const(picks)) {
        QCoro::Task<Supplier> finding = suppliers.findOrCreate(pick.name);
        const Supplier found = co_await finding;
        // Merges into the supplier as found, using its stored name and other names, so an existing
        // supplier keeps its earlier other names and gains the new spellings.
        QCoro::Task<void> saving =
            suppliers.save(found.copyWith({.otherNames = mergedOtherNames(found.name, found.otherNames, pick.spellings)}));
        co_await saving;
        ++added;
    }
    // The token is tested first because m_done belongs to the sheet and may be gone with it; in
    // that case the adding ends without a message.
    if (alive && m_done)
        m_done(added);
}

QCoro::Task<void> showSupplierTidySheet(ProviderContainer& container, QWidget* context, QList<NameGroup> groups)
{
    // Held through QPointers because both the sheet and the window can be destroyed between
    // opening the sheet and the end of the adding. The context itself is not used after the wait
    // below.
    QPointer<BottomSheet> sheet = new BottomSheet(context->window());
    sheet->setObjectName(QStringLiteral("supplier-tidy"));
    QPointer<QWidget> window = context->window();
    auto* content = new SupplierTidySheet(container, std::move(groups), [sheet, window](int added) {
        if (sheet)
            sheet->close();
        if (window)
            SnackBar::showOn(window, added == 1 ? QStringLiteral("Added 1 supplier")
                                                : QStringLiteral("Added ") + QString::number(added) + QStringLiteral(" suppliers"));
    });
    sheet->setContent(content);
    co_await openSheetUntilClosed(sheet);
}

}  // namespace brelvo

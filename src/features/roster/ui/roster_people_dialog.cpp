/*
 * Keeps one tick box per enabled member in step with two watched sources, the staff list and the
 * ticks still being saved. Each watch stores its latest value and runs showRows, which works from
 * both stored values, so it does not matter which arrives first. A click hands the member and the
 * new tick to the pending-ticks notifier, and the box then follows whatever the watches report.
 */
#include "features/roster/ui/roster_people_dialog.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "core/session/staff_list.h"
#include "core/theme/text_role.h"
#include "features/roster/services/roster_people.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace brelvo {

RosterPeopleDialog::RosterPeopleDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), m_container(container), m_reads(container)
{
    setObjectName(QStringLiteral("roster-people-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Who is on the roster"), 360);
    auto* line = new QLabel(QStringLiteral("Untick anyone who is never rostered. Changes save as you tick."));
    line->setWordWrap(true);
    setTextRole(line, TextRole::bodySmall, TextTone::muted);
    frame.content->addWidget(line);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    frame.content->addLayout(m_rows);
    QPushButton* done = setupDialogButton(QStringLiteral("Done"), QStringLiteral("roster-people-done"), SetupButtonLook::text);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    frame.actions->addWidget(done);
    // The rows layout has to exist by now, because both watch callbacks end in showRows, which
    // puts boxes into it.
    m_reads.watch(staffListFutureProvider, [this](const AsyncValue<QList<Staff>>& staff) {
        const QList<Staff>* value = staff.valueOrNull();
        // A reload keeps the rows it had; only a list that never arrived shows none.
        m_staff = value ? *value : QList<Staff>{};
        showRows();
    });
    m_reads.watch(rosterPendingTicksProvider, [this](const QHash<QString, bool>& pending) {
        m_pending = pending;
        showRows();
    });
}

QCheckBox* RosterPeopleDialog::boxFor(const QString& staffId) const
{
    return m_boxes.value(staffId);
}

void RosterPeopleDialog::showRows()
{
    QSet<QString> listed;
    int at = 0;
    for (const Staff& member : std::as_const(m_staff)) {
        if (!member.enabled)
            continue;
        listed.insert(member.id);
        // Indexing adds a null entry for a new id, and the reference lets the box made below go
        // straight into the map. Later passes find that box and reuse it.
        QCheckBox*& box = m_boxes[member.id];
        if (!box) {
            box = new QCheckBox(member.displayName());
            box->setObjectName(QStringLiteral("roster-tick-") + member.id);
            box->setMinimumHeight(48);
            const QString id = member.id;
            // The clicked signal is not sent by setChecked, so the refresh below cannot start a
            // save. The member is looked up by id at click time because m_staff may have been
            // replaced since the box was made.
            connect(box, &QCheckBox::clicked, this, [this, id](bool checked) {
                const auto found = std::find_if(m_staff.cbegin(), m_staff.cend(),
                                                [&](const Staff& s) { return s.id == id; });
                if (found == m_staff.cend())
                    return;
                const QPointer<QWidget> window(this->window());
                const QString name = found->displayName();
                m_container.read(rosterPendingTicksProvider.notifier()).start(*found, checked, [window, name] {
                    if (window)
                        SnackBar::showOn(window, QStringLiteral("Could not save that change for ") + name +
                                                     QLatin1Char('.'));
                });
            });
        }
        box->setText(member.displayName());
        m_rows->removeWidget(box);
        m_rows->insertWidget(at++, box);
        // An unsaved tick wins over the stored value: onRoster true with a pending false shows an
        // unticked, disabled box until the entry leaves m_pending.
        const bool pending = m_pending.contains(member.id);
        box->setChecked(pending ? m_pending.value(member.id) : member.onRoster);
        box->setEnabled(!pending);
        box->show();
    }
    for (auto it = m_boxes.begin(); it != m_boxes.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_boxes.erase(it);
    }
}

QCoro::Task<void> showRosterPeopleDialog(ProviderContainer& container, QWidget* context)
{
    // The pointer turns null if the parent window destroys the dialog during the await, leaving
    // nothing to delete.
    QPointer<RosterPeopleDialog> dialog = new RosterPeopleDialog(container, context ? context->window() : nullptr);
    co_await awaitDialog(dialog);
    if (dialog)
        dialog->deleteLater();
}

}  // namespace brelvo

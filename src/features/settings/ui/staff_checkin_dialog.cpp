#include "features/settings/ui/staff_checkin_dialog.h"

#include "core/connectivity/staff_sentence.h"
#include "features/settings/services/staff_checkin_hooks.h"

#include "base/clock_provider.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/setup_dialog_frame.h"
#include "core/session/staff_list.h"
#include "core/theme/text_role.h"
#include "exceptions/app_exception.h"
#include "features/settings/services/staff_clock_service.h"
#include "features/settings/ui/payroll/staff_time_row.h"
#include "utils/log_categories.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace brelvo {

namespace {

QLabel* checkinText(const QString& text, TextRole role = TextRole::bodyMedium, TextTone tone = TextTone::inherit)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    return label;
}

// The member's form: the note field outlives every redraw, so a refresh never wipes a note
// being typed.
class CheckinForm : public QWidget {
public:
    CheckinForm(ProviderContainer& container, Staff member, QDialog* dialog)
        : m_container(container), m_member(std::move(member)), m_dialog(dialog), m_consumer(container)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(checkinText(m_member.name.value_or(QString()).isEmpty() ? m_member.username : *m_member.name,
                                      TextRole::titleMedium));
        if (const auto& panel = m_container.read(staffCheckinHooksProvider).nextShiftPanel)
            if (QWidget* shown = panel(m_container, m_member.id, this))
                layout->addWidget(shown);
        m_status = checkinText(QString(), TextRole::bodyMedium);
        layout->addWidget(m_status);
        m_noteHeading = checkinText(QStringLiteral("Check-in note:"), TextRole::bodyMedium);
        setTextRole(m_noteHeading, TextRole::bodyMedium, TextTone::inherit, QFont::Bold);
        layout->addWidget(m_noteHeading);
        m_openNote = new QLabel;
        m_openNote->setObjectName(QStringLiteral("checkin-open-note"));
        m_openNote->setWordWrap(true);
        m_openNote->setFrameShape(QFrame::Box);
        m_openNote->setMargin(8);
        layout->addWidget(m_openNote);
        m_prompt = checkinText(QString(), TextRole::bodyMedium);
        layout->addWidget(m_prompt);
        m_note = new QPlainTextEdit;
        m_note->setObjectName(QStringLiteral("checkin-note"));
        m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 2 + 20);
        layout->addWidget(m_note);
        m_action = new QPushButton;
        m_action->setObjectName(QStringLiteral("checkin-action"));
        m_action->setProperty("variant", "filled");
        m_action->setMinimumHeight(48);
        QObject::connect(m_action, &QPushButton::clicked, this, [this] { press(); });
        layout->addWidget(m_action);
        m_recent = new QWidget;
        auto* recent = new QVBoxLayout(m_recent);
        recent->setContentsMargins(0, 0, 0, 0);
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        recent->addWidget(line);
        recent->addWidget(checkinText(QStringLiteral("Recent checkins"), TextRole::titleMedium));
        auto* rows = new QVBoxLayout;
        rows->setContentsMargins(0, 0, 0, 0);
        m_rows.emplace(rows);
        recent->addLayout(rows);
        layout->addWidget(m_recent);
        m_consumer.watch(staffTimeListFutureProvider(StaffTimeRange{m_member.id}),
                         [this](const AsyncValue<QList<StaffTime>>&) { redraw(); });
        redraw();
    }

    QPlainTextEdit* note() const { return m_note; }

private:
    void redraw()
    {
        const AsyncValue<QList<StaffTime>> value =
            m_container.read(staffTimeListFutureProvider(StaffTimeRange{m_member.id}));
        const QList<StaffTime>* entries = value.valueOrNull();
        m_status->setVisible(!entries);
        if (!entries) {
            m_prompt->hide();
            m_note->hide();
            m_action->hide();
            m_noteHeading->hide();
            m_openNote->hide();
            m_recent->hide();
            m_status->setText(
                value.isLoading()
                    ? QStringLiteral("Loading…")
                    : staffSentence(value.error(), QStringLiteral("Could not load the check-ins."), lcSettings()));
            setTextTone(m_status, value.isLoading() ? TextTone::muted : TextTone::danger);
            return;
        }
        m_entries = *entries;
        m_open.reset();
        // Only the newest entry says whether they are checked in.
        if (!m_entries.isEmpty() && !m_entries.first().timeOut)
            m_open = m_entries.first();
        m_prompt->show();
        m_note->show();
        m_action->show();
        const bool openNote = m_open && m_open->note && !m_open->note->isEmpty();
        m_noteHeading->setVisible(openNote);
        m_openNote->setVisible(openNote);
        if (openNote)
            m_openNote->setText(*m_open->note);
        if (m_open) {
            m_prompt->setText(QStringLiteral("Additional note (optional):"));
            m_note->setPlaceholderText(QStringLiteral("e.g., \"Left early for appointment\""));
            m_action->setText(QStringLiteral("Check out "));
        } else {
            m_prompt->setText(QStringLiteral("Note (optional):"));
            m_note->setPlaceholderText(QStringLiteral("e.g., \"Late due to traffic\" or \"Starting early\""));
            m_action->setText(QStringLiteral("Check in "));
        }
        m_recent->setVisible(!m_entries.isEmpty());
        m_rows->set(m_entries, &StaffTime::recordId, [](const StaffTime& time) {
            auto* row = new StaffTimeRow(time);
            row->setObjectName(QStringLiteral("checkin-entry"));
            return row;
        });
    }

    void press()
    {
        const QString typed = m_note->toPlainText().trimmed();
        const QDateTime now = m_container.read(clockProvider).now();
        StaffTime time;
        QString action;
        if (m_open) {
            time = *m_open;
            time.timeOut = now;
            time.note = checkOutNote(m_open->note, typed);
            action = QStringLiteral("Check out");
        } else {
            time.staffId = m_member.id;
            time.timeIn = now;
            if (!typed.isEmpty())
                time.note = typed;
            action = QStringLiteral("Check in");
        }
        m_container.read(staffClockServiceProvider).record(time, action);
        m_note->clear();
        m_dialog->accept();
    }

    ProviderContainer& m_container;
    Staff m_member;
    QDialog* m_dialog;
    ProviderConsumer m_consumer;
    QLabel* m_prompt;
    QPlainTextEdit* m_note;
    QPushButton* m_action;
    QLabel* m_status;       // the check-ins' read while it has nothing to show
    QLabel* m_noteHeading;  // the open check-in's note, when it has one
    QLabel* m_openNote;
    QWidget* m_recent;
    std::optional<KeyedLooks<StaffTimeRow, StaffTime>> m_rows;  // a check-in's row, kept while it reads the same
    QList<StaffTime> m_entries;
    std::optional<StaffTime> m_open;
};

// "Click to choose staff member" and the site's staff, enabled or not.
class CheckinStaffList : public QWidget {
public:
    CheckinStaffList(ProviderContainer& container, std::function<void(Staff)> chosen)
        : m_container(container), m_chosen(std::move(chosen)), m_consumer(container)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(checkinText(QStringLiteral("Click to choose staff member")));
        m_message = checkinText(QString(), TextRole::bodyMedium);
        layout->addWidget(m_message);
        m_none = checkinText(QStringLiteral("No users found"), TextRole::titleMedium);
        m_none->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_none);
        auto* rows = new QVBoxLayout;
        rows->setSpacing(0);
        m_rows.emplace(rows);
        layout->addLayout(rows);
        m_consumer.watch(staffListFutureProvider, [this](const AsyncValue<QList<Staff>>&) { redraw(); });
        redraw();
    }

private:
    void redraw()
    {
        const AsyncValue<QList<Staff>> value = m_container.read(staffListFutureProvider);
        const QList<Staff>* staff = value.valueOrNull();
        m_message->setVisible(!staff);
        if (!staff) {
            m_message->setText(value.isLoading() ? QStringLiteral("Loading…")
                                                 : QStringLiteral("Could not load the staff"));
            setTextTone(m_message, value.isLoading() ? TextTone::muted : TextTone::danger);
        }
        m_none->setVisible(staff && staff->isEmpty());
        m_rows->set(staff ? *staff : QList<Staff>{}, &Staff::id,
                    [this](const Staff& member) { return staffRow(member); });
    }

    QPushButton* staffRow(const Staff& member)
    {
        auto* row = new QPushButton(posIcon(PosIcon::person, member.enabled ? TextTone::inherit : TextTone::muted),
                                    member.username);
        row->setObjectName(QStringLiteral("checkin-staff-") + member.id);
        row->setProperty("variant", "text");
        row->setMinimumHeight(48);
        row->setProperty("textAlign", "left");
        if (member.enabled) {
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 12, 0);
            line->addStretch(1);
            auto* timer = new QLabel;
            timer->setPixmap(posIcon(PosIcon::timeClock).pixmap(20, 20));
            line->addWidget(timer);
        }
        QObject::connect(row, &QPushButton::clicked, this, [this, member] { m_chosen(member); });
        return row;
    }

    ProviderContainer& m_container;
    std::function<void(Staff)> m_chosen;
    ProviderConsumer m_consumer;
    QLabel* m_message;  // the staff's read while it has nothing to show
    QLabel* m_none;
    std::optional<KeyedLooks<QPushButton, Staff>> m_rows;  // a member's row, kept while they read the same
};

}  // namespace

std::optional<QString> checkOutNote(const std::optional<QString>& checkInNote, const QString& added)
{
    if (added.isEmpty())
        return checkInNote;
    if (checkInNote && !checkInNote->isEmpty())
        return *checkInNote + QStringLiteral("\n---\n") + added;
    return added;
}

QCoro::Task<void> StaffCheckinDialogs::open(QWidget* context, std::optional<Staff> staff)
{
    QPointer<QWidget> over(context);
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("staff-checkin-dialog"));
    const QString title =
        staff ? staff->username + QStringLiteral(", check-in/out") : QStringLiteral("Staff check-in/out");
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, title, 400);
    auto picked = std::make_shared<std::optional<Staff>>();
    if (staff) {
        frame.content->addWidget(new CheckinForm(m_container, *staff, dialog));
    } else {
        frame.content->addWidget(new CheckinStaffList(m_container, [dialog, picked](Staff member) {
            *picked = std::move(member);
            dialog->reject();
        }));
    }
    frame.content->addStretch(1);
    auto* close = setupDialogButton(QStringLiteral("Close"), QStringLiteral("checkin-close"), SetupButtonLook::text);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    frame.actions->addWidget(close);
    // Nothing after the wait touches more than the pick and `over`.
    co_await awaitDialogOrItsEnd(dialog);
    if (*picked && (!context || over))
        co_await open(over, *picked);
}

QCoro::Task<void> showStaffCheckinDialog(ProviderContainer& container, QWidget* context, std::optional<Staff> staff)
{
    StaffCheckinDialogOpener& opener = container.read(staffCheckinDialogProvider);
    QCoro::Task<void> opening = opener.open(context, std::move(staff));
    co_await opening;
}

}  // namespace brelvo

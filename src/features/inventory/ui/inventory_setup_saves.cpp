/*
 * Turns leaving a settings field into at most one write to the site. A settings snapshot is
 * registered per field as a pending closure; Enter, focus loss, a press elsewhere or the page
 * closing runs that closure, which compares the field's text with the snapshot and starts a
 * background write only on a valid change. A closure that wrote is gone until the next
 * registration, so registration has to follow each time the page shows settings.
 */
#include "features/inventory/ui/inventory_setup_saves.h"

#include "base/di/provider_container.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "features/inventory/model/entry_units.h"
#include "features/settings/services/site_service.h"
#include "utils/error_handlers.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace brelvo {

namespace {

// The stored number behind a numeric field. The tax label has no number and falls through to 0;
// both callers deal with it before they get here.
double setupSetting(SetupField field, const SiteSettings& settings)
{
    switch (field) {
    case SetupField::costTolerance: return settings.costChangeTolerancePct;
    case SetupField::countFlagPct: return settings.countFlagPct;
    case SetupField::countFlagValue: return settings.countFlagValue;
    case SetupField::lowCoverDays: return settings.lowCoverDays;
    case SetupField::countEveryDays: return settings.countEveryDays;
    case SetupField::expiryWarnDays: return settings.expiryWarnDays;
    case SetupField::taxLabel: break;
    }
    return 0;
}

}  // namespace

QString trimSetupNumber(double value)
{
    return trimmedDecimal(value, 2);
}

QString setupFieldText(SetupField field, const SiteSettings& settings)
{
    return field == SetupField::taxLabel ? settings.taxLabel : trimSetupNumber(setupSetting(field, settings));
}

// Decides on the text alone and touches no service: the returned closure holds its own copy of the
// value, so it can run after the field has changed or gone.
std::optional<SetupCommit> setupCommitFor(SetupField field, const QString& text, const SiteSettings& shown)
{
    if (field == SetupField::taxLabel) {
        const QString label = text.trimmed();
        // An emptied label is never written, and spaces around an unchanged one do not count as a
        // change.
        if (label.isEmpty() || label == shown.taxLabel)
            return std::nullopt;
        return SetupCommit{[label](SiteService& site) { return site.updateTaxLabel(label); },
                           QStringLiteral("Tax is now called ") + label};
    }
    const std::optional<double> typed = parseDecimal(text);
    if (!typed)
        return std::nullopt;
    const double n = *typed;
    // The three day counts must be above 0; the others may be 0.
    const bool days = field == SetupField::lowCoverDays || field == SetupField::countEveryDays
                      || field == SetupField::expiryWarnDays;
    // With a low cover setting of 5, typing "0" or "5" gives nothing and "7" gives a write. A
    // recount percentage of 5 does accept "0", since only the day counts exclude it.
    if ((days && n <= 0) || n < 0 || n == setupSetting(field, shown))
        return std::nullopt;
    const QString shownN = trimSetupNumber(n);
    switch (field) {
    case SetupField::costTolerance:
        return SetupCommit{[n](SiteService& site) { return site.updateCostChangeTolerancePct(n); },
                           QStringLiteral("Flagging price moves over ") + shownN + QStringLiteral("%")};
    case SetupField::countFlagPct:
        return SetupCommit{[n](SiteService& site) { return site.updateCountFlagPct(n); },
                           QStringLiteral("Asking for a recount over ") + shownN + QStringLiteral("%")};
    case SetupField::countFlagValue:
        return SetupCommit{[n](SiteService& site) { return site.updateCountFlagValue(n); },
                           QStringLiteral("Asking for a recount over ") + shownN + QStringLiteral(" in value")};
    case SetupField::lowCoverDays:
        return SetupCommit{[n](SiteService& site) { return site.updateLowCoverDays(n); },
                           QStringLiteral("Running out means under ") + shownN + QStringLiteral(" days left")};
    case SetupField::countEveryDays:
        return SetupCommit{[n](SiteService& site) { return site.updateCountEveryDays(n); },
                           QStringLiteral("Asking to count everything every ") + shownN + QStringLiteral(" days")};
    case SetupField::expiryWarnDays:
        return SetupCommit{[n](SiteService& site) { return site.updateExpiryWarnDays(n); },
                           QStringLiteral("Batches go on Use first ") + shownN + QStringLiteral(" days before best before")};
    case SetupField::taxLabel: break;
    }
    return std::nullopt;
}

// The page is the QObject parent and so owns this object.
InventorySetupSaves::InventorySetupSaves(ProviderContainer& container, QWidget* page, QList<QLineEdit*> fields)
    : QObject(page), m_container(container), m_page(page), m_fields(std::move(fields)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "InventorySetupSaves"); })
{
    for (QLineEdit* field : std::as_const(m_fields)) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::returnPressed, this, [this, field] { commit(field); });
    }
    // The application-wide filter sees presses on other widgets, which the filters on the fields
    // themselves would not.
    qApp->installEventFilter(this);
}

// Pending saves are not run here; a page that is going must call commitAll first.
InventorySetupSaves::~InventorySetupSaves()
{
    qApp->removeEventFilter(this);
}

// Replaces whatever was pending, so a field that has already written can write again. Each closure
// keeps its own copy of the settings.
void InventorySetupSaves::registerFor(const SiteSettings& shown)
{
    for (int i = 0; i < m_fields.size(); ++i) {
        QLineEdit* field = m_fields[i];
        // The list position is the enum value, so reordering either one alone would save a field
        // under the wrong setting.
        const auto which = static_cast<SetupField>(i);
        // The text is read when the field is left, and compared with what this build showed.
        m_pending.insert(field, [this, field = QPointer<QLineEdit>(field), which, shown] {
            if (!field)
                return false;
            std::optional<SetupCommit> commit = setupCommitFor(which, field->text(), shown);
            if (!commit)
                return false;
            save(std::move(commit->write), commit->message);
            return true;
        });
    }
}

void InventorySetupSaves::commit(QLineEdit* field)
{
    // The entry is taken out before it runs, so a second report of the same leave finds an empty
    // function and does nothing.
    const std::function<bool()> action = m_pending.take(field);
    // A leave that wrote nothing keeps the save, so a value typed on a later visit is not lost.
    if (action && !action())
        m_pending.insert(field, action);
}

void InventorySetupSaves::commitAll()
{
    for (QLineEdit* field : std::as_const(m_fields))
        commit(field);
}

bool InventorySetupSaves::eventFilter(QObject* watched, QEvent* event)
{
    // A field's focus loss arrives through both its own filter and the application's; the second
    // finds the save already taken, or again nothing to write.
    if (event->type() == QEvent::FocusOut) {
        if (auto* field = qobject_cast<QLineEdit*>(watched); field && m_fields.contains(field))
            commit(field);
    } else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        // A tap outside a field that has the focus leaves it, even where nothing takes the focus.
        auto* pressed = static_cast<QWidget*>(watched);
        // Presses in another window, such as a dialog, do not count as leaving the field.
        for (QLineEdit* field : std::as_const(m_fields))
            if (field->hasFocus() && pressed != field && !field->isAncestorOf(pressed) && pressed->window() == field->window())
                commit(field);
    }
    // The event is passed on, so the press or focus change still has its normal effect.
    return QObject::eventFilter(watched, event);
}

void InventorySetupSaves::save(std::function<QCoro::Task<void>(SiteService&)> write, QString message)
{
    m_tasks.start(runSave(std::move(write), std::move(message)));
}

QCoro::Task<void> InventorySetupSaves::runSave(std::function<QCoro::Task<void>(SiteService&)> write, QString message)
{
    // Taken before the wait, because this object may be destroyed during it. The token is then
    // tested first, ahead of any member.
    const CancellationToken alive = m_tasks.token();
    std::optional<QString> failure;
    try {
        co_await write(m_container.read(siteServiceProvider));
    } catch (...) {
        // The exception is turned into text here, so a failed save reaches the user as a message
        // instead of the task scope's error handler.
        failure = failureAfterLead(QStringLiteral("Couldn't save: "), std::current_exception());
    }
    // A write made as the page goes still completes; its message goes with the page.
    if (!alive || !m_page || !m_page->isVisible())
        co_return;
    SnackBar::showOn(m_page, failure.value_or(message), failure ? SnackBar::Tone::danger : SnackBar::Tone::plain);
}

}  // namespace brelvo

/*
 * Builds the widgets that show how a printer setup stands, and the dialog that edits one register.
 * The marks, lines and panel take their data as values when constructed and do not follow the
 * setup afterwards, so a new state needs new widgets. The edit dialog decides once, on opening,
 * which actions to offer. Work that needs the dialog runs in the dialog's own task scope; work
 * that leaves it closes the dialog first and then starts in the app-wide scope, holding its own
 * copies of what it needs.
 */
#include "features/print/ui/setup/setup_status_marks.h"

#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "core/app_tasks.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "common_widgets/setup_dialog_frame.h"
#include "features/print/ui/registers/register_actions_hooks.h"
#include "features/print/ui/registers/when_paid_dialog.h"
#include "features/settings/services/site_service.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace brelvo {

namespace {

// Differs from jobKindGlyph for labels alone, which get `tag` here and `tagOutline` there, so the
// two cannot stand in for each other.
PosIcon kindIcon(PrintJobKind kind)
{
    switch (kind) {
    case PrintJobKind::receipt: return PosIcon::receipt;
    case PrintJobKind::docket: return PosIcon::restaurantMenu;
    case PrintJobKind::label: return PosIcon::tag;
    }
    // Reached by a value outside the enumerators. The switch has no default, which lets a compiler
    // warn when a new kind is left without a case.
    return PosIcon::receipt;
}

}  // namespace

PosIcon statusToneIcon(StatusTone tone)
{
    switch (tone) {
    case StatusTone::pass: return PosIcon::checkCircle;
    case StatusTone::actionRequired: return PosIcon::warning;
    case StatusTone::fail: return PosIcon::cancel;
    case StatusTone::neutral: return PosIcon::emptyCircle;
    case StatusTone::info: return PosIcon::infoOutline;
    }
    // The same empty circle as `neutral`, so an unknown tone claims neither success nor failure.
    return PosIcon::emptyCircle;
}

PosIcon jobKindGlyph(PrintJobKind kind)
{
    switch (kind) {
    case PrintJobKind::receipt: return PosIcon::receipt;
    case PrintJobKind::docket: return PosIcon::restaurantMenu;
    case PrintJobKind::label: return PosIcon::tagOutline;
    }
    return PosIcon::receipt;
}

// With the label "Kitchen" and the words "Ready" this gives "Kitchen: Ready"; with an empty label
// it gives "Ready", without a leading colon.
QString StatusMark::spokenText(const SetupStatus& status, const QString& label)
{
    return label.isEmpty() ? status.words : label + QStringLiteral(": ") + status.words;
}

StatusMark::StatusMark(SetupStatus status, QString label, int size, QWidget* parent)
    : QWidget(parent), m_status(std::move(status))
{
    setObjectName(QStringLiteral("status-mark"));
    setFixedSize(size, size);
    // Reads the member, because the `status` parameter was moved from in the initialiser list.
    const QString spoken = spokenText(m_status, label);
    setToolTip(spoken);
    setAccessibleName(spoken);
    auto* layout = new QVBoxLayout(this);
    // A status without a tone is one still being checked, and gets the ring in place of an icon.
    if (m_status.tone) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new IconView(posIcon(statusToneIcon(*m_status.tone), textToneOf(*m_status.tone)), size));
    } else {
        // Three quarters of the size inside an eighth on each side: the same room as the icon.
        const int inset = size / 8;
        // Whole-number division: a size of 24 gives insets of 3 and a ring of 18, which fill it
        // exactly, while a size of 20 gives insets of 2 and a ring of 15 in the 16 left.
        layout->setContentsMargins(inset, inset, inset, inset);
        layout->addWidget(new ProgressSpinner(size * 3 / 4));
    }
}

// The tap handler alone is moved out of `inputs` here; the body still reads the other fields, so
// they must stay untouched until it has run.
PrintLine::PrintLine(PrintLineInputs inputs, QWidget* parent) : QWidget(parent), m_onTap(std::move(inputs.onTap))
{
    setObjectName(QStringLiteral("print-line"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    // At least a finger's height, and as tall as its lines need: a set minimum would let a
    // layout squeeze the lines.
    auto* strut = new QWidget;
    // The strut of no width gives the row its least height: 36 plus the margins of 6 above and
    // below make 48.
    strut->setFixedSize(0, 36);
    row->addWidget(strut);
    const TextTone tone = inputs.muted ? TextTone::muted : TextTone::ink;
    row->addWidget(new IconView(posIcon(kindIcon(inputs.kind), tone), 18), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(inputs.title);
    // Titles and details are shown letter for letter. Left to itself, a QLabel guesses the format
    // and would render text that looks like markup.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    setTextRole(title, TextRole::bodyMedium, tone);
    texts->addWidget(title);
    for (const QString& detail : inputs.details) {
        auto* line = new QLabel(detail);
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        setTextRole(line, TextRole::bodySmall, TextTone::muted);
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    // The row's title becomes the mark's label, so its tooltip names the line as well as the
    // verdict. A line without a mark gets the chevron.
    if (inputs.mark)
        row->addWidget(new StatusMark(*inputs.mark, inputs.title, 20), 0, Qt::AlignVCenter);
    else
        row->addWidget(new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 18), 0, Qt::AlignVCenter);
}

// The tap counts on release and inside the row, so a press that slides off before letting go does
// nothing. The row must still exist when the handler returns, because the base class is called on
// it afterwards.
void PrintLine::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

// Takes the list by value so that each line's texts and handler can be moved into its row.
PrintsPanel::PrintsPanel(QList<PrintLineInputs> lines, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("prints-panel"));
    setProperty("card", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 4);
    column->setSpacing(0);
    auto* heading = new QLabel(QStringLiteral("WHAT IT PRINTS"));
    heading->setContentsMargins(12, 0, 12, 4);
    setTextRole(heading, TextRole::labelSmall, TextTone::muted, QFont::Bold);
    // Starts from the font the text role has just set. Spacing the letters before that call would
    // risk the role's font replacing it.
    QFont spaced = heading->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading->setFont(spaced);
    column->addWidget(heading);
    for (PrintLineInputs& line : lines)
        column->addWidget(new PrintLine(std::move(line)));
}

// Register actions --------------------------------------------------------------------------

namespace {

// Finishes at once and touches nothing. Its signature fits the three hooks that take a register.
QCoro::Task<void> noRegisterAction(QWidget*, ProviderContainer&, Register)
{
    co_return;
}

}  // namespace

// Fills every hook with an action that does nothing, so the dialog can start one without first
// testing for an empty function.
RegisterActions RegisterActions::defaults()
{
    return {.switchThisDevice = &noRegisterAction,
            .deleteRegister = &noRegisterAction,
            .showAddRegisterDialog = [](QWidget*, ProviderContainer&) -> QCoro::Task<void> { co_return; },
            .showTerminalSetup = &noRegisterAction,
            .disconnectPaymentApi = [](ProviderContainer&, QString) -> QCoro::Task<void> { co_return; }};
}

// The register edit dialog ---------------------------------------------------------------------

RegisterEditDialog::RegisterEditDialog(ProviderContainer& container, Register till, QWidget* context)
    : QDialog(context ? context->window() : nullptr),
      m_container(container),
      m_till(std::move(till)),
      m_context(context),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "RegisterEditDialog"); })
{
    setObjectName(QStringLiteral("register-edit-dialog"));
    // The title is the name as the dialog was opened with; typing in the field does not change it.
    const SetupDialogFrame frame = buildSetupDialogFrame(this, m_till.name, kWidth);
    frame.content->addWidget(setupFieldLabel(QStringLiteral("Name")));
    m_name = new QLineEdit(m_till.name);
    m_name->setObjectName(QStringLiteral("register-edit-name"));
    // Return in the field takes the same path as the Save button. The task scope holds the save
    // while it waits for the rename.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { m_tasks.start(save()); });
    frame.content->addWidget(m_name);
    // Added before the stretch, so the actions sit right under the name and spare height gathers
    // below them.
    setupActions(frame.content);
    frame.content->addStretch(1);

    auto* cancel =
        setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("register-edit-cancel"), SetupButtonLook::text);
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    frame.actions->addWidget(cancel);
    auto* saveButton =
        setupDialogButton(QStringLiteral("Save"), QStringLiteral("register-edit-save"), SetupButtonLook::filled);
    connect(saveButton, &QPushButton::clicked, this, [this] { m_tasks.start(save()); });
    frame.actions->addWidget(saveButton);
}

// Adds one text button and remembers it in `m_actions`, where action() looks it up. The buttons
// appear in the order of these calls.
void RegisterEditDialog::addAction(QVBoxLayout* content, PosIcon icon, const QString& text, TextTone tone,
                                   std::function<void()> run)
{
    auto* button = setupDialogButton(text, QStringLiteral("register-edit-action"), SetupButtonLook::text);
    button->setIcon(posIcon(icon, tone));
    if (tone == TextTone::danger)
        button->setProperty("tone", "danger");
    connect(button, &QPushButton::clicked, this, std::move(run));
    content->addWidget(button, 0, Qt::AlignLeft);
    m_actions << button;
}

// What staff may do with the register from here: each action closes the dialog first.
void RegisterEditDialog::setupActions(QVBoxLayout* content)
{
    // The one action that keeps this dialog open: the next dialog opens over it, with this one as
    // its context, and runs in this dialog's scope.
    addAction(content, PosIcon::print, QStringLiteral("Change what prints when a sale is paid"), TextTone::accent,
              [this] { m_tasks.start(showWhenPaidDialog(this, m_container, m_till)); });
    const std::optional<QString> current = m_container.read(currentRegisterIdProvider);
    // False when the device has no current register, because an empty optional equals no id.
    const bool sellsAsIt = current == m_till.id;
    // A register that is switched off is still offered while it is open, so a device can go back
    // to it; one both off and closed is not.
    if (!sellsAsIt && (!m_till.switchedOff || m_till.isOpen()))
        addAction(content, PosIcon::storefront, QStringLiteral("Switch this device to ") + m_till.name,
                  TextTone::accent, [this] {
                      // The inner function captures copies and the container, not the dialog,
                      // which is closed by the time the work runs. The app's scope carries the
                      // task because the dialog's scope ends with the dialog. `context` is a
                      // QPointer and reads as null if its widget has gone.
                      leaveThen([context = m_context, &container = m_container, till = m_till] {
                          container.read(appTasksProvider)
                              .start(
                                  container.read(registerActionsProvider).switchThisDevice(context, container, till));
                      });
                  });
    if (sellsAsIt)
        addAction(content, PosIcon::block, QStringLiteral("Stop this device selling as ") + m_till.name,
                  TextTone::accent, [this] {
                      leaveThen([&container = m_container] {
                          // Clearing the id leaves this device without a register; the register
                          // itself is not changed.
                          container.read(currentRegisterIdProvider.notifier()).set(std::nullopt);
                      });
                  });
    // When the site is not loaded the count stays 0, so a register that is on gets no switch,
    // while one that is off can still be switched on.
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    int on = 0;
    if (site)
        for (const Register& known : site->registers)
            on += known.switchedOff ? 0 : 1;
    // The last register that is on cannot be switched off from here. With two registers, one on
    // and one off, `on` is 1: the first gets no button and the second gets "Switch it on". With
    // both on, each can be switched off.
    if (m_till.switchedOff || on > 1)
        addAction(content, m_till.switchedOff ? PosIcon::check : PosIcon::stop,
                  m_till.switchedOff ? QStringLiteral("Switch it on") : QStringLiteral("Switch it off"),
                  TextTone::accent, [this] {
                      leaveThen([&container = m_container, till = m_till] {
                          // The present `switchedOff` is passed as the new "on" value: a register
                          // that is off passes true and is switched on.
                          container.read(appTasksProvider)
                              .start(
                                  container.read(siteServiceProvider).setRegisterOn(till.id, till.switchedOff, false));
                      });
                  });
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    content->addWidget(rule);
    // Set apart by the rule above and in the danger tone. The dialog closes first, then the bound
    // deleteRegister hook takes over.
    addAction(content, PosIcon::trash, QStringLiteral("Delete ") + m_till.name, TextTone::danger, [this] {
        leaveThen([context = m_context, &container = m_container, till = m_till] {
            container.read(appTasksProvider)
                .start(container.read(registerActionsProvider).deleteRegister(context, container, till));
        });
    });
}

// Matches the whole text, the register's name included, as in "Delete Bar" for a register called
// Bar.
QPushButton* RegisterEditDialog::action(const QString& text) const
{
    for (QPushButton* button : m_actions)
        if (button->text() == text)
            return button;
    return nullptr;
}

// Closes before working, so anything the work opens does not appear over this dialog. `work` is
// held by value and owes nothing to the button that started it.
void RegisterEditDialog::leaveThen(std::function<void()> work)
{
    done(Accepted);
    work();
}

// An empty or unchanged name closes the dialog without a write: " Bar " typed for a register
// called Bar trims to the same name. If the rename fails, the exception leaves before done(), so
// the dialog stays open with the typed name and the scope reports the failure.
QCoro::Task<void> RegisterEditDialog::save()
{
    // Taken before the wait: the dialog may be destroyed during the rename, and after that no
    // member may be touched.
    const CancellationToken alive = m_tasks.token();
    const QString name = m_name->text().trimmed();
    if (!name.isEmpty() && name != m_till.name) {
        QCoro::Task<void> renaming = m_container.read(siteServiceProvider).renameRegister(m_till.id, name);
        co_await std::move(renaming);
        if (alive.isCancelled())
            co_return;
    }
    done(Accepted);
}

QCoro::Task<void> showRegisterEditDialog(QWidget* context, ProviderContainer& container, Register till)
{
    // A QPointer, because the dialog's parent window can be destroyed during the wait and take the
    // dialog with it. It is null then, and there is nothing left to delete.
    QPointer<RegisterEditDialog> dialog = new RegisterEditDialog(container, std::move(till), context);
    co_await awaitDialog(dialog);
    if (dialog)
        dialog->deleteLater();
}

RegisterEditMenu::RegisterEditMenu(ProviderContainer& container, Register till, int iconSize, QWidget* parent)
    : QToolButton(parent),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "RegisterEditMenu"); })
{
    setObjectName(QStringLiteral("register-edit-menu"));
    setIcon(posIcon(PosIcon::edit, TextTone::muted));
    setIconSize(QSize(iconSize, iconSize));
    setAutoRaise(true);
    // Keeps the area to press at 48 or more, whatever icon size the caller asks for.
    setMinimumSize(48, 48);
    setToolTip(QStringLiteral("Edit ") + till.name);
    // The closure keeps its own copy of the register, so the dialog opens with the register as it
    // was when this button was built. The container is held by reference and must outlive the
    // button.
    connect(this, &QToolButton::clicked, this,
            [this, &container, till] { m_tasks.start(showRegisterEditDialog(this, container, till)); });
}

}  // namespace brelvo

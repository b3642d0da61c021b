/*
 * Builds a scrolling form with one row per account code and writes the edited set back through the
 * site service. The constructor lays out the rows first and then watches the current site, whose
 * first value fills the rows and is kept as the reference for later checks. Pressing Save runs a
 * coroutine that validates the rows, locks the buttons, awaits the service and reports the outcome
 * in a snack bar. Validation and saving share the row list, the stored mapping and the saving
 * flag. Work that outlives a click belongs to the task scope, whose token tells a resumed
 * coroutine whether the page is still there.
 */
#include "features/accounting/ui/accounting_settings_page.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/accounting/ui/accounting_widgets.h"
#include "features/settings/services/site_service.h"
#include "utils/error_handlers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <chrono>

namespace brelvo {

namespace {

// How long the success message stays before the page takes it down itself; failure messages get no
// such timer here.
constexpr std::chrono::seconds kSavedShown{4};

// The wording of one row. Both strings are read as UTF-8, since the help texts contain a dash
// outside ASCII.
struct RoleText {
    const char* label;
    const char* help;
};

// In the role order of the mapping.
const RoleText kRoleTexts[] = {
    {"Sales income",
     "Xero NZ default chart code 200 \"Sales\". Gross ex-GST sales (net sale + discounts + loyalty added back)."},
    {"GST collected",
     "Xero NZ default chart code 820 \"GST\". GST collected on sales, posted from the persisted order tax."},
    {"Discounts given", "Not a Xero default-chart account \u2014 create this account in Xero (contra-revenue)."},
    {"Loyalty rewards redeemed",
     "Not a Xero default-chart account \u2014 create this account in Xero (contra-revenue)."},
    {"Cash clearing",
     "Not a Xero default-chart account \u2014 create this account in Xero (asset, reconciled against cash banked)."},
    {"Card clearing",
     "Not a Xero default-chart account \u2014 create this account in Xero (asset, reconciled against the "
     "merchant/acquirer settlement)."},
    {"Card surcharge income", "Not a Xero default-chart account \u2014 create this account in Xero."},
    {"Customer accounts (AR) clearing", "Not a Xero default-chart account \u2014 create this account in Xero."},
    {"Gift voucher clearing",
     "Not a Xero default-chart account \u2014 create this account in Xero (liability movement)."},
    {"Rounding",
     "Not a Xero default-chart account \u2014 create this account in Xero (NZ 5c cash-rounding gains/losses)."},
    {"Cash over/short",
     "Not a Xero default-chart account \u2014 create this account in Xero (till variance vs. counted cash at cashup)."},
    {"Wastage expense",
     "Not a Xero default-chart account \u2014 create this account in Xero. Wastage logged in the app, valued at cost, "
     "one journal line per reason (spoilage, staff meals, ...)."},
    {"Wastage offset (COGS/purchases)",
     "Xero NZ default chart code 310 \"Cost of Goods Sold\". The wastage debit reclassifies out of this account, so "
     "cost already in purchases is not double-counted."},
    {"Layby deposits held",
     "Not a Xero default-chart account \u2014 create this account in Xero (liability). Money taken on a layby, or on "
     "any order before it is paid in full, waits here until the sale completes."},
};
// Rows are paired with AccountMapping::fields() by index alone, so a new role needs its text
// inserted at the same position and this count raised. Two entries swapped would still compile and
// put the wrong label over a code.
static_assert(std::size(kRoleTexts) == 14);

}  // namespace

// Widgets made here without a parent get one when a layout or the scroll area takes them in. The
// spinner is instead a child of the Save button, which is why the button has to be initialised
// before it.
AccountingSettingsPage::AccountingSettingsPage(ProviderContainer& container, ShellLinks links, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_noSite(new QLabel(QStringLiteral("No site selected"))),
      m_form(new QWidget),
      m_save(new QPushButton(QStringLiteral("Save"))),
      m_spinner(new ProgressSpinner(16, container.read(clockProvider), m_save)),
      m_reset(new QPushButton(QStringLiteral("Reset to NZ defaults"))),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "AccountingSettingsPage"); })
{
    setObjectName(QStringLiteral("AccountingSettingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The leading factory may be unset, in which case the bar is built without a leading widget.
    m_bar = new AppBarFrame(links.leading ? links.leading(this) : nullptr, QStringLiteral("Chart of accounts"), this);
    layout->addWidget(m_bar);
    m_noSite->setAlignment(Qt::AlignCenter);
    setTextRole(m_noSite, TextRole::bodyLarge, TextTone::muted);
    layout->addWidget(m_noSite, 1);
    // The rows must exist before the site is watched: the fill walks the row list once and the
    // populated flag then blocks a second fill, so an empty list at that moment would leave the
    // form blank for good.
    QVBoxLayout* column = setupFields();
    setupButtons(column);
    QScrollArea* scroll = setupScroll(layout);

    // The flag is tested as well as the button being disabled, so a second save cannot start while
    // one is awaiting the service.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_saving)
            m_tasks.start(save());
    });
    // Puts the codes of a default-constructed mapping in the fields and leaves the site record and
    // the error marks alone; the marks are next updated when Save runs the check.
    connect(m_reset, &QPushButton::clicked, this, [this] { fill(AccountMapping{}); });
    // A missing value and a value holding no site are treated alike: both show the notice and hide
    // the form. Text already typed survives, because hiding does not clear the fields and the
    // populated flag stays set when a site returns.
    m_consumer.watch(currentSiteProvider, [this, scroll](const AsyncValue<std::optional<Site>>& value) {
        const std::optional<Site>* site = value.valueOrNull();
        const bool shown = site && site->has_value();
        m_noSite->setVisible(!shown);
        scroll->setVisible(shown);
        // The first site read fills the fields; later refreshes leave what is being typed.
        if (shown && !m_populated) {
            m_populated = true;
            fill((*site)->accounting);
            markStoredCodes((*site)->accounting);
        }
    });
}

// Creates the rows in mapping order and records each one in the row list, which filling, checking
// and saving later walk. The role key serves both as the lookup key and as the object name of the
// edit.
QVBoxLayout* AccountingSettingsPage::setupFields()
{
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(accounting::wrappedLabel(QStringLiteral("Xero account codes"), TextRole::titleLarge));
    column->addWidget(accounting::wrappedLabel(QStringLiteral("Every code below is editable. Confirm these with your accountant before "
                                               "your first import \u2014 some are real Xero default-chart codes, others "
                                               "are placeholders you need to create in Xero."),
                                TextRole::bodyMedium, TextTone::muted));
    for (std::size_t index = 0; index < AccountMapping::fields().size(); ++index) {
        const QString role = QString::fromLatin1(AccountMapping::fields()[index].key);
        auto* group = new QVBoxLayout;
        group->setSpacing(2);
        group->addWidget(accounting::wrappedLabel(QString::fromUtf8(kRoleTexts[index].label), TextRole::labelLarge));
        auto* edit = new QLineEdit;
        edit->setObjectName(role);
        edit->setMinimumHeight(48);
        edit->setAccessibleName(QString::fromUtf8(kRoleTexts[index].label));
        group->addWidget(edit);
        // Starts hidden with a placeholder text; showProblem replaces the text whenever it reveals
        // the line.
        auto* required = accounting::wrappedLabel(QStringLiteral("Required"), TextRole::bodySmall, TextTone::danger);
        required->hide();
        group->addWidget(required);
        QLabel* help = accounting::wrappedLabel(QString::fromUtf8(kRoleTexts[index].help), TextRole::bodySmall, TextTone::muted);
        // The line height is read after the text role has been applied, so it follows the font of
        // that role. With a spacing of 16 the help text gets at most 48 pixels.
        const int threeLines = 3 * help->fontMetrics().lineSpacing();
        help->setMaximumHeight(threeLines);
        group->addWidget(help);
        column->addLayout(group);
        m_fields.append({role, edit, required});
    }
    return column;
}

void AccountingSettingsPage::setupButtons(QVBoxLayout* column)
{
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_save->setObjectName(QStringLiteral("save"));
    m_reset->setObjectName(QStringLiteral("reset"));
    m_reset->setProperty("variant", "outlined");
    m_spinner->hide();
    buttons->addWidget(m_save);
    buttons->addWidget(m_reset);
    buttons->addStretch(1);
    column->addSpacing(8);
    column->addLayout(buttons);
}

// Must run after the rows are built into the form, and returns the area so the site watcher can
// toggle it. It stays hidden until a site arrives.
QScrollArea* AccountingSettingsPage::setupScroll(QVBoxLayout* layout)
{
    QScrollArea* scroll = accounting::clearScrollArea(QStringLiteral("accountCodes"), Qt::Vertical);
    // A column 640 wide at most, centred, with 20 around it.
    auto* holder = new QWidget;
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(20, 20, 20, 20);
    m_form->setMaximumWidth(640);
    // The form has the only stretch factor and so takes the width first, up to its maximum; the
    // two spacers share what is left. With 1000 pixels available, the margins leave 960, the form
    // takes 640 and 160 remains on either side.
    centred->addStretch(0);
    centred->addWidget(m_form, 1);
    centred->addStretch(0);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);
    scroll->hide();
    return scroll;
}

AccountingSettingsPage::~AccountingSettingsPage() = default;

// Gives null for a role that has no row, so callers with an unchecked key must test the result.
QLineEdit* AccountingSettingsPage::field(const QString& role) const
{
    for (const Field& field : m_fields)
        if (field.role == role)
            return field.edit;
    return nullptr;
}

QLabel* AccountingSettingsPage::requiredLine(const QString& role) const
{
    for (const Field& field : m_fields)
        if (field.role == role)
            return field.required;
    return nullptr;
}

bool AccountingSettingsPage::showsSite() const
{
    // Asks for the notice's own hidden flag instead of its visibility on screen, so the answer
    // does not turn on whether the page itself is currently shown.
    return m_noSite->isHidden();
}

// Overwrites whatever is in the fields. A role absent from the map yields an empty string, which
// the next check reports as required.
void AccountingSettingsPage::fill(const AccountMapping& mapping)
{
    const QJsonObject codes = mapping.toMap();
    for (const Field& field : m_fields)
        field.edit->setText(codes.value(field.role).toString());
}

// An empty problem clears the mark, so the same call both sets and removes it.
void AccountingSettingsPage::showProblem(const Field& field, const QString& problem)
{
    field.required->setText(problem);
    field.required->setVisible(!problem.isEmpty());
    field.edit->setProperty("error", !problem.isEmpty());
    // A style sheet rule that depends on a dynamic property is not evaluated again when the
    // property changes; removing and reapplying the style makes the new error state show.
    field.edit->style()->unpolish(field.edit);
    field.edit->style()->polish(field.edit);
}

// Remembers the mapping for check() and flags bad codes at once, before the user has pressed
// anything.
void AccountingSettingsPage::markStoredCodes(const AccountMapping& stored)
{
    m_stored = stored;
    const QJsonObject codes = stored.toMap();
    for (const Field& field : m_fields) {
        const QString code = codes.value(field.role).toString();
        showProblem(field, AccountMapping::isValidCode(code) ? QString() : AccountMapping::codeRule);
    }
}

// Visits every row even after one has failed, so a single press of Save shows all the problems
// together. Returns true only if no row blocks the save.
bool AccountingSettingsPage::check()
{
    bool complete = true;
    const QJsonObject stored = m_stored.toMap();
    for (const Field& field : m_fields) {
        const QString code = field.edit->text().trimmed();
        QString problem;
        if (code.isEmpty())
            problem = QStringLiteral("Required");
        // A stored code that breaks the rule is shown as such but kept until it is edited.
        else if (code != stored.value(field.role).toString() && !AccountMapping::isValidCode(code))
            problem = AccountMapping::codeRule;
        else if (!AccountMapping::isValidCode(code))
            continue;
        showProblem(field, problem);
        complete = complete && problem.isEmpty();
    }
    return complete;
}

void AccountingSettingsPage::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_reset->setEnabled(!saving);
    // The spinner stands in for the label while the save runs, the button keeping its size.
    m_save->setMinimumWidth(saving ? m_save->width() : 0);
    m_save->setText(saving ? QString() : QStringLiteral("Save"));
    m_spinner->setVisible(saving);
    // No layout places the spinner, so it is centred by hand from its size of 16. In a button 96
    // by 40 it lands at 40, 12.
    m_spinner->move((m_save->width() - 16) / 2, (m_save->height() - 16) / 2);
}

QCoro::Task<void> AccountingSettingsPage::save()
{
    // Taken before the first suspension and held by the coroutine itself, so it can still be asked
    // after the page has been destroyed.
    const CancellationToken alive = m_tasks.token();
    if (!check())
        co_return;
    setSaving(true);
    QJsonObject codes;
    for (const Field& field : m_fields)
        codes.insert(field.role, field.edit->text().trimmed());
    // The exception is kept instead of being handled in the catch block, so that success and
    // failure both pass the liveness test before any widget is touched.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> saving = m_container.read(siteServiceProvider).updateAccountingMapping(AccountMapping::fromMap(codes));
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    // From here on members are used again, which is only allowed while the page exists.
    if (!alive)
        co_return;
    if (failure) {
        SnackBar::showOn(this, failureAfterLead(QStringLiteral("Error saving account mapping: "), failure),
                         SnackBar::Tone::danger);
    } else {
        QPointer<SnackBar> shown = SnackBar::showOn(this, QStringLiteral("Account mapping saved"));
        // Runs as a separate task, so the buttons are released at once instead of after the wait.
        // The guarded pointer turns null if the bar is deleted meanwhile, and the text comparison
        // leaves the bar alone if it now carries another message.
        m_tasks.start([clock = &m_container.read(clockProvider), shown](CancellationToken alive) -> QCoro::Task<void> {
            co_await clock->sleep(kSavedShown, alive);
            if (alive && shown && shown->text() == QStringLiteral("Account mapping saved"))
                shown->dismiss();
        });
    }
    setSaving(false);
}

}  // namespace brelvo

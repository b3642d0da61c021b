/*
 * Edits the number of days a site's new gift vouchers stay valid, from preset rows or a typed
 * number. The constructor builds the rows, loads the stored value and only then connects the
 * signals; after that refresh() derives what is visible and enabled from the checked row, the
 * typed text and m_saving. save() sends what daysToSave() returns, then closes the dialog on
 * success or leaves it open with the error on failure. Zero days stands for no expiry throughout.
 */
#include "features/customers/ui/vouchers/voucher_expiry_dialog.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_site.h"
#include "features/customers/ui/widgets/customer_text.h"
#include "features/settings/services/site_service.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/string_extensions.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

namespace brelvo {

namespace {
// Has to equal the days of one preset: otherwise no row is marked as the default, and a site
// without a setting opens on Custom instead of a preset.
constexpr qint64 kDefaultDays = 1095;
}

const QList<VoucherExpiryChoice>& voucherExpiryChoices()
{
    // The order counts for more than display: setupChoices() appends one row to m_presets per
    // entry, and daysToSave() and showStored() use the same index in both lists.
    static const QList<VoucherExpiryChoice> choices{{90, QStringLiteral("3 months")}, {180, QStringLiteral("6 months")},
                                                    {365, QStringLiteral("12 months")}, {730, QStringLiteral("2 years")},
                                                    {1095, QStringLiteral("3 years")}, {0, QStringLiteral("No expiry")}};
    return choices;
}

QString voucherExpirySavedText(qint64 days)
{
    // Handled first because the label for 0, "No expiry", does not fit the sentence built below.
    if (days <= 0)
        return QStringLiteral("New vouchers will not expire");
    // The plain count is the fallback: 545 matches no preset and stays a number of days, while
    // 1095 is replaced by "3 years".
    QString description = countOf(days, QStringLiteral("day"));
    for (const VoucherExpiryChoice& choice : voucherExpiryChoices())
        if (choice.days == days)
            description = choice.label;
    return QStringLiteral("New vouchers will expire ") + description + QStringLiteral(" after issue");
}

std::optional<qint64> voucherExpiryDaysOf(const QString& text)
{
    // At most nine digits, so the conversion below cannot overflow. With the outer spaces trimmed,
    // " 545 " gives 545, while an empty field, "-5" and "1.5" give none. "0" passes and means no
    // expiry.
    static const QRegularExpression whole(QStringLiteral("^\\d{1,9}$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toLongLong();
}

VoucherExpirySettingDialog::VoucherExpirySettingDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_customRow(new QRadioButton(QStringLiteral("Custom"))),
      m_days(new QLineEdit),
      m_cancel(setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("voucher-expiry-cancel"), SetupButtonLook::text)),
      m_save(setupDialogButton(QStringLiteral("Save"), QStringLiteral("voucher-expiry-save"), SetupButtonLook::filled)),
      m_tasks(logFailureTo(lcCustomers(), "VoucherExpirySettingDialog"))
{
    setObjectName(QStringLiteral("voucher-expiry-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Voucher Expiry"), 360);
    frame.content->addWidget(customerText(
        QStringLiteral("Vouchers expire this long after they are issued. The expiry date is shown on screen and printed "
                       "on each voucher. Changing it does not affect vouchers already issued."),
        TextRole::bodyMedium, TextTone::ink));
    QLabel* law = customerText(QStringLiteral("Note: NZ law requires gift vouchers to be valid for at least 3 years."),
                               TextRole::bodySmall, TextTone::muted, QStringLiteral("voucher-expiry-law"));
    QFont italic = law->font();
    italic.setItalic(true);
    law->setFont(italic);
    frame.content->addWidget(law);
    QButtonGroup* group = setupChoices(frame.content);
    frame.actions->addWidget(m_cancel);
    frame.actions->addWidget(m_save);
    // Has to follow setupChoices(), which fills m_presets, and come before the connections, so
    // that checking the stored row neither runs refresh() nor moves the focus.
    showStored();
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        // Moving to another row toggles two buttons, the old one off and the new one on. Acting on
        // the second alone runs this once per change.
        if (!on)
            return;
        refresh();
        if (m_customRow->isChecked())
            m_days->setFocus();
    });
    connect(m_days, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(save()); });
    // Nothing was connected while showStored() ran, so the first visible and enabled state is set
    // here.
    refresh();
}

VoucherExpirySettingDialog::~VoucherExpirySettingDialog() = default;

// None both disables Save in refresh() and makes save() return without writing.
std::optional<qint64> VoucherExpirySettingDialog::daysToSave() const
{
    if (m_customRow->isChecked())
        return voucherExpiryDaysOf(m_days->text());
    for (qsizetype i = 0; i < m_presets.size(); ++i)
        if (m_presets[i]->isChecked())
            return voucherExpiryChoices()[i].days;
    return std::nullopt;
}

QButtonGroup* VoucherExpirySettingDialog::setupChoices(QVBoxLayout* content)
{
    // A button group is exclusive by default, so the presets and Custom, all added to it, have at
    // most one checked row between them.
    auto* group = new QButtonGroup(this);
    for (const VoucherExpiryChoice& choice : voucherExpiryChoices()) {
        auto* row = new QRadioButton(choice.label + (choice.days == kDefaultDays ? QStringLiteral(" (default)") : QString()));
        row->setObjectName(QStringLiteral("voucher-expiry-%1").arg(choice.days));
        row->setMinimumHeight(40);
        group->addButton(row);
        content->addWidget(row);
        m_presets.append(row);
    }
    m_customRow->setObjectName(QStringLiteral("voucher-expiry-custom"));
    m_customRow->setMinimumHeight(40);
    group->addButton(m_customRow);
    content->addWidget(m_customRow);
    m_days->setObjectName(QStringLiteral("voucher-expiry-days"));
    m_days->setPlaceholderText(QStringLiteral("e.g. 545 for 18 months"));
    m_days->setInputMethodHints(Qt::ImhDigitsOnly);
    m_days->setMinimumHeight(48);
    // The label and the field share this box so that refresh() can hide both through the field's
    // parentWidget().
    auto* daysBox = new QWidget;
    daysBox->setObjectName(QStringLiteral("voucher-expiry-days-box"));
    auto* daysColumn = new QVBoxLayout(daysBox);
    daysColumn->setContentsMargins(32, 0, 0, 0);
    daysColumn->addWidget(setupFieldLabel(QStringLiteral("Days")));
    daysColumn->addWidget(m_days);
    content->addWidget(daysBox);
    return group;
}

void VoucherExpirySettingDialog::showStored()
{
    // The site's setting as it stands: none is the default, below 0 no expiry.
    const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
    // The provider may have no value yet, the value may hold no site, and the site may hold no
    // setting; all three lead to the default.
    qint64 days = site && *site ? (*site)->voucherDefaultExpiryDays.value_or(kDefaultDays) : kDefaultDays;
    days = std::max<qint64>(days, 0);
    bool preset = false;
    for (qsizetype i = 0; i < voucherExpiryChoices().size(); ++i)
        if (voucherExpiryChoices()[i].days == days) {
            m_presets[i]->setChecked(true);
            preset = true;
        }
    // A stored 545 matches no row, so the dialog opens on Custom with 545 filled in, and saving it
    // untouched keeps the same number.
    if (!preset) {
        m_customRow->setChecked(true);
        m_days->setText(QString::number(days));
    }
}

// Works everything out afresh, so it can run after any change. It has to be called whenever
// m_saving changes, as nothing watches that flag.
void VoucherExpirySettingDialog::refresh()
{
    const bool custom = m_customRow->isChecked();
    m_days->parentWidget()->setVisible(custom);
    for (QRadioButton* row : m_presets)
        row->setEnabled(!m_saving);
    m_customRow->setEnabled(!m_saving);
    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving && daysToSave().has_value());
    m_save->setText(m_saving ? QStringLiteral("Saving…") : QStringLiteral("Save"));
}

QCoro::Task<void> VoucherExpirySettingDialog::save()
{
    // Read once before the wait, so the message at the end names the value that was sent, whatever
    // the field holds by then.
    const std::optional<qint64> days = daysToSave();
    if (!days || m_saving)
        co_return;
    // Taken before the wait because the dialog may be destroyed during it, and then no member may
    // be read, not even to find that out.
    const CancellationToken alive = m_tasks.token();
    // The success message goes on the window underneath, since the dialog is closed by then. That
    // window can vanish during the save too, hence the guarded pointer.
    QPointer<QWidget> over = parentWidget();
    m_saving = true;
    refresh();
    QString failure;
    try {
        co_await m_container.read(siteServiceProvider).updateVoucherDefaultExpiryDays(*days);
    } catch (...) {
        failure = failureAfterLead(QStringLiteral("Failed to save: "), std::current_exception());
    }
    if (!alive)
        co_return;
    m_saving = false;
    if (failure.isEmpty()) {
        accept();
        if (over)
            SnackBar::showOn(over, voucherExpirySavedText(*days));
        co_return;
    }
    // The choice is still in place, so this makes Save usable again for another try.
    refresh();
    SnackBar::showOn(this, failure, SnackBar::Tone::danger);
}

QCoro::Task<void> showVoucherExpirySettingDialog(ProviderContainer& container, QWidget* context)
{
    // The dialog is a child of the context's window and is deleted with it, so the pointer is
    // checked again after the wait.
    QPointer<VoucherExpirySettingDialog> dialog = new VoucherExpirySettingDialog(container, context);
    dialog->setModal(true);
    co_await awaitDialog(dialog.data());
    if (dialog)
        dialog->deleteLater();
}

}  // namespace brelvo

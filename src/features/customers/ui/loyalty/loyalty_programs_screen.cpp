/*
 * Lists the loyalty programmes and edits them in a dialog. The screen watches the programmes and
 * the current site; a report from either calls show(), which picks a page and fills tiles keyed by
 * programme id. A tap or an add button runs openEditor(), with m_dialog holding it to one dialog
 * at a time. The dialog keeps its choices in members and its texts in the fields; submit() checks
 * them, builds a programme and saves it with the update time it was read at, so a change made
 * elsewhere is refused and not overwritten.
 */
#include "features/customers/ui/loyalty/loyalty_programs_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/category_multi_select.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/error_message_widget.h"
#include "common_widgets/floating_action_button.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/site_categories.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "features/customers/model/loyalty_rule_text.h"
#include "features/customers/services/loyalty/loyalty_programs_list_controller.h"
#include "features/customers/services/loyalty/loyalty_programs_view.h"
#include "features/customers/ui/loyalty/loyalty_icons.h"
#include "features/customers/ui/widgets/customer_text.h"
#include "routing/screen_names.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace brelvo {

namespace {

constexpr int kDialogWidth = 440;
constexpr int kListWidth = 600;

QLabel* sectionLabel(const QString& text)
{
    return customerText(text, TextRole::labelLarge, TextTone::ink, {}, QFont::DemiBold);
}

// A one-choice control of two segments.
QPushButton* segment(const QString& text, PosIcon icon, const QString& name)
{
    // The two segments share no button group. A click flips the button by itself, and the handler
    // then marks both from the stored choice, so tapping the chosen segment leaves it chosen.
    auto* button = new QPushButton(posIcon(icon, TextTone::accent), text);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setMinimumHeight(48);
    button->setProperty("variant", QStringLiteral("outlined"));
    return button;
}

// A style sheet does not look at a changed property by itself, so the button is unpolished and
// polished again to take on the new variant.
void markSegment(QPushButton* button, bool chosen)
{
    button->setChecked(chosen);
    button->setProperty("variant", chosen ? QStringLiteral("tonal") : QStringLiteral("outlined"));
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// A text field with its label, an optional prefix and suffix, an explanation and its message.
struct ProgramField {
    QWidget* box;
    QLineEdit* edit;
    QLabel* message;
    QLabel* suffix = nullptr;
};

// Builds the widgets under one box with no parent yet; the caller adds the box to a layout, which
// then owns the lot. The returned struct holds only pointers and may be dropped.
ProgramField programField(const QString& label, const QString& name, const QString& hint = {},
                          const QString& prefix = {}, const QString& suffix = {}, const QString& helper = {})
{
    ProgramField field{.box = new QWidget, .edit = new QLineEdit, .message = nullptr};
    auto* column = new QVBoxLayout(field.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(setupFieldLabel(label));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    if (!prefix.isEmpty())
        row->addWidget(customerText(prefix, TextRole::bodyLarge, TextTone::ink));
    field.edit->setObjectName(name);
    field.edit->setMinimumHeight(48);
    field.edit->setPlaceholderText(hint);
    field.edit->setAccessibleName(label);
    row->addWidget(field.edit, 1);
    // Made even for an empty suffix, and then hidden, so the pointer is set in every returned
    // field.
    field.suffix = customerText(suffix, TextRole::bodyMedium, TextTone::muted);
    field.suffix->setWordWrap(false);
    field.suffix->setVisible(!suffix.isEmpty());
    row->addWidget(field.suffix);
    column->addLayout(row);
    if (!helper.isEmpty()) {
        QLabel* help = customerText(helper, TextRole::bodySmall, TextTone::muted);
        column->addWidget(help);
    }
    // Hidden until a check fails. Its object name follows the field's, as in
    // "loyalty-program-per-message".
    field.message = customerText({}, TextRole::bodySmall, TextTone::danger, name + QStringLiteral("-message"));
    field.message->hide();
    column->addWidget(field.message);
    return field;
}

// A switch with its title and a subtitle that follows it.
QWidget* switchRow(const QString& title, PosSwitch* toggle, QLabel* subtitle)
{
    // The subtitle becomes part of the row, but the caller keeps its pointer to reword it when the
    // switch changes.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(customerText(title, TextRole::bodyLarge, TextTone::ink));
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    toggle->setMinimumSize(52, 48);
    toggle->setAccessibleName(title);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// None both clears and hides the label, so a message from an earlier check does not linger.
void showMessage(QLabel* label, const std::optional<QString>& message)
{
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

// The tinted strip with a lightbulb that holds the rule's sentence.
class RulePreviewBanner : public QWidget {
public:
    // The label is passed in and becomes a child of the banner, while the dialog goes on setting
    // its text.
    explicit RulePreviewBanner(QLabel* text)
    {
        setObjectName(QStringLiteral("loyalty-rule-preview"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        row->addWidget(new IconView(posIcon(PosIcon::lightbulb, TextTone::accent), 20), 0, Qt::AlignTop);
        row->addWidget(text, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read at each paint, so a repaint follows the colours then in force. At a tenth of full
        // opacity the tint stays behind the text.
        QColor tint = PosTokensContext::of(this).accent;
        tint.setAlphaF(0.10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// "active" or "inactive" as a small tinted pill.
class StatusBadge : public QLabel {
public:
    // The state is fixed for the life of the badge; ProgramTile makes a new badge when it gets a
    // programme.
    explicit StatusBadge(bool active)
        : QLabel(active ? QStringLiteral("active") : QStringLiteral("inactive")), m_active(active)
    {
        setObjectName(QStringLiteral("loyalty-program-status"));
        setContentsMargins(8, 2, 8, 2);
        setTextRole(this, TextRole::labelSmall, active ? TextTone::accent : TextTone::muted, QFont::Medium);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PosTokens& tokens = PosTokensContext::of(this);
        QColor tint = m_active ? tokens.accent : tokens.inkMuted;
        tint.setAlphaF(0.08);   // a lighter wash keeps the word above 4.5:1 on dusk
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        // A radius of half the height makes the ends full half circles: 10 for a badge 20 high.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // Ended before the label paints its text, since QLabel opens a painter of its own and a
        // widget takes only one at a time.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    bool m_active;
};

// One programme of the list; a tap opens it.
class ProgramTile : public QWidget {
public:
    // The tile holds its own copy of the programme and passes that to the callback, so a tap opens
    // what the tile shows.
    explicit ProgramTile(std::function<void(const LoyaltyProgram&)> onTap) : m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("loyalty-program-row"));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(64);
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(16, 10, 12, 10);
        m_row->setSpacing(12);
        m_icon = new IconView(QIcon(), 24);
        m_row->addWidget(m_icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_name = customerText({}, TextRole::bodyLarge, TextTone::ink, QStringLiteral("loyalty-program-name"), QFont::Medium);
        m_summary = customerText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("loyalty-program-summary"));
        texts->addWidget(m_name);
        texts->addWidget(m_summary);
        m_row->addLayout(texts, 1);
        m_row->addWidget(new IconView(posIcon(PosIcon::chevronRight), 20));
    }

    // Called for new and reused tiles alike, so it sets everything that depends on the programme.
    void setProgram(const LoyaltyProgram& program, const QString& summary)
    {
        m_program = program;
        setAccessibleName(program.name);
        // An inactive programme reads faded: its name and glyph in the muted tone (a half-opaque
        // row would leave its glyphs below the contrast a glance needs).
        setProperty("inactive", !program.active);
        m_icon->setIcon(posIcon(loyaltyIconOrDefault(program.icon), program.active ? TextTone::accent : TextTone::muted));
        m_name->setText(program.name);
        setTextRole(m_name, TextRole::bodyLarge, program.active ? TextTone::ink : TextTone::muted, QFont::Medium);
        m_summary->setText(summary);
        // Deleting the old badge also takes it out of the row, and on the first call there is none
        // to delete. That leaves the icon at 0, the texts at 1 and the arrow at 2, so inserting at
        // 2 puts the new badge between the texts and the arrow.
        delete m_badge;
        m_badge = new StatusBadge(program.active);
        m_row->insertWidget(2, m_badge, 0, Qt::AlignVCenter);
    }
    const LoyaltyProgram& program() const { return m_program; }

protected:
    // Accepting the press is what makes the release come to this tile; other buttons are passed on
    // to the parent.
    void mousePressEvent(QMouseEvent* event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the tile does nothing, so a press can be called off by sliding away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap(m_program);
    }
    void paintEvent(QPaintEvent*) override
    {
        // The thin divider under every row.
        QPainter painter(this);
        QColor line = PosTokensContext::of(this).inkMuted;
        line.setAlphaF(0.25);
        painter.fillRect(QRect(0, height() - 1, width(), 1), line);
    }

private:
    std::function<void(const LoyaltyProgram&)> m_onTap;
    LoyaltyProgram m_program;
    QHBoxLayout* m_row;
    IconView* m_icon;
    QLabel* m_name;
    QLabel* m_summary;
    QLabel* m_badge = nullptr;
};

// For the amount field: 7.5 becomes "7.50".
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

}  // namespace

// ---- the edit dialog

LoyaltyProgramEditDialog::LoyaltyProgramEditDialog(ProviderContainer& container, std::optional<LoyaltyProgram> program,
                                                   QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_program(std::move(program)),
      m_tasks(logFailureTo(lcCustomers(), "LoyaltyProgramEditDialog"))
{
    setObjectName(QStringLiteral("loyalty-program-dialog"));
    const bool editing = m_program.has_value();
    const SetupDialogFrame frame = buildSetupDialogFrame(
        this, editing ? QStringLiteral("Edit program") : QStringLiteral("Add program"), kDialogWidth - 48);
    QVBoxLayout* form = frame.content;
    form->setSpacing(12);

    // The setup steps only build. They all run before any value is put in, because changing a
    // switch can call showRewardKind() or showExpiry(), and those reach widgets from several
    // steps.
    setupName(form);
    setupIcons(form);
    setupBasis(form);
    setupRule(form);
    setupReward(form);
    setupExpiry(form);
    setupActions(frame);

    showStartingValues();
    m_categories->setSelectedIds(m_categoryIds);
    // These are the four texts the preview sentence is made from. They are connected after the
    // starting values are in, so filling the form does not redraw the preview for each field.
    for (QLineEdit* ruleInput : {m_per, m_threshold, m_reward, m_rewardLabel})
        connect(ruleInput, &QLineEdit::textChanged, this, [this] { showPreview(); });
    // The form's first full drawing: texts, marks and visible parts are set here from the stored
    // choices, for a new programme as well as an existing one.
    showIcon();
    showBasis();
    showRewardKind();
    showExpiry();
    m_name->setFocus();
}

void LoyaltyProgramEditDialog::setupName(QVBoxLayout* form)
{
    ProgramField name = programField(QStringLiteral("Name"), QStringLiteral("loyalty-program-name-field"),
                                     QStringLiteral("e.g. Coffee Club"));
    m_name = name.edit;
    // Messages are filed under a field key, and validate() looks them up by the same word. The two
    // places must agree, since an unknown key would give a null label.
    m_messages.insert(QStringLiteral("name"), name.message);
    form->addWidget(name.box);
}

void LoyaltyProgramEditDialog::setupIcons(QVBoxLayout* form)
{
    form->addWidget(sectionLabel(QStringLiteral("Icon")));
    auto* icons = new QWidget;
    auto* iconFlow = new FlowLayout(6, 6, icons);
    for (const auto& [key, glyph] : loyaltyIconSet()) {
        auto* tile = new QToolButton;
        tile->setObjectName(QStringLiteral("loyalty-icon-") + key);
        // Lets showIcon() find out which key a tile stands for.
        tile->setProperty("iconKey", key);
        tile->setCheckable(true);
        tile->setIcon(posIcon(glyph));
        tile->setIconSize(QSize(22, 22));
        tile->setMinimumSize(48, 48);
        tile->setToolTip(key);
        // Tapping the chosen icon takes the choice back: with "cake" chosen, "cake" leaves none
        // and "eco" changes to it. A programme without an icon is listed with the loyalty glyph.
        connect(tile, &QToolButton::clicked, this, [this, key = key] {
            m_icon = m_icon == key ? std::nullopt : std::optional<QString>(key);
            showIcon();
        });
        iconFlow->addWidget(tile);
        // Kept for showIcon(), which marks the chosen tile, and for setSaving(), which locks them.
        m_iconTiles.append(tile);
    }
    form->addWidget(icons);
}

void LoyaltyProgramEditDialog::setupBasis(QVBoxLayout* form)
{
    form->addWidget(sectionLabel(QStringLiteral("Earn on")));
    auto* basisRow = new QHBoxLayout;
    basisRow->setSpacing(0);
    auto* items = segment(QStringLiteral("Items"), PosIcon::shoppingBag, QStringLiteral("loyalty-basis-items"));
    auto* spend = segment(QStringLiteral("Spend"), PosIcon::attachMoney, QStringLiteral("loyalty-basis-spend"));
    m_items = items;
    m_spend = spend;
    basisRow->addWidget(items, 1);
    basisRow->addWidget(spend, 1);
    form->addLayout(basisRow);
    // Changing the basis leaves the selected categories as they are; only their meaning and the
    // wording around them change.
    connect(items, &QPushButton::clicked, this, [this] {
        m_basis = LoyaltyBasis::item;
        showBasis();
    });
    connect(spend, &QPushButton::clicked, this, [this] {
        m_basis = LoyaltyBasis::spend;
        showBasis();
    });
}

void LoyaltyProgramEditDialog::setupRule(QVBoxLayout* form)
{
    // Title and note start empty, as their wording depends on the basis; showBasis() fills them
    // in.
    m_categoriesTitle = sectionLabel({});
    m_categoriesNote = customerText({}, TextRole::bodySmall, TextTone::muted);
    form->addWidget(m_categoriesTitle);
    form->addWidget(m_categoriesNote);

    ProgramField per = programField(QStringLiteral("1 stamp per"), QStringLiteral("loyalty-program-per"), {}, {},
                                    QStringLiteral("item(s)"));
    m_per = per.edit;
    m_per->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Kept because the unit changes with the basis, unlike the other suffixes.
    m_perSuffix = per.suffix;
    m_messages.insert(QStringLiteral("per"), per.message);
    ProgramField threshold = programField(
        QStringLiteral("Reward at"), QStringLiteral("loyalty-program-threshold"), {}, {}, QStringLiteral("stamps"),
        QStringLiteral("Stamps needed to unlock. The reward is extra (not the purchase that earns the last stamp)."));
    m_threshold = threshold.edit;
    m_threshold->setInputMethodHints(Qt::ImhDigitsOnly);
    m_messages.insert(QStringLiteral("threshold"), threshold.message);

    m_preview = customerText({}, TextRole::bodyMedium, TextTone::ink, QStringLiteral("loyalty-rule-preview-text"));
    m_previewBanner = new RulePreviewBanner(m_preview);

    // Starts with no selection; the constructor passes in the programme's categories once they are
    // known. Later changes come back through setCategoryIds().
    m_categories = new CategoryMultiSelect(
        m_container, {}, [this](const QStringList& ids) { setCategoryIds(ids); }, true);
    m_categories->setObjectName(QStringLiteral("loyalty-program-categories"));
    form->addWidget(m_categories);
    form->addWidget(per.box);
    form->addWidget(threshold.box);
    form->addWidget(m_previewBanner);
}

void LoyaltyProgramEditDialog::setupReward(QVBoxLayout* form)
{
    form->addWidget(sectionLabel(QStringLiteral("Reward")));
    auto* rewardRow = new QHBoxLayout;
    rewardRow->setSpacing(0);
    auto* freeItem = segment(QStringLiteral("Free item"), PosIcon::redeem, QStringLiteral("loyalty-reward-item"));
    auto* voucher = segment(QStringLiteral("Gift voucher"), PosIcon::giftCard, QStringLiteral("loyalty-reward-voucher"));
    m_freeItem = freeItem;
    m_voucher = voucher;
    rewardRow->addWidget(freeItem, 1);
    rewardRow->addWidget(voucher, 1);
    form->addLayout(rewardRow);
    // The handler only records the kind. showRewardKind() then swaps the fields, and the text in
    // the hidden one is kept in case the user switches back.
    connect(freeItem, &QPushButton::clicked, this, [this] {
        m_rewardKind = LoyaltyRewardKind::item;
        showRewardKind();
    });
    connect(voucher, &QPushButton::clicked, this, [this] {
        m_rewardKind = LoyaltyRewardKind::voucher;
        showRewardKind();
    });

    ProgramField label = programField(QStringLiteral("Free item"), QStringLiteral("loyalty-program-free-item"),
                                      QStringLiteral("e.g. Free coffee"), {}, {},
                                      QStringLiteral("What the customer gets free"));
    m_rewardLabel = label.edit;
    m_freeItemBox = label.box;
    m_messages.insert(QStringLiteral("rewardLabel"), label.message);
    form->addWidget(label.box);
    ProgramField reward = programField(QStringLiteral("Reward $"), QStringLiteral("loyalty-program-reward"),
                                       QStringLiteral("e.g. 10.00"), QStringLiteral("$ "), {},
                                       QStringLiteral("Gift voucher value"));
    m_reward = reward.edit;
    m_reward->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_messages.insert(QStringLiteral("reward"), reward.message);
    m_voucherSwitch = new PosSwitch;
    m_voucherSwitch->setObjectName(QStringLiteral("loyalty-program-issue-voucher"));
    m_voucherNote = customerText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("loyalty-program-issue-voucher-note"));
    // Holds the amount and the voucher switch together, so one call shows or hides both.
    m_voucherBox = new QWidget;
    auto* voucherColumn = new QVBoxLayout(m_voucherBox);
    voucherColumn->setContentsMargins(0, 0, 0, 0);
    voucherColumn->setSpacing(12);
    voucherColumn->addWidget(reward.box);
    voucherColumn->addWidget(switchRow(QStringLiteral("Issue gift voucher"), m_voucherSwitch, m_voucherNote));
    form->addWidget(m_voucherBox);
    // The note under the switch explains the state it is in, so it is reworded at each change.
    connect(m_voucherSwitch, &PosSwitch::toggled, this, [this] { showRewardKind(); });
}

void LoyaltyProgramEditDialog::setupExpiry(QVBoxLayout* form)
{
    m_expirySwitch = new PosSwitch;
    m_expirySwitch->setObjectName(QStringLiteral("loyalty-program-expiry-switch"));
    m_expiryNote = customerText({}, TextRole::bodySmall, TextTone::muted);
    form->addWidget(switchRow(QStringLiteral("Expiry"), m_expirySwitch, m_expiryNote));
    ProgramField expiry = programField(QStringLiteral("Expiry"), QStringLiteral("loyalty-program-expiry"), {}, {},
                                       QStringLiteral("days"));
    m_expiry = expiry.edit;
    m_expiry->setInputMethodHints(Qt::ImhDigitsOnly);
    m_expiryBox = expiry.box;
    m_messages.insert(QStringLiteral("expiry"), expiry.message);
    form->addWidget(expiry.box);
    // The days field is visible only while the switch is on.
    connect(m_expirySwitch, &PosSwitch::toggled, this, [this] { showExpiry(); });

    m_active = new QCheckBox(QStringLiteral("Active"));
    m_active->setObjectName(QStringLiteral("loyalty-program-active"));
    m_active->setMinimumHeight(48);
    form->addWidget(m_active);
}

void LoyaltyProgramEditDialog::setupActions(const SetupDialogFrame& frame)
{
    m_delete = setupDialogButton(QStringLiteral("Delete"), QStringLiteral("loyalty-program-delete"), SetupButtonLook::text);
    setTextRole(m_delete, TextRole::labelLarge, TextTone::statusFail);
    m_cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("loyalty-program-cancel"), SetupButtonLook::text);
    m_save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("loyalty-program-save"), SetupButtonLook::filled);
    // Put first in the row, away from Cancel and Save, which follow it.
    frame.actions->insertWidget(0, m_delete);
    frame.actions->addWidget(m_cancel);
    frame.actions->addWidget(m_save);
    // Offered only for a stored programme that is still active. The button deactivates and does
    // not erase, so a new or an inactive programme has no use for it.
    m_delete->setVisible(m_program && m_program->active);
    connect(m_delete, &QPushButton::clicked, this, [this] { m_tasks.start(deactivate()); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_saving)
            QDialog::reject();
    });
    // Run through m_tasks, whose token tells the coroutine after its wait whether the dialog still
    // exists.
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(submit()); });
}

void LoyaltyProgramEditDialog::showStartingValues()
{
    // The starting values: the programme's own, or a new item card.
    if (m_program) {
        const LoyaltyProgram& p = *m_program;
        m_name->setText(p.name);
        m_per->setText(trimNum(p.per));
        m_threshold->setText(QString::number(p.threshold));
        m_reward->setText(twoDecimals(p.rewardValue));
        m_rewardLabel->setText(p.rewardLabel.value_or(QString()));
        // No expiry leaves the field empty and, further down, the switch off; 90 days would give
        // "90" and the switch on.
        m_expiry->setText(p.expiryDays ? QString::number(*p.expiryDays) : QString());
        m_basis = p.basis;
        m_rewardKind = p.rewardKind;
        m_categoryIds = p.categoryIds;
        m_icon = p.icon;
        m_voucherSwitch->setChecked(p.voucherEnabled);
        m_active->setChecked(p.active);
        m_expirySwitch->setChecked(p.expiryDays.has_value());
    } else {
        // The rest stays as the members and widgets start out, with the text fields empty.
        m_active->setChecked(true);
    }
}

LoyaltyProgramEditDialog::~LoyaltyProgramEditDialog() = default;

// Escape and closing the window also end here. They are ignored during a save, so its outcome
// still has a dialog to report in.
void LoyaltyProgramEditDialog::reject()
{
    if (!m_saving)
        QDialog::reject();
}

// submit() saves the member, not the picker's state, so the list is given back to the picker to
// keep the two alike.
void LoyaltyProgramEditDialog::setCategoryIds(QStringList ids)
{
    m_categoryIds = std::move(ids);
    m_categories->setSelectedIds(m_categoryIds);
}

void LoyaltyProgramEditDialog::showIcon()
{
    for (QToolButton* tile : m_iconTiles) {
        // An empty choice equals no key, so with no icon chosen no tile is marked. Setting each
        // tile also undoes the flip that the click made by itself.
        const bool chosen = m_icon == tile->property("iconKey").toString();
        tile->setChecked(chosen);
        const std::optional<PosIcon> glyph = loyaltyIconData(tile->property("iconKey").toString());
        if (glyph)
            tile->setIcon(posIcon(*glyph, chosen ? TextTone::accent : TextTone::muted));
        tile->setProperty("variant", chosen ? QStringLiteral("tonal") : QStringLiteral("outlined"));
        // The changed variant shows only after the style has been applied anew.
        tile->style()->unpolish(tile);
        tile->style()->polish(tile);
    }
}

void LoyaltyProgramEditDialog::showBasis()
{
    const bool items = m_basis == LoyaltyBasis::item;
    // The members have a more general button type, and the casts hold because segment() creates
    // push buttons.
    markSegment(static_cast<QPushButton*>(m_items), items);
    markSegment(static_cast<QPushButton*>(m_spend), !items);
    m_categoriesTitle->setText(items ? QStringLiteral("Earn on these categories")
                                     : QStringLiteral("Limit to categories (optional)"));
    m_categoriesNote->setText(items ? QStringLiteral("A purchase in any selected category earns.")
                                    : QStringLiteral("Leave empty to count the whole order."));
    m_perSuffix->setText(items ? QStringLiteral("item(s)") : QStringLiteral("dollars spent"));
    showPreview();
}

// Shows the inputs for the chosen kind only. Text in the hidden ones is kept but not saved:
// submit() writes a zero value or no label in their place.
void LoyaltyProgramEditDialog::showRewardKind()
{
    const bool item = m_rewardKind == LoyaltyRewardKind::item;
    markSegment(static_cast<QPushButton*>(m_freeItem), item);
    markSegment(static_cast<QPushButton*>(m_voucher), !item);
    m_freeItemBox->setVisible(item);
    m_voucherBox->setVisible(!item);
    m_voucherNote->setText(
        m_voucherSwitch->isChecked()
            ? QStringLiteral("On: a voucher code is generated and handed to the customer to spend next visit. They "
                             "manage it (and can lose it); you no longer track the reward.")
            : QStringLiteral("Off (recommended): the system holds the reward on the customer and you apply it at the "
                             "till next visit, so the whole cycle stays monitored in-app."));
    showPreview();
}

// Turning expiry off hides the days but does not clear them, so turning it on again brings them
// back.
void LoyaltyProgramEditDialog::showExpiry()
{
    const bool on = m_expirySwitch->isChecked();
    m_expiryNote->setText(on ? QStringLiteral("Stamps expire after the set number of days")
                             : QStringLiteral("Off — stamps never expire"));
    m_expiryBox->setVisible(on);
}

// Passes the texts as typed, since it runs at each keystroke and the numbers may be half written.
// When they make no sentence, the whole banner is hidden, not just its text.
void LoyaltyProgramEditDialog::showPreview()
{
    const std::optional<QString> sentence = loyaltyRulePreview({.per = m_per->text(),
                                                                .threshold = m_threshold->text(),
                                                                .basis = m_basis,
                                                                .rewardKind = m_rewardKind,
                                                                .freeItem = m_rewardLabel->text(),
                                                                .voucherValue = m_reward->text()});
    m_preview->setText(sentence.value_or(QString()));
    m_previewBanner->setVisible(sentence.has_value());
}

// Refreshes the message of each field in one pass and returns whether all of them passed. It
// changes only the messages, so submit() can run it on every attempt.
bool LoyaltyProgramEditDialog::validate()
{
    const auto check = [this](const QString& field, const std::optional<QString>& message) {
        showMessage(m_messages.value(field), message);
        return !message.has_value();
    };
    const std::optional<double> per = loyaltyNumberInput(m_per->text());
    const std::optional<qint64> threshold = loyaltyWholeInput(m_threshold->text());
    bool passes = check(QStringLiteral("name"),
                        m_name->text().trimmed().isEmpty() ? std::optional<QString>(QStringLiteral("Name is required"))
                                                           : std::nullopt);
    // The check comes before "&& passes" on purpose. The other way round, a missing name would
    // skip this call, and an entry of 0 here would show no message until the name was filled in.
    passes = check(QStringLiteral("per"), per && *per > 0 ? std::nullopt
                                                          : std::optional<QString>(QStringLiteral("Must be greater than 0"))) &&
             passes;
    // The upper bound belongs to the cast in submit(), which narrows the number to an int:
    // 3000000000 is a whole number but stops here.
    passes = check(QStringLiteral("threshold"),
                   threshold && *threshold >= 1 && *threshold <= std::numeric_limits<int>::max()
                       ? std::nullopt
                       : std::optional<QString>(QStringLiteral("Must be greater than 0"))) &&
             passes;
    if (m_rewardKind == LoyaltyRewardKind::item) {
        // The voucher amount is hidden for this kind, so it is not checked and any message it had
        // is cleared.
        showMessage(m_messages.value(QStringLiteral("reward")), std::nullopt);
        passes = check(QStringLiteral("rewardLabel"), m_rewardLabel->text().trimmed().isEmpty()
                                                          ? std::optional<QString>(QStringLiteral("Describe the free item"))
                                                          : std::nullopt) &&
                 passes;
    } else {
        showMessage(m_messages.value(QStringLiteral("rewardLabel")), std::nullopt);
        const std::optional<double> value = loyaltyNumberInput(m_reward->text());
        // Zero passes here, unlike in the field for stamps, which needs more than 0.
        passes = check(QStringLiteral("reward"), value && *value >= 0
                                                     ? std::nullopt
                                                     : std::optional<QString>(QStringLiteral("Must be 0 or more"))) &&
                 passes;
    }
    // The days count only while expiry is on; otherwise their old message is cleared and whatever
    // the field holds is ignored.
    if (m_expirySwitch->isChecked()) {
        const std::optional<qint64> days = loyaltyWholeInput(m_expiry->text());
        passes = check(QStringLiteral("expiry"), days && *days >= 1 && *days <= std::numeric_limits<int>::max()
                                                     ? std::nullopt
                                                     : std::optional<QString>(QStringLiteral("Must be greater than 0"))) &&
                 passes;
    } else {
        showMessage(m_messages.value(QStringLiteral("expiry")), std::nullopt);
    }
    return passes;
}

// Sets the flag that submit(), deactivate(), reject() and Cancel test, and locks the buttons,
// switches and pickers to match. Each path that leaves the dialog open after a failure must call
// it again with false.
void LoyaltyProgramEditDialog::setSaving(bool saving)
{
    m_saving = saving;
    for (QToolButton* tile : m_iconTiles)
        tile->setEnabled(!saving);
    for (QAbstractButton* button : {m_items, m_spend, m_freeItem, m_voucher})
        button->setEnabled(!saving);
    m_categories->setEnabled(!saving);
    m_voucherSwitch->setEnabled(!saving);
    m_expirySwitch->setEnabled(!saving);
    m_active->setEnabled(!saving);
    m_delete->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    // The caption makes way for the spinner, which sits in the middle of the button.
    m_save->setText(saving ? QString() : QStringLiteral("Save"));
    if (saving) {
        auto* spinner = new ProgressSpinner(16, m_container.read(clockProvider), m_save);
        spinner->setObjectName(QStringLiteral("loyalty-program-saving"));
        spinner->setTone(TextTone::onAccent);
        // The button has no layout for it, so the spot is worked out by hand: in a button 80 wide
        // and 48 high, the 16 pixel ring goes to 32, 16.
        spinner->move((m_save->width() - 16) / 2, (m_save->height() - 16) / 2);
        spinner->show();
    } else {
        // Found again by its name, as no member keeps it; deleting nothing is harmless if there is
        // none.
        delete m_save->findChild<ProgressSpinner*>(QStringLiteral("loyalty-program-saving"));
    }
}

// Checks the form, builds the programme and saves it. On success the dialog closes; on a failure
// it stays open with the texts as they are, ready for another try.
QCoro::Task<void> LoyaltyProgramEditDialog::submit()
{
    if (m_saving || !validate())
        co_return;
    // An item programme earns only through its categories, so it needs one. For spend, an empty
    // list is allowed and counts the whole order.
    if (m_basis == LoyaltyBasis::item && m_categoryIds.isEmpty()) {
        SnackBar::showOn(this, QStringLiteral("Choose at least one category for item-based earning"),
                         SnackBar::Tone::warning);
        co_return;
    }
    const bool item = m_rewardKind == LoyaltyRewardKind::item;
    const Clock& clock = m_container.read(clockProvider);
    const QString now = clock.now().toUTC().toString(Qt::ISODateWithMs);
    // Made once and kept for the life of the dialog, so trying again after a failure sends the
    // same id and not a second programme.
    if (!m_program && m_newId.isEmpty())
        m_newId = timeOrderedId(clock);
    // Starts from the stored programme, so fields the form does not offer, such as the creation
    // time, are carried over.
    LoyaltyProgram program = m_program.value_or(LoyaltyProgram{.id = m_newId, .createdAt = now});
    // The update time of the copy this edit is based on; the save compares by it. A new programme
    // has none.
    const std::optional<QString> read = m_program ? std::optional(m_program->lastUpdatedAt) : std::nullopt;
    program.name = m_name->text().trimmed();
    program.basis = m_basis;
    // The fallbacks here and below are only for form's sake, as validate() has already made sure
    // that there is a number.
    program.per = loyaltyNumberInput(m_per->text()).value_or(0);
    program.threshold = int(loyaltyWholeInput(m_threshold->text()).value_or(0));
    program.categoryIds = m_categoryIds;
    program.rewardKind = m_rewardKind;
    // The form hides the value for a free item but keeps its text, so it is zeroed here. In the
    // same way the label is dropped for a voucher, and the voucher switch counts only for a
    // voucher.
    program.rewardValue = item ? 0 : loyaltyNumberInput(m_reward->text()).value_or(0);
    program.rewardLabel = item ? std::optional<QString>(m_rewardLabel->text().trimmed()) : std::nullopt;
    program.expiryDays = m_expirySwitch->isChecked()
                             ? std::optional<int>(int(loyaltyWholeInput(m_expiry->text()).value_or(0)))
                             : std::nullopt;
    program.icon = m_icon;
    program.voucherEnabled = item ? false : m_voucherSwitch->isChecked();
    program.active = m_active->isChecked();
    // Never the time it replaces, or a copy read at the same moment would still match it.
    program.lastUpdatedAt = now != read ? now : clock.now().addMSecs(1).toUTC().toString(Qt::ISODateWithMs);

    // Taken before the wait; afterwards the dialog may be gone, and each branch below checks this
    // before touching it.
    const CancellationToken alive = m_tasks.token();
    setSaving(true);
    ProviderContainer& container = m_container;
    try {
        co_await container.read(loyaltyProgramsListControllerProvider).save(std::move(program), read);
        if (alive)
            accept();
    } catch (const LoyaltyProgramChangedException& refused) {
        // When the refusal brings the stored programme along, its update time becomes the one the
        // next Save is compared by. The fields are not filled again, so that Save puts the typed
        // values over it.
        if (!alive)
            co_return;
        // The dialog keeps the edits and builds on what now stands, so the next Save is a choice
        // made knowing of the other change.
        if (refused.stored)
            m_program = refused.stored;
        SnackBar::showOn(this, refused.userMessage() + QStringLiteral(" Save again to put your edits over it."),
                         SnackBar::Tone::danger);
        setSaving(false);
    } catch (...) {
        // After other failures m_program stays as it was, so a retry is still compared by the same
        // update time.
        if (!alive)
            co_return;
        SnackBar::showOn(this, failureAfterLead(QStringLiteral("Failed to save program: "), std::current_exception()),
                         SnackBar::Tone::danger);
        setSaving(false);
    }
}

// Works on the programme as it was read, not on the form: edits not yet saved are left out.
// Without a stored programme there is nothing to do.
QCoro::Task<void> LoyaltyProgramEditDialog::deactivate()
{
    if (m_saving || !m_program)
        co_return;
    const CancellationToken alive = m_tasks.token();
    const std::optional<bool> answer = co_await showAlertDialog(
        this, QStringLiteral("Deactivate program?"),
        QStringLiteral("Deactivating stops new stamps from being earned. Existing history is kept and you can "
                       "reactivate later."),
        QStringLiteral("Cancel"), QStringLiteral("Deactivate"));
    // Only a clear yes goes on. The dialog is locked after this answer and not before, so a cancel
    // needs no unlocking.
    if (!alive || answer != true)
        co_return;
    setSaving(true);
    ProviderContainer& container = m_container;
    try {
        co_await container.read(loyaltyProgramsListControllerProvider).deactivate(*m_program);
        // Closes the dialog as a save does.
        if (alive)
            accept();
    } catch (...) {
        if (!alive)
            co_return;
        SnackBar::showOn(this,
                         failureAfterLead(QStringLiteral("Failed to deactivate program: "), std::current_exception()),
                         SnackBar::Tone::danger);
        setSaving(false);
    }
}

// ---- the list

LoyaltyProgramsScreen::LoyaltyProgramsScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                             QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_bodies(new QStackedWidget),
      m_spinner(new QWidget),
      m_errorPage(new QWidget),
      m_emptyPage(new QWidget),
      m_listPage(new QWidget),
      m_consumer(container),
      m_tasks(logFailureTo(lcCustomers(), "LoyaltyProgramsScreen"))
{
    setObjectName(screens::loyaltyProgramsScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Loyalty Programs"), this);
    column->addWidget(m_bar);
    column->addWidget(m_bodies, 1);
    // The pages go in as spinner, error, empty and list. The list must stay last, because show()
    // and the scroll area rely on that place.
    setupStates();
    setupEmpty();
    setupList();

    // Lies over the pages and belongs to no layout, so placeAddButton() has to position it.
    auto* add = new FloatingActionButton(QStringLiteral("Add program"), this);
    add->setObjectName(QStringLiteral("loyalty-programs-add"));
    add->setIcon(posIcon(PosIcon::add, TextTone::onAccent));
    connect(add, &QAbstractButton::clicked, this, [this] { m_tasks.start(openEditor(std::nullopt)); });
    m_add = add;

    // Set up after the pages and rows that show() needs. The site is watched too, as its
    // categories go into the text of the rows.
    m_consumer.watch(loyaltyProgramsListProvider, [this](const auto&) { show(); });
    m_consumer.watch(currentSiteProvider, [this](const auto&) { show(); });
}

// The error text is empty here and filled by show() when there is one.
void LoyaltyProgramsScreen::setupStates()
{
    auto* ring = new QVBoxLayout(m_spinner);
    ring->addWidget(new ProgressSpinner(36, m_container.read(clockProvider)), 0, Qt::AlignCenter);
    m_bodies->addWidget(m_spinner);
    auto* errorColumn = new QVBoxLayout(m_errorPage);
    m_error = new ErrorMessageWidget(QString());
    errorColumn->addWidget(m_error);
    errorColumn->setAlignment(Qt::AlignCenter);
    m_bodies->addWidget(m_errorPage);
}

void LoyaltyProgramsScreen::setupEmpty()
{
    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(12);
    emptyColumn->addWidget(new IconView(posIcon(PosIcon::loyalty, TextTone::muted), 64), 0, Qt::AlignHCenter);
    QLabel* heading = customerText(QStringLiteral("No loyalty programs yet"), TextRole::titleLarge, TextTone::ink,
                                  QStringLiteral("loyalty-programs-empty"));
    heading->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(heading);
    QLabel* explain = customerText(QStringLiteral("Create a stamp card such as a coffee club or a spend-based reward. "
                                                 "Customers earn automatically on every order."),
                                  TextRole::bodyMedium, TextTone::muted);
    explain->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(explain);
    auto* first = new QPushButton(posIcon(PosIcon::add, TextTone::onAccent), QStringLiteral("Create your first program"));
    first->setObjectName(QStringLiteral("loyalty-programs-create-first"));
    first->setMinimumHeight(48);
    connect(first, &QPushButton::clicked, this, [this] { m_tasks.start(openEditor(std::nullopt)); });
    emptyColumn->addWidget(first, 0, Qt::AlignHCenter);
    auto* emptyCentre = new QVBoxLayout(m_emptyPage);
    // Equal stretches above and below hold the text in the middle of the page.
    emptyCentre->addStretch(1);
    emptyCentre->addWidget(new ResponsiveCenter(empty, kListWidth, QMargins(16, 16, 16, 16)));
    emptyCentre->addStretch(1);
    m_bodies->addWidget(m_emptyPage);
}

void LoyaltyProgramsScreen::setupList()
{
    m_listRows = new QVBoxLayout(m_listPage);
    m_listRows->setContentsMargins(0, 0, 0, 0);
    m_listRows->setSpacing(0);
    // Typed as plain widgets because ProgramTile is private to this source file; show() casts them
    // back.
    m_rows = std::make_unique<KeyedWidgets<QWidget>>(m_listRows);
    auto* listColumn = new QWidget;
    auto* listLines = new QVBoxLayout(listColumn);
    listLines->setContentsMargins(0, 0, 0, 0);
    // The bottom margin of 88 leaves room to scroll the last row clear of the floating button.
    listLines->addWidget(new ResponsiveCenter(m_listPage, kListWidth, QMargins(0, 8, 0, 88)));
    // Keeps a short list at the top of the page.
    listLines->addStretch(1);
    QScrollArea* scroll = clearScrollArea(QStringLiteral("loyalty-programs-scroll"), Qt::Vertical);
    scroll->setWidget(listColumn);
    m_bodies->addWidget(scroll);
}

LoyaltyProgramsScreen::~LoyaltyProgramsScreen() = default;

QList<QWidget*> LoyaltyProgramsScreen::rows() const
{
    return m_rows->widgets();
}

// Names the page in view; a page that is none of the first three is the list.
QString LoyaltyProgramsScreen::shownBody() const
{
    const QWidget* shown = m_bodies->currentWidget();
    if (shown == m_spinner)
        return QStringLiteral("loading");
    if (shown == m_errorPage)
        return QStringLiteral("error");
    if (shown == m_emptyPage)
        return QStringLiteral("empty");
    return QStringLiteral("list");
}

// The button follows the corner only through this call, as no layout moves it.
void LoyaltyProgramsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

// Keeps the button 16 pixels from the right and bottom edges: on a screen of 600 by 800, a button
// of 160 by 56 goes to 424, 728. It is raised so that the pages do not cover it.
void LoyaltyProgramsScreen::placeAddButton()
{
    const QSize size = m_add->sizeHint();
    m_add->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(), size.height());
    m_add->raise();
}

// Reads both providers anew, whichever of them reported. A site without categories counts as an
// empty list, so the rows can still be made.
void LoyaltyProgramsScreen::show()
{
    using Body = LoyaltyProgramsView::Body;
    const LoyaltyProgramsView view =
        LoyaltyProgramsView::of(m_container.read(loyaltyProgramsListProvider),
                                siteCategories(m_container.read(currentSiteProvider)).value_or(QList<Category>()));
    // Loading and errors return before the rows are touched, so the tiles survive until the next
    // good report.
    if (view.body == Body::loading) {
        m_bodies->setCurrentWidget(m_spinner);
        return;
    }
    if (view.body == Body::error) {
        m_error->setText(view.message);
        m_bodies->setCurrentWidget(m_errorPage);
        return;
    }
    QStringList keys;
    for (const LoyaltyProgramRow& row : view.rows)
        keys.append(row.program.id);
    // A new tile is made empty and filled by the loop below. Its callback passes on the programme
    // the tile holds at the time of the tap, so a reused tile opens the newest copy it was given.
    const QList<QWidget*> tiles = m_rows->set(keys, [this](const QString&) -> QWidget* {
        return new ProgramTile([this](const LoyaltyProgram& program) { m_tasks.start(openEditor(program)); });
    });
    // The factory above makes nothing but ProgramTile, so the cast holds. Tiles and rows match by
    // position, as the keys were taken from view.rows in order.
    for (qsizetype i = 0; i < tiles.size(); ++i)
        static_cast<ProgramTile*>(tiles[i])->setProgram(view.rows[i].program, view.rows[i].summary);
    // The list page is the last one added and is not kept as a member, so it is found by its
    // index.
    m_bodies->setCurrentWidget(view.body == Body::empty ? m_emptyPage : m_bodies->widget(m_bodies->count() - 1));
}

// Opens the dialog for a programme, or for a new one when given none, and waits for it to close.
// It reads no result: the dialog saves by itself, and the list learns of changes through its
// watch.
QCoro::Task<void> LoyaltyProgramsScreen::openEditor(std::optional<LoyaltyProgram> program)
{
    // A second tap while a dialog is open does nothing.
    if (m_dialog)
        co_return;
    const CancellationToken alive = m_tasks.token();
    auto* dialog = new LoyaltyProgramEditDialog(m_container, std::move(program), this);
    m_dialog = dialog;
    co_await awaitDialog(dialog, alive);
    // If the screen has gone during the wait, its members must not be touched. Otherwise the
    // pointer is cleared so that the next tap can open a dialog, and this one is deleted once
    // control is back in the event loop.
    if (alive && m_dialog == dialog) {
        m_dialog = nullptr;
        dialog->deleteLater();
    }
}

}  // namespace brelvo

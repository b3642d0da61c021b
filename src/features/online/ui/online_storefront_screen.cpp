/*
 * Builds the storefront form, fills it from the stored pub profile and writes edits back through
 * the pub services. The constructor assembles the sections first and then watches the profile
 * provider, whose callback, showProfile(), redraws tiles, radios, text fields and the listing
 * switch. Details, layout and listing are saved through saveSetting() with one shared m_saveLook
 * and are turned away while m_busy is set; photo uploads keep a separate flag for each tile. Work
 * that waits holds a token from m_tasks, so that a screen closed in the meantime is not touched
 * again.
 */
#include "features/online/ui/online_storefront_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/image_crop_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/product_image.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "core/audit/audit_service.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "exceptions/format_exception.h"
#include "features/online/services/storefront_view.h"
#include "features/online/ui/online_tap_card.h"
#include "features/online/ui/online_text.h"
#include "features/online/ui/ordering/ordering_parts.h"
#include "features/settings/services/pub_profile_provider.h"
#include "features/settings/services/pub_service.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/screen_names.h"
#include "utils/image_helpers.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>

#include <chrono>

namespace brelvo {

namespace {

constexpr auto kStorefrontMessageTime = std::chrono::seconds(4);
// Counted in QString units (UTF-16), so a character outside the basic plane, such as many emoji,
// uses two of the 500.
constexpr int kBlurbLimit = 500;

// What each tile uploads and how it crops.
struct MediaLook {
    QString label;
    // Width over height. It has to match the ratio given to the same tile in setupMedia(), because
    // the tile draws with ImageFit::cover and would cut a picture cropped to another shape.
    double aspectRatio;
    // Handed to the crop dialog as its maxWidth, in pixels. For the hero, 1600 at 20:9 gives a
    // height of 720, the size its caption recommends.
    int outputWidth;
    QString instructions;
    // Handed to the crop dialog as safeBandFraction; the logo has none.
    std::optional<double> safeBand;
};

MediaLook lookOf(OnlineStorefrontScreen::Media media)
{
    // Logo is the tested case and everything else falls through to the hero, so a third Media
    // value would need its own branch here and in the two-way choices of uploadMedia().
    if (media == OnlineStorefrontScreen::Media::logo)
        return {QStringLiteral("Logo"), 1, 640,
                QStringLiteral("Your logo shows as a small square beside your shop name. Drag and zoom to choose what "
                               "fits in it."),
                std::nullopt};
    return {QStringLiteral("Hero photo"), 20.0 / 9.0, 1600,
            QStringLiteral("This is the wide banner across the top of your shop. Drag and zoom to choose what fills it."),
            55.0 / 126.0};
}

// Photos are picked only on phones and tablets.
constexpr bool picksPhotos()
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    // One answer serves both the hint text in the empty tile and the tap check in eventFilter(),
    // so the two cannot disagree about the platform.
    return true;
#else
    return false;
#endif
}

// A frame of a fixed aspect ratio with a thin border and 8-pixel corners.
class MediaFrame : public QWidget {
public:
    MediaFrame(double aspectRatio, std::optional<int> width) : m_ratio(aspectRatio)
    {
        setObjectName(QStringLiteral("media-frame"));
        // With a width the frame stays that wide, as the logo does at 96; without one it takes the
        // width of the column, as the hero does. The height follows from the width in both cases.
        QSizePolicy policy(width ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        if (width)
            setFixedWidth(*width);
    }
    bool hasHeightForWidth() const override { return true; }
    // The fraction is dropped: at 20:9 a width of 350 gives 157.5 and so 157. resizeEvent()
    // compares against this same result, so both must round alike.
    int heightForWidth(int width) const override { return static_cast<int>(width / m_ratio); }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(PosTokensContext::of(this).rule, 1));
        // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the whole
        // stroke inside the widget instead of clipping its outer half.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    void resizeEvent(QResizeEvent*) override
    {
        // Layouts may hand out a height that ignores the ratio, so it is pinned here. Setting it
        // causes one more resize event, and the comparison ends the loop because the height then
        // matches the width.
        if (height() != heightForWidth(width()))
            setFixedHeight(heightForWidth(width()));
    }

private:
    double m_ratio;
};

std::optional<QString> blankToNull(const QString& text)
{
    // Blank input becomes no value and other text loses its outer spaces: "   " gives null, " 12
    // High St " gives "12 High St".
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

}  // namespace

MediaTile::MediaTile(ProviderContainer& container, const QString& label, double aspectRatio, const QString& caption,
                     std::optional<int> width, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(setupFieldLabel(label));
    m_frame = new MediaFrame(aspectRatio, width);
    m_states = new QStackedWidget(m_frame);
    auto* fill = new QVBoxLayout(m_frame);
    // The one-pixel margin leaves the border painted by MediaFrame visible; without it the pages
    // would cover the line.
    fill->setContentsMargins(1, 1, 1, 1);
    fill->addWidget(m_states);
    auto* busy = new QWidget;
    m_spinner = new ProgressSpinner(24);
    (new QVBoxLayout(busy))->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_states->addWidget(busy);
    m_empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(4, 4, 4, 4);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new IconView(posIcon(PosIcon::photoCamera, TextTone::muted), 24), 0, Qt::AlignHCenter);
    m_emptyText = onlineText(picksPhotos() ? QStringLiteral("Add a photo") : QStringLiteral("iOS/Android only"),
                             TextRole::labelSmall, TextTone::muted, QStringLiteral("media-empty-text"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    m_states->addWidget(m_empty);
    if (width)
        column->addWidget(m_frame, 0, Qt::AlignLeft);
    else
        column->addWidget(m_frame);
    column->addWidget(onlineText(caption, TextRole::bodySmall, TextTone::muted));
    // The frame has no tap signal of its own, so its mouse events are read in eventFilter() and
    // passed on as tapped().
    m_frame->installEventFilter(this);
    // A stacked widget starts on the first page added, which is the busy one, so the empty page is
    // chosen explicitly.
    display(std::nullopt, false);
}

void MediaTile::display(const std::optional<QString>& key, bool busy)
{
    // showProfile() calls this on every refresh, often with the same key. The picture is rebuilt
    // only when the key changes, so an unrelated edit or a busy change keeps the image already
    // loaded.
    if (key != m_key || (key && !m_image)) {
        m_key = key;
        if (m_image) {
            // removeWidget() takes the page out of the stack but does not delete it, so it is
            // disposed of separately. The pointer is cleared at once because the page choice below
            // and state() both rely on it.
            m_states->removeWidget(m_image);
            m_image->deleteLater();
            m_image = nullptr;
        }
        if (key) {
            m_image = new ProductImage(m_container, {.imageKey = key, .fit = ImageFit::cover, .fetchStored = true});
            m_states->addWidget(m_image);
        }
    }
    // Busy wins over a stored picture, so replacing a photo shows the ring; after that comes the
    // image if there is one, then the empty page.
    m_states->setCurrentWidget(busy ? m_spinner->parentWidget() : m_image ? static_cast<QWidget*>(m_image) : m_empty);
}

QString MediaTile::state() const
{
    QWidget* current = m_states->currentWidget();
    // The stack holds just the busy page, the empty page and possibly an image, so whatever is
    // neither of the last two is the busy page.
    return current == m_empty ? QStringLiteral("empty") : current == m_image ? QStringLiteral("image") : QStringLiteral("busy");
}

bool MediaTile::eventFilter(QObject* watched, QEvent* event)
{
    // Only where photos can be picked does a tap do anything.
    if (picksPhotos() && watched == m_frame && event->type() == QEvent::MouseButtonRelease)
        emit tapped();
    // The event is passed on rather than consumed, so the frame still handles it normally.
    return QWidget::eventFilter(watched, event);
}

OnlineStorefrontScreen::OnlineStorefrontScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                               QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_frame(this, screens::onlineStorefrontScreen, QStringLiteral("Storefront"), leading,
              QStringLiteral("storefront")),
      m_saveLook{m_busy, [this] { showBusy(); }, [this](const QString& text, bool failed) { report(text, failed); }},
      m_consumer(container),
      m_tasks(logFailureTo(lcOnline(), "OnlineStorefrontScreen"))
{
    QList<QWidget*> parts;
    setupMedia(parts);
    setupLayoutChoice(parts);
    setupDisplayOrder(parts);
    setupDetails(parts);
    setupListing(parts);
    m_frame.addForm(parts);

    // Watching starts after the form is complete because showProfile() dereferences the widgets
    // the setup methods create.
    m_consumer.watch(pubProfileFutureProvider, [this](const auto&) { showProfile(); });
}

void OnlineStorefrontScreen::setupMedia(QList<QWidget*>& parts)
{
    QVBoxLayout* mediaColumn = addSection(parts, QStringLiteral("Logo & hero photo"));
    mediaColumn->setSpacing(12);
    m_logo = new MediaTile(m_container, QStringLiteral("Logo"), 1,
                           QStringLiteral("Square. Shown beside your shop name."), 96);
    m_logo->setObjectName(QStringLiteral("storefront-logo"));
    m_hero = new MediaTile(m_container, QStringLiteral("Hero photo"), 20.0 / 9.0,
                           QStringLiteral("Wide banner across the top of your shop. 1600 x 720 works well; keep the "
                                          "important part near the middle."),
                           std::nullopt);
    m_hero->setObjectName(QStringLiteral("storefront-hero"));
    mediaColumn->addWidget(m_logo);
    mediaColumn->addWidget(m_hero);
    // Where photos are picked, the source sheet comes first; nowhere else is a tap answered.
    connect(m_logo, &MediaTile::tapped, this, [this] { m_tasks.start(uploadMedia(Media::logo, ImageSource::gallery)); });
    connect(m_hero, &MediaTile::tapped, this, [this] { m_tasks.start(uploadMedia(Media::hero, ImageSource::gallery)); });
    parts.append(sectionDivider());
}

void OnlineStorefrontScreen::setupLayoutChoice(QList<QWidget*>& parts)
{
    QVBoxLayout* layoutColumn =
        addSection(parts, QStringLiteral("Storefront layout"),
                   QStringLiteral("Choose how customers browse your menu. You can change this anytime — your "
                                  "storefront picks it up within a minute or two."));
    // An exclusive group refuses to uncheck its checked button, so showProfile() could not clear
    // the old choice when no option matches.
    auto* layoutGroup = new QButtonGroup(this);
    layoutGroup->setExclusive(false);   // a stored layout of another name selects none
    for (const StorefrontLayout& option : storefrontLayouts()) {
        auto* radio = new QRadioButton(QString::fromUtf8(option.title));
        // The word "auto" is used only in the object name. The automatic option has no stored
        // value, and the click below passes that null to updateLayout().
        radio->setObjectName(QStringLiteral("storefront-layout-") + option.stored.value_or(QStringLiteral("auto")));
        radio->setAutoExclusive(false);
        radio->setMinimumHeight(48);   // a thumb's target
        layoutGroup->addButton(radio);
        layoutColumn->addWidget(radio);
        QLabel* under = onlineText(QString::fromUtf8(option.subtitle), TextRole::bodySmall, TextTone::muted);
        under->setContentsMargins(28, 0, 0, 4);
        layoutColumn->addWidget(under);
        // Copied so that the click handler, which runs long after this loop, holds its own value.
        const std::optional<QString> stored = option.stored;
        connect(radio, &QRadioButton::clicked, this, [this, stored] { m_tasks.start(updateLayout(stored)); });
        // The order must stay that of storefrontLayouts(), since showProfile() compares positions
        // in this list with view.layout.
        m_layouts.append(radio);
    }
    parts.append(sectionDivider());
}

void OnlineStorefrontScreen::setupDisplayOrder(QList<QWidget*>& parts)
{
    QVBoxLayout* orderColumn =
        addSection(parts, QStringLiteral("Display order"),
                   QStringLiteral("Choose which categories and products show first online — separate from the "
                                  "order shown at the till."));
    m_orderCard = new OnlineTapCard(PosIcon::swap, QStringLiteral("Reorder categories & products"),
                                    QStringLiteral("Drag to set what customers see first"));
    m_orderCard->setObjectName(QStringLiteral("storefront-display-order"));
    // Nothing is saved from here; the card only opens the route where the order is edited.
    connect(m_orderCard, &OnlineTapCard::tapped, this,
            [this] { m_container.read(appRouterProvider).pushNamed(routeName(AppRoute::storefrontOrder)); });
    orderColumn->addWidget(m_orderCard);
    parts.append(sectionDivider());
}

void OnlineStorefrontScreen::setupDetails(QList<QWidget*>& parts)
{
    QVBoxLayout* detailsColumn = addSection(parts, QStringLiteral("Storefront details"));
    detailsColumn->setSpacing(6);
    // Adds a label with its field and files the field under `name`. save() and showProfile() look
    // fields up by the same name, so renaming one means changing it there too. A limit of 0 leaves
    // the length at Qt's default.
    const auto line = [&](const QString& name, const QString& label, int limit) {
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("storefront-") + name);
        field->setMinimumHeight(44);
        if (limit > 0)
            field->setMaxLength(limit);
        detailsColumn->addWidget(setupFieldLabel(label));
        detailsColumn->addWidget(field);
        m_fields.insert(name, field);
        return field;
    };
    line(QStringLiteral("tagline"), QStringLiteral("Tagline"), 80);
    detailsColumn->addWidget(setupFieldLabel(QStringLiteral("Blurb")));
    m_blurb = new QPlainTextEdit;
    m_blurb->setObjectName(QStringLiteral("storefront-blurb"));
    m_blurb->setFixedHeight(4 * m_blurb->fontMetrics().lineSpacing() + 16);
    // QPlainTextEdit has no maximum length, so longer text is cut after the fact: pasting 620
    // units keeps the first 500. setPlainText() fires textChanged again, but the text is then
    // exactly at the limit and the second pass does nothing. It also resets the cursor, which is
    // why that is moved to the end.
    connect(m_blurb, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_blurb->toPlainText();
        if (text.size() > kBlurbLimit) {
            m_blurb->setPlainText(text.left(kBlurbLimit));
            m_blurb->moveCursor(QTextCursor::End);
        }
    });
    detailsColumn->addWidget(m_blurb);
    line(QStringLiteral("phone"), QStringLiteral("Phone"), 0)->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QLineEdit* hours = line(QStringLiteral("hours"), QStringLiteral("Hours note"), 120);
    hours->setPlaceholderText(QStringLiteral("e.g. Closed public holidays"));
    detailsColumn->addWidget(onlineText(QStringLiteral("Shown with your hours online. Free text; the Service hours on "
                                                       "the Ordering page decide when items can be ordered."),
                                        TextRole::bodySmall, TextTone::muted));
    detailsColumn->addWidget(onlineText(QStringLiteral("Address"), TextRole::labelLarge));
    // Matched by position with storefrontAddressFields(), so both lists must keep the same order,
    // and this one needs at least as many entries.
    const QStringList labels{QStringLiteral("Address line 1"), QStringLiteral("Address line 2"), QStringLiteral("Suburb"),
                             QStringLiteral("City"), QStringLiteral("Postcode"), QStringLiteral("Country")};
    for (int i = 0; i < storefrontAddressFields().size(); ++i)
        line(storefrontAddressFields()[i], labels[i], 0);
    m_save = new PrimaryButton(QStringLiteral("Save"), [this] { m_tasks.start(save()); });
    m_save->setObjectName(QStringLiteral("storefront-save"));
    detailsColumn->addSpacing(6);
    detailsColumn->addWidget(m_save, 0, Qt::AlignLeft);
    parts.append(sectionDivider());
}

void OnlineStorefrontScreen::setupListing(QList<QWidget*>& parts)
{
    QVBoxLayout* listingColumn = addSection(parts, QStringLiteral("Public listing"));
    m_listed = new PosSwitch;
    listingColumn->addWidget(switchRow(
        m_listed, QStringLiteral("List in local store directories"),
        QStringLiteral("Show your store in any local directory it belongs to (like a shared 'order from local shops' "
                       "page). Turning this off only hides you there — customers can still reach you directly with your "
                       "link or QR code."),
        QStringLiteral("storefront-listed")));
    // clicked fires for a user's action but not for setChecked(), so showProfile() can set the
    // switch without starting another save. The layout radios rely on the same signal.
    connect(m_listed, &QAbstractButton::clicked, this, [this](bool on) { m_tasks.start(updateListed(on)); });
}

OnlineStorefrontScreen::~OnlineStorefrontScreen() = default;

QLineEdit* OnlineStorefrontScreen::field(const QString& name) const
{
    // Gives null for a name that has no line field. The blurb is one of these, as it is a
    // QPlainTextEdit held in m_blurb.
    return m_fields.value(name);
}

void OnlineStorefrontScreen::showProfile()
{
    const std::optional<PubProfile> read = m_frame.readProfile(m_container);
    // Without a profile the widgets keep what they show, and the form is not brought forward.
    if (!read)
        return;
    const StorefrontView view = StorefrontView::of(*read);
    m_logo->display(view.logoKey, m_logoBusy);
    m_hero->display(view.heroKey, m_heroBusy);
    // Each radio is set on its own, so an index that matches no option leaves them all unchecked.
    for (int i = 0; i < m_layouts.size(); ++i)
        m_layouts[i]->setChecked(i == view.layout);
    for (const auto& [name, text] : view.fields) {
        // The blurb is not in m_fields, so the lookup in the other branch would return null for
        // it.
        if (name == QLatin1String("blurb"))
            followStored(m_blurb, text);
        else
            followStored(m_fields.value(name), text);
    }
    m_listed->setChecked(view.listed);
    showBusy();
    // Comes last, so the form is already filled when it appears.
    m_frame.showForm();
}

void OnlineStorefrontScreen::showBusy()
{
    m_save->setLoading(m_busy);
    m_save->setEnabled(!m_busy);
    // The tiles are left out because uploads do not depend on m_busy; a photo can be uploaded
    // while a setting is being saved.
    for (QRadioButton* radio : m_layouts)
        radio->setEnabled(!m_busy);
    m_listed->setEnabled(!m_busy);
}

void OnlineStorefrontScreen::report(const QString& text, bool danger)
{
    // The message is timed by the container's clock provider rather than a clock picked here.
    SnackBar::showOn(this, text, danger ? SnackBar::Tone::danger : SnackBar::Tone::plain)
        ->lastFor(kStorefrontMessageTime, m_container.read(clockProvider));
}

QCoro::Task<void> OnlineStorefrontScreen::save()
{
    // Covers direct calls as well as the button, which showBusy() already disables during a save.
    if (m_busy)
        co_return;
    // The lookup is dereferenced unchecked, so each name used below must have been registered
    // through line() in setupDetails().
    const auto text = [this](const QString& name) { return m_fields.value(name)->text().trimmed(); };
    const Address address{.line1 = blankToNull(text(QStringLiteral("line1"))),
                          .line2 = blankToNull(text(QStringLiteral("line2"))),
                          .suburb = blankToNull(text(QStringLiteral("suburb"))),
                          .city = blankToNull(text(QStringLiteral("city"))),
                          .postcode = blankToNull(text(QStringLiteral("postcode"))),
                          .country = blankToNull(text(QStringLiteral("country")))};
    // These four texts are sent even when blank, as empty strings, while blank address lines are
    // sent as null. Clearing the tagline therefore sends "", and clearing the suburb sends no
    // value.
    const PubProfileChanges changes{.tagline = text(QStringLiteral("tagline")),
                                    .blurb = m_blurb->toPlainText().trimmed(),
                                    .phone = text(QStringLiteral("phone")),
                                    .hours = text(QStringLiteral("hours")),
                                    .addr = address};
    co_await saveSetting(
        m_tasks.token(), m_saveLook,
        [&container = m_container, changes] { return container.read(pubServiceProvider).updateProfile(changes); },
        QStringLiteral("Storefront saved"), QStringLiteral("Error saving: "));
}

QCoro::Task<void> OnlineStorefrontScreen::updateLayout(std::optional<QString> layout)
{
    if (m_busy) {
        // The click has already changed the radio, so the stored choice is drawn again before the
        // request is dropped.
        showProfile();
        co_return;
    }
    co_await saveSetting(
        m_tasks.token(), m_saveLook,
        [&container = m_container, layout] { return container.read(pubServiceProvider).setLayout(layout); },
        QStringLiteral("Storefront layout updated"), QStringLiteral("Error updating layout: "),
        [this] { showProfile(); });
}

QCoro::Task<void> OnlineStorefrontScreen::updateListed(bool listed)
{
    if (m_busy) {
        showProfile();
        co_return;
    }
    // Taken before the question is asked, so the same token shows afterwards whether the screen
    // was closed while the dialog was open.
    const CancellationToken shown = m_tasks.token();
    // Only hiding asks for confirmation; listing the store again is saved straight away.
    if (!listed) {
        const std::optional<bool> yes = co_await showAlertDialog(
            this, QStringLiteral("Hide from local directories?"),
            QStringLiteral("Your store will be removed from any shared local directory it belongs to, and customers "
                           "browsing those pages will no longer find you.\n\nYour own store link and QR code keep "
                           "working exactly as they do now, and you can switch this back on at any time."),
            QStringLiteral("Cancel"), QStringLiteral("Hide my store"));
        if (shown.isCancelled())
            co_return;
        // The answer is optional, and comparing with true treats both "Cancel" and a dialog closed
        // without an answer as no.
        if (yes != true) {
            showProfile();   // the switch stays on
            co_return;
        }
    }
    co_await saveSetting(
        shown, m_saveLook,
        [&container = m_container, listed]() -> QCoro::Task<void> {
            // The audit event follows the change, so an exception from setListed() leaves no
            // record of a change that did not happen.
            co_await container.read(pubServiceProvider).setListed(listed);
            co_await container.read(auditServiceProvider)
                .logEvent(AuditAction::siteConfigured,
                          {{QStringLiteral("setting"), QStringLiteral("listed")},
                           {QStringLiteral("value"), listed},
                           {QStringLiteral("summary"), listed ? QStringLiteral("Store listed in local directories")
                                                              : QStringLiteral("Store hidden from local directories")}},
                          QStringLiteral("PUB"));
        },
        listed ? QStringLiteral("Store is now listed publicly") : QStringLiteral("Store is now hidden"),
        QStringLiteral("Error updating listing: "), [this] { showProfile(); });
}

QCoro::Task<void> OnlineStorefrontScreen::uploadMedia(Media media, ImageSource source)
{
    const CancellationToken shown = m_tasks.token();
    // Read once at the start, so the upload is filed under the site that was current at the tap
    // even if the current site changes during picking or cropping.
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    const MediaLook look = lookOf(media);
    // A reference to the tile's own flag, so a logo upload does not block the hero. It points into
    // the screen, which is why a cancelled run returns without writing to it.
    bool& busy = media == Media::logo ? m_logoBusy : m_heroBusy;
    if (busy)
        co_return;
    PubMediaService& service = m_container.read(pubMediaServiceProvider);
    try {
        const std::optional<QByteArray> picked = co_await service.pickImageBytes(source);
        if (shown.isCancelled() || !picked)
            co_return;
        const PreparedImage prepared = prepareForCrop(*picked);
        const std::optional<QByteArray> cropped = co_await showImageCropDialog(
            this, ImageCropRequest{.imageBytes = prepared.jpeg,
                                   .imageSize = prepared.size,
                                   .aspectRatio = look.aspectRatio,
                                   .title = look.label,
                                   .maxWidth = look.outputWidth,
                                   .message = look.instructions,
                                   .safeBandFraction = look.safeBand});
        // Leaving the picker or the crop dialog ends the run here with nothing to undo, since the
        // flag has not been set yet.
        if (shown.isCancelled() || !cropped)
            co_return;
        busy = true;
        // Redraws the tile with the flag just set, which switches it to the ring.
        showProfile();
        const QString key =
            co_await service.uploadJpeg(*cropped, media == Media::logo ? logoKeyBase(*siteId) : heroKeyBase(*siteId));
        if (shown.isCancelled())
            co_return;   // the key is stored only through the open screen
        PubService& pub = m_container.read(pubServiceProvider);
        QCoro::Task<void> storing = media == Media::logo ? pub.setLogoKey(key) : pub.setHeroKey(key);
        co_await std::move(storing);
        if (!shown.isCancelled())
            report(look.label + QStringLiteral(" updated"), false);
    } catch (const FormatException&) {
        if (!shown.isCancelled())
            report(QStringLiteral("That file isn't an image we can read"), false);
    } catch (...) {
        if (!shown.isCancelled())
            report(QStringLiteral("Couldn't upload ") + look.label, false);
    }
    if (shown.isCancelled())
        co_return;
    // Reached after success and after a handled failure alike, so the tile leaves the ring and
    // shows whichever key the profile now holds.
    busy = false;
    showProfile();
}

}  // namespace brelvo

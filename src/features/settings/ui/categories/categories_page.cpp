/*
 * Runs the list of product categories and the dialog that adds or edits one. The page redraws its
 * rows from the current site whenever that changes, and opens the dialog from a row or from the
 * add action. The dialog only collects the name, rate, swatch, tone and a delete request; once it
 * closes, the page reads them, works out one change and starts the matching site service write.
 * Cover photos are the exception: the dialog stores or removes them itself while open, so Cancel
 * does not undo them. Work that waits holds a token from its task scope, to tell whether its
 * widget still lives.
 */
#include "features/settings/ui/categories/categories_page.h"

#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/display_order_list.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/product_image.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/swatch_picker.h"
#include "common_widgets/tap_area.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/products/ui/widgets/image_source_hooks.h"
#include "features/settings/model/mutable_site.h"
#include "features/settings/services/categories_view.h"
#include "features/settings/services/pub_media_service.h"
#include "features/settings/services/site_service.h"
#include "features/settings/ui/settings_page_parts.h"
#include "features/settings/ui/site_list_rows.h"
#include "utils/error_handlers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace brelvo {

namespace {

// Outer side of the square cover tile in pixels. The picture inside is 2 smaller, 70, because the
// tile's layout keeps a 1 pixel margin on each side.
constexpr int kCoverSize = 72;

QLabel* categoryText(const QString& text, TextRole role, TextTone tone) { return settingsText(text, role, tone); }

// The widget in the middle of a holder that fills whatever it is put in.
QWidget* centred(QWidget* shown)
{
    // The holder has no parent yet; the layout it is added to gives it one, and with that an
    // owner.
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(shown, 0, Qt::AlignCenter);
    return holder;
}

// Starts hidden and empty. check() fills and shows it, and fieldError() treats hidden as "no
// error", so the two states must stay in step.
QLabel* errorLine(const char* name)
{
    QLabel* label = categoryText({}, TextRole::bodySmall, TextTone::danger);
    label->setObjectName(QLatin1String(name));
    label->hide();
    return label;
}

}  // namespace

QString trimRate(std::optional<double> rate)
{
    if (!rate)
        return {};
    // Three fixed decimals guarantee a point in the text, so the loop below stops there and cannot
    // eat zeros of the whole part: 10 becomes "10.000", then "10.", then "10". 12.3456 rounds to
    // "12.346" and keeps all its decimals.
    QString text = QString::number(*rate, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative rate such as -0.0001 prints as "-0.000" and is cut down to "-0", which is
    // shown as plain zero.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Without a category this is the form for a new one: no swatch chosen, soft tone, no cover. With
// one, it works on its own copy, and a category stored without a tone also starts as soft.
CategoryDialog::CategoryDialog(ProviderContainer& container, const std::optional<Category>& category,
                               std::optional<double> siteRate, QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_category(category),
      m_swatch(category ? category->swatch : std::nullopt),
      m_tone(category ? category->tone.value_or(SwatchTone::soft) : SwatchTone::soft),
      m_coverKey(category ? category->imgKey : std::nullopt),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CategoryDialog"); })
{
    setObjectName(QStringLiteral("category-dialog"));
    const SetupDialogFrame frame =
        buildSetupDialogFrame(this, category ? QStringLiteral("Edit category") : QStringLiteral("Add new category"), 560);
    // The swatch picker sizes itself by the window with its box padding on top: 12 a side leaves
    // it room at every width.
    frame.card->layout()->setContentsMargins(12, 24, 12, 16);

    setupNameAndRate(frame.content, siteRate);
    auto* pickerHolder = new QWidget;
    pickerHolder->setObjectName(QStringLiteral("category-swatches"));
    auto* pickerLayout = new QVBoxLayout(pickerHolder);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    // What the picker highlights can differ from m_swatch. A category with no stored swatch shows
    // its resolved one, but m_swatch stays empty until the user picks, so pendingSwatch() tells a
    // real choice from a default.
    std::optional<QString> selected = m_swatch;
    if (!selected && m_category)
        selected = m_category->resolvedSwatch().key;
    m_picker = new SwatchPicker(selected, m_tone, [this](const QString& key, SwatchTone tone) { pick(key, tone); });
    pickerLayout->addWidget(m_picker);
    frame.content->addWidget(pickerHolder);

    setupCover(frame.content);
    setupActions(frame.actions);
}

void CategoryDialog::setupNameAndRate(QVBoxLayout* content, std::optional<double> siteRate)
{
    m_name = new QLineEdit(m_category ? m_category->name : QString());
    m_name->setObjectName(QStringLiteral("category-name"));
    m_name->setPlaceholderText(QStringLiteral("Category name"));
    content->addWidget(m_name);
    m_nameError = errorLine("category-name-error");
    content->addWidget(m_nameError);

    content->addWidget(setupFieldLabel(QStringLiteral("Tax rate %")));
    m_rate = new QLineEdit(trimRate(m_category ? m_category->taxRate : std::nullopt));
    m_rate->setObjectName(QStringLiteral("category-tax-rate"));
    // The placeholder tells what a blank rate means here: a site rate of 15 gives "Site default
    // (15%)". Without a known site rate the number is left out.
    m_rate->setPlaceholderText(siteRate ? QStringLiteral("Site default (%1%)").arg(trimRate(siteRate))
                                        : QStringLiteral("Site default"));
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    content->addWidget(m_rate);
    m_rateError = errorLine("category-tax-rate-error");
    content->addWidget(m_rateError);
    QLabel* explain = categoryText(QStringLiteral("Leave blank to charge this site's standard rate."), TextRole::bodySmall,
                              TextTone::muted);
    // Caps the explanation at four lines of its own font, so it cannot claim more height in the
    // form.
    explain->setMaximumHeight(explain->fontMetrics().lineSpacing() * 4);
    content->addWidget(explain);
}

void CategoryDialog::setupCover(QVBoxLayout* content)
{
    // A cover is stored under the category's id, which a new category does not have yet. For a new
    // one the three cover widgets therefore stay null, and showCover() returns at once.
    if (m_category) {
        content->addWidget(categoryText(QStringLiteral("Cover photo"), TextRole::titleMedium, TextTone::ink));
        auto* coverRow = new QHBoxLayout;
        coverRow->setSpacing(12);
        m_cover = new TapArea([this] {
            // A tap during an upload or removal is ignored, as its result would compete with the
            // one under way.
            if (!m_busy)
                m_tasks.start(pickCoverImage());
        });
        m_cover->setObjectName(QStringLiteral("category-cover"));
        m_cover->setAccessibleName(QStringLiteral("Cover photo"));
        m_cover->setFixedSize(kCoverSize, kCoverSize);
        auto* coverFrame = new QFrame;
        coverFrame->setProperty("card", true);
        auto* coverFill = new QVBoxLayout(m_cover);
        coverFill->setContentsMargins(0, 0, 0, 0);
        coverFill->addWidget(coverFrame);
        m_coverShown = new QStackedLayout(coverFrame);
        m_coverShown->setContentsMargins(1, 1, 1, 1);
        coverRow->addWidget(m_cover);
        m_removeCover = new QPushButton(QStringLiteral("Remove"));
        m_removeCover->setObjectName(QStringLiteral("category-cover-remove"));
        m_removeCover->setProperty("variant", "text");
        m_removeCover->setMinimumHeight(48);
        connect(m_removeCover, &QPushButton::clicked, this, [this] { m_tasks.start(removeCoverImage()); });
        coverRow->addWidget(m_removeCover);
        coverRow->addStretch(1);
        content->addLayout(coverRow);
        // Must come after the Remove button is made, since showCover() also sets that button's
        // visibility and enabled state.
        showCover();
    }
}

void CategoryDialog::setupActions(QHBoxLayout* actions)
{
    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("category-cancel"), SetupButtonLook::text);
    auto* saveButton = setupDialogButton(QStringLiteral("Save"), QStringLiteral("category-save"), SetupButtonLook::filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &CategoryDialog::save);
    // Delete is offered only for an existing category, so a delete request always comes with a
    // category whose id the page can use.
    if (m_category) {
        QToolButton* remove =
            settingsIconButton(PosIcon::trash, TextTone::danger, QStringLiteral("Delete"), QStringLiteral("category-delete"));
        connect(remove, &QToolButton::clicked, this, [this] {
            m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
                QCoro::Task<std::optional<bool>> asking = showAlertDialog(
                    this, QStringLiteral("Are you sure?"), std::nullopt, QStringLiteral("Cancel"), QStringLiteral("Delete"));
                const std::optional<bool> answer = co_await std::move(asking);
                // No answer at all counts as a refusal, the same as Cancel; only an explicit true
                // goes on. The token is tested first because the dialog may have gone while the
                // question was open.
                if (!alive || answer != true)
                    co_return;
                // Nothing is deleted here. The dialog closes as rejected, and this flag is what
                // lets the page tell a delete from a plain cancel, so it has to be set before
                // reject().
                m_deleteAsked = true;
                reject();
            });
        });
        actions->insertWidget(0, remove);
    }
    actions->addWidget(cancel);
    actions->addWidget(saveButton);
}

void CategoryDialog::pick(const QString& swatch, SwatchTone tone)
{
    m_swatch = swatch;
    m_tone = tone;
    // Hands the choice back to the picker so that its highlight matches the stored members, also
    // when pick() is called from outside the picker.
    m_picker->select(m_swatch, m_tone);
}

void CategoryDialog::showCover()
{
    if (!m_coverShown)
        return;
    // Empties the stack before one new widget goes in. Removing the current widget makes another
    // current, or none, which ends the loop. Removal alone does not delete a widget, hence
    // deleteLater().
    while (QWidget* shown = m_coverShown->currentWidget()) {
        m_coverShown->removeWidget(shown);
        shown->deleteLater();
    }
    // Busy wins over the key, so the spinner replaces an existing cover during a change; the
    // camera icon shows only when idle with no cover.
    if (m_busy) {
        m_coverShown->addWidget(centred(new ProgressSpinner(24)));
    } else if (!m_coverKey) {
        m_coverShown->addWidget(centred(new IconView(posIcon(PosIcon::photoCamera, TextTone::muted), 32)));
    } else {
        auto* image = new ProductImage(m_container, ProductImageInputs{.imageKey = m_coverKey,
                                                                        .width = kCoverSize - 2,
                                                                        .height = kCoverSize - 2,
                                                                        .fit = ImageFit::cover,
                                                                        .fetchStored = true});
        image->setObjectName(QStringLiteral("category-cover-image"));
        m_coverShown->addWidget(image);
    }
    // With no cover there is nothing to remove, so the button disappears; during a change it stays
    // visible where a cover exists but cannot be pressed.
    m_removeCover->setVisible(m_coverKey.has_value());
    m_removeCover->setEnabled(!m_busy);
}

QString CategoryDialog::fieldError(const QString& field) const
{
    // Any field other than "name" reads the rate's error.
    const QLabel* label = field == QLatin1String("name") ? m_nameError : m_rateError;
    // isHidden() reflects the label's own hide and show calls, so the answer is right even when
    // the dialog itself is not on screen.
    return label->isHidden() ? QString() : label->text();
}

bool CategoryDialog::check()
{
    // Both labels are set on every check, so a corrected field loses its old message while the
    // other keeps or gains one.
    const CategoryFields fields = CategoryFields::of(m_name->text(), m_rate->text());
    m_nameError->setText(fields.nameProblem);
    m_nameError->setVisible(!fields.nameProblem.isEmpty());
    m_rateError->setText(fields.rateProblem);
    m_rateError->setVisible(!fields.rateProblem.isEmpty());
    return fields.ok();
}

void CategoryDialog::save()
{
    // With a problem in either field the dialog stays open with the messages showing. Accepting
    // writes nothing by itself; the page does that after the dialog closes.
    if (check())
        accept();
}

QCoro::Task<void> CategoryDialog::pickCoverImage()
{
    // Taken before the first wait, because afterwards the dialog may be gone and its members with
    // it.
    const CancellationToken alive = m_tasks.token();
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    // Without a stored category or a current site there is nowhere to put the photo.
    if (!m_category || !siteId)
        co_return;
    QCoro::Task<std::optional<ImageSource>> asking = pickImageSourceSheet(this);
    const std::optional<ImageSource> source = co_await std::move(asking);
    if (!source || !alive)
        co_return;
    const QString categoryId = m_category->id;
    bool failed = false;
    try {
        QCoro::Task<std::optional<QString>> uploading = m_container.read(pubMediaServiceProvider)
                                                            .pickAndUploadCategoryCover(
                                                                categoryId,
                                                                [this, alive] {
                                                                    // The spinner starts when the service calls back,
                                                                    // not at the tap, so leaving the source sheet
                                                                    // without a choice never shows it.
                                                                    if (alive) {
                                                                        m_busy = true;
                                                                        showCover();
                                                                    }
                                                                },
                                                                *siteId, *source);
        const std::optional<QString> key = co_await std::move(uploading);
        // No key means that no photo was uploaded: the stored cover stays and no failure is
        // reported.
        if (key) {
            QCoro::Task<void> storing = m_container.read(siteServiceProvider).setCategoryImage(categoryId, key);
            co_await std::move(storing);
            // The shown key changes only after the site service has finished storing it, so a
            // failed store leaves the previous cover in view.
            if (alive)
                m_coverKey = key;
        }
    } catch (...) {
        // C++ does not allow co_await inside a catch block, so the failure is carried out in a
        // flag and the notice is shown below.
        failed = true;
    }
    if (!alive)
        co_return;
    // Reached after success, failure and an upload without a key alike, so the tile never stays
    // stuck on the spinner.
    m_busy = false;
    showCover();
    if (failed) {
        // Nothing follows the notice, so it may end with the dialog.
        QCoro::Task<std::optional<bool>> telling = showAlertDialogOrItsEnd(
            this, QString(), QStringLiteral("Couldn't upload photo"), std::nullopt, QStringLiteral("OK"));
        co_await std::move(telling);
    }
}

QCoro::Task<void> CategoryDialog::removeCoverImage()
{
    const CancellationToken alive = m_tasks.token();
    if (!m_category || !m_coverKey)
        co_return;
    // Set before the first wait, so the spinner shows at once and both the tile and the Remove
    // button are blocked until the write ends.
    m_busy = true;
    showCover();
    bool removed = false;
    try {
        QCoro::Task<void> storing = m_container.read(siteServiceProvider).setCategoryImage(m_category->id, std::nullopt);
        co_await std::move(storing);
        removed = true;
    } catch (...) {
        // Not reported: the cover stays as stored.
    }
    if (!alive)
        co_return;
    // The key is dropped only after the write went through; otherwise the redraw below brings the
    // old cover back.
    if (removed)
        m_coverKey.reset();
    m_busy = false;
    showCover();
}

CategoriesPage::CategoriesPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CategoriesPage"); })
{
    setObjectName(QStringLiteral("CategoriesPage"));
    QVBoxLayout* stack = buildSettingsListPage(this, leading ? leading(this) : nullptr, QStringLiteral("Product Categories"),
                                               QStringLiteral("categories"));
    stack->setSpacing(8);
    // The shared row helper gets the site's list, the id of an entry and the service call that
    // saves a new order as member pointers. Its last argument opens the dialog, with no category
    // when a new one is wanted.
    m_list = addSiteListRows<Category>(stack, this, m_container, m_tasks, QStringLiteral("categories"),
                                       &SiteService::updateCategorySort, &Site::categories, &Category::id,
                                       [this](const std::optional<Category>& category) { editCategory(category); });
    // The value passed in is ignored: a redraw is only asked for here, and redraw() reads the site
    // itself when it runs.
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { m_redrawSoon.ask(); });
}

CategoriesPage::~CategoriesPage() = default;

QStringList CategoriesPage::shownIds() const
{
    return m_shown;
}

void CategoriesPage::redraw()
{
    const QList<CategoryRowLook> looks = categoryRowsOf(loadedSite(m_container.read(currentSiteProvider)));
    QList<DisplayOrderRow> rows;
    // Rebuilt together with the rows, in the same order, so that shownIds() matches the list from
    // top to bottom.
    m_shown.clear();
    for (const CategoryRowLook& look : looks) {
        rows.append(DisplayOrderRow{
            .id = look.id, .title = look.name, .tappable = true, .chip = std::pair{look.swatch, look.tone}});
        m_shown.append(look.id);
    }
    m_list->setRows(rows);
}

void CategoriesPage::editCategory(const std::optional<Category>& category)
{
    m_tasks.start(categoryDialog(category));
}

// Takes the category by value, since the coroutine goes on after editCategory() has returned and a
// reference to the caller's object could dangle.
QCoro::Task<void> CategoriesPage::categoryDialog(std::optional<Category> category)
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    // Used only for the placeholder of the rate field; with no site loaded the dialog just says
    // "Site default".
    const std::optional<double> siteRate = site ? std::optional<double>(site->settings.country->taxRate) : std::nullopt;
    // Deleted only once what was typed is read.
    QPointer<CategoryDialog> dialog = new CategoryDialog(m_container, category, siteRate, window());
    const int answer = co_await awaitDialog(dialog, alive);
    // The dialog is a child of the window, so it can be destroyed with it during the wait; the
    // QPointer is then null and there is nothing left to read.
    if (!dialog)
        co_return;
    const QString name = dialog->nameField()->text();
    const QString rateText = dialog->rateField()->text();
    const std::optional<QString> swatch = dialog->pendingSwatch();
    const SwatchTone tone = dialog->tone();
    const bool deleteAsked = dialog->deleteAsked();
    // Comes after the fields are copied and before the token test, so the dialog is cleaned up
    // even when the page has ended and the change is dropped.
    dialog->deleteLater();
    if (!alive)
        co_return;
    SiteService& sites = m_container.read(siteServiceProvider);
    // Read again rather than reusing the site from before the dialog, as the categories may have
    // changed while it was open.
    const std::optional<Site> current = sites.currentSite();
    const CategoryChange change = CategoryChange::of(category, answer == QDialog::Accepted, deleteAsked, name, rateText,
                                                     current ? current->categories : QList<Category>());
    switch (change.kind) {
    case CategoryChange::Kind::none: break;
    case CategoryChange::Kind::remove: m_tasks.start(sites.removeCategory(category->id)); break;
    case CategoryChange::Kind::update:
        // The swatch is passed on as it is, so it stays empty when the category had none stored
        // and the user picked none.
        m_tasks.start(sites.updateCategory(category->id, change.name, swatch, change.rate, tone));
        break;
    case CategoryChange::Kind::add:
        // A new category needs a swatch key, so one saved without a pick gets "stone".
        m_tasks.start(sites.addCategory(change.name, swatch.value_or(QStringLiteral("stone")), tone, change.rate));
        break;
    case CategoryChange::Kind::nameTaken: {
        // Nothing is written for a name in use. The form has closed by now, so the notice opens
        // over the page.
        QCoro::Task<std::optional<bool>> telling =
            showAlertDialog(this, QString(), QStringLiteral("Category already exists: ") + change.name, std::nullopt,
                            QStringLiteral("OK"));
        co_await std::move(telling);
        break;
    }
    }
}

}  // namespace brelvo

/*
 * Shows one supplier as a form with its certificates and, for one already on file, its records.
 * The first supplier list to arrive fills the form once; after that the texts live in the boxes,
 * the certificates and the checked day in members, and edits wait there for Save. Saving reads the
 * suppliers again and merges the page into the copy stored by then. The certificate dialog hands
 * back a document that joins the page's list. Work that waits runs as tasks of the screen or
 * dialog and tests a token before it touches them again.
 */
#include "features/inventory/ui/suppliers/supplier_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/tap_area.h"
#include "common_widgets/window_overlay.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"
#include "features/food_safety/model/day_key.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "features/food_safety/services/supplier_checks.h"
#include "features/food_safety/ui/attachment_view_hooks.h"
#include "features/inventory/data/suppliers_repository.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/services/suppliers/supplier_documents_service.h"
#include "features/inventory/services/suppliers/supplier_providers.h"
#include "features/inventory/services/suppliers/supplier_records_view.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/error_handlers.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"
#include "utils/url_opener_provider.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace brelvo {

namespace {

// The national register of food businesses, searched by name or number.
const QUrl kRegisterSearch(QStringLiteral("https://www.mpi.govt.nz/food-business/food-safety-rules-and-regulations/"
                                          "find-a-registered-food-business/"));

// One box of the form. `key` becomes the object name by which field() and longField() find the box
// again, so it has to be unique on the screen. More than one line makes a QPlainTextEdit instead
// of a QLineEdit, and `hints` then goes unused.
struct FormBox {
    QString label;
    QString key;
    QString help;
    int lines = 1;
    Qt::InputMethodHints hints = Qt::ImhNone;
};

// In `Supplier` order: name, contact, phone, email, website, account, notes, address, registration.
const QList<FormBox>& formBoxes()
{
    // The positions matter: fill() writes its values by index, fromForm() reads by index, and
    // buildBody() places 0 to 7 in the main column and 8 in the registration block. A box added or
    // moved here has to be matched in all three.
    static const QList<FormBox> boxes{
        {QStringLiteral("Name"), QStringLiteral("supplier-name"), {}},
        {QStringLiteral("Contact person"), QStringLiteral("supplier-contact"), {}},
        {QStringLiteral("Phone"), QStringLiteral("supplier-phone"), {}, 1, Qt::ImhDialableCharactersOnly},
        {QStringLiteral("Email"), QStringLiteral("supplier-email"), {}, 1, Qt::ImhEmailCharactersOnly},
        {QStringLiteral("Website or ordering portal"), QStringLiteral("supplier-website"), {}, 1, Qt::ImhUrlCharactersOnly},
        {QStringLiteral("Your account number with them"), QStringLiteral("supplier-account"),
         QStringLiteral("What they ask for when you phone an order in.")},
        {QStringLiteral("Notes"), QStringLiteral("supplier-notes"), {}, 3},
        {QStringLiteral("Address"), QStringLiteral("supplier-address"), {}, 2},
        {QStringLiteral("MPI registration number"), QStringLiteral("supplier-registration-number"),
         QStringLiteral("Their Food Act or Animal Products Act registration, if they have one.")},
    };
    return boxes;
}

// Keeps an optional field free of empty strings: a box left blank or holding only spaces is saved
// as none, and other text loses the spaces around it.
std::optional<QString> blankIsNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QPushButton* textButton(const QString& text, const QString& key, std::optional<PosIcon> icon = std::nullopt)
{
    auto* button = icon ? new QPushButton(posIcon(*icon, TextTone::accent), text) : new QPushButton(text);
    button->setObjectName(key);
    button->setProperty("variant", "text");
    button->setMinimumHeight(48);
    // Inside a QDialog a push button is an auto-default one unless told otherwise, and Enter could
    // then press it.
    button->setAutoDefault(false);
    return button;
}

// Media without a `kind`, or with a kind that is no string, gives an empty text here and is
// treated as a picture.
bool isAttachment(const SupplierDocument& document)
{
    return document.media.value(QStringLiteral("kind")).toString() == QLatin1String("attachment");
}

// Tells whether the file has been stored. An entry with an empty key counts the same as one
// without the key, so certificateLine() calls both "Uploading" and mergedSupplierSave() lets a
// stored key win over both.
bool hasKey(const QJsonObject& media)
{
    const QJsonValue key = media.value(QStringLiteral("s3Key"));
    return key.isString() && !key.toString().isEmpty();
}

}  // namespace

// Turns "2025-03-07" into "7 Mar 2025". No day, or one that does not parse, gives an empty text.
QString supplierDayText(const std::optional<QString>& dayKey)
{
    if (!dayKey)
        return {};
    const QDate day = QDate::fromString(*dayKey, Qt::ISODate);
    return day.isValid() ? day.toString(QStringLiteral("d MMM yyyy")) : QString();
}

QList<SupplierDocument> sortedCertificates(QList<SupplierDocument> documents)
{
    // Latest expiry first. ISO days compare as text in date order, and a document without expiry
    // stands in as "9999", which sorts above a day such as "2031-05-01". The stable sort keeps
    // documents with the same expiry in the order they were added. The list came by value, so the
    // page's own order is untouched.
    std::stable_sort(documents.begin(), documents.end(), [](const SupplierDocument& a, const SupplierDocument& b) {
        return a.exp.value_or(QStringLiteral("9999")) > b.exp.value_or(QStringLiteral("9999"));
    });
    return documents;
}

QString certificateLine(const SupplierDocument& document, const QDate& today, bool* expired)
{
    QStringList parts;
    bool past = false;
    if (!document.exp) {
        parts.append(QStringLiteral("No expiry"));
    } else {
        // The expiry day itself still counts as valid. With an expiry of 2025-03-07 the line reads
        // "Expires 7 Mar 2025" on that day and "Expired 7 Mar 2025" from the 8th. Text that is no
        // date is shown as it stands and is not treated as past.
        const QDate day = QDate::fromString(*document.exp, Qt::ISODate);
        past = day.isValid() && today > day;
        const QString shown = day.isValid() ? day.toString(QStringLiteral("d MMM yyyy")) : *document.exp;
        parts.append((past ? QStringLiteral("Expired ") : QStringLiteral("Expires ")) + shown);
    }
    if (!hasKey(document.media))
        parts.append(QStringLiteral("Uploading"));
    // The caller may pass null when it needs only the text.
    if (expired)
        *expired = past;
    return parts.join(QStringLiteral(" · "));
}

Supplier mergedSupplierSave(const Supplier& stored, const std::optional<Supplier>& filled, const Supplier& page)
{
    // Three copies meet here: `stored` is the record as it is now, `filled` the one the form was
    // filled from, and `page` what the user has made of it. Say the form was filled with
    // certificates A and B, the user removed B and added C, and D was stored meanwhile: the result
    // holds A, C and D.
    QHash<QString, SupplierDocument> storedById;
    for (const SupplierDocument& document : stored.documents)
        storedById.insert(document.id, document);
    QList<SupplierDocument> documents;
    // Holds the ids on the page, so that the last loop does not add those documents a second time.
    QSet<QString> known;
    for (const SupplierDocument& document : page.documents) {
        known.insert(document.id);
        const auto held = storedById.constFind(document.id);
        // An upload meanwhile wrote the stored key: the page's copy would lose it.
        if (held != storedById.constEnd() && hasKey(held->media) && !hasKey(document.media))
            documents.append(document.copyWith(held->media));
        else
            documents.append(document);
    }
    // A stored document that the page lacks was either removed by the user or added elsewhere
    // since. If it was there when the form was filled, the user removed it and it stays out; if
    // not, it is new and is kept. Without a `filled` copy nothing can count as removed.
    QSet<QString> atFill;
    if (filled)
        for (const SupplierDocument& document : filled->documents)
            atFill.insert(document.id);
    for (const SupplierDocument& document : stored.documents)
        if (!known.contains(document.id) && !atFill.contains(document.id))
            documents.append(document);
    // The page decides the fields named here, and the rest, such as the archived flag, is left to
    // the stored copy. The optional ones are passed as functions, so that a box the user has
    // emptied can hand over none.
    return stored.copyWith({.name = page.name,
                            .contactName = [&] { return page.contactName; },
                            .phone = [&] { return page.phone; },
                            .email = [&] { return page.email; },
                            .website = [&] { return page.website; },
                            .accountNumber = [&] { return page.accountNumber; },
                            .notes = [&] { return page.notes; },
                            .address = [&] { return page.address; },
                            .registrationNumber = [&] { return page.registrationNumber; },
                            .registrationCheckedOn = [&] { return page.registrationCheckedOn; },
                            .documents = documents});
}

// ---------------------------------------------------------------------------------------------

SupplierScreen::SupplierScreen(ProviderContainer& container, QString id, bool foodSafety,
                               std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container), m_id(std::move(id)), m_foodSafety(foodSafety),
      m_provisionalId(idGen8()),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "SupplierScreen"); })
{
    setObjectName(screens::supplierScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Nothing is loaded yet, so title() gives "New supplier" or plain "Supplier" here. fill() sets
    // the text again once the name is known, which is why the label is kept.
    auto* bar = new AppBarFrame(leading ? leading(this) : nullptr, title(), this);
    m_title = bar->titleLabel();
    outer->addWidget(bar);
    auto* hostWidget = new QWidget;
    m_host = new QVBoxLayout(hostWidget);
    m_host->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(hostWidget, 1);

    m_saveBar = new QWidget;
    m_saveBar->setObjectName(QStringLiteral("supplier-save-bar"));
    auto* saveLine = new QHBoxLayout(m_saveBar);
    saveLine->setContentsMargins(16, 8, 16, 12);
    saveLine->addStretch(1);
    m_saveButton = new PrimaryButton(QStringLiteral("Save"), [this] { save(); }, false, nullptr,
                                     m_container.read(clockProvider));
    m_saveButton->setObjectName(QStringLiteral("supplier-save"));
    saveLine->addWidget(m_saveButton);
    // Hidden until fill() has a form to save; for a supplier that is not found it stays hidden.
    m_saveBar->hide();
    outer->addWidget(m_saveBar);

    // The list may be there already and fill the form during this very call, so the host layout
    // and the save bar that fill() uses are built above, and the spinner is made only afterwards
    // if the form is still unfilled. Later lists are ignored, because filling again would
    // overwrite what the user has typed. A new supplier waits for the list too and is then filled
    // with none.
    m_consumer.watch(suppliersListFutureProvider, [this](const AsyncValue<QList<Supplier>>& list) {
        if (const QList<Supplier>* suppliers = list.valueOrNull(); suppliers && !m_filled) {
            std::optional<Supplier> found;
            if (!isNew())
                for (const Supplier& supplier : *suppliers)
                    if (supplier.id == m_id)
                        found = supplier;
            fill(found);
        }
    });
    if (!m_filled) {
        m_loading = new ProgressSpinner(36, m_container.read(clockProvider));
        m_loading->setObjectName(QStringLiteral("supplier-loading"));
        m_host->addWidget(m_loading, 0, Qt::AlignCenter);
    }
}

QString SupplierScreen::title() const
{
    if (isNew())
        return QStringLiteral("New supplier");
    return m_loaded ? m_loaded->name : QStringLiteral("Supplier");
}

QString SupplierScreen::supplierId() const
{
    // For a new supplier this is the id made once in the constructor. Certificates taken before
    // the first save are filed under it, and runSave() creates the record with the same id, so the
    // two belong together.
    return m_loaded ? m_loaded->id : m_provisionalId;
}

QLineEdit* SupplierScreen::field(const QString& key) const
{
    // Gives null when the key belongs to a box of several lines, or before the body has been
    // built. Callers therefore try this one first and then longField().
    return findChild<QLineEdit*>(key);
}

QPlainTextEdit* SupplierScreen::longField(const QString& key) const
{
    return findChild<QPlainTextEdit*>(key);
}

void SupplierScreen::fill(const std::optional<Supplier>& supplier)
{
    // Set before anything else, since it is what stops a later list from filling the form again.
    m_filled = true;
    m_loaded = supplier;
    if (m_title)
        m_title->setText(title());
    if (m_loading)
        discardWidget(m_loading);
    m_loading = nullptr;
    // An id that is not in the list ends here with a message. `m_body` stays null, and save()
    // relies on that to do nothing.
    if (!isNew() && !supplier) {
        QLabel* missing = stockScreenText(QStringLiteral("Supplier not found"), TextRole::bodyLarge, TextTone::muted,
                                          QStringLiteral("supplier-not-found"));
        missing->setAlignment(Qt::AlignCenter);
        m_host->addWidget(missing, 1);
        m_saveBar->hide();
        return;
    }
    // Taken over before the body is built, as the redraw at the end shows the checked day and the
    // certificates from these members. For a new supplier both keep their starting values.
    if (supplier) {
        m_checkedOn = supplier->registrationCheckedOn;
        m_documents = supplier->documents;
    }
    // The boxes must exist before the values below can be written, since they are looked up by
    // name among the screen's children.
    buildBody();
    if (supplier) {
        // In the order of formBoxes(), because the loop pairs the two lists by index. Notes stand
        // at 6 and address at 7 here, although the form shows the address first.
        const QList<std::optional<QString>> values{supplier->name,     supplier->contactName,   supplier->phone,
                                                   supplier->email,    supplier->website,       supplier->accountNumber,
                                                   supplier->notes,    supplier->address,       supplier->registrationNumber};
        for (int i = 0; i < values.size(); ++i) {
            const QString value = values[i].value_or(QString());
            const QString key = formBoxes()[i].key;
            if (QLineEdit* line = field(key))
                line->setText(value);
            else if (QPlainTextEdit* text = longField(key))
                text->setPlainText(value);
        }
    }
    m_saveBar->show();
    redraw();
}

void SupplierScreen::buildBody()
{
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Builds one entry of formBoxes(): label, box, then the help text if there is any. The target
    // column is a parameter because the registration number goes into a block of its own.
    const auto place = [&](int index, QVBoxLayout* into) {
        const FormBox& entry = formBoxes()[index];
        auto* box = new QWidget;
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(4);
        boxColumn->addWidget(stockScreenText(entry.label, TextRole::labelLarge, TextTone::muted));
        if (entry.lines > 1) {
            auto* text = new QPlainTextEdit;
            text->setObjectName(entry.key);
            // Room for the lines plus a margin: the three lines of the notes give 24 * 3 + 24 = 96
            // pixels, the two of the address 72.
            text->setFixedHeight(24 * entry.lines + 24);
            // Tab goes on to the next box, as in the single-line fields, instead of typing a tab
            // into the text.
            text->setTabChangesFocus(true);
            m_texts.append(text);
            boxColumn->addWidget(text);
        } else {
            auto* line = new QLineEdit;
            line->setObjectName(entry.key);
            line->setMinimumHeight(48);
            line->setInputMethodHints(entry.hints);
            m_lines.append(line);
            boxColumn->addWidget(line);
        }
        // Only the name is required, so only it gets an error line, which save() shows or hides.
        if (index == 0) {
            m_nameError = stockScreenText(QStringLiteral("Give them a name"), TextRole::bodySmall, TextTone::danger,
                                          QStringLiteral("supplier-name-error"));
            m_nameError->hide();
            boxColumn->addWidget(m_nameError);
        }
        if (!entry.help.isEmpty())
            boxColumn->addWidget(noteLabel(entry.help));
        into->addWidget(box);
    };
    // The form, in the order shown: the address before the notes.
    for (int index : {0, 1, 2, 3, 4, 5, 7, 6})
        place(index, column);

    auto* registration = new QWidget;
    registration->setObjectName(QStringLiteral("supplier-registration"));
    auto* registrationColumn = new QVBoxLayout(registration);
    registrationColumn->setContentsMargins(0, 0, 0, 0);
    registrationColumn->setSpacing(4);
    place(8, registrationColumn);
    m_checkedOnLine =
        stockScreenText(QString(), TextRole::bodySmall, TextTone::muted, QStringLiteral("supplier-checked-on"));
    registrationColumn->addWidget(m_checkedOnLine);
    auto* registrationActions = new QHBoxLayout;
    registrationActions->setSpacing(4);
    QPushButton* today = textButton(QStringLiteral("I checked it today"), QStringLiteral("supplier-checked-today"));
    connect(today, &QPushButton::clicked, this, [this] { checkedToday(); });
    registrationActions->addWidget(today);
    QPushButton* open = textButton(QStringLiteral("Open MPI's register"), QStringLiteral("supplier-open-register"));
    connect(open, &QPushButton::clicked, this, [this] {
        m_tasks.start(m_container.read(urlOpenerProvider).openExternal(kRegisterSearch));
    });
    registrationActions->addWidget(open);
    registrationActions->addStretch(1);
    registrationColumn->addLayout(registrationActions);
    column->addWidget(registration);

    auto* certificates = new QWidget;
    certificates->setObjectName(QStringLiteral("supplier-certificates"));
    m_certificates = new QVBoxLayout(certificates);
    m_certificates->setContentsMargins(0, 0, 0, 0);
    m_certificates->setSpacing(4);
    m_certificates->addWidget(stockScreenText(QStringLiteral("Certificates"), TextRole::titleMedium, TextTone::ink));
    m_noCertificates = noteLabel(QStringLiteral("Their food safety certificate, registration or supplier assurance: take "
                                                "a photo of it, or add the file they emailed you."));
    m_certificates->addWidget(m_noCertificates);
    auto* certificateRows = new QVBoxLayout;
    certificateRows->setSpacing(4);
    // Holds the certificate rows by document id; buildCertificates() hands it the full list each
    // time something changes.
    m_certificateRows = std::make_unique<KeyedLooks<QWidget, CertificateLook>>(certificateRows);
    m_certificates->addLayout(certificateRows);
    QPushButton* add = textButton(QStringLiteral("Add a certificate"), QStringLiteral("supplier-certificate-add"), PosIcon::add);
    connect(add, &QPushButton::clicked, this, [this] { addCertificate(); });
    m_certificates->addWidget(add, 0, Qt::AlignLeft);
    column->addWidget(certificates);

    // A new supplier has no deliveries or checks yet and cannot be archived, so these parts are
    // left out. buildRecords() then finds no list in `m_checks` and does nothing.
    if (!isNew()) {
        auto* records = new QWidget;
        auto* recordsColumn = new QVBoxLayout(records);
        recordsColumn->setContentsMargins(0, 0, 0, 0);
        recordsColumn->setSpacing(12);
        m_checks = recordBlock(recordsColumn, QStringLiteral("supplier-checks"), QStringLiteral("Receiving checks"),
                               [this](const QString& entryId) {
                                   m_container.read(appRouterProvider)
                                       .pushNamed(routeName(AppRoute::foodSafetyFormEntryDetail),
                                                  {{QStringLiteral("entryId"), entryId}});
                               });
        // These lines lead nowhere: the tap handler is empty, and buildRecords() shows them as not
        // tappable.
        m_supplies = recordBlock(recordsColumn, QStringLiteral("supplier-supplies"), QStringLiteral("What they supply"),
                                 [](const QString&) {});
        m_deliveries =
            recordBlock(recordsColumn, QStringLiteral("supplier-deliveries"), QStringLiteral("Deliveries here"),
                        [this](const QString& id) {
                            m_container.read(appRouterProvider)
                                .pushNamed(routeName(AppRoute::inventoryReceiveSession), {{QStringLiteral("id"), id}});
                        });
        column->addWidget(records);
        const bool archived = m_loaded && m_loaded->archived;
        QPushButton* archive = textButton(archived ? QStringLiteral("Buying from them again")
                                                   : QStringLiteral("No longer buying from them"),
                                          QStringLiteral("supplier-archive"));
        // The flag is read again at the click and turned round, so the button asks for the
        // opposite of what the loaded supplier has.
        connect(archive, &QPushButton::clicked, this, [this] { setArchived(!(m_loaded && m_loaded->archived)); });
        column->addWidget(archive, 0, Qt::AlignLeft);
        // Any of the three sources can arrive or change on its own, and each one redraws all the
        // blocks. The watches come after the three blocks are made, because buildRecords() fills
        // them together.
        m_consumer.watch(supplierRecordsProvider, [this](const auto&) { buildRecords(); });
        m_consumer.watch(recentPurchasesFutureProvider, [this](const auto&) { buildRecords(); });
        m_consumer.watch(stockItemsListFutureProvider, [this](const auto&) { buildRecords(); });
    }
    column->addStretch(1);
    // Only now does the body join the screen. Until then field() and longField() cannot find its
    // boxes, as findChild() searches the screen's own children.
    auto* scroll = clearScrollArea(QStringLiteral("supplier-scroll"), Qt::Vertical);
    scroll->setWidget(new ResponsiveCenter(m_body, 640, QMargins(16, 16, 16, 16)));
    m_host->addWidget(scroll, 1);
}

void SupplierScreen::redraw()
{
    // Brings the checked-on line, the Save button and the certificates in line with the members.
    // The texts in the boxes are not touched, so it can run in the middle of typing.
    if (m_checkedOnLine)
        m_checkedOnLine->setText(m_checkedOn ? QStringLiteral("Checked on MPI's register ") + supplierDayText(m_checkedOn)
                                                   + QStringLiteral(".")
                                             : QStringLiteral("Not checked on MPI's register yet."));
    m_saveButton->setLoading(m_saving);
    buildCertificates();
}

void SupplierScreen::buildCertificates()
{
    // Without a body there are no rows to fill. Documents added before that wait in `m_documents`
    // and are shown once fill() has built the form.
    if (!m_certificates)
        return;
    m_noCertificates->setVisible(m_documents.isEmpty());
    // Read on each rebuild, so whether a certificate has expired follows the clock at that moment,
    // not at the time the screen was opened.
    const QDate today = m_container.read(clockProvider).now().date();
    QList<CertificateLook> looks;
    // Sorts a copy for display; `m_documents` keeps the order in which the documents were added,
    // and that order is what gets saved.
    for (const SupplierDocument& document : sortedCertificates(m_documents)) {
        CertificateLook look{.document = document};
        look.line = certificateLine(document, today, &look.expired);
        looks.append(std::move(look));
    }
    m_certificateRows->set(looks, [](const CertificateLook& look) { return look.document.id; },
                           [this](const CertificateLook& look) { return certificateRow(look); });
}

QWidget* SupplierScreen::certificateRow(const CertificateLook& look)
{
    const SupplierDocument& document = look.document;
    // The document is captured by value, since `look` is only a reference and the row can be
    // tapped long after this call has ended.
    auto* row = new TapArea([this, document] { view(document); });
    row->setObjectName(QStringLiteral("supplier-certificate-") + document.id);
    row->setMinimumHeight(48);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(12);
    auto* icon = new IconView(posIcon(isAttachment(document) ? PosIcon::description : PosIcon::image, TextTone::muted), 24);
    icon->setProperty("decorative", true);
    line->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(stockScreenText(document.name, TextRole::bodyMedium, TextTone::ink));
    texts->addWidget(stockScreenText(look.line, TextRole::bodySmall, look.expired ? TextTone::danger : TextTone::muted,
                                     QStringLiteral("supplier-certificate-line-") + document.id));
    line->addLayout(texts, 1);
    QToolButton* remove =
        iconButton(PosIcon::close, QStringLiteral("Remove"), QStringLiteral("supplier-certificate-remove-") + document.id);
    // Takes the document off the page by its id. The stored record changes only with Save, so
    // leaving without saving keeps the certificate.
    connect(remove, &QToolButton::clicked, this, [this, id = document.id] { removeDocument(id); });
    line->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}

SupplierScreen::RecordBlock SupplierScreen::recordBlock(QVBoxLayout* into, const QString& key, const QString& heading,
                                                        std::function<void(const QString&)> onTap)
{
    auto* box = new QWidget;
    box->setObjectName(key);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(stockScreenText(heading, TextRole::titleMedium, TextTone::ink));
    // The block starts with the spinner alone. The pieces belong to the box's layout, and the
    // returned RecordBlock only points at them, so that show() can switch between spinner, note
    // and rows later.
    RecordBlock block{.note = noteLabel(QString()),
                      .spinner = new ProgressSpinner(18, m_container.read(clockProvider)),
                      .list = new StockRowList(std::move(onTap))};
    column->addWidget(block.spinner, 0, Qt::AlignLeft);
    column->addWidget(block.note);
    block.list->setObjectName(key + QStringLiteral("-list"));
    block.list->setFitsRows(true);
    column->addWidget(block.list);
    // Loading until the first read says otherwise.
    block.note->hide();
    block.list->hide();
    into->addWidget(box);
    return block;
}

void SupplierScreen::RecordBlock::show(const SupplierRecordBlock& block, bool tappable) const
{
    // Spinner, note and list are switched separately, so a block can show a note together with its
    // rows. A missing note is hidden and its text emptied.
    spinner->setVisible(block.loading);
    note->setVisible(block.note.has_value());
    note->setText(block.note.value_or(QString()));
    QList<StockRowLook> rows;
    for (const SupplierRecordLine& line : block.lines) {
        StockRowLook look{.key = line.key, .title = line.title, .subtitle = line.subtitle, .tappable = tappable};
        if (!line.figure.isEmpty())
            look.figures = {RowText{line.figure}};
        rows.append(std::move(look));
    }
    // Asked before the rows are moved into the list, as the moved-from list no longer tells
    // whether there were any.
    list->setVisible(!rows.isEmpty());
    list->setRows(std::move(rows));
}

void SupplierScreen::buildRecords()
{
    // Needs both the blocks and a stored supplier to look up.
    if (!m_checks.list || !m_loaded)
        return;
    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    // Sources that have not arrived are passed on as valueOrNull() gives them, and
    // supplierRecordsOf() decides what each block says. The supplier is the one loaded, so a name
    // being typed does not change the records shown.
    const SupplierRecordsView view =
        supplierRecordsOf({.supplier = *m_loaded,
                           .checks = m_container.read(supplierRecordsProvider).valueOrNull(),
                           .purchases = m_container.read(recentPurchasesFutureProvider).valueOrNull(),
                           .items = m_container.read(stockItemsListFutureProvider).valueOrNull(),
                           .zone = m_container.read(clockProvider).timeZone(),
                           .money = [&money](double amount) { return money.format(amount); }});
    m_checks.show(view.checks, true);
    m_supplies.show(view.supplies, false);
    m_deliveries.show(view.deliveries, true);
}

void SupplierScreen::addDocument(const SupplierDocument& document)
{
    // The document joins the page only; runSave() writes it to the record along with the other
    // edits.
    m_documents.append(document);
    buildCertificates();
}

void SupplierScreen::removeDocument(const QString& id)
{
    m_documents.removeIf([&id](const SupplierDocument& document) { return document.id == id; });
    buildCertificates();
}

void SupplierScreen::checkedToday()
{
    // Replaces an earlier day with today's on the page; like the other edits it is stored with
    // Save. The key is the form that supplierDayText() reads back.
    m_checkedOn = dayKey(m_container.read(clockProvider).now());
    redraw();
}

Supplier SupplierScreen::fromForm(const Supplier& base) const
{
    // Reads a box by its place in formBoxes(), whichever of the two kinds it is. Blank text
    // becomes none.
    const auto value = [this](int index) -> std::optional<QString> {
        const QString key = formBoxes()[index].key;
        if (QLineEdit* line = field(key))
            return blankIsNone(line->text());
        if (QPlainTextEdit* text = longField(key))
            return blankIsNone(text->toPlainText());
        return std::nullopt;
    };
    // Starting from `base` carries over the id and whatever the form does not show. The name is
    // set on its own because it is not optional; save() has already turned away a blank one.
    Supplier page = base;
    page.name = field(QStringLiteral("supplier-name"))->text().trimmed();
    page.contactName = value(1);
    page.phone = value(2);
    page.email = value(3);
    page.website = value(4);
    page.accountNumber = value(5);
    page.notes = value(6);
    page.address = value(7);
    page.registrationNumber = value(8);
    page.registrationCheckedOn = m_checkedOn;
    page.documents = m_documents;
    return page;
}

void SupplierScreen::save()
{
    // A second press while a save runs does nothing, nor does one before the form is filled or
    // when the supplier was not found.
    if (m_saving || !m_filled || !m_body)
        return;
    const QString name = field(QStringLiteral("supplier-name"))->text().trimmed();
    // Set on every press, so the message also goes away once a name has been given.
    m_nameError->setVisible(name.isEmpty());
    if (name.isEmpty())
        return;
    m_tasks.start(runSave());
}

QCoro::Task<void> SupplierScreen::runSave()
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const QString id = supplierId();
    // The page is read before the first wait, so this save covers the form as it stood at the
    // press. A new supplier starts from an empty record with the provisional id.
    const Supplier page = fromForm(m_loaded.value_or(Supplier::create(QString(), id)));
    SuppliersRepository& suppliers = container.read(suppliersRepositoryProvider);
    // Set before the first wait: this is what save() tests to keep a second run from starting, and
    // the redraw puts the button into its loading state.
    m_saving = true;
    redraw();
    try {
        QCoro::Task<QList<Supplier>> reading = suppliers.fetchAll();
        const QList<Supplier> all = co_await reading;
        // If the screen has gone while the list was read, the save stops here and nothing is
        // written.
        if (!alive)
            co_return;
        std::optional<Supplier> stored;
        // One pass does two jobs: it finds this supplier's stored copy by id, and it stops the
        // save if a different one has the same key for its name. The supplier's own record is
        // never taken for a double, so saving under an unchanged name passes. After a double the
        // button is released and the form stays open for another name.
        for (const Supplier& supplier : all) {
            if (supplier.id == id)
                stored = supplier;
            else if (Supplier::key(supplier.name) == Supplier::key(page.name)) {
                m_saving = false;
                redraw();
                SnackBar::showOn(this, QStringLiteral("There is already a supplier called ") + page.name + QStringLiteral("."));
                co_return;
            }
        }
        // Over the copy stored now: other spellings and stored keys written meanwhile stay.
        const Supplier record = stored ? mergedSupplierSave(*stored, m_loaded, page) : page;
        QCoro::Task<void> saving = suppliers.save(record);
        co_await saving;
    } catch (...) {
        // With the screen gone there is nothing to show the failure on, so it is passed on to the
        // task. Otherwise the button is released and the typed text stays, ready for another try.
        if (!alive)
            throw;
        m_saving = false;
        redraw();
        showSaveFailure(this, std::current_exception());
        co_return;
    }
    // The upload runs on by itself; what it meets is its own to report.
    m_tasks.start([](SupplierDocumentsService& documents, QString supplierId) -> QCoro::Task<void> {
        // The lambda captures nothing and takes what it needs as parameters. A coroutine's frame
        // keeps its parameters, whereas captures would go with the temporary lambda once this
        // statement ends.
        try {
            co_await documents.uploadPending(std::move(supplierId));
        } catch (...) {
        }
    }(container.read(supplierDocumentsServiceProvider), id));
    if (!alive)
        co_return;
    m_saving = false;
    close();
}

void SupplierScreen::setArchived(bool archived)
{
    // A supplier that was never loaded has no record to put away.
    if (!m_loaded)
        return;
    m_tasks.start(runSetArchived(archived));
}

QCoro::Task<void> SupplierScreen::runSetArchived(bool archived)
{
    const CancellationToken alive = m_tasks.token();
    SuppliersRepository& suppliers = m_container.read(suppliersRepositoryProvider);
    // The stored record is looked up by this id. Texts typed on the page but not saved are not
    // written along with the flag.
    const QString id = m_loaded->id;
    QCoro::Task<QList<Supplier>> reading = suppliers.fetchAll();
    const QList<Supplier> all = co_await reading;
    std::optional<Supplier> stored;
    for (const Supplier& supplier : all)
        if (supplier.id == id)
            stored = supplier;
    // Only the flag changes, on the copy stored now.
    const Supplier record = stored.value_or(*m_loaded).copyWith({.archived = archived});
    QCoro::Task<void> saving = suppliers.save(record);
    co_await saving;
    if (!alive)
        co_return;
    // Shown on the window and not on the screen, since the screen asks to be closed right after
    // and the message should outlast it.
    SnackBar::showOn(window(), record.name + (archived ? QStringLiteral(" is put away. Its deliveries and codes are kept.")
                                                       : QStringLiteral(" is back in the list.")));
    close();
}

void SupplierScreen::addCertificate()
{
    m_tasks.start(runAddCertificate());
}

QCoro::Task<void> SupplierScreen::runAddCertificate()
{
    const CancellationToken alive = m_tasks.token();
    // The id goes along so that a photo or file is filed under this supplier even before its first
    // save.
    QCoro::Task<std::optional<SupplierDocument>> asking = showCertificateDialog(m_container, this, supplierId());
    const std::optional<SupplierDocument> added = co_await asking;
    // A cancelled dialog gives none and leaves the list alone.
    if (alive && added)
        addDocument(*added);
}

void SupplierScreen::view(const SupplierDocument& document)
{
    const QJsonObject media = document.media;
    // A key that is missing or holds something other than a string gives none, so the picture
    // viewer can tell "not there" from a path.
    const auto text = [&media](const char* key) -> std::optional<QString> {
        const QJsonValue value = media.value(QLatin1String(key));
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    };
    // A file opens in a small dialog with the name and the attachment's own widget; everything
    // else goes to the full-screen picture view further down.
    if (isAttachment(document)) {
        auto* dialog = new QDialog(window());
        dialog->setObjectName(QStringLiteral("supplier-certificate-view"));
        // open() returns at once and nobody waits for this dialog, so it has to delete itself when
        // it closes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QFrame* card = inWindowCard(dialog);
        card->setMinimumWidth(320);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(24, 20, 24, 16);
        column->addWidget(stockScreenText(document.name, TextRole::titleLarge, TextTone::ink));
        column->addWidget(attachmentValueWidget(m_container, media));
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        QPushButton* done = textButton(QStringLiteral("Close"), QStringLiteral("supplier-certificate-view-close"));
        connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
        actions->addWidget(done);
        column->addLayout(actions);
        dialog->open();
        return;
    }
    // Passes the stored key, the local path and the thumbnail together, so a picture whose upload
    // is not finished yet is still handed over with what it has.
    m_tasks.start(showFullScreenImage(m_container, this, text("s3Key"), text("localPath"),
                                      text("thumbnail").value_or(QString())));
}

void SupplierScreen::close()
{
    // Only gives the signal. It hides QWidget::close() and does not close the widget itself; that
    // is left to whoever listens.
    emit closed();
}

// ---------------------------------------------------------------------------------------------

CertificateDialog::CertificateDialog(ProviderContainer& container, QString supplierId, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_container(container), m_supplierId(std::move(supplierId)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "CertificateDialog"); })
{
    setObjectName(QStringLiteral("certificate-dialog"));
    setModal(true);
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(320);
    card->setMaximumWidth(520);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(stockScreenText(QStringLiteral("Add a certificate"), TextRole::titleLarge, TextTone::ink));
    m_name = new QLineEdit(QStringLiteral("Food safety certificate"));
    m_name->setObjectName(QStringLiteral("certificate-name"));
    m_name->setMinimumHeight(48);
    // Listens to textChanged, so text set by code counts as well. The default name was set before
    // this connection, so no redraw runs while the other widgets are still missing.
    connect(m_name, &QLineEdit::textChanged, this, [this] { redraw(); });
    column->addWidget(labelledStockField(QStringLiteral("What it is"), m_name));
    m_expiryButton = new QPushButton(posIcon(PosIcon::calendarToday), QString());
    m_expiryButton->setObjectName(QStringLiteral("certificate-expiry"));
    m_expiryButton->setProperty("variant", "outlined");
    m_expiryButton->setMinimumHeight(48);
    m_expiryButton->setAutoDefault(false);
    // The picker runs as a task of the dialog, and its answer comes back through setExpiry().
    connect(m_expiryButton, &QPushButton::clicked, this, [this] { m_tasks.start(runPickExpiry()); });
    column->addWidget(m_expiryButton, 0, Qt::AlignLeft);

    m_takeRow = new QWidget;
    auto* takeLine = new QHBoxLayout(m_takeRow);
    takeLine->setContentsMargins(0, 0, 0, 0);
    takeLine->setSpacing(8);
    m_photo = new QPushButton(posIcon(PosIcon::photoCamera), QStringLiteral("Take a photo"));
    m_photo->setObjectName(QStringLiteral("certificate-photo"));
    m_file = new QPushButton(glyphIcon(0xe226, TextTone::inherit), QStringLiteral("Choose a file"));
    m_file->setObjectName(QStringLiteral("certificate-file"));
    for (QPushButton* button : {m_photo, m_file}) {
        button->setProperty("variant", "tonal");
        button->setMinimumHeight(48);
        button->setAutoDefault(false);
        takeLine->addWidget(button, 1);
    }
    connect(m_photo, &QPushButton::clicked, this, [this] { take(true); });
    connect(m_file, &QPushButton::clicked, this, [this] { take(false); });
    column->addWidget(m_takeRow);
    m_attached =
        stockScreenText(QString(), TextRole::bodyMedium, TextTone::ink, QStringLiteral("certificate-attached"));
    column->addWidget(m_attached);
    m_failure =
        stockScreenText(QString(), TextRole::bodySmall, TextTone::danger, QStringLiteral("certificate-failure"));
    column->addWidget(m_failure);

    // The test given here decides whether the dialog has something to return. `m_add` receives the
    // Add button, which redraw() switches, so the first redraw has to come after this call.
    column->addLayout(stockDialogActions(this, QStringLiteral("certificate-cancel"), QStringLiteral("Add"),
                                         QStringLiteral("certificate-add"), [this] { return result().has_value(); }, &m_add));
    redraw();
}

void CertificateDialog::setExpiry(std::optional<QDate> day)
{
    m_expiry = day;
    redraw();
}

void CertificateDialog::redraw()
{
    m_expiryButton->setText(m_expiry ? QStringLiteral("Expires ") + m_expiry->toString(QStringLiteral("d MMM yyyy"))
                                     : QStringLiteral("Expiry date (optional)"));
    // Once there is a photo or file, the two buttons make way for the line that names it, so one
    // dialog yields one document.
    m_takeRow->setVisible(!m_media);
    m_attached->setVisible(m_media.has_value());
    if (m_media)
        m_attached->setText(m_media->value(QStringLiteral("kind")).toString() == QLatin1String("attachment")
                                ? QStringLiteral("File: ") + m_media->value(QStringLiteral("filename")).toString()
                                : QStringLiteral("Photo taken."));
    m_failure->setVisible(m_failureText.has_value());
    m_failure->setText(m_failureText.value_or(QString()));
    // The button follows the same test that decides the answer, so Add is on exactly when there is
    // a document to return.
    m_add->setEnabled(result().has_value());
}

// Hides QDialog::result(), which would give the accept or reject code. A document needs a photo or
// file and a name that is not blank; the expiry may be missing.
std::optional<SupplierDocument> CertificateDialog::result() const
{
    const QString name = m_name->text().trimmed();
    if (!m_media || name.isEmpty())
        return std::nullopt;
    // The day is written as ISO text such as "2026-06-10", the form that certificateLine() parses
    // and sortedCertificates() compares.
    return SupplierDocument::create(name, m_expiry ? std::optional(m_expiry->toString(Qt::ISODate)) : std::nullopt, *m_media);
}

void CertificateDialog::take(bool photo)
{
    m_tasks.start(runTake(photo));
}

QCoro::Task<void> CertificateDialog::runTake(bool photo)
{
    const CancellationToken alive = m_tasks.token();
    SupplierDocumentsService& documents = m_container.read(supplierDocumentsServiceProvider);
    std::optional<QJsonObject> media;
    std::optional<QString> failure;
    // A failure is turned into a sentence for staff here, so it appears in the dialog and does not
    // reach the task's failure handler.
    try {
        QCoro::Task<std::optional<QJsonObject>> taking =
            photo ? documents.takePhoto(m_supplierId) : documents.pickFile(m_supplierId);
        media = co_await taking;
    } catch (...) {
        failure = staffSentence(std::current_exception(), QStringLiteral("Couldn't add the document."), lcInventory());
    }
    // Tested after the catch, so a failure that arrives when the dialog has gone is dropped as
    // well.
    if (!alive)
        co_return;
    // There are three outcomes: a failure to show, a photo or file to keep, or neither when
    // nothing was chosen, which leaves the dialog as it was.
    if (failure)
        m_failureText = failure;
    else if (media)
        m_media = media;
    redraw();
}

QCoro::Task<void> CertificateDialog::runPickExpiry()
{
    const CancellationToken alive = m_tasks.token();
    const QDate today = m_container.read(clockProvider).now().date();
    // Opens on the day already chosen, or else a year from today. On 2025-06-10 that is
    // 2026-06-10, within a range from 2020-01-01 to 2035-01-01. Past days are offered too, so a
    // certificate that has already run out can be entered.
    QCoro::Task<std::optional<QDate>> picking =
        pickDay(this, m_expiry.value_or(today.addYears(1)), QDate(today.year() - 5, 1, 1), QDate(today.year() + 10, 1, 1),
                QStringLiteral("certificate-expiry-picker"));
    const std::optional<QDate> day = co_await picking;
    // Closing the picker without a day keeps the earlier choice.
    if (alive && day)
        setExpiry(day);
}

QCoro::Task<std::optional<SupplierDocument>> showCertificateDialog(ProviderContainer& container, QWidget* context,
                                                                   QString supplierId)
{
    // The dialog is a child of the window and can be destroyed with it during the wait, so it is
    // held by a QPointer and tested before use.
    QPointer<CertificateDialog> dialog = new CertificateDialog(container, std::move(supplierId), context);
    dialog->open();
    const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<SupplierDocument> result;
    if (dialog) {
        // The answer is read while the dialog still exists, and deleteLater() comes after it.
        // Cancel, or a dialog that has gone, gives none.
        if (answer == QDialog::Accepted)
            result = dialog->result();
        dialog->deleteLater();
    }
    co_return result;
}

}  // namespace brelvo

/*
 * Shows the site's older printer list, and edits one entry of it in a dialog. PrintersPage watches
 * the current site and the moved flag, and each change runs redraw, which switches between
 * spinner, empty state and list and hands the row looks to m_rows. A built row probes its printer
 * once and offers a test and the editor. OlderPrinterDialog works on its own copy of the printer:
 * the type box writes into that copy, the other fields are read back by edited, and save sends the
 * result to SiteService. Network work runs in task scopes, so code after a co_await checks that
 * its widget still exists.
 */
#include "features/print/ui/printers/printers_page.h"

#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/collapsible_section.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/tap_area.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/print/services/printers/printers_controller.h"
#include "features/print/services/setup/print_setup_hooks.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/ui/setup/receipt_wording_preview.h"
#include "features/settings/services/site_service.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"
#include "utils/network_tools_provider.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>

namespace brelvo {

namespace {

constexpr int kPageWidth = 600;
constexpr std::chrono::seconds kRowProbe{5};

// Plain text keeps printer names, addresses and error sentences from being drawn as rich text.
QLabel* pageText(const QString& text, TextRole role, TextTone tone = TextTone::inherit,
                 std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, role, tone, weight);
    return label;
}

// The field starts at `lines` lines and may grow by three, with 16 pixels over for its frame and
// margins. With a line spacing of 20 and 3 lines, it is between 76 and 136 high; longer text
// scrolls.
QPlainTextEdit* wordingField(const QString& text, int lines)
{
    auto* field = new QPlainTextEdit(text);
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(line * lines + 16);
    field->setMaximumHeight(line * (lines + 3) + 16);
    return field;
}

// The row's status: connects to the printer and closes at once.
QCoro::Task<void> rowStatus(ProviderContainer& container, Printer printer, QPointer<QWidget> holder)
{
    QString text;
    TextTone tone = TextTone::muted;
    try {
        // Read inside the try, so that a port that cannot be read also ends as a status text
        // rather than leaving the spinner running.
        const int port = printer.port();
        const PortAnswer answer =
            co_await container.read(networkToolsProvider).probe(printer.ip(), quint16(port), kRowProbe);
        if (answer == PortAnswer::open) {
            text = QStringLiteral("ONLINE");
            tone = TextTone::statusPass;
        } else {
            text = QStringLiteral("Not found");
            tone = TextTone::danger;
        }
    } catch (...) {
        text = staffSentence(std::current_exception(), QStringLiteral("Could not check"), lcPrint());
    }
    // The row may have been replaced while the probe waited. The QPointer is then null and the
    // answer is dropped.
    if (!holder)
        co_return;
    // Both children are found by search and used without a check, so `holder` must contain a
    // ProgressSpinner and a label with this object name, as printerRow builds them.
    holder->findChild<ProgressSpinner*>()->hide();
    auto* label = holder->findChild<QLabel*>(QStringLiteral("older-printer-status"));
    label->setText(text);
    setTextRole(label, TextRole::labelMedium, tone, QFont::Bold);
    label->show();
}

// Takes only an address, so it can test one that is merely typed or found, with no stored printer
// behind it. The printer's answer goes to the snack bar, a failure to a dialog.
QCoro::Task<void> testPage(QWidget* context, ProviderContainer& container, QString address)
{
    QPointer<QWidget> shown(context);
    std::exception_ptr failure;
    try {
        const QString answer = co_await container.read(printersControllerProvider).testPrinter(address);
        if (shown)
            SnackBar::showOn(shown, answer);
    } catch (...) {
        // The exception is kept for later because a coroutine may not co_await inside a catch
        // block, and the alert dialog has to be awaited.
        failure = std::current_exception();
    }
    if (failure && shown)
        co_await showExceptionAlertDialog(shown, QStringLiteral("Printer test error"), failure);
}

// Needs the whole printer rather than an address, as the label is printed through the print
// setup's PrinterDevice made from this entry. Both outcomes go to the snack bar, which is not
// awaited, so the failure can be shown from within the catch.
QCoro::Task<void> testLabel(QWidget* context, ProviderContainer& container, Printer printer)
{
    QPointer<QWidget> shown(context);
    try {
        co_await container.read(printTestLabelProvider)(PrinterDevice::ofEntry(printer));
        if (shown)
            SnackBar::showOn(shown, QStringLiteral("Sent a test label to ") + printer.name);
    } catch (...) {
        if (shown)
            SnackBar::showOn(shown,
                             staffSentence(std::current_exception(),
                                           QStringLiteral("Could not print on ") + printer.name + QLatin1Char('.'),
                                           lcPrint()),
                             SnackBar::Tone::danger);
    }
}

// "Choose network printer": the found addresses, each to test or select.
QCoro::Task<std::optional<QString>> chooseNetworkPrinter(QWidget* context, ProviderContainer& container, QString around,
                                                         int port)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    // The dialog deletes itself once closed, so nothing after awaitDialog may touch it, and the
    // search checks `open` before it adds results.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("choose-network-printer"));
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, QStringLiteral("Choose network printer"), 400);
    dialog->setMinimumHeight(400);
    const QString place = around.isEmpty() ? QStringLiteral("local network") : around;
    auto* searching = new QWidget;
    auto* searchingRow = new QHBoxLayout(searching);
    searchingRow->addWidget(pageText(QStringLiteral("Searching available printers on ") + place + QStringLiteral("..."),
                                     TextRole::bodyMedium),
                            1);
    searchingRow->addWidget(new ProgressSpinner(20));
    frame.content->addWidget(searching);
    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("scan-cancel"), SetupButtonLook::text);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    frame.actions->addWidget(cancel);
    // Shared between this coroutine and the Select handlers, because the choice must outlast the
    // dialog. It stays empty on Cancel or when the dialog is dismissed, and the caller then gets
    // none.
    auto chosen = std::make_shared<std::optional<QString>>();
    auto tasks = std::make_shared<TaskScope>([](std::exception_ptr failure) { reportInterfaceError(failure, "Scan"); });
    QPointer<QDialog> open(dialog);
    tasks->start([&container, around, port, place, open, frame, searching, chosen, tasks]() -> QCoro::Task<void> {
        QStringList found;
        std::optional<QString> failed;
        try {
            // An empty `around` is passed on as none rather than as an empty string; `place` words
            // the same case as "local network".
            found = co_await container.read(printersControllerProvider)
                        .scanForPrinters(around.isEmpty() ? std::nullopt : std::optional<QString>(around), port);
        } catch (...) {
            failed =
                staffSentence(std::current_exception(), QStringLiteral("Could not search the network."), lcPrint());
        }
        // `frame` and `searching` belong to the dialog, so this check must come before either is
        // used.
        if (!open)
            co_return;
        // Deleting the widget also takes it out of the layout, along with its text and spinner, so
        // the results take its place.
        delete searching;
        if (failed) {
            frame.content->addWidget(pageText(*failed, TextRole::bodyMedium, TextTone::danger));
            co_return;
        }
        if (found.isEmpty())
            frame.content->addWidget(pageText(QStringLiteral("No printers found on ") + place + QStringLiteral("."),
                                              TextRole::bodyMedium));
        for (const QString& address : found) {
            auto* row = new QHBoxLayout;
            QLabel* label = pageText(address, TextRole::bodyLarge);
            label->setObjectName(QStringLiteral("scan-found"));
            row->addWidget(label, 1);
            auto* test = setupDialogButton(QStringLiteral("Test"), QStringLiteral("scan-test"), SetupButtonLook::text);
            test->setToolTip(QStringLiteral("Print a test page"));
            QObject::connect(test, &QPushButton::clicked, open, [&container, address, open, tasks] {
                tasks->start(testPage(open, container, address));
            });
            auto* select = setupDialogButton(QStringLiteral("Select"), QStringLiteral("scan-select"), SetupButtonLook::text);
            select->setToolTip(QStringLiteral("Use this printer"));
            // Stores the address before accept, since accepting ends the wait that reads it. The
            // address is captured by value because the loop's variable is gone by the time of the
            // click.
            QObject::connect(select, &QPushButton::clicked, open, [address, open, chosen] {
                *chosen = address;
                open->accept();
            });
            row->addWidget(test);
            row->addWidget(select);
            frame.content->addLayout(row);
        }
    });
    co_await awaitDialog(dialog);
    co_return *chosen;
}

}  // namespace

std::optional<double> typedMm(const QString& text)
{
    bool ok = false;
    const double value = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && value > 0 ? std::optional<double>(value) : std::nullopt;
}

// The setup calls run in the order the parts appear in the form. showFields and updatePreview use
// widgets from several of them, so they come last.
OlderPrinterDialog::OlderPrinterDialog(ProviderContainer& container, Printer printer, bool existing, QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_printer(std::move(printer)),
      m_existing(existing),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "OlderPrinterDialog"); })
{
    setObjectName(QStringLiteral("older-printer-dialog"));
    const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
    m_categories = site ? site->categories : QList<Category>();
    // An empty category list stands for all categories. It is filled with every id here so that
    // each tick starts checked, and edited turns a full set back into an empty list. The flag
    // remembers the stored state, which can no longer be seen in m_printer afterwards.
    const bool hadNoCategories = m_printer.categories.isEmpty();
    if (hadNoCategories)
        for (const Category& category : m_categories)
            m_printer.categories.append(category.id);
    // Taken once from the stored type, before wordingPart uses it to decide whether there is a QR
    // code choice.
    m_docket = m_printer.type == QLatin1String("docket");
    // The title goes by whether the printer has a name, as the Delete button does. Whether save
    // adds or updates is decided by m_existing instead.
    const SetupDialogFrame frame = buildSetupDialogFrame(
        this, m_printer.name.isEmpty() ? QStringLiteral("Add Printer") : QStringLiteral("Edit Printer"), 400);
    QVBoxLayout* form = frame.content;

    setupAddress(form);
    setupNameAndType(form);
    setupLabelSize(form);
    setupSaleParts(form, hadNoCategories);
    setupActions(form, frame.actions);
    showFields();
    updatePreview();
}

void OlderPrinterDialog::setupAddress(QVBoxLayout* form)
{
    form->addWidget(setupFieldLabel(QStringLiteral("Network address")));
    auto* addressRow = new QHBoxLayout;
    m_address = new QLineEdit(m_printer.address);
    m_address->setObjectName(QStringLiteral("older-printer-address"));
    m_address->setPlaceholderText(QStringLiteral("192.168.1.22"));
    addressRow->addWidget(m_address, 1);
    auto* test = setupDialogButton(QStringLiteral("Test"), QStringLiteral("older-printer-test"), SetupButtonLook::text);
    test->setToolTip(QStringLiteral("Print a test page"));
    // `this->` is needed because the local button named test hides the method of that name.
    connect(test, &QPushButton::clicked, this, [this] { m_tasks.start(this->test()); });
    auto* scanButton = setupDialogButton(QStringLiteral("Scan"), QStringLiteral("older-printer-scan"), SetupButtonLook::text);
    scanButton->setToolTip(QStringLiteral("Scan network for printers"));
    connect(scanButton, &QPushButton::clicked, this, [this] { m_tasks.start(scan()); });
    addressRow->addWidget(test);
    addressRow->addWidget(scanButton);
    form->addLayout(addressRow);
}

void OlderPrinterDialog::setupNameAndType(QVBoxLayout* form)
{
    form->addWidget(setupFieldLabel(QStringLiteral("Printer name")));
    m_name = new QLineEdit(m_printer.name);
    m_name->setObjectName(QStringLiteral("older-printer-name"));
    m_name->setPlaceholderText(QStringLiteral("Printer name"));
    form->addWidget(m_name);

    form->addWidget(setupFieldLabel(QStringLiteral("Printer page style")));
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("older-printer-type"));
    for (const QString& type : {QStringLiteral("receipt"), QStringLiteral("docket"), QStringLiteral("label")})
        m_type->addItem(printerTypeWord(type), type);
    // A stored empty type is offered as it is, and must be changed before saving.
    const bool emptyType = m_printer.type.isEmpty() && m_existing;
    if (emptyType)
        m_type->addItem(QString(), QString());
    // A new printer without a type starts on "receipt", while a stored one without a type starts
    // on the blank entry. The stored type itself is left alone here; edited reads the box, not
    // m_printer.type.
    m_type->setCurrentIndex(m_type->findData(emptyType ? QString() : (m_printer.type.isEmpty() ? QStringLiteral("receipt") : m_printer.type)));
    // Connected only after the index is set. Filling the box also changes its index, and the
    // handler calls showFields, whose two parts are not built yet at that point.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
        m_printer.type = m_type->currentData().toString();
        showFields();
    });
    form->addWidget(m_type);
}

// A label printer's label size.
void OlderPrinterDialog::setupLabelSize(QVBoxLayout* form)
{
    // Built for every type and only hidden when not wanted, so switching the type back and forth
    // keeps what was typed, and edited can read the fields without checking for null.
    m_labelPart = new QWidget;
    auto* labelColumn = new QVBoxLayout(m_labelPart);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    auto* sizes = new QHBoxLayout;
    m_labelW = new QLineEdit(labelMillimetres(m_printer.labelWidthMm));
    m_labelW->setObjectName(QStringLiteral("printer-label-width"));
    m_labelW->setPlaceholderText(QStringLiteral("Label width (mm)"));
    m_labelH = new QLineEdit(labelMillimetres(m_printer.labelHeightMm));
    m_labelH->setObjectName(QStringLiteral("printer-label-height"));
    m_labelH->setPlaceholderText(QStringLiteral("Label height (mm)"));
    sizes->addWidget(m_labelW);
    sizes->addWidget(m_labelH);
    labelColumn->addLayout(sizes);
    labelColumn->addWidget(pageText(QStringLiteral("The size of the labels loaded in it. Prints shelf tickets and stickers, "
                                                   "never sales. For a 203 dpi printer that understands ZPL."),
                                    TextRole::bodySmall, TextTone::muted));
    form->addWidget(m_labelPart);
}

// What a receipt or docket printer prints: when, which categories and its wording.
void OlderPrinterDialog::setupSaleParts(QVBoxLayout* form, bool hadNoCategories)
{
    m_otherPart = new QWidget;
    auto* other = new QVBoxLayout(m_otherPart);
    other->setContentsMargins(0, 0, 0, 0);
    m_auto = new QCheckBox(QStringLiteral("Automatically print at payment"));
    m_auto->setChecked(m_printer.autoPrint);
    other->addWidget(m_auto);
    auto* ticks = new QWidget;
    auto* tickColumn = new QVBoxLayout(ticks);
    tickColumn->addWidget(pageText(QStringLiteral("Click to add or remove categories"), TextRole::bodySmall, TextTone::muted));
    for (const Category& category : m_categories) {
        auto* tick = new QCheckBox(category.name);
        tick->setChecked(m_printer.categories.contains(category.id));
        // The tick carries its category's id, which edited reads back; names are only for display.
        tick->setProperty("categoryId", category.id);
        m_categoryTicks.append(tick);
        tickColumn->addWidget(tick);
    }
    // `hadNoCategories` comes from the constructor because m_printer.categories has been filled by
    // now. A printer stored with 3 of 5 categories reads "3/5", one stored with none reads "all".
    // The text is made once and does not follow the ticks.
    const QString count = hadNoCategories ? QStringLiteral("all")
                                          : QStringLiteral("%1/%2").arg(m_printer.categories.size()).arg(m_categories.size());
    other->addWidget(new CollapsibleSection(QStringLiteral("Categories to print (") + count + QStringLiteral(" categories)"), ticks));

    auto* section = new CollapsibleSection(QStringLiteral("Heading and footer"), wordingPart());
    other->addWidget(section);
    other->addWidget(
        pageText(QStringLiteral("Your business name, contact and GST details"), TextRole::bodySmall, TextTone::muted));
    form->addWidget(m_otherPart);
}

// The business name, heading and footer lines and the QR code's link, with their preview.
QWidget* OlderPrinterDialog::wordingPart()
{
    auto* wording = new QWidget;
    auto* wordingColumn = new QVBoxLayout(wording);
    // A printer without a template gets an empty one, so the fields start blank.
    const PrintTemplate words = m_printer.printTemplate.value_or(PrintTemplate{});
    wordingColumn->addWidget(setupFieldLabel(QStringLiteral("Business name")));
    m_title = wordingField(words.title.value_or(QString()), 1);
    wordingColumn->addWidget(m_title);
    wordingColumn->addWidget(pageText(QStringLiteral("Printed large at the top. Your trading name, which need not be your site name."),
                                      TextRole::bodySmall, TextTone::muted));
    wordingColumn->addWidget(setupFieldLabel(QStringLiteral("Heading lines")));
    m_header = wordingField(words.header.value_or(QString()), 3);
    wordingColumn->addWidget(m_header);
    wordingColumn->addWidget(pageText(QStringLiteral("Under the name: email, phone, and your GST number if this is a tax invoice. One per line."),
                                      TextRole::bodySmall, TextTone::muted));
    wordingColumn->addWidget(setupFieldLabel(QStringLiteral("Footer lines")));
    m_footer = wordingField(words.footer.value_or(QString()), 2);
    wordingColumn->addWidget(m_footer);
    wordingColumn->addWidget(pageText(QStringLiteral("The closing line, e.g. a thank you."), TextRole::bodySmall, TextTone::muted));
    // Made for dockets too, though they never show it, because edited and updatePreview connect to
    // or read the field whatever the type.
    m_link = new QLineEdit(words.qrCode.value_or(QString()));
    m_link->setPlaceholderText(QStringLiteral("https://..."));
    if (!m_docket) {
        wordingColumn->addWidget(setupFieldLabel(QStringLiteral("What the QR code opens")));
        // Kept only as a local: the two buttons share a parent and so exclude each other, which
        // makes m_ownLink alone enough to tell the choice. It starts on the own link only when a
        // non-empty one is stored.
        auto* thisOrder = new QRadioButton(QStringLiteral("This order"));
        m_ownLink = new QRadioButton(QStringLiteral("Your own link"));
        (words.qrCode && !words.qrCode->isEmpty() ? m_ownLink : thisOrder)->setChecked(true);
        wordingColumn->addWidget(thisOrder);
        wordingColumn->addWidget(pageText(QStringLiteral("Scan a customer's receipt at the till and their order opens. "
                                                         "Best if people come back with questions about an order."),
                                          TextRole::bodySmall, TextTone::muted));
        wordingColumn->addWidget(m_ownLink);
        wordingColumn->addWidget(pageText(QStringLiteral("Your website, reviews page or socials. Best if the receipt is "
                                                         "somewhere you market."),
                                          TextRole::bodySmall, TextTone::muted));
        wordingColumn->addWidget(m_link);
        // Connected after the starting choice is set, since the handler draws into m_preview,
        // which is created further down.
        connect(m_ownLink, &QRadioButton::toggled, this, [this] {
            m_link->setVisible(m_ownLink->isChecked());
            updatePreview();
        });
        // Set once by hand because the handler above has not run for the starting choice. It
        // follows addWidget on purpose: a widget shown while it has no parent would open as a
        // window of its own.
        m_link->setVisible(m_ownLink->isChecked());
    } else {
        m_link->hide();
    }
    m_preview = new ReceiptWordingPreview;
    wordingColumn->addWidget(m_preview);
    // These come after m_preview exists, as each keystroke redraws it. Filling the fields above
    // therefore triggers nothing, and the constructor draws the first preview.
    for (QPlainTextEdit* field : {m_title, m_header, m_footer})
        connect(field, &QPlainTextEdit::textChanged, this, [this] { updatePreview(); });
    connect(m_link, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    return wording;
}

void OlderPrinterDialog::setupActions(QVBoxLayout* form, QHBoxLayout* actions)
{
    m_error = pageText(QString(), TextRole::bodySmall, TextTone::danger);
    m_error->setObjectName(QStringLiteral("older-printer-error"));
    // Hidden explicitly, so that showing the dialog does not show it as well. save shows it again
    // with the problems or the failure.
    m_error->hide();
    form->addWidget(m_error);

    if (!m_printer.name.isEmpty()) {
        m_delete = setupDialogButton(QStringLiteral("Delete"), QStringLiteral("older-printer-delete"), SetupButtonLook::text);
        m_delete->setIcon(posIcon(PosIcon::trash, TextTone::danger));
        m_delete->setToolTip(QStringLiteral("Delete"));
        connect(m_delete, &QPushButton::clicked, this, [this] { m_tasks.start(removeIt()); });
        // Inserted at the front, so Delete stands before whatever the frame's action row holds.
        actions->insertWidget(0, m_delete);
    }
    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("older-printer-cancel"), SetupButtonLook::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("older-printer-save"), SetupButtonLook::filled);
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(save()); });
    actions->addWidget(cancel);
    actions->addWidget(m_save);
}

// Exactly one of the two parts is visible. It reads m_printer.type, so the type box's handler must
// update that before calling this.
void OlderPrinterDialog::showFields()
{
    const bool label = m_printer.isLabel();
    m_labelPart->setVisible(label);
    m_otherPart->setVisible(!label);
}

// Shows the text as typed, while edited trims it. The link is only set when the own link is
// chosen; m_ownLink is checked for null because a docket printer's form has no such button.
void OlderPrinterDialog::updatePreview()
{
    ReceiptWording wording{.name = m_title->toPlainText(), .heading = m_header->toPlainText(),
                           .footer = m_footer->toPlainText(), .paperWidth = int(m_printer.paperWidth)};
    if (!m_docket && m_ownLink && m_ownLink->isChecked())
        wording.link = m_link->text();
    m_preview->show(wording, std::nullopt);
}

// Starts from the dialog's copy, so values without a field here, such as the id and the paper
// width, are kept as they were. Nothing is written back to m_printer, which lets save fail and be
// tried again.
Printer OlderPrinterDialog::edited() const
{
    Printer printer = m_printer;
    printer.name = m_name->text();
    printer.address = m_address->text();
    printer.type = m_type->currentData().toString();
    printer.autoPrint = m_auto->isChecked();
    QStringList ticked;
    for (const QCheckBox* tick : m_categoryTicks)
        if (tick->isChecked())
            ticked.append(tick->property("categoryId").toString());
    // All ticked is stored as an empty list, the form that stands for every category: 5 of 5 gives
    // an empty list, 3 of 5 gives those three ids. Stored ids that have no tick are not carried
    // over.
    printer.categories = ticked.size() == m_categories.size() ? QStringList() : ticked;
    PrintTemplate words = m_printer.printTemplate.value_or(PrintTemplate{});
    words.title = m_title->toPlainText().trimmed();
    words.header = m_header->toPlainText().trimmed();
    words.footer = m_footer->toPlainText().trimmed();
    const QString link = m_link->text().trimmed();
    // None means the QR code opens the order. That is also the result when the own link is chosen
    // but left empty, and for a docket form, which has no m_ownLink.
    words.qrCode = m_ownLink && m_ownLink->isChecked() && !link.isEmpty() ? std::optional<QString>(link) : std::nullopt;
    // Has no field in this dialog and is written as 0 whatever was stored.
    words.linesAtTop = 0;
    printer.printTemplate = words;
    printer.labelWidthMm = typedMm(m_labelW->text());
    printer.labelHeightMm = typedMm(m_labelH->text());
    // The fields for sale printing are only hidden for a label printer and still hold their
    // values, so these two are reset here instead.
    if (printer.isLabel()) {
        printer.autoPrint = false;
        printer.categories.clear();
    }
    return printer;
}

// Gathers every problem before stopping, so that all are shown together, one per line. Only a form
// without problems reaches the service.
QCoro::Task<void> OlderPrinterDialog::save()
{
    QStringList problems;
    if (m_address->text().trimmed().isEmpty())
        problems.append(QStringLiteral("Network address: Can't be empty"));
    if (m_name->text().trimmed().isEmpty())
        problems.append(QStringLiteral("Printer name: Can't be empty"));
    if (m_type->currentData().toString().isEmpty())
        problems.append(QStringLiteral("Printer page style: Select an option"));
    // m_printer.isLabel() can be used here because the type box writes each change into m_printer.
    // Both sizes must be readable numbers above zero.
    if (m_printer.isLabel() && (!typedMm(m_labelW->text()) || !typedMm(m_labelH->text())))
        problems.append(QStringLiteral("Label size: Needed"));
    // A label printer skips this check: its wording part is hidden, so the message would point at
    // a field that cannot be seen.
    if (!m_printer.isLabel() && m_ownLink && m_ownLink->isChecked() && m_link->text().trimmed().isEmpty())
        problems.append(QStringLiteral("Add a link, or choose \"This order\""));
    if (!problems.isEmpty()) {
        m_error->setText(problems.join(QLatin1Char('\n')));
        m_error->show();
        co_return;
    }
    const Printer printer = edited();
    // Taken before the first wait, while the dialog certainly exists, and checked after it before
    // any member is used. The Save button is disabled meanwhile, so a second click cannot send the
    // printer twice.
    const CancellationToken alive = m_tasks.token();
    m_save->setEnabled(false);
    m_error->hide();
    SiteService& sites = m_container.read(siteServiceProvider);
    std::optional<QString> failed;
    try {
        if (m_existing)
            co_await sites.updatePrinter(printer);
        else
            co_await sites.addPrinter(printer);
    } catch (...) {
        failed = staffSentence(std::current_exception(), QStringLiteral("Could not save."), lcPrint());
    }
    // Must come before re-enabling the button, as the dialog may have closed while the service was
    // working.
    if (!alive)
        co_return;
    m_save->setEnabled(true);
    if (failed) {
        m_error->setText(*failed);
        m_error->show();
        co_return;
    }
    // Only reached after a successful save; a failure leaves the dialog open with its fields as
    // typed and Save enabled again.
    accept();
}

QCoro::Task<void> OlderPrinterDialog::removeIt()
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<bool> yes = co_await showAlertDialog(
        this, QStringLiteral("Delete Printer \"") + m_printer.name + QStringLiteral("\"?"), QStringLiteral("Are you sure?"),
        QStringLiteral("Cancel"), QStringLiteral("Delete"));
    // `yes` is an optional, so this stops both on Cancel and when the question was dismissed
    // without an answer.
    if (yes != true || !alive)
        co_return;
    // Not caught here: a failure leaves the coroutine before reject, so the dialog stays open.
    co_await m_container.read(siteServiceProvider).removePrinter(m_printer.id);
    if (alive)
        reject();
}

// Uses whatever is typed as a hint for the search: the part before the first colon says where to
// look, the part after it which port to try.
QCoro::Task<void> OlderPrinterDialog::scan()
{
    const QString typed = m_address->text();
    const QString around = typed.section(QLatin1Char(':'), 0, 0).trimmed();
    bool ok = false;
    // "host:9101" searches on 9101. Without a colon, or when the part after it is not a number, as
    // in "host:abc", the search uses 9100; `ok` tells a failed conversion apart from a real
    // number.
    const int port = typed.contains(QLatin1Char(':')) ? typed.section(QLatin1Char(':'), 1).trimmed().toInt(&ok) : 9100;
    const CancellationToken alive = m_tasks.token();
    const std::optional<QString> chosen =
        co_await chooseNetworkPrinter(this, m_container, around, typed.contains(QLatin1Char(':')) && ok ? port : 9100);
    // The chosen address replaces the whole text, including any port typed before.
    if (chosen && alive)
        m_address->setText(*chosen);
}

// Tests what is in the fields now, without saving first. A label test needs the name and label
// size as well, so it gets a copy of the printer with those filled in; the other types only need
// the address.
QCoro::Task<void> OlderPrinterDialog::test()
{
    if (m_printer.isLabel()) {
        Printer printer = m_printer;
        printer.address = m_address->text();
        printer.name = m_name->text();
        printer.labelWidthMm = typedMm(m_labelW->text());
        printer.labelHeightMm = typedMm(m_labelH->text());
        co_await testLabel(this, m_container, printer);
        co_return;
    }
    co_await testPage(this, m_container, m_address->text());
}

PrintersPage::PrintersPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "PrintersPage"); })
{
    setObjectName(QStringLiteral("printers-page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Discover Printers"), this));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(16, 16, 16, 40);
    scroll->setWidget(new ResponsiveCenter(list, kPageWidth));
    column->addWidget(scroll, 1);
    // These three fix the order on the page and create the widgets that redraw writes to, so they
    // must run before the watches below are set up.
    setupMovedCard();
    setupEmpty();
    setupPrinters();
    m_list->addStretch(1);
    m_consumer.watch(currentSiteProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(printSetupMovedProvider, [this](const auto& moved) {
        // While the moved flag is loading or has failed there is no value. m_moved is then empty,
        // and redraw treats it as not moved.
        const bool* value = moved.valueOrNull();
        m_moved = value ? std::optional<bool>(*value) : std::nullopt;
        redraw();
    });
    // The callback is empty because redraw takes nothing from this provider; the page only
    // subscribes to it.
    m_consumer.watch(printersControllerProvider, [](const auto&) {});
}

// Relies on the object name that printerRow gives the row, so the two must change together. Gives
// null when the id has no row.
QWidget* PrintersPage::row(const QString& printerId) const
{
    return findChild<QWidget*>(QStringLiteral("older-printer-") + printerId);
}

// Without a printer, the dialog starts from a fresh one. The dialog's result is not looked at:
// rows change only through redraw, which the watches on the site and the moved flag call.
QCoro::Task<void> PrintersPage::editPrinter(std::optional<Printer> printer)
{
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    // Looks the id up in the site as loaded now, since the row holds a copy made when it was
    // drawn. A printer no longer in the list counts as new, and saving it adds it.
    const bool existing = printer && site &&
                          std::any_of(site->printers.begin(), site->printers.end(),
                                      [&](const Printer& stored) { return stored.id == printer->id; });
    auto* dialog = new OlderPrinterDialog(m_container, printer.value_or(Printer::make(QString())), existing, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await awaitDialog(dialog);
}

// The look is only borrowed during the build, so the handlers capture copies of the printer. Test
// therefore uses the printer as it was when the row was built.
QWidget* PrintersPage::printerRow(const PrinterRowLook& look)
{
    const Printer& printer = look.printer;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("older-printer-") + printer.id);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 8, 0, 8);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(new IconView(posIcon(PosIcon::print, TextTone::muted), 22));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(pageText(printer.name, TextRole::bodyLarge, TextTone::ink));
    texts->addWidget(pageText(look.kind, TextRole::bodySmall, TextTone::muted));
    line->addLayout(texts, 1);
    auto* status = new QWidget;
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->addWidget(new ProgressSpinner(16));
    QLabel* answer = pageText({}, TextRole::labelMedium, TextTone::muted, QFont::Bold);
    answer->setObjectName(QStringLiteral("older-printer-status"));
    answer->hide();
    statusRow->addWidget(answer);
    line->addWidget(status);
    // Started after the spinner and the label are in place, because rowStatus searches `status`
    // for both. It runs once per built row, so a row that is kept is not probed again.
    m_tasks.start(rowStatus(m_container, printer, status));
    auto* test = setupDialogButton(QStringLiteral("Test"), QStringLiteral("older-row-test"), SetupButtonLook::text);
    test->setToolTip(QStringLiteral("Print a test page"));
    connect(test, &QPushButton::clicked, this, [this, printer] {
        m_tasks.start(printer.isLabel() ? testLabel(this, m_container, printer) : testPage(this, m_container, printer.address));
    });
    line->addWidget(test);
    auto* open = new QPushButton;
    open->setObjectName(QStringLiteral("older-row-edit"));
    open->setFlat(true);
    open->setIcon(posIcon(PosIcon::chevronRight, TextTone::muted));
    open->setToolTip(QStringLiteral("Details and Edit"));
    connect(open, &QPushButton::clicked, this, [this, printer] { m_tasks.start(editPrinter(printer)); });
    line->addWidget(open);
    column->addLayout(line);
    auto* note = pageText(look.prints, TextRole::bodySmall, TextTone::muted);
    // Puts the note under the printer's name: the icon's 22 plus the line's spacing of 12 makes
    // 34.
    note->setContentsMargins(34, 0, 0, 0);
    column->addWidget(note);
    return row;
}

void PrintersPage::setupMovedCard()
{
    auto* card = new TapArea([this] { m_container.read(appRouterProvider).pushNamed(routeName(AppRoute::registersPrinters)); });
    card->setObjectName(QStringLiteral("try-new-setup"));
    card->setProperty("card", true);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(16, 12, 16, 12);
    cardRow->setSpacing(12);
    // The icon and both texts start empty and are filled by redraw, as they depend on whether the
    // site has moved.
    m_movedIcon = new IconView({}, 24);
    cardRow->addWidget(m_movedIcon);
    auto* cardTexts = new QVBoxLayout;
    m_movedTitle = pageText({}, TextRole::titleMedium, TextTone::ink);
    cardTexts->addWidget(m_movedTitle);
    m_movedNote = pageText({}, TextRole::bodySmall, TextTone::muted);
    cardTexts->addWidget(m_movedNote);
    cardRow->addLayout(cardTexts, 1);
    cardRow->addWidget(new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 20));
    m_list->addWidget(card);
    // Sits in the list above the empty state and the printers, and redraw makes sure only one of
    // the three is seen.
    m_loading = new ProgressSpinner(32);
    m_list->addWidget(m_loading, 0, Qt::AlignHCenter);
}

void PrintersPage::setupEmpty()
{
    m_empty = new QWidget;
    auto* lines = new QVBoxLayout(m_empty);
    lines->setContentsMargins(0, 40, 0, 0);
    lines->addWidget(new IconView(posIcon(PosIcon::print, TextTone::muted), 64), 0, Qt::AlignHCenter);
    QLabel* none = pageText(QStringLiteral("No Printers Configured"), TextRole::titleLarge, TextTone::ink);
    none->setAlignment(Qt::AlignCenter);
    lines->addWidget(none);
    QLabel* hint = pageText(QStringLiteral("Add a network printer to print receipts and kitchen dockets"),
                            TextRole::bodyMedium, TextTone::muted);
    hint->setAlignment(Qt::AlignCenter);
    lines->addWidget(hint);
    lines->addWidget(addButton(QStringLiteral("Add Your First Printer")), 0, Qt::AlignHCenter);
    m_list->addWidget(m_empty);
}

// Used by both the empty state and the list, so two buttons on the page share one object name,
// though only one of them is visible at a time.
QPushButton* PrintersPage::addButton(const QString& title)
{
    auto* add = setupDialogButton(title, QStringLiteral("older-printer-add"), SetupButtonLook::filled);
    add->setIcon(posIcon(PosIcon::add, TextTone::inherit));
    connect(add, &QPushButton::clicked, this, [this] { m_tasks.start(editPrinter(std::nullopt)); });
    return add;
}

void PrintersPage::setupPrinters()
{
    m_printers = new QWidget;
    auto* lines = new QVBoxLayout(m_printers);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* settings = new QWidget;
    auto* settingsColumn = new QVBoxLayout(settings);
    settingsColumn->addWidget(pageText(QStringLiteral("Docket Printing"), TextRole::labelLarge, TextTone::ink, QFont::Bold));
    m_prePrint = new QCheckBox(QStringLiteral("Pre-print dockets for card payments"));
    m_prePrint->setObjectName(QStringLiteral("dockets-pre-print"));
    settingsColumn->addWidget(m_prePrint);
    m_prePrintNote = pageText({}, TextRole::bodySmall, TextTone::muted);
    settingsColumn->addWidget(m_prePrintNote);
    connect(m_prePrint, &QCheckBox::toggled, this, [this](bool on) {
        // `on` is copied so the message matches the value that was sent, even if the box is
        // toggled again meanwhile. The token is checked before each snack bar, since the page may
        // have gone while the service worked.
        m_tasks.start([this, on](CancellationToken alive) -> QCoro::Task<void> {
            try {
                co_await m_container.read(siteServiceProvider).updateDocketsPrePrint(on);
                if (alive)
                    SnackBar::showOn(this, on ? QStringLiteral("Dockets will now print before payment completes")
                                              : QStringLiteral("Dockets will only print after successful payment"));
            } catch (...) {
                if (alive)
                    SnackBar::showOn(this,
                                     failureAfterLead(QStringLiteral("Error updating setting: "),
                                                      std::current_exception()),
                                     SnackBar::Tone::danger);
            }
        });
    });
    lines->addWidget(new CollapsibleSection(QStringLiteral("Printer Settings"), settings));
    lines->addWidget(pageText(QStringLiteral("Configure printer behavior"), TextRole::bodySmall, TextTone::muted));
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    lines->addLayout(rows);
    // Has a layout of its own, so the rows stay between the note above and the "Add new" button
    // below, whichever are added or removed.
    m_rows = std::make_unique<KeyedLooks<QWidget, PrinterRowLook>>(rows);
    lines->addWidget(addButton(QStringLiteral("Add new")), 0, Qt::AlignLeft);
    m_list->addWidget(m_printers);
}

void PrintersPage::redraw()
{
    const OlderPrintersView view =
        olderPrintersView(loadedSite(m_container.read(currentSiteProvider)), m_moved.value_or(false));
    m_movedIcon->setIcon(posIcon(view.moved ? PosIcon::infoOutline : PosIcon::autoAwesome, TextTone::accent));
    m_movedTitle->setText(view.movedTitle);
    m_movedNote->setText(view.movedNote);
    m_loading->setVisible(view.loading);
    // Loading comes first: an unloaded site shows the spinner alone, never the empty state. Once
    // loaded, `empty` picks either the hint or the list.
    m_empty->setVisible(!view.loading && view.empty);
    m_printers->setVisible(!view.loading && !view.empty);
    if (view.prePrint) {
        // setChecked emits toggled when the value changes, and that handler sends the setting to
        // the service and shows a message. Blocking the signal keeps a value that came from the
        // site from being sent back as if someone had tapped the box.
        const QSignalBlocker quiet(m_prePrint);
        m_prePrint->setChecked(*view.prePrint);
        m_prePrintNote->setText(view.prePrintNote);
    }
    // Rows are matched by printer id, and printerRow is called for those that have to be built,
    // which also starts their probe.
    m_rows->set(
        view.rows, [](const PrinterRowLook& look) { return look.printer.id; },
        [this](const PrinterRowLook& look) { return printerRow(look); });
}

}  // namespace brelvo

/*
 * Builds one dialog whose sections depend on the job kind, with a controller holding the choices
 * behind it. Ticks, the switch, the logo and the QR choice go to the controller as they are made,
 * while typed text stays in its fields until wording() collects it. Widgets a kind does not use
 * stay null, and later code tests those pointers. A provider change runs redraw(), which refreshes
 * the chips and then the preview; an edit in the wording section redraws the preview alone.
 * close() stores the result before ending the dialog, and showPrintJobDialog() hands that result
 * to its caller.
 */
#include "features/print/ui/setup/print_job_dialog.h"

#include "base/async/on_worker.h"
#include "base/di/provider_container.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/category_multi_select.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/print/services/documents/receipt_logo.h"
#include "features/print/services/setup/print_job_view.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/setup/print_setup_repository.h"
#include "features/print/services/setup/print_when_paid.h"
#include "features/print/ui/printers/find_printers_page.h"
#include "features/print/ui/setup/receipt_wording_preview.h"
#include "features/settings/services/pub_media_service.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>

namespace brelvo {

namespace {

QString kindTitle(PrintJobKind kind)
{
    // With no default case, a compiler that checks enum switches can warn when a kind is added
    // without a title. A value outside the enum falls through to the empty string below.
    switch (kind) {
    case PrintJobKind::receipt: return QStringLiteral("Receipts");
    case PrintJobKind::docket: return QStringLiteral("Docket");
    case PrintJobKind::label: return QStringLiteral("Labels");
    }
    return {};
}

QString kindDescription(PrintJobKind kind)
{
    switch (kind) {
    case PrintJobKind::receipt:
        return QStringLiteral(
            "The customer's receipt for each sale: which printer it prints on, and for which registers.");
    case PrintJobKind::docket:
        return QStringLiteral("A slip for each order, for the kitchen or bar: which printer, which registers send it, "
                              "and which items go on it.");
    case PrintJobKind::label: return QStringLiteral("Shelf and product labels, on this printer.");
    }
    return {};
}

QLabel* sectionHeading(const QString& text)
{
    // Created without a parent: the widget whose layout it is added to becomes its owner.
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::titleMedium, TextTone::ink);
    return label;
}

}  // namespace

PrintJobDialog::PrintJobDialog(ProviderContainer& container, PrintJobDialogArgs args, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_controller(container, std::move(args), *this),
      m_kind(m_controller.kind()),
      m_consumer(container)
{
    // The controller received *this before any widget was built, so its constructor cannot rely on
    // the fields. m_kind is read from the controller, which means the class has to declare
    // m_controller ahead of m_kind, as initialisation follows declaration order.
    setObjectName(QStringLiteral("print-job-dialog"));
    const QWidget* window = parent ? parent->window() : nullptr;
    // Decided once, from the width the window has now: a receipt opened over a 1200 wide window
    // gets an 880 wide dialog with the preview beside the fields, over a 999 wide one a 480 wide
    // dialog with it underneath. No parent also means underneath, and later resizing changes
    // nothing.
    m_beside = m_kind == PrintJobKind::receipt && window && window->width() >= 1000;
    const SetupDialogFrame frame =
        buildSetupDialogFrame(this, kindTitle(m_kind), m_beside ? 880 : 480, kindDescription(m_kind));
    QVBoxLayout* content = frame.content;
    // The calls from here on fix the order of the sections from top to bottom. A label job gets
    // just the printer and register choices and the switch; the heading and categories are for
    // dockets, and the wording is for dockets and receipts.
    if (m_kind == PrintJobKind::docket)
        setupDocketHeading(content);
    setupChoices(content);
    if (m_kind == PrintJobKind::docket)
        setupCategories(content);
    setupOnSwitch(content);
    if (m_kind != PrintJobKind::label)
        setupWording(content);
    content->addStretch(1);
    setupActions(frame.actions);

    // Watching starts after the sections are built because redraw() dereferences the chip groups
    // and the new printer button that setupChoices() creates. Both callbacks ignore the value they
    // are given, as redraw() takes a fresh view from the controller.
    m_consumer.watch(printSetupNowProvider, [this](const PrintSetup&) { redraw(); });
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { redraw(); });
}

void PrintJobDialog::setupDocketHeading(QVBoxLayout* content)
{
    const std::optional<PrintJob>& job = m_controller.editing();
    content->addWidget(setupFieldLabel(QStringLiteral("Heading on the slip (optional)")));
    // Filled from the job's name when one is being edited, empty for a new one. For other kinds
    // m_heading stays null, which wording() checks before reading it.
    m_heading = new QLineEdit(job ? job->name : QString());
    m_heading->setObjectName(QStringLiteral("job-heading"));
    m_heading->setPlaceholderText(QStringLiteral("Ice creams"));
    content->addWidget(m_heading);
    content->addWidget(noteLabel(
        QStringLiteral("Printed at the top. Only needed to tell this docket apart from another on the same printer.")));
}

void PrintJobDialog::setupCategories(QVBoxLayout* content)
{
    content->addWidget(sectionHeading(QStringLiteral("Items from")));
    content->addWidget(noteLabel(QStringLiteral("None picked: everything on the order")));
    // The callback passes on the full list of picked ids, so an empty list is how "everything on
    // the order" reaches the controller.
    content->addWidget(new CategoryMultiSelect(
        m_container, m_controller.categories(), [this](const QStringList& ids) { m_controller.setCategories(ids); },
        true));
}

// Whether the job prints, or is kept paused.
void PrintJobDialog::setupOnSwitch(QVBoxLayout* content)
{
    auto* printsRow = new QHBoxLayout;
    auto* printsTexts = new QVBoxLayout;
    auto* printsTitle = new QLabel;
    setTextRole(printsTitle, TextRole::bodyLarge, TextTone::ink);
    auto* printsNote = noteLabel(QString());
    printsTexts->addWidget(printsTitle);
    printsTexts->addWidget(printsNote);
    printsRow->addLayout(printsTexts, 1);
    auto* onSwitch = new PosSwitch;
    onSwitch->setObjectName(QStringLiteral("job-on"));
    onSwitch->setCheckable(true);
    onSwitch->setMinimumHeight(48);
    // Set before toggled is connected, so showing the stored state is not reported back as a
    // change.
    onSwitch->setChecked(m_controller.on());
    printsRow->addWidget(onSwitch);
    // Reads the state from the controller, not from the switch, so the slot below has to call
    // setOn() first; the other way round, the texts would show the previous state.
    const auto showOn = [this, printsTitle, printsNote] {
        const bool on = m_controller.on();
        printsTitle->setText(on ? QStringLiteral("Prints") : QStringLiteral("Paused, prints nothing"));
        printsNote->setText(on ? QStringLiteral("Turn off to stop it printing without deleting it")
                               : QStringLiteral("Kept here, ready to turn back on"));
    };
    showOn();
    connect(onSwitch, &PosSwitch::toggled, this, [this, showOn](bool on) {
        m_controller.setOn(on);
        showOn();
    });
    content->addLayout(printsRow);
}

// The wording on the paper with its preview, beside the fields on a wide window.
void PrintJobDialog::setupWording(QVBoxLayout* content)
{
    const bool receipt = m_kind == PrintJobKind::receipt;
    auto* expander =
        setupDialogButton(receipt ? QStringLiteral("Logo and wording") : QStringLiteral("Wording on the docket"),
                          QStringLiteral("job-wording"), SetupButtonLook::text);
    content->addWidget(expander, 0, Qt::AlignLeft);
    m_wordingBody = new QWidget;
    // The same two parts serve both layouts: fields then preview, left to right on a wide window
    // and top to bottom otherwise.
    auto* holder = new QBoxLayout(m_beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_wordingBody);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(24);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(8);
    holder->addLayout(fields, 1);
    m_wordingBody->setVisible(m_beside);
    expander->setIcon(posIcon(m_beside ? PosIcon::expandLess : PosIcon::expandMore, TextTone::accent));
    connect(expander, &QPushButton::clicked, this, [this, expander] {
        // isVisible() is also false while an ancestor is hidden, but a click can only come from a
        // dialog on screen, so here it tells whether the section is open. It is read again
        // afterwards so that the arrow matches the new state.
        m_wordingBody->setVisible(!m_wordingBody->isVisible());
        expander->setIcon(
            posIcon(m_wordingBody->isVisible() ? PosIcon::expandLess : PosIcon::expandMore, TextTone::accent));
    });

    if (receipt)
        setupLogo(fields);
    else
        setupDocketSpace(fields);
    setupWordingFields(fields);
    // Has to follow setupWordingFields(), because it connects to m_gst, which is created there.
    if (receipt)
        setupQrCode(fields);
    // Until this is set, redrawPreview() returns before it touches the text fields. The
    // connections below come last because they need the fields as well as the preview.
    m_preview = new ReceiptWordingPreview;
    if (m_beside)
        m_preview->setFixedWidth(360);
    holder->addWidget(m_preview, 0, Qt::AlignTop);
    // Typing redraws the preview and nothing more; the text is not copied to the controller, which
    // makes the fields the place where it lives.
    connect(m_title, &QLineEdit::textChanged, this, [this] { redrawPreview(); });
    connect(m_header, &QPlainTextEdit::textChanged, this, [this] { redrawPreview(); });
    connect(m_footer, &QPlainTextEdit::textChanged, this, [this] { redrawPreview(); });
    content->addWidget(m_wordingBody);
}

void PrintJobDialog::setupDocketSpace(QVBoxLayout* fields)
{
    fields->addWidget(setupFieldLabel(QStringLiteral("Space at the top")));
    m_space = new QComboBox;
    m_space->setObjectName(QStringLiteral("job-space"));
    m_space->setMinimumHeight(48);
    // Each item's index equals its number of lines: 0 is "None", 1 is "1 blank line", 4 is "4
    // blank lines". The slot below passes the index straight on as the line count, so an item
    // inserted or reordered here would change what is stored.
    for (int lines = 0; lines <= 10; ++lines)
        m_space->addItem(lines == 0   ? QStringLiteral("None")
                         : lines == 1 ? QStringLiteral("1 blank line")
                                      : QString::number(lines) + QStringLiteral(" blank lines"));
    // A value outside the list shows the nearest end: 14 selects 10 and -2 selects "None". The
    // signal is connected afterwards, so the controller's value is left alone until another item
    // is picked.
    m_space->setCurrentIndex(std::clamp(m_controller.linesAtTop(), 0, 10));
    connect(m_space, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_controller.setLinesAtTop(index);
        redrawPreview();
    });
    fields->addWidget(m_space);
    fields->addWidget(noteLabel(
        QStringLiteral("For a docket holder that covers the top of the docket. Each line uses a little paper.")));
}

void PrintJobDialog::setupLogo(QVBoxLayout* fields)
{
    fields->addWidget(setupFieldLabel(QStringLiteral("Logo")));
    // The panel's visibility, the texts of the pick button and the note, and the visibility of
    // Remove are all left to redrawPreview(), which derives them from the controller's logo.
    m_logoPanel = new QFrame;
    m_logoPanel->setObjectName(QStringLiteral("job-logo-panel"));
    m_logoPanel->setProperty("card", true);
    auto* panel = new QVBoxLayout(m_logoPanel);
    m_logoView = new QLabel;
    m_logoView->setObjectName(QStringLiteral("job-logo"));
    m_logoView->setAlignment(Qt::AlignCenter);
    panel->addWidget(m_logoView);
    fields->addWidget(m_logoPanel);
    auto* logoButtons = new QHBoxLayout;
    m_logoButton = setupDialogButton(QString(), QStringLiteral("job-logo-pick"), SetupButtonLook::outlined);
    m_logoButton->setIcon(posIcon(PosIcon::image, TextTone::accent));
    // Runs in the controller's task scope, so the click handler returns at once while the picking
    // goes on.
    connect(m_logoButton, &QPushButton::clicked, this, [this] { m_controller.tasks().start(pickLogo()); });
    logoButtons->addWidget(m_logoButton);
    m_logoRemove =
        setupDialogButton(QStringLiteral("Remove"), QStringLiteral("job-logo-remove"), SetupButtonLook::text);
    connect(m_logoRemove, &QPushButton::clicked, this, [this] {
        m_controller.removeLogo();
        redrawPreview();
    });
    logoButtons->addWidget(m_logoRemove);
    logoButtons->addStretch(1);
    fields->addLayout(logoButtons);
    m_logoNote = noteLabel(QString());
    fields->addWidget(m_logoNote);
}

void PrintJobDialog::setupWordingFields(QVBoxLayout* fields)
{
    const bool receipt = m_kind == PrintJobKind::receipt;
    const std::optional<PrintTemplate>& stored = m_controller.storedTemplate();
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    fields->addWidget(setupFieldLabel(receipt ? QStringLiteral("Name at the top") : QStringLiteral("Heading")));
    // Each part of the stored template is optional on its own; a missing template or a missing
    // part gives an empty field.
    m_title = new QLineEdit(stored && stored->title ? *stored->title : QString());
    m_title->setObjectName(QStringLiteral("job-title"));
    // Only a placeholder, so text() stays empty and the preview receives the shop's name
    // separately, as fallbackName. A docket, or a receipt whose site is not loaded yet, shows the
    // fixed text.
    m_title->setPlaceholderText(receipt && site ? site->name : QStringLiteral("Your shop name"));
    fields->addWidget(m_title);
    if (receipt)
        fields->addWidget(noteLabel(QStringLiteral("Left empty, your shop name prints.")));
    fields->addWidget(
        setupFieldLabel(receipt ? QStringLiteral("Under the name") : QStringLiteral("Under the heading")));
    m_header = new QPlainTextEdit(stored && stored->header ? *stored->header : QString());
    m_header->setObjectName(QStringLiteral("job-header"));
    if (receipt)
        m_header->setPlaceholderText(QStringLiteral("Address, phone, email"));
    m_header->setFixedHeight(88);
    fields->addWidget(m_header);
    if (receipt) {
        fields->addWidget(setupFieldLabel(QStringLiteral("GST number")));
        // Exists for receipts alone; wording() tests the pointer before reading it, and
        // setupQrCode() relies on it being there.
        m_gst = new QLineEdit(stored && stored->gstNumber ? *stored->gstNumber : QString());
        m_gst->setObjectName(QStringLiteral("job-gst"));
        m_gst->setPlaceholderText(QStringLiteral("123-456-789"));
        fields->addWidget(m_gst);
        fields->addWidget(noteLabel(QStringLiteral("Prints the receipt as a tax invoice, with this number. Leave "
                                                   "empty if you are not registered for GST.")));
    }
    fields->addWidget(setupFieldLabel(QStringLiteral("At the bottom")));
    m_footer = new QPlainTextEdit(stored && stored->footer ? *stored->footer : QString());
    m_footer->setObjectName(QStringLiteral("job-footer"));
    m_footer->setPlaceholderText(QStringLiteral("Thank you"));
    m_footer->setFixedHeight(88);
    fields->addWidget(m_footer);
}

// What the receipt's QR code opens: the order, or the shop's own link.
void PrintJobDialog::setupQrCode(QVBoxLayout* fields)
{
    fields->addWidget(setupFieldLabel(QStringLiteral("What the QR code opens")));
    auto* choice = new QHBoxLayout;
    auto* order = new PosChip(QStringLiteral("This order"));
    auto* own = new PosChip(QStringLiteral("Your own link"));
    // Auto-exclusive buttons under one parent untick each other, so exactly one of the two stays
    // chosen once one is ticked.
    for (PosChip* chip : {order, own}) {
        chip->setCheckable(true);
        chip->setAutoExclusive(true);
        choice->addWidget(chip);
    }
    choice->addStretch(1);
    (m_controller.qrIsLink() ? own : order)->setChecked(true);
    fields->addLayout(choice);
    m_qrNote = noteLabel(QString());
    fields->addWidget(m_qrNote);
    m_linkRow = new QWidget;
    auto* linkColumn = new QVBoxLayout(m_linkRow);
    linkColumn->setContentsMargins(0, 0, 0, 0);
    linkColumn->addWidget(setupFieldLabel(QStringLiteral("Link")));
    // Filled whichever choice is active. Picking "This order" hides the row without clearing it,
    // so a typed link is back when the person returns to it.
    m_link = new QLineEdit(m_controller.ownLink());
    m_link->setObjectName(QStringLiteral("job-link"));
    m_link->setPlaceholderText(QStringLiteral("https://..."));
    // A hint for the input method, such as an on-screen keyboard, and not a validator: the field
    // does not check what is typed or pasted.
    m_link->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    linkColumn->addWidget(m_link);
    fields->addWidget(m_linkRow);
    // One connection covers both chips: ticking "This order" unticks this one, which emits
    // toggled(false) and so calls setQrIsLink(false). The initial tick was set above, before
    // connecting, and is not reported.
    connect(own, &PosChip::toggled, this, [this](bool on) {
        m_controller.setQrIsLink(on);
        redrawPreview();
    });
    connect(m_link, &QLineEdit::textChanged, this, [this] { redrawPreview(); });
    connect(m_gst, &QLineEdit::textChanged, this, [this] { redrawPreview(); });
}

void PrintJobDialog::setupActions(QHBoxLayout* actions)
{
    // Only a job that already exists can be removed. Inserting at 0 puts the button ahead of
    // whatever the frame has already placed in the row.
    if (m_controller.editing()) {
        auto* remove = setupDialogButton(QStringLiteral("Remove"), QStringLiteral("job-remove"), SetupButtonLook::text);
        connect(remove, &QPushButton::clicked, this, [this] { m_controller.tasks().start(removeJob()); });
        actions->insertWidget(0, remove);
    }
    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("job-cancel"), SetupButtonLook::text);
    // Ends the dialog without going through close(), so no saved job is recorded and the caller
    // gets none.
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    actions->addWidget(cancel);
    m_save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("job-save"), SetupButtonLook::filled);
    connect(m_save, &QPushButton::clicked, this, [this] { m_controller.tasks().start(save()); });
    actions->addWidget(m_save);
}

PosChip* PrintJobDialog::printerChip(const QString& printerId) const
{
    // Finds the chip by the object name that redraw() gives it, so the prefix must stay the same
    // in both places. Gives null when no chip exists for the id.
    return findChild<PosChip*>(QStringLiteral("job-printer-") + printerId);
}

PosChip* PrintJobDialog::registerChip(const QString& registerId) const
{
    return findChild<PosChip*>(QStringLiteral("job-register-") + registerId);
}

void PrintJobDialog::setupChoices(QVBoxLayout* content)
{
    auto* live = new QVBoxLayout;
    live->setSpacing(8);
    content->addLayout(live);
    live->addWidget(sectionHeading(QStringLiteral("Prints on")));
    auto* printers = new QWidget;
    auto* printerFlow = new FlowLayout(8, 8, printers);
    // Only the empty group is made here; the chips come from redraw(), once there is a view to
    // list them from.
    m_printerChips.emplace(printerFlow);
    m_newPrinter =
        setupDialogButton(QStringLiteral("New printer"), QStringLiteral("job-new-printer"), SetupButtonLook::outlined);
    m_newPrinter->setIcon(posIcon(PosIcon::add, TextTone::accent));
    connect(m_newPrinter, &QPushButton::clicked, this, [this] { m_controller.addNewPrinter(); });
    // Shares the flow layout with the chips, which is why redraw() has to move it back to the end.
    printerFlow->addWidget(m_newPrinter);
    live->addWidget(printers);

    // Kept in a widget of its own so that redraw() can show or hide the heading, note and chips
    // together.
    m_registersSection = new QWidget;
    auto* section = new QVBoxLayout(m_registersSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(8);
    section->addWidget(
        sectionHeading(m_kind == PrintJobKind::receipt ? QStringLiteral("For sales at") : QStringLiteral("Sent from")));
    section->addWidget(noteLabel(QStringLiteral("None picked: every register")));
    auto* registers = new QWidget;
    m_registerChips.emplace(new FlowLayout(8, 8, registers));
    section->addWidget(registers);
    live->addWidget(m_registersSection);
}

namespace {

// A choice chip, ticked when `chosen`; a tick the person makes goes to `toggled`.
PosChip* choiceChip(const QString& objectName, bool chosen, QObject* context, std::function<void(bool)> toggled)
{
    auto* chip = new PosChip(QString());
    chip->setObjectName(objectName);
    chip->setCheckable(true);
    // Ticked before the connection is made, so that building a chip does not count as the person
    // choosing it. The text is left empty for showChoice() to fill in.
    chip->setChecked(chosen);
    QObject::connect(chip, &PosChip::toggled, context, std::move(toggled));
    return chip;
}

void showChoice(PosChip* chip, const QString& name, bool chosen)
{
    chip->setText(name);
    // Without this, setChecked() would emit toggled whenever the tick changes, and the chip's
    // handler would send a mere redraw to the controller as if the person had tapped. Signals
    // resume when the function returns.
    const QSignalBlocker quiet(chip);
    chip->setChecked(chosen);
}

}  // namespace

void PrintJobDialog::redraw()
{
    // One snapshot serves both chip groups, so the ids given to set() and the names and ticks
    // shown afterwards agree.
    const PrintJobView now = m_controller.view();
    const auto ids = [](const QList<PrintJobChoice>& choices) {
        QStringList keys;
        for (const PrintJobChoice& choice : choices)
            keys << choice.id;
        return keys;
    };
    m_printerChips->set(ids(now.printers), [this](const QString& id) {
        return choiceChip(QStringLiteral("job-printer-") + id, m_controller.printers().contains(id), this,
                          [this, id](bool on) {
                              // A printer choice redraws the preview too, since the preview takes
                              // its paper width from the controller's view. A register choice
                              // below only updates the controller.
                              m_controller.setPrinter(id, on);
                              redrawPreview();
                          });
    });
    // Runs after set(), which has to make the chips first. It gives each one its name and brings
    // its tick in line with the view.
    for (const PrintJobChoice& printer : now.printers)
        showChoice(m_printerChips->widget(printer.id), printer.name, printer.chosen);
    // The new printer button stays after the chips.
    QLayout* printerFlow = m_newPrinter->parentWidget()->layout();
    // Taking the button out of the layout neither deletes nor hides it, and adding it again
    // appends it after the last chip.
    printerFlow->removeWidget(m_newPrinter);
    printerFlow->addWidget(m_newPrinter);

    m_registersSection->setVisible(now.choosesRegisters);
    m_registerChips->set(ids(now.registers), [this](const QString& id) {
        return choiceChip(QStringLiteral("job-register-") + id, m_controller.registers().contains(id), this,
                          [this, id](bool checked) { m_controller.setRegister(id, checked); });
    });
    for (const PrintJobChoice& till : now.registers)
        showChoice(m_registerChips->widget(till.id), till.name, till.chosen);
    // Comes last and applies to every kind; for a label it finds no widgets to update and returns
    // early.
    redrawPreview();
}

void PrintJobDialog::redrawPreview()
{
    const std::optional<QString>& logo = m_controller.logo();
    const bool qrIsLink = m_controller.qrIsLink();
    // Set for receipts only, as setupLogo() creates it; the panel, Remove button and note exist
    // whenever it does.
    if (m_logoButton) {
        // Decoding can fail although a logo is stored. The panel is then hidden, while the button
        // still says "Change" and Remove stays visible, because those follow the stored logo and
        // not the picture.
        const std::optional<QImage> picture = ReceiptLogo::decode(logo);
        m_logoPanel->setVisible(picture.has_value());
        if (picture) {
            // Painting over white turns transparent parts into paper colour, as this format has no
            // alpha. The result is scaled to a height of 64 with its proportions kept, so a 384 by
            // 192 picture shows as 128 by 64.
            QImage onWhite(picture->size(), QImage::Format_RGB32);
            onWhite.fill(Qt::white);
            // The painter is a temporary that ends with this statement, so drawing is finished
            // before the image is scaled and turned into a pixmap.
            QPainter(&onWhite).drawImage(0, 0, *picture);
            // The 1-bit picture as it prints: scaled without smoothing.
            m_logoView->setPixmap(QPixmap::fromImage(onWhite.scaledToHeight(64, Qt::FastTransformation)));
        }
        m_logoButton->setText(logo ? QStringLiteral("Change") : QStringLiteral("Add a logo"));
        m_logoRemove->setVisible(logo.has_value());
        m_logoNote->setText(logo ? QStringLiteral("Shown as it will print, in black and white. Printers differ, so "
                                                  "print a test.")
                                 : QStringLiteral("Printed in the middle at the top. Separate from your shop logo, "
                                                  "as receipt printers print only black."));
    }
    if (m_qrNote) {
        m_qrNote->setText(qrIsLink ? QStringLiteral("Your website, reviews page or socials. Best if the receipt is "
                                                    "somewhere you market.")
                                   : QStringLiteral("Scan a customer's receipt at the till and their order opens."));
        m_linkRow->setVisible(qrIsLink);
    }
    // Covers label jobs, which have no wording section. Past this point m_title, m_header and
    // m_footer are known to exist.
    if (!m_preview)
        return;
    const bool receipt = m_kind == PrintJobKind::receipt;
    // Taken afresh because edits in the fields call this method directly, without a redraw()
    // before it.
    const PrintJobView now = m_controller.view();
    ReceiptWording wording;
    wording.name = m_title->text();
    wording.heading = m_header->toPlainText();
    wording.footer = m_footer->toPlainText();
    if (receipt) {
        wording.gst = m_gst->text();
        if (now.siteName)
            wording.fallbackName = now.siteName;
        // The link is passed on only while it is the active choice, although the field may hold
        // text in either case.
        if (qrIsLink)
            wording.link = m_link->text();
    } else {
        wording.linesAtTop = m_controller.linesAtTop();
    }
    wording.paperWidth = now.paperWidth;
    // A docket is shown without a logo, whatever the controller holds.
    m_preview->show(wording, receipt ? logo : std::nullopt);
}

QCoro::Task<void> PrintJobDialog::pickLogo()
{
    // Hands back the controller's task and is not a coroutine itself, so no extra frame is kept
    // here; save() and removeJob() do the same.
    return m_controller.pickLogo();
}

QCoro::Task<void> PrintJobDialog::save()
{
    return m_controller.save();
}

QCoro::Task<void> PrintJobDialog::removeJob()
{
    return m_controller.remove();
}

void PrintJobDialog::tell(const QString& sentence)
{
    SnackBar::showOn(this, sentence);
}

// Reads what is typed at the moment of the call. Fields that this kind of job does not have keep
// their default in the result, so a label yields an untouched PrintJobWording.
PrintJobWording PrintJobDialog::wording() const
{
    PrintJobWording typed;
    if (m_heading)
        typed.heading = m_heading->text();
    // One test is enough for three fields, since setupWordingFields() creates them together.
    if (m_title) {
        typed.title = m_title->text();
        typed.header = m_header->toPlainText();
        typed.footer = m_footer->toPlainText();
    }
    if (m_gst)
        typed.gst = m_gst->text();
    // Read even when the QR code opens the order, unlike in the preview, so the result may carry a
    // link that is not the active choice.
    if (m_link)
        typed.link = m_link->text();
    return typed;
}

void PrintJobDialog::close(std::optional<PrintJob> saved)
{
    // Stored before done(), which announces that the dialog has finished: whoever waits on it may
    // read saved() straight away. A job ends the dialog as Accepted, std::nullopt as Rejected.
    // QWidget::close() is a different function, hidden by this name.
    m_saved = std::move(saved);
    done(m_saved ? Accepted : Rejected);
}

QCoro::Task<std::optional<PrinterDevice>> PrintJobDialog::findPrinter()
{
    return showFindPrinters(this, m_container);
}

QCoro::Task<std::optional<PrintJob>> showPrintJobDialog(QWidget* context, ProviderContainer& container,
                                                        PrintJobDialogArgs args)
{
    // The dialog belongs to the context's window and can be destroyed with it during the wait.
    // QPointer turns null in that case, where a plain pointer would dangle.
    QPointer<PrintJobDialog> dialog = new PrintJobDialog(container, std::move(args), context);
    co_await awaitDialog(dialog);
    // Read after the wait and before deletion is scheduled; a dialog that is already gone counts
    // as nothing saved.
    std::optional<PrintJob> saved = dialog ? dialog->saved() : std::nullopt;
    // deleteLater() leaves the deletion to the event loop, as this coroutine may be resumed from
    // within one of the dialog's own signals.
    if (dialog)
        dialog->deleteLater();
    co_return saved;
}

}  // namespace brelvo

/*
 * Builds a scrolling page with one card for each entry of a fixed device list, each holding
 * instructions, link buttons and a QR code. The constructor lays out the page and calls buildCard
 * for every entry; the card's title then serves as the key by which card() finds it again.
 * Everything outside the page, such as the leading widget, the help address and the opening of
 * links, goes through the stored ShellLinks. That object must therefore supply openLink, which is
 * called without a test, while leading and helpUrl may be unset.
 */
#include "features/auth/ui/other_devices/other_devices_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/qr_on_white.h"
#include "common_widgets/responsive_center.h"
#include "core/theme/text_role.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kDevicesMaxWidth = 640;
constexpr int kDeviceQrSize = 96;

// Used twice in the browser entry: as the link itself and, reduced to its host, inside the
// instructions.
const QString kDeviceWebAppUrl = QStringLiteral("https://app.brelvo.invalid");

QLabel* wrappedDeviceText(const QString& text, TextRole role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    setTextRole(label, role);
    return label;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Its texts are plain literals that do not pass through tr(), unlike the headings and
// notes that the page adds itself.
const QList<DeviceEntry>& otherDeviceEntries()
{
    // Designated initializers must follow the order in which DeviceEntry declares its members. A
    // field left out takes its default: no second option, and thisDevice false.
    static const QList<DeviceEntry> entries{
        {.title = QStringLiteral("iPhone and iPad"),
         .icon = PosIcon::phoneIphone,
         .howTo = QStringLiteral("Early access through TestFlight, Apple's app for trying new apps. Open the link on the "
                                 "iPhone or iPad: it installs TestFlight, then Brelvo."),
         .action = QStringLiteral("Open link"),
         .link = QStringLiteral("https://get.brelvo.invalid/ios")},
        {.title = QStringLiteral("Android phone or tablet"),
         .icon = PosIcon::phoneAndroid,
         .howTo = QStringLiteral("Brelvo is in early access on Google Play. Email us and we will set you up. It takes a "
                                 "few minutes, and from then on the app updates itself."),
         .action = QStringLiteral("Email us"),
         .link = QStringLiteral("mailto:support@brelvo.invalid?subject=Please%20set%20me%20up%20on%20Google%20Play"),
         .secondOption = DeviceEntry::Option{
             QStringLiteral("Download the app"),
             QStringLiteral("Can't wait? Download the app directly instead: scan the code with the phone or tablet, "
                            "then open the download. Android asks you to allow installs from your browser: allow it "
                            "for this one install. This copy doesn't update itself, so download it again for a new "
                            "version."),
             QStringLiteral("https://get.brelvo.invalid/android/brelvo.apk")}},
        {.title = QStringLiteral("Windows computer"),
         .icon = PosIcon::desktopWindows,
         .howTo = QStringLiteral("Download the installer and run it. If Windows says it protected your PC, choose More "
                                 "info, then Run anyway."),
         .action = QStringLiteral("Open link"),
         .link = QStringLiteral("https://get.brelvo.invalid/windows/BrelvoSetup.exe"),
         .thisDevice = true},
        {.title = QStringLiteral("Any web browser"),
         .icon = PosIcon::language,
         .howTo = QStringLiteral("Nothing to install: go to ")
                  + QUrl(kDeviceWebAppUrl).host()
                  + QStringLiteral(". Works on anything with a browser. For your safety, browsers keep web pages away "
                                   "from the devices around them, so the web version can't print to your receipt or "
                                   "label printer, or scan barcodes with the camera. It's great for reports and setup; "
                                   "at the counter, use the app."),
         .action = QStringLiteral("Open link"),
         .link = kDeviceWebAppUrl},
    };
    return entries;
}

OtherDevicesScreen::OtherDevicesScreen(ShellLinks shell, QWidget* parent) : QWidget(parent), m_shell(std::move(shell))
{
    setObjectName(QStringLiteral("OtherDevicesScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // m_shell is used from here on because the parameter was moved from in the initializer list.
    // Without a leading builder the bar receives null in that place.
    m_bar = new AppBarFrame(m_shell.leading ? m_shell.leading(this) : nullptr, tr("Other devices"),
                            this);
    layout->addWidget(m_bar);

    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(wrappedDeviceText(
        tr("Use Brelvo on another phone, tablet or computer. Sign in there the way you sign in here."),
        TextRole::bodyLarge, list));
    column->addSpacing(8);
    column->addWidget(wrappedDeviceText(tr("Scan a code with the device you want to set up, or open the link on it."),
                              TextRole::bodyMedium, list));
    column->addSpacing(16);
    // Cards appear in list order. Each adds 12 pixels after itself, so with the 8 added below, the
    // help button sits 20 pixels under the last card.
    for (const DeviceEntry& entry : otherDeviceEntries()) {
        column->addWidget(buildCard(entry, list));
        column->addSpacing(12);
    }
    // Two cases lead to no button: the shell has no helpUrl function, or the function knows no
    // address for this key. m_readMore then stays null, which callers of readMoreButton() must
    // expect.
    if (const std::optional<QString> help = m_shell.helpUrl ? m_shell.helpUrl(helpKey) : std::nullopt) {
        column->addSpacing(8);
        m_readMore = new QPushButton(tr("Read more"), list);
        m_readMore->setProperty("variant", "outlined");
        connect(m_readMore, &QPushButton::clicked, this, [this, address = *help] { m_shell.openLink(this, address); });
        column->addWidget(m_readMore, 0, Qt::AlignLeft);
    }
    // The stretch takes up spare height, so the cards stay together at the top of a tall window.
    column->addStretch(1);

    auto* scroll = new QScrollArea(this);
    // Lets the content follow the width of the viewport, which the word-wrapped labels need in
    // order to break their lines instead of forcing sideways scrolling.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(list, kDevicesMaxWidth, QMargins(16, 16, 16, 40)));
    layout->addWidget(scroll, 1);
}

// Lays a card out as two columns: the texts and buttons on the left, which take the spare width,
// and the QR code at the top right. The note about the current device and the second option are
// added only for entries that have them.
QWidget* OtherDevicesScreen::buildCard(const DeviceEntry& entry, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setProperty("card", true);
    // The untranslated title becomes the object name that card() searches for, so titles must be
    // unique in the list, and changing one changes the lookup key.
    card->setObjectName(entry.title);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new IconView(posIcon(entry.icon, TextTone::ink), 20, card));
    auto* title = new QLabel(entry.title, card);
    setTextRole(title, TextRole::titleMedium, TextTone::ink);
    titleRow->addWidget(title, 1);
    left->addLayout(titleRow);
    if (entry.thisDevice) {
        left->addSpacing(8);
        auto* current = new QLabel(tr("You're using this one."), card);
        setTextRole(current, TextRole::bodyMedium, TextTone::inherit, QFont::DemiBold);
        left->addWidget(current);
    }
    left->addSpacing(8);
    left->addWidget(wrappedDeviceText(entry.howTo, TextRole::bodyMedium, card));
    left->addSpacing(12);
    auto* open = new QPushButton(entry.action, card);
    open->setProperty("variant", "pill");
    // The link is copied into the handler, so a click does not depend on the entry passed to this
    // method.
    connect(open, &QPushButton::clicked, this, [this, link = entry.link] { m_shell.openLink(this, link); });
    left->addWidget(open, 0, Qt::AlignLeft);
    if (entry.secondOption) {
        left->addSpacing(16);
        left->addWidget(wrappedDeviceText(entry.secondOption->text, TextRole::bodyMedium, card));
        left->addSpacing(8);
        auto* second = new QPushButton(entry.secondOption->action, card);
        second->setProperty("variant", "outlined");
        connect(second, &QPushButton::clicked, this,
                [this, link = entry.secondOption->link] { m_shell.openLink(this, link); });
        left->addWidget(second, 0, Qt::AlignLeft);
    }
    row->addLayout(left, 1);
    // The code may differ from the first button. On the Android card that button starts an email,
    // while qrLink() returns the second option's link, so scanning leads to the download.
    auto* qr = new QrOnWhite(entry.qrLink(), kDeviceQrSize, card);
    // Every card uses this same name for its code, so search for it within one card, not in the
    // whole page.
    qr->setObjectName(QStringLiteral("qr"));
    row->addWidget(qr, 0, Qt::AlignTop);
    return card;
}

QWidget* OtherDevicesScreen::card(const QString& title) const
{
    // Searches all descendants for the exact, case-sensitive name and returns null if none has it.
    return findChild<QWidget*>(title);
}

}  // namespace brelvo

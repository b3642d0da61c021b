// A switch from a light theme to a dark one leaves no pixel of the light theme's ink on the
// shared components that draw text, icons or spinners.

#include "common_widgets/copyable_id.h"
#include "common_widgets/error_message_widget.h"
#include "common_widgets/error_page.h"
#include "common_widgets/needs_internet.h"
#include "common_widgets/otp_input_widget.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/reorderable_list_row.h"
#include "common_widgets/setup_section_header.h"
#include "common_widgets/setup_tile.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/text_buttons.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/status_tone.h"
#include "features/products/ui/options/product_options_display.h"
#include "features/products/ui/options/product_options_hooks.h"
#include "layout/app_bar.h"

#include <QBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Gathers 7 token colours and 3 for each of 4 status tones, 19 in all, with any duplicates left
// in. Each comes from rgb(), so its alpha is 0xff, the form the pixel comparison below relies on.
// The neutral tone is not among them.
QList<QRgb> inksOf(const PosTokens& t)
{
    QList<QRgb> inks{t.ink.rgb(), t.inkMuted.rgb(), t.accent.rgb(), t.danger.rgb(), t.barInk.rgb(), t.onAccent.rgb(),
                     t.surface.rgb()};
    for (StatusTone tone : {StatusTone::pass, StatusTone::actionRequired, StatusTone::fail, StatusTone::info}) {
        const auto solved = StatusToneX::solveFor(tone, t);
        inks << solved->text.rgb() << solved->ink.rgb() << solved->fill.rgb();
    }
    return inks;
}

// The option buttons come with the till screens; the display's own "Add Option" is what counts.
class NoOptionButtons : public ModButtonFactory {
public:
    QWidget* create(ModButtonArgs, QWidget* parent) override { return new QWidget(parent); }
};

using Showcase = std::vector<std::pair<const char*, QWidget*>>;

// Every component that draws text, icons or a spinner in a theme colour, in one column.
Showcase showcase(ProviderContainer& container, QWidget& window)
{
    // Each call builds its own set in the same order, so entry i of two showcases is the same
    // component. The test pairs them by index.
    auto* column = new QVBoxLayout(&window);
    // The bar stands in the list under the name ActionTextButton, so the Save button is compared
    // together with the bar around it.
    auto* bar = new AppBar(&window, "Settings");
    bar->addTrailing(new ActionTextButton("Save", [] {}));
    Product product;
    product.id = "p1";
    Showcase shown{
        {"ErrorMessageWidget", new ErrorMessageWidget("Report table missing")},
        {"SetupSectionHeader", new SetupSectionHeader("Devices")},
        {"SetupTile", new SetupTile(posIcon(PosIcon::storefront), "Printers", "Receipt and kitchen printers",
                                    AppRoute::settingsGeneral, [](const QString&) {})},
        {"ReorderableListRow", new ReorderableListRow(2, "Flat white", nullptr, [] {}, false)},
        {"ActionTextButton", bar},
        {"OtpError", new OtpInputWidget({.onChanged = {}, .onCompleted = {},
                                         .errorText = QStringLiteral("Incorrect pin"), .onSubmit = {}})},
        {"AddOption", new ProductOptionsDisplay(container, {.product = product, .editable = true,
                                                            .onOptionsChanged = [](const QList<ProductOption>&) {}})},
        {"PrimaryButtonSpinner", new PrimaryButton("Charge", [] {}, true)},
        {"ErrorPageBar", new ErrorPage("Password is too weak")},
        {"CopyableId", new CopyableId("A1B2", "Order ID")},
        {"NeedsInternet", new NeedsInternet(QStringLiteral("load this report"), true)},
        {"StatusBanner", new StatusBanner(StatusTone::fail, "Card terminal not answering.")},
    };
    // The layout makes each widget a child of the window, which then deletes it. The returned
    // pointers must not be used after the window is gone.
    for (const auto& [name, widget] : shown)
        column->addWidget(widget);
    // The fixed size gives both windows the same layout, without which their pictures could not be
    // compared pixel by pixel.
    window.resize(640, 1100);
    window.show();
    return shown;
}

TEST(ThemeSwitch, LightToDarkLeavesNoPixelOfTheOldInk)
{
    const PosTokensPtr paper = presetFor("paper", false).tokens();
    const PosTokensPtr midnight = presetFor("midnight", true).tokens();
    // Lives on the stack, so the shared pointer below is given a deleter that does nothing. It is
    // declared before the container and therefore outlives it.
    NoOptionButtons buttons;
    ProviderContainer container({modButtonFactoryProvider.overrideWith(
        [&](Ref&) { return std::shared_ptr<ModButtonFactory>(&buttons, [](ModButtonFactory*) {}); })});
    ThemeController controller;
    controller.install(buildPosTheme(paper));
    // Declared after the container and the controller, so the widgets are destroyed before either
    // of them.
    QWidget switchedWindow;
    const Showcase switched = showcase(container, switchedWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&switchedWindow));

    controller.change(buildPosTheme(midnight));
    // The transition can outlast the call to change(), so the test waits up to three seconds for
    // it to end before it takes any picture.
    QTRY_VERIFY_WITH_TIMEOUT(!controller.transitioning(), 3000);
    // The same components built in the dark theme from the start: where a light ink shows in
    // both, antialiasing made it, not the switch.
    QWidget freshWindow;
    const Showcase fresh = showcase(container, freshWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&freshWindow));
    QApplication::processEvents();

    const QList<QRgb> dark = inksOf(*midnight);
    QList<QRgb> old;
    // An ink that midnight uses as well proves nothing when it is found after the switch, so it is
    // left out. The second test drops duplicates: a colour that serves as two of paper's inks is
    // listed once.
    for (QRgb ink : inksOf(*paper)) {
        if (!dark.contains(ink) && !old.contains(ink))
            old << ink;
    }
    for (size_t i = 0; i < switched.size(); ++i) {
        const QImage after = switched[i].second->grab().toImage();
        const QImage built = fresh[i].second->grab().toImage();
        // The pixels are compared by position, so a smaller second picture would be read outside
        // its bounds.
        ASSERT_EQ(after.size(), built.size()) << switched[i].first;
        int stale = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                // Forces alpha to opaque to match the listed inks: 0x00112233 becomes 0xff112233.
                // Without this, a pixel with another alpha value would never be found in the list.
                const QRgb pixel = after.pixel(x, y) | 0xff000000u;
                // Adds one only when the pixel is an old ink and the fresh picture has another
                // colour at that point. An old ink found in both pictures at the same place adds
                // nothing.
                stale += old.contains(pixel) && pixel != (built.pixel(x, y) | 0xff000000u) ? 1 : 0;
            }
        }
        // There is no tolerance: a single stale pixel fails the component, and the loop goes on to
        // the next one.
        EXPECT_EQ(stale, 0) << switched[i].first << " keeps the light theme's ink";
    }
}

}  // namespace
}  // namespace brelvo

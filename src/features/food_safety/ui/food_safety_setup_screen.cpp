/*
 * Builds one fixed page in its constructor: an app bar on top and, under it, a scrolling column of
 * tiles in a "Checks" and a "Forms" section. Each tile is given a route and the caller's `push`,
 * so the screen holds no navigation of its own. Nothing is rebuilt later, and `tiles` finds the
 * tiles again through the widget tree instead of a stored list.
 */
#include "features/food_safety/ui/food_safety_setup_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/setup_section_header.h"
#include "common_widgets/setup_tile.h"
#include "routing/app_route.h"
#include "routing/screen_names.h"

#include <QBoxLayout>
#include <QFrame>
#include <QScrollArea>

namespace brelvo {

namespace {

constexpr char16_t kKitchenGlyph = 0xeb47;
constexpr char16_t kRuleGlyph = 0xf1c2;

}  // namespace

FoodSafetySetupScreen::FoodSafetySetupScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                             std::function<void(const QString&)> push, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(screens::foodSafetySetupScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // `leading` may be empty, and calling an empty std::function throws, so the bar then gets a
    // null widget.
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Food Safety setup"), this);
    m_bar->addTrailing(new ConnectivityDot(container));
    column->addWidget(m_bar);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 8, 0, 16);
    rows->setSpacing(0);
    rows->addWidget(new SetupSectionHeader(QStringLiteral("Checks")));
    rows->addWidget(new SetupTile(glyphIcon(kKitchenGlyph, TextTone::muted), QStringLiteral("Units"),
                                  QStringLiteral("Fridges, freezers and anything else you check"),
                                  AppRoute::foodSafetyUnits, push));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    rows->addWidget(divider);
    rows->addWidget(new SetupSectionHeader(QStringLiteral("Forms")));
    rows->addWidget(new SetupTile(posIcon(PosIcon::category, TextTone::muted), QStringLiteral("Categories"),
                                  QStringLiteral("How forms group on the Forms list"), AppRoute::foodSafetyCategories,
                                  push));
    rows->addWidget(new SetupTile(glyphIcon(kRuleGlyph, TextTone::muted), QStringLiteral("Site rules"),
                                  QStringLiteral("Your written rules, which the AI form builder follows"),
                                  AppRoute::foodSafetySiteRules, push));
    // Takes up the spare height, so the tiles stay together at the top of a tall window.
    rows->addStretch(1);
    QScrollArea* area = clearScrollArea(QStringLiteral("fs-setup-scroll"), Qt::Vertical);
    area->setWidget(new ResponsiveCenter(list, 600));
    column->addWidget(area, 1);
}

QList<SetupTile*> FoodSafetySetupScreen::tiles() const
{
    // Searches the whole subtree, which is needed because the tiles sit several levels down,
    // inside the scroll area.
    return findChildren<SetupTile*>();
}

}  // namespace brelvo

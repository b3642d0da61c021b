#pragma once

#include "core/theme/text_role.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace brelvo {

// The one icon set of the app: the Material Icons font (installed with the system's fonts),
// drawn as glyphs so an icon takes any colour the theme gives it.
enum class PosIcon {
    menu,
    arrowBack,
    arrowForward,
    close,
    shoppingCart,
    healthAndSafety,
    storefront,
    inventory,
    badge,
    accountCircle,
    help,
    info,
    expandMore,
    expandLess,
    copy,
    dragIndicator,
    chevronRight,
    cloudOff,
    lock,
    person,
    logout,
    timeClock,
    swap,
    add,
    zoomIn,
    zoomOut,
    torchOn,
    torchOff,
    checkCircle,
    warning,
    cancel,
    emptyCircle,
    infoOutline,
    email,
    visibility,
    visibilityOff,
    backspace,
    edit,
    phoneIphone,
    phoneAndroid,
    desktopWindows,
    language,
    markEmailRead,
    password,
    check,
    stop,
    creditCard,
    hourglass,
    refresh,
    wallet,
    giftCard,
    basket,
    print,
    search,
    callSplit,
    remove,
    clear,
    star,
    starOutline,
    settings,
    filterList,
    addCircleOutline,
    tab,
    palette,
    viewAgenda,
    chevronLeft,
    checkBox,
    checkBoxOutline,
    image,
    trash,
    doneAll,
    notes,
    shoppingBasket,
    lightbulb,
    pointOfSale,
    thermostat,
    verified,
    store,
    gridOn,
    tag,
    tagOutline,
    arrowUpward,
    arrowDownward,
    tableRestaurant,
    addShoppingCart,
    arrowDropDown,
    send,
    replay,
    openInNew,
    moreVert,
    lockOpen,
    receipt,
    history,
    payments,
    undo,
    fiberNew,
    block,
    localShipping,
    shoppingBag,
    localMall,
    globe,
    skipNext,
    description,
    percent,
    attachMoney,
    searchOff,
    addBusiness,
    sell,
    tune,
    straighten,
    restaurantMenu,
    inventory2,
    qrCodeScanner,
    autoAwesome,
    deleteSweep,
    photoCamera,
    photoLibrary,
    systemUpdate,
    share,
    mic,
    micNone,
    // The floor-plan editor's.
    redo,
    save,
    download,
    qrCode,
    fitScreen,
    gridOff,
    cropSquare,
    circle,
    category,
    textFields,
    architecture,
    rotateRight,
    flipToBack,
    flipToFront,
    horizontalRule,
    personOutline,
    cloudUpload,
    calendarToday,
    calculate,
    // The loyalty programmes' icon set, and the customer screens'.
    loyalty,
    coffee,
    localCafe,
    localBar,
    bakeryDining,
    lunchDining,
    restaurant,
    localPizza,
    icecream,
    cake,
    localGroceryStore,
    eco,
    redeem,
    personAdd,
    errorOutline,
};

inline constexpr const char* kIconFontFamily = "Material Icons";

// Whether the icon font is installed; without it icons draw nothing.
bool iconFontAvailable();
QFont iconFont(int pixelSize);
QChar glyphOf(PosIcon icon);

// Draws the icon centred in `box`, as large as its shorter side.
void paintPosIcon(QPainter& painter, PosIcon icon, const QRectF& box, const QColor& colour);

// An icon whose colour is read from the application's theme each time it is drawn, so it
// follows a theme change. Disabled icons take the muted ink.
QIcon posIcon(PosIcon icon, TextTone tone = TextTone::muted);

// An icon in one fixed colour (for surfaces that keep their colour whatever the theme).
QIcon posIcon(PosIcon icon, const QColor& colour);

// Shows an icon at a fixed size, drawn anew on every paint, so a themed icon follows the theme.
class IconView : public QWidget {
public:
    IconView(const QIcon& icon, int size, QWidget* parent = nullptr);
    void setIcon(const QIcon& icon);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QIcon m_icon;
};

}  // namespace brelvo

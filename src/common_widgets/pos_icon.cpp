/*
 * Turns icon names or raw code points into glyphs of one icon font. codePointOf gives the code,
 * and paintGlyph does the drawing for direct painting and for QIcons alike. A QIcon made here
 * holds a GlyphIconEngine, which keeps just the code, a tone and an optional fixed colour and
 * picks the colour at each paint, so nothing has to be rebuilt after a theme change. IconView
 * passes its whole rectangle to the icon it was given. Painting checks iconFontAvailable first,
 * and that answer is settled once per process.
 */
#include "common_widgets/pos_icon.h"

#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_tokens_context.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace brelvo {

namespace {

// Code points of the font's glyphs.
char16_t codePointOf(PosIcon icon)
{
    // There is no default branch, so a compiler that checks switches over enums can point out an
    // enumerator added without a code. Codes are not unique: inventory and inventory2 share
    // 0xe1a1, basket and shoppingBasket share 0xe8cb, so a code cannot be turned back into one
    // name.
    switch (icon) {
    case PosIcon::menu: return 0xe5d2;
    case PosIcon::arrowBack: return 0xe5c4;
    case PosIcon::arrowForward: return 0xe5c8;
    case PosIcon::close: return 0xe5cd;
    case PosIcon::shoppingCart: return 0xe8cc;
    case PosIcon::healthAndSafety: return 0xe1d5;
    case PosIcon::storefront: return 0xea12;
    case PosIcon::inventory: return 0xe1a1;
    case PosIcon::badge: return 0xea67;
    case PosIcon::accountCircle: return 0xe853;
    case PosIcon::help: return 0xe887;
    case PosIcon::info: return 0xe88e;
    case PosIcon::expandMore: return 0xe5cf;
    case PosIcon::expandLess: return 0xe5ce;
    case PosIcon::copy: return 0xe14d;
    case PosIcon::dragIndicator: return 0xe945;
    case PosIcon::chevronRight: return 0xe5cc;
    case PosIcon::cloudOff: return 0xe2c1;
    case PosIcon::lock: return 0xe897;
    case PosIcon::person: return 0xe7fd;
    case PosIcon::logout: return 0xe9ba;
    case PosIcon::timeClock: return 0xea5d;
    case PosIcon::swap: return 0xe8d4;
    case PosIcon::add: return 0xe145;
    case PosIcon::zoomIn: return 0xe8ff;
    case PosIcon::zoomOut: return 0xe900;
    case PosIcon::torchOn: return 0xe3e7;
    case PosIcon::torchOff: return 0xe3e6;
    case PosIcon::checkCircle: return 0xe86c;
    case PosIcon::warning: return 0xe002;
    case PosIcon::cancel: return 0xe5c9;
    case PosIcon::emptyCircle: return 0xe836;
    case PosIcon::infoOutline: return 0xe88f;
    case PosIcon::email: return 0xe0be;
    case PosIcon::visibility: return 0xe8f4;
    case PosIcon::visibilityOff: return 0xe8f5;
    case PosIcon::backspace: return 0xe14a;
    case PosIcon::edit: return 0xe3c9;
    case PosIcon::phoneIphone: return 0xe325;
    case PosIcon::phoneAndroid: return 0xe324;
    case PosIcon::desktopWindows: return 0xe30c;
    case PosIcon::language: return 0xe894;
    case PosIcon::markEmailRead: return 0xf18c;
    case PosIcon::password: return 0xf042;
    case PosIcon::check: return 0xe5ca;
    case PosIcon::stop: return 0xe047;
    case PosIcon::creditCard: return 0xe870;
    case PosIcon::hourglass: return 0xe88b;
    case PosIcon::refresh: return 0xe5d5;
    case PosIcon::wallet: return 0xe850;
    case PosIcon::giftCard: return 0xe8f6;
    case PosIcon::basket: return 0xe8cb;
    case PosIcon::print: return 0xe8ad;
    case PosIcon::search: return 0xe8b6;
    case PosIcon::callSplit: return 0xe0b6;
    case PosIcon::remove: return 0xe15b;
    case PosIcon::clear: return 0xe14c;
    case PosIcon::star: return 0xe838;
    case PosIcon::starOutline: return 0xe83a;
    case PosIcon::settings: return 0xe8b8;
    case PosIcon::filterList: return 0xe152;
    case PosIcon::addCircleOutline: return 0xe148;
    case PosIcon::tab: return 0xe8d8;
    case PosIcon::palette: return 0xe40a;
    case PosIcon::viewAgenda: return 0xe8e9;
    case PosIcon::chevronLeft: return 0xe5cb;
    case PosIcon::checkBox: return 0xe834;
    case PosIcon::checkBoxOutline: return 0xe835;
    case PosIcon::image: return 0xe3f4;
    case PosIcon::trash: return 0xe872;
    case PosIcon::doneAll: return 0xe877;
    case PosIcon::notes: return 0xe26c;
    case PosIcon::shoppingBasket: return 0xe8cb;
    case PosIcon::lightbulb: return 0xe0f0;
    case PosIcon::pointOfSale: return 0xf17e;
    case PosIcon::thermostat: return 0xf076;
    case PosIcon::verified: return 0xef76;
    case PosIcon::store: return 0xe8d1;
    case PosIcon::gridOn: return 0xe3ec;
    case PosIcon::tag: return 0xe892;
    case PosIcon::tagOutline: return 0xe893;
    case PosIcon::arrowUpward: return 0xe5d8;
    case PosIcon::arrowDownward: return 0xe5db;
    case PosIcon::tableRestaurant: return 0xeac6;
    case PosIcon::addShoppingCart: return 0xe854;
    case PosIcon::arrowDropDown: return 0xe5c5;
    case PosIcon::send: return 0xe163;
    case PosIcon::replay: return 0xe042;
    case PosIcon::openInNew: return 0xe89e;
    case PosIcon::moreVert: return 0xe5d4;
    case PosIcon::lockOpen: return 0xe898;
    case PosIcon::receipt: return 0xe8b0;
    case PosIcon::history: return 0xe889;
    case PosIcon::payments: return 0xef63;
    case PosIcon::undo: return 0xe166;
    case PosIcon::fiberNew: return 0xe05e;
    case PosIcon::block: return 0xe14b;
    case PosIcon::localShipping: return 0xe558;
    case PosIcon::shoppingBag: return 0xf1cc;
    case PosIcon::localMall: return 0xe54c;
    case PosIcon::globe: return 0xe80b;
    case PosIcon::skipNext: return 0xe044;
    case PosIcon::description: return 0xe873;
    case PosIcon::percent: return 0xeb58;
    case PosIcon::attachMoney: return 0xe227;
    case PosIcon::searchOff: return 0xea76;
    case PosIcon::addBusiness: return 0xe729;
    case PosIcon::sell: return 0xf05b;
    case PosIcon::tune: return 0xe429;
    case PosIcon::straighten: return 0xe41c;
    case PosIcon::restaurantMenu: return 0xe561;
    case PosIcon::inventory2: return 0xe1a1;
    case PosIcon::qrCodeScanner: return 0xf206;
    case PosIcon::autoAwesome: return 0xe65f;
    case PosIcon::deleteSweep: return 0xe16c;
    case PosIcon::photoCamera: return 0xe412;
    case PosIcon::photoLibrary: return 0xe413;
    case PosIcon::systemUpdate: return 0xe62a;
    case PosIcon::share: return 0xe80d;
    case PosIcon::mic: return 0xe029;
    case PosIcon::micNone: return 0xe02a;
    case PosIcon::redo: return 0xe15a;
    case PosIcon::save: return 0xe161;
    case PosIcon::download: return 0xe2c4;
    case PosIcon::qrCode: return 0xef6b;
    case PosIcon::fitScreen: return 0xea10;
    case PosIcon::gridOff: return 0xe3eb;
    case PosIcon::cropSquare: return 0xe3c6;
    case PosIcon::circle: return 0xef4a;
    case PosIcon::category: return 0xe574;
    case PosIcon::textFields: return 0xe262;
    case PosIcon::architecture: return 0xea3b;
    case PosIcon::rotateRight: return 0xe41a;
    case PosIcon::flipToBack: return 0xe882;
    case PosIcon::flipToFront: return 0xe883;
    case PosIcon::horizontalRule: return 0xf108;
    case PosIcon::personOutline: return 0xe7ff;
    case PosIcon::cloudUpload: return 0xe2c3;
    case PosIcon::calendarToday: return 0xe935;
    case PosIcon::calculate: return 0xea5f;
    case PosIcon::loyalty: return 0xe89a;
    case PosIcon::coffee: return 0xefef;
    case PosIcon::localCafe: return 0xe541;
    case PosIcon::localBar: return 0xe540;
    case PosIcon::bakeryDining: return 0xea53;
    case PosIcon::lunchDining: return 0xea61;
    case PosIcon::restaurant: return 0xe56c;
    case PosIcon::localPizza: return 0xe552;
    case PosIcon::icecream: return 0xea69;
    case PosIcon::cake: return 0xe7e9;
    case PosIcon::localGroceryStore: return 0xe547;
    case PosIcon::eco: return 0xea35;
    case PosIcon::redeem: return 0xe8b1;
    case PosIcon::personAdd: return 0xe7fe;
    case PosIcon::errorOutline: return 0xe001;
    }
    // Reached only by a value that is none of the enumerators.
    return 0;
}

void paintGlyph(QPainter& painter, char16_t code, const QRectF& box, const QColor& colour)
{
    // Without the font Qt would pick another family, and the code point would show as a
    // placeholder or a foreign sign; drawing nothing is preferred.
    if (!iconFontAvailable())
        return;
    // The glyph fills the largest centred square. A box 40 wide and 24 high gives a side of 24,
    // and the square runs from 8 to 32 across the box.
    const qreal side = std::min(box.width(), box.height());
    // The font, pen and render hint set below belong to the caller's painter, so they are undone
    // by the restore at the end.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The size is cut to whole pixels, 23.7 becoming 23; a side below 1 is raised by iconFont.
    painter.setFont(iconFont(int(side)));
    painter.setPen(colour);
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.drawText(square, Qt::AlignCenter, QString(QChar(code)));
    painter.restore();
}

// Draws with a colour resolved when drawn: the theme's, by tone, or a fixed one.
class GlyphIconEngine : public QIconEngine {
public:
    // An invalid fixed colour means that the tone decides.
    GlyphIconEngine(char16_t code, TextTone tone, QColor fixed) : m_code(code), m_tone(tone), m_fixed(fixed) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The on or off state plays no part in the look; only the mode reaches the colour.
        paintGlyph(*painter, m_code, rect, colourFor(mode));
    }

    // A pixmap keeps the colours it was drawn with. To follow a theme change the icon has to be
    // painted again, or a new pixmap asked for.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap's contents are undefined until filled, and the glyph covers only part of
        // it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size * scale);
        // The ratio is set before the painter opens, so painting is in logical units. With a size
        // of 24 by 24 and a scale of 2 the pixmap has 48 by 48 pixels, and the 24 by 24 rectangle
        // below covers all of it.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    // A glyph can be drawn at any size, so the size asked for is granted in full; fitting it into
    // an oblong rectangle is left to paintGlyph.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // QIcon clones the engine when it needs a copy of its own. The three values are all the state
    // there is, so a new member must be passed on here too.
    QIconEngine* clone() const override { return new GlyphIconEngine(m_code, m_tone, m_fixed); }
    QString key() const override { return QStringLiteral("brelvo-glyph"); }

private:
    // The order of the checks is the rule: disabled wins even over a fixed colour, then the fixed
    // colour, then the tone.
    QColor colourFor(QIcon::Mode mode) const
    {
        // An engine does not know which widget it is drawn on, so it asks for the tokens without
        // one.
        const PosTokens& tokens = PosTokensContext::of(nullptr);
        if (mode == QIcon::Disabled)
            return tokens.inkMuted;
        if (m_fixed.isValid())
            return m_fixed;
        const QColor themed = colourOf(m_tone, tokens);
        // A tone may have no colour of its own; the muted ink then stands in, so the pen is not
        // set to an invalid colour.
        return themed.isValid() ? themed : tokens.inkMuted;
    }

    char16_t m_code;
    TextTone m_tone;
    QColor m_fixed;
};

}  // namespace

bool iconFontAvailable()
{
    // Looked up on the first call and kept, which spares a search through the font families at
    // each paint. A font registered after that call is not noticed, so registration has to come
    // first.
    static const bool available = QFontDatabase::families().contains(QLatin1String(kIconFontFamily));
    return available;
}

QFont iconFont(int pixelSize)
{
    QFont font(QString::fromLatin1(kIconFontFamily));
    // Qt accepts only pixel sizes above zero, so 0 from an empty or tiny box becomes 1.
    font.setPixelSize(std::max(1, pixelSize));
    font.setStyleStrategy(QFont::NoFontMerging);   // a missing glyph draws nothing, not a letter
    return font;
}

QChar glyphOf(PosIcon icon)
{
    // The glyph is meaningful only when shown in the font from iconFont.
    return QChar(codePointOf(icon));
}

void paintPosIcon(QPainter& painter, PosIcon icon, const QRectF& box, const QColor& colour)
{
    paintGlyph(painter, codePointOf(icon), box, colour);
}

QIcon posIcon(PosIcon icon, TextTone tone)
{
    // QIcon takes ownership of the engine. The empty QColor is invalid, which leaves the choice to
    // the tone.
    return QIcon(new GlyphIconEngine(codePointOf(icon), tone, QColor()));
}

QIcon posIcon(PosIcon icon, const QColor& colour)
{
    // The tone matters only if the given colour is invalid; colourFor then goes on to the tone as
    // it does for a themed icon.
    return QIcon(new GlyphIconEngine(codePointOf(icon), TextTone::inherit, colour));
}

QIcon glyphIcon(char16_t code, TextTone tone)
{
    // The code is used as given, without a check that the font has a glyph for it.
    return QIcon(new GlyphIconEngine(code, tone, QColor()));
}

IconView::IconView(const QIcon& icon, int size, QWidget* parent) : QWidget(parent), m_icon(icon)
{
    // The widget is a square that layouts cannot stretch; setIcon swaps the picture and leaves the
    // size alone.
    setFixedSize(size, size);
}

void IconView::setIcon(const QIcon& icon)
{
    m_icon = icon;
    // update only schedules a paint, so several changes in a row can end in one repaint.
    update();
}

void IconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A disabled view, also one disabled through its parent, asks for the Disabled mode, which the
    // engine above answers with the muted ink.
    m_icon.paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

}  // namespace brelvo

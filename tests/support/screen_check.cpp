/*
 * Checks a rendered screen for controls too small to press, text that is too small, cut off or
 * faint, and graphics that are too faint. expectScreenshot settles the layouts, grabs the root,
 * saves the picture and hands both to screenProblems, which walks the root and its visible
 * descendants. Sizes and text come from the widgets and backgrounds from the picture's pixels, so
 * both must show the same moment. problemKey strips the numbers from each problem, and a key
 * missing from the known list fails the test.
 */
#include "screen_check.h"

#include "common_widgets/connectivity_dot.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/top_page.h"
#include "core/theme/oklch.h"
#include "core/theme/text_role.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace brelvo::test {

namespace {

// Blends a translucent colour onto an opaque one, channel by channel: black at alpha 0.5 over
// white (1.0) gives 0 × 0.5 + 1 × 0.5 = 0.5, a mid grey. The result is opaque, so a contrast can
// be worked out from it.
QColor over(const QColor& top, const QColor& under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)), float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

QString shortClass(const QObject* object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    // 8 is the length of "brelvo::"; Qt's own classes have no such prefix and keep their whole
    // name.
    if (name.startsWith(QLatin1String("brelvo::")))
        name = name.mid(8);
    return name;
}

QString describe(const QWidget* widget)
{
    QString text = shortClass(widget);
    text += widget->objectName().isEmpty() ? QStringLiteral(" (no object name)")
                                           : QStringLiteral(" \"%1\"").arg(widget->objectName());
    // The nearest ancestor with a name helps find a widget that has none itself. Names starting
    // with "qt_" are passed over, as Qt uses them for its internal widgets.
    for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (!up->objectName().isEmpty() && !up->objectName().startsWith(QLatin1String("qt_"))) {
            text += QStringLiteral(" in %1 \"%2\"").arg(shortClass(up), up->objectName());
            break;
        }
    }
    return text;
}

// Whether the widget is drawn in the root's own picture: a window of its own (a dialog over it)
// is not, nor is anything inside one.
bool inRootPicture(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        // Tested before isWindow, because the root may itself be a window and its contents would
        // otherwise be refused.
        if (at == root)
            return true;
        if (at->isWindow())
            return false;
    }
    return false;
}

// Where a widget shows inside the root, cut by every ancestor on the way.
QRect shownRect(const QWidget* widget, const QWidget* root)
{
    // Each turn cuts the rectangle to the current widget and then moves it into the parent's
    // coordinates. A widget 100 wide at x 80 in a parent 120 wide becomes 80 to 180, then is cut
    // to 80 to 120, so 40 pixels show.
    QRect rect(QPoint(0, 0), widget->size());   // in the coordinates of `at`
    for (const QWidget* at = widget; at != root; at = at->parentWidget()) {
        // The top was reached without meeting the root, so the widget does not lie in it; the
        // empty rectangle makes the caller skip it.
        if (at == nullptr)
            return {};
        rect &= QRect(QPoint(0, 0), at->size());
        rect.translate(at->pos());
    }
    return rect & root->rect();
}

// The line edit of a spin box or the scroll buttons of a tab bar are parts of a larger control.
// The whole is measured in their place, so a small part is no problem of its own.
bool insideComposite(const QWidget* widget)
{
    for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(up) || qobject_cast<const QComboBox*>(up)
            || qobject_cast<const QTabBar*>(up))
            return true;
    return false;
}

// A control staff press or type into.
bool isControl(const QWidget* widget)
{
    // Comes before the type tests, so a button that lets the mouse through to what lies under it
    // does not count as a control.
    if (widget->testAttribute(Qt::WA_TransparentForMouseEvents) || qobject_cast<const QScrollBar*>(widget))
        return false;
    if (insideComposite(widget))
        return false;
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget)
        || qobject_cast<const QTabBar*>(widget))
        return true;
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    // A tap area of our own says so by its pointing hand.
    return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
}

// Walks the enum by number, so it relies on the roles from headlineMedium to menuBadge having
// consecutive values; a role placed outside that span is not counted. 1000 is just a start above
// the sizes expected.
int smallestRolePixels()
{
    int smallest = 1000;
    for (int role = int(TextRole::headlineMedium); role <= int(TextRole::menuBadge); ++role)
        smallest = std::min(smallest, styleOf(TextRole(role)).pixelSize);
    return smallest;
}

// The doubled sign is parked as a control character while the single ones are removed, then put
// back: "Fish && &Chips" becomes "Fish & Chips". Removing the single signs first would lose both
// halves of the pair.
QString plain(QString text)
{
    // A mnemonic's "&" is not drawn; "&&" is one.
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

// The text a widget shows, and the colour it draws it in; none for what shows no text.
struct ShownText {
    QString text;
    QColor colour;
};

std::optional<ShownText> shownText(const QWidget* widget)
{
    const QPalette& palette = widget->palette();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty())
            return std::nullopt;
        QString text = label->text();
        // Markup is turned into the text it shows, so tags are neither measured nor quoted in a
        // problem. AutoText labels go through the same guess that Qt offers for telling rich text
        // from plain.
        if (label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        return ShownText{text, palette.color(label->foregroundRole())};
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        if (!line->text().isEmpty())
            return ShownText{line->text(), palette.color(QPalette::Text)};
        // The placeholder shows only while the field is empty, and in a palette colour of its own,
        // so it is judged in place of the typed text.
        if (!line->placeholderText().isEmpty())
            return ShownText{line->placeholderText(), palette.color(QPalette::PlaceholderText)};
        return std::nullopt;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (button->text().isEmpty())
            return std::nullopt;
        // Such a button keeps its text for tooltips and the like but draws only the icon, so there
        // is no text to judge.
        if (const auto* tool = qobject_cast<const QToolButton*>(button);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return std::nullopt;
        return ShownText{plain(button->text()), palette.color(button->foregroundRole())};
    }
    return std::nullopt;
}

// Widgets whose text the style draws from the palette; others paint their own.
bool styleDrawsText(const QWidget* widget)
{
    // A widget that paints its own text sets this property, since its palette need not hold the
    // colour it draws with; its contrast is then read from the pixels.
    if (widget->property("paintsOwnText").toBool())
        return false;
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QLineEdit*>(widget)
           || qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget)
           || qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget);
}

// The colour most of an area shows: its background.
QColor dominantColour(const QImage& picture, const QRect& area)
{
    QHash<quint32, int> counts;
    QHash<quint32, std::array<qint64, 4>> sums;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = line[x];
            // Keeps the top five bits of each channel, so near shades count as one: 250 and 255
            // both give 31. This stops a slight gradient or smoothing from splitting the
            // background into many small groups.
            const quint32 bin = ((qRed(pixel) >> 3) << 10) | ((qGreen(pixel) >> 3) << 5) | (qBlue(pixel) >> 3);
            ++counts[bin];
            auto& sum = sums[bin];
            sum[0] += qRed(pixel);
            sum[1] += qGreen(pixel);
            sum[2] += qBlue(pixel);
            sum[3] += 1;
        }
    }
    quint32 best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    // The answer is the mean of the real pixels in the fullest group, not the group's rounded
    // value. An empty area has no group and gives an invalid colour, which callers must test for.
    const auto& sum = sums.value(best);
    if (sum[3] == 0)
        return {};
    return QColor(int(sum[0] / sum[3]), int(sum[1] / sum[3]), int(sum[2] / sum[3]));
}

// The strongest contrast any pixel of the area makes with its background.
double strongestContrast(const QImage& picture, const QRect& area, const QColor& background)
{
    // 1 is the contrast of a colour with itself, the lowest there is. Smoothed edges are fainter
    // than the stroke they belong to, so the maximum stands for the drawn colour.
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, contrastRatio(QColor::fromRgb(line[x]), background));
    }
    return best;
}

// How wide and high the text needs to be, and the room the widget gives it; none when the
// widget lays its text out in a way this check does not know.
struct TextRoom {
    QSize needed;
    QSize room;
};

std::optional<TextRoom> textRoom(const QWidget* widget, const QString& text)
{
    const QFontMetrics metrics(widget->font());
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const QRect contents = label->contentsRect().marginsRemoved(
            QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
        // Wrapped text takes the width it is given, so only the height can fail. heightForWidth
        // covers the whole label, so its margins come off: a label 60 high with 50 inside that
        // asks for 70 needs 70 - 10 = 60 and has 50.
        if (label->wordWrap())
            return TextRoom{{contents.width(), label->heightForWidth(label->width()) - (label->height() - contents.height())},
                            contents.size()};
        return TextRoom{metrics.size(0, text), contents.size()};
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        if (!line->text().isEmpty())
            return std::nullopt;   // typed text scrolls
        QStyleOptionFrame option;
        option.initFrom(line);
        option.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line) : 0;
        QRect room = line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line);
        room = room.marginsRemoved(line->textMargins());
        room.adjust(2, 0, -2, 0);   // QLineEdit's own horizontal margin
        // Only a placeholder gets this far. The extra 4 pixels of height are slack for a font
        // whose line height slightly exceeds the style's contents rectangle.
        return TextRoom{{metrics.horizontalAdvance(text), metrics.height()}, {room.width(), room.height() + 4}};
    }
    if (const auto* push = qobject_cast<const QPushButton*>(widget)) {
        // The style works out the contents rectangle from this option, so it must describe the
        // button as it is painted, or the room measured would not be the room the text has.
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        const QRect room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        QSize needed = metrics.size(0, text);
        if (!push->icon().isNull())
            needed.rwidth() += push->iconSize().width() + 4;
        return TextRoom{needed, room.size()};
    }
    if (qobject_cast<const QToolButton*>(widget) || qobject_cast<const QCheckBox*>(widget)
        || qobject_cast<const QRadioButton*>(widget)) {
        // The size hint already includes the indicator or icon and the spacing, so it is set
        // against the full width. Both heights are zero, which leaves the height unjudged.
        const QSize hint = widget->sizeHint();
        return TextRoom{{hint.width(), 0}, {widget->width(), 0}};
    }
    return std::nullopt;
}

bool isGraphic(const QWidget* widget)
{
    if (dynamic_cast<const IconView*>(widget) || dynamic_cast<const ConnectivityDot*>(widget))
        return true;
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button && button->text().isEmpty() && !button->icon().isNull();
}

}  // namespace

QStringList screenProblems(QWidget& root, const QImage& shot)
{
    // dominantColour and strongestContrast read the scan lines as QRgb values, which needs 32 bits
    // a pixel.
    const QImage picture = shot.convertToFormat(QImage::Format_RGB32);
    // Picture pixels per widget pixel: a root 800 wide grabbed at 1600 gives 2. The lower bound of
    // 1 keeps a root of no width from dividing by zero.
    const double scale = picture.width() / std::max(1.0, double(root.width()));
    const int smallest = smallestRolePixels();
    QStringList problems;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    // findChildren returns descendants only, and the root may show text or be a control too.
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible() || (widget != &root && (!inRootPicture(widget, &root) || !widget->isVisibleTo(&root))))
            continue;
        const QRect shown = shownRect(widget, &root);
        if (shown.isEmpty() || !isOnTopPage(widget))
            continue;
        const QString who = describe(widget);

        // Takes the widget's full size, not the part shown, so a button scrolled half out of view
        // is not called too small.
        if (isControl(widget) && (widget->width() < screenCheck::kTarget || widget->height() < screenCheck::kTarget))
            problems << QStringLiteral("%1 is %2 × %3, under %4 × %4").arg(who).arg(widget->width()).arg(widget->height())
                            .arg(screenCheck::kTarget);

        const std::optional<ShownText> text = shownText(widget);
        if (text && !text->text.trimmed().isEmpty()) {
            // QFontInfo tells the size of the font really used, which can differ from the one
            // asked for.
            const int pixels = QFontInfo(widget->font()).pixelSize();
            if (pixels < smallest)
                problems << QStringLiteral("%1 writes \"%2\" at %3 px, under the smallest role's %4 px")
                                .arg(who, text->text).arg(pixels).arg(smallest);
            // A widget that shortens its text on purpose sets this property; where it is unset the
            // value reads as false and the text is measured. A difference of one pixel is let pass
            // as rounding.
            if (widget->property("elides").toBool() == false) {
                if (const std::optional<TextRoom> room = textRoom(widget, text->text);
                    room && (room->needed.width() > room->room.width() + 1 || room->needed.height() > room->room.height() + 1))
                    problems << QStringLiteral("%1 cuts \"%2\": it needs %3 × %4 and has %5 × %6")
                                    .arg(who, text->text)
                                    .arg(room->needed.width())
                                    .arg(room->needed.height())
                                    .arg(room->room.width())
                                    .arg(room->room.height());
            }
        }

        if (!widget->isEnabled())
            continue;   // inactive controls are exempt from contrast
        const QRect area(shown.topLeft() * scale, shown.size() * scale);
        // Rounding after scaling can push the area past the picture's edge, and the pixel loops do
        // not check their bounds.
        const QRect inPicture = area & picture.rect();
        if (inPicture.isEmpty())
            continue;
        if (text && !text->text.trimmed().isEmpty()) {
            // A text scrolled partly out of view may lie where the picture does not show it.
            if (shown.size() != widget->size())
                continue;
            const QColor background = dominantColour(picture, inPicture);
            if (!background.isValid())
                continue;
            // For text the style draws, the palette colour is exact, while thin smoothed strokes
            // may never reach it in the picture. It is laid over the background first because it
            // can be translucent, as placeholder colours often are.
            const double ratio = styleDrawsText(widget) ? contrastRatio(over(text->colour, background), background)
                                                        : strongestContrast(picture, inPicture, background);
            if (ratio < screenCheck::kTextContrast)
                problems << QStringLiteral("%1 writes \"%2\" at a contrast of %3:1 on %4, under %5:1")
                                .arg(who, text->text)
                                .arg(ratio, 0, 'f', 2)
                                .arg(background.name())
                                .arg(screenCheck::kTextContrast);
        } else if (isGraphic(widget) && !widget->property("decorative").toBool()) {
            // A graphic has no single colour to ask for, so its strongest pixel is set against the
            // background. Icons marked "decorative" never get here.
            const QColor background = dominantColour(picture, inPicture);
            if (!background.isValid())
                continue;
            const double ratio = strongestContrast(picture, inPicture, background);
            if (ratio < screenCheck::kGraphicContrast)
                problems << QStringLiteral("%1 draws at a contrast of %2:1 on %3, under %4:1")
                                .arg(who)
                                .arg(ratio, 0, 'f', 2)
                                .arg(background.name())
                                .arg(screenCheck::kGraphicContrast);
        }
    }
    return problems;
}

QString problemKey(const QString& screen, const QString& problem)
{
    // Numbers and colours vary with fonts and themes, so they are blanked: "is 30 × 40, under 48 ×
    // 48" becomes "is # × #, under # × #". The colour pattern stands first so that "#1a2b3c" turns
    // into one "#" and not "##a#b#c". The screen's name keeps its digits.
    static const QRegularExpression numbers(QStringLiteral("#[0-9a-fA-F]{6}|\\d+(\\.\\d+)?"));
    return screen + QStringLiteral(": ") + QString(problem).replace(numbers, QStringLiteral("#"));
}

namespace {

QString knownProblemsFile()
{
    return QStringLiteral(BRELVO_TESTS_SOURCE_DIR "/support/screen_problems_known.txt");
}

const QSet<QString>& knownProblems()
{
    // Read once per run. Lines starting with "#" are remarks, and the others must match a key
    // exactly, spaces included. If the file cannot be opened the set is empty and every problem
    // counts as new.
    static const QSet<QString> known = [] {
        QSet<QString> keys;
        QFile file(knownProblemsFile());
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.trimmed().isEmpty() && !line.startsWith('#'))
                    keys.insert(QString::fromUtf8(line));
        return keys;
    }();
    return known;
}

}  // namespace

namespace {

// Each widget's layout answers the one below it a turn of the event loop later, and a paint can
// come between: the picture is taken once the layouts have settled, as staff see the screen.
void settleLayouts()
{
    struct Counter : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            seen += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } counter;
    // Installed on the application, the filter sees events for all objects on its thread; it
    // returns false so that the layouts still receive them.
    qApp->installEventFilter(&counter);
    // Handling one request can post another to the parent, so passes repeat until one delivers
    // none. The limit of 64 ends the loop for layouts that keep asking each other without
    // settling.
    for (int pass = 0; pass < 64; ++pass) {
        counter.seen = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (counter.seen == 0)
            break;
    }
    qApp->removeEventFilter(&counter);
}

}  // namespace

QImage expectScreenshot(QWidget& root, const QString& name)
{
    settleLayouts();
    const QImage picture = root.grab().toImage();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR + "/screen_problems");
    const QString file = (BRELVO_ARTIFACTS_DIR + "/%1.png").arg(name);
    EXPECT_TRUE(picture.save(file)) << file.toStdString();
    QStringList problems = screenProblems(root, picture);
    if (qApp->styleSheet().isEmpty())
        problems.prepend(QStringLiteral("the application carries no theme, so the picture shows what no one sees"));
    // Every problem beside the picture, for a person; a problem not yet known fails the test.
    QFile found((BRELVO_ARTIFACTS_DIR + "/screen_problems/%1.txt").arg(name));
    found.open(QIODevice::WriteOnly | QIODevice::Text);
    for (const QString& problem : problems) {
        const QString key = problemKey(name, problem);
        // Known problems are written too, in the form the known list is read in, so a line can be
        // copied across as it stands.
        found.write(key.toUtf8() + '\n');
        if (!knownProblems().contains(key))
            ADD_FAILURE() << name.toStdString() << ": " << problem.toStdString();
    }
    return picture;
}

}  // namespace brelvo::test

#include "features/food_safety/ui/fs_wide_scale.h"

#include "core/theme/text_role.h"
#include "routing/route_location.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

namespace {

// What a widget's font was before it was enlarged, and whether the widget had set it itself.
constexpr const char* kBaseFont = "fsWideBaseFont";
constexpr const char* kOwnFont = "fsWideOwnFont";

bool sameSize(const QFont& a, const QFont& b)
{
    return a.pixelSize() > 0 ? a.pixelSize() == b.pixelSize() : qFuzzyCompare(a.pointSizeF(), b.pointSizeF());
}

// The role a widget's "textRole" property names.
std::optional<TextRole> roleNamed(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    for (int index = 0; index <= int(TextRole::menuBadge); ++index)
        if (nameOf(TextRole(index)) == name)
            return TextRole(index);
    return std::nullopt;
}

QFont withSizeOf(QFont font, const QFont& sized)
{
    if (sized.pixelSize() > 0)
        font.setPixelSize(sized.pixelSize());
    else if (sized.pointSizeF() > 0)
        font.setPointSizeF(sized.pointSizeF());
    return font;
}

}  // namespace

FsWideScale::FsWideScale(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child)
{
    setObjectName(QStringLiteral("fsWideScale"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

FsWideScale::~FsWideScale()
{
    if (m_enlarging)
        qApp->removeEventFilter(this);
}

bool FsWideScale::applies(const QString& path, QSize window)
{
    return path.startsWith(QStringLiteral("/food-safety")) && window.width() >= 900 && window.height() >= 560;
}

QFont FsWideScale::enlarged(const QFont& font)
{
    QFont larger = font;
    if (font.pixelSize() > 0)
        larger.setPixelSize(qRound(font.pixelSize() * factor));
    else if (font.pointSizeF() > 0)
        larger.setPointSizeF(font.pointSizeF() * factor);
    return larger;
}

void FsWideScale::setRouter(Router* router)
{
    if (router == m_router)
        return;
    disconnect(m_listening);
    m_router = router;
    // A route changes while the router view rebuilds its pages: the new size is set once that
    // has run, and never on a wrapper that has gone meanwhile.
    if (router)
        m_listening = connect(router, &Router::pagesChanged, this, &FsWideScale::follow, Qt::QueuedConnection);
    follow();
}

void FsWideScale::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    follow();
}

QWidget* FsWideScale::scope() const
{
    // The dialogs and notes of a page lie over the whole window, beside this wrapper.
    return window();
}

void FsWideScale::watchWindow()
{
    QWidget* shown = window();
    if (shown == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = shown;
    shown->installEventFilter(this);
}

bool FsWideScale::shouldEnlarge() const
{
    return m_router && applies(RouteLocation::parse(m_router->location()).path, scope()->size());
}

void FsWideScale::follow()
{
    watchWindow();
    QWidget* root = scope();
    const bool on = shouldEnlarge();
    // While it stays as it was, widgets that come are enlarged as they are polished.
    if (on == m_enlarging)
        return;
    m_enlarging = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    // Children first: a child's own font is read before its parent's changes.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    std::reverse(widgets.begin(), widgets.end());
    widgets.append(root);
    for (QWidget* widget : widgets)
        if (widget->window() == root)   // a menu's popup is a window of its own
            on ? enlarge(widget) : restore(widget);
}

void FsWideScale::enlarge(QWidget* widget)
{
    const QFont now = widget->font();
    const QVariant stored = widget->property(kBaseFont);
    QFont base = now;
    if (stored.isValid()) {
        const QFont before = stored.value<QFont>();
        if (now == enlarged(before))
            return;
        // Changed since. A text of a role is at its role's size, or was made from the enlarged
        // font (bold, say); any other keeps the size it was given before.
        if (const std::optional<TextRole> role = roleNamed(widget->property("textRole").toString())) {
            QFont sized = now;
            sized.setPixelSize(styleOf(*role).pixelSize);
            if (now.pixelSize() == sized.pixelSize() || now.pixelSize() == enlarged(sized).pixelSize())
                base = sized;
        } else if (sameSize(now, enlarged(before))) {
            base = withSizeOf(now, before);
        }
    } else {
        const bool own = widget->testAttribute(Qt::WA_SetFont);
        // Under the theme's sheet every widget keeps a font of its own; without one a widget
        // that set none takes its parent's, which is enlarged already.
        if (!own && !widget->testAttribute(Qt::WA_StyleSheet))
            return;
        widget->setProperty(kOwnFont, own);
    }
    widget->setProperty(kBaseFont, base);
    QFont larger = enlarged(base);
    larger.setResolveMask(QFont::AllPropertiesResolved);
    m_setting = true;
    widget->setFont(larger);
    m_setting = false;
}

void FsWideScale::restore(QWidget* widget)
{
    const QVariant stored = widget->property(kBaseFont);
    if (!stored.isValid())
        return;
    const bool own = widget->property(kOwnFont).toBool();
    const QFont base = stored.value<QFont>();
    widget->setProperty(kBaseFont, QVariant());
    widget->setProperty(kOwnFont, QVariant());
    m_setting = true;
    widget->setFont(own ? base : QFont());
    m_setting = false;
}

bool FsWideScale::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        if (shouldEnlarge() != m_enlarging)
            follow();
        return false;
    }
    if (!m_enlarging || m_setting || !watched->isWidgetType())
        return false;
    if (event->type() != QEvent::Polish && event->type() != QEvent::FontChange)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (QWidget* root = scope(); widget == root || root->isAncestorOf(widget))
        enlarge(widget);
    return false;
}

}  // namespace brelvo

/*
 * Builds the widgets the signed-out pages have in common. AuthShell layers backdrop, version stamp
 * and page, and AuthScaffold wraps a page's content in a card inside a scroll area. Sizes that
 * depend on the window are worked out again in the resize handlers, while theme colours are looked
 * up when painting or on a palette change, so neither needs the widgets rebuilt. AuthPrimaryButton
 * and AuthPasswordField each pass their state changes through one private method, refresh() and
 * setObscured(), which keeps the visible parts in step with the flags.
 */
#include "features/auth/ui/frame/auth_frame.h"

#include "common_widgets/backdrop.h"
#include "common_widgets/backdrop_card.h"
#include "common_widgets/brand_logo.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/version_stamp.h"
#include "core/theme/text_role.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

// --- AuthShell ---

AuthShell::AuthShell(QWidget* child, RandomSource& random, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder hands back the same child pointer on each call, so calling it again makes no
    // second page.
    m_backdrop = new Backdrop(kTint, random, [child](Backdrop*, QVariantAnimation*) { return child; }, this);
    layout->addWidget(m_backdrop);
    // Over the backdrop but under the page, so the page's card can cover it on a short screen.
    m_stamp = new VersionStamp(PosTokensContext::of(this).inkMuted, m_backdrop);
    m_stamp->setAttribute(Qt::WA_TransparentForMouseEvents);
    // stackUnder() works only between siblings, so the child must already have the backdrop as its
    // parent at this point.
    if (child)
        m_stamp->stackUnder(child);
    placeStamp();
}

void AuthShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeStamp();
}

void AuthShell::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Change events can arrive before the constructor has made the stamp, hence the null test. The
    // new palette goes to the stamp and not to the shell, so this handler does not set itself off
    // again.
    if (event->type() == QEvent::PaletteChange && m_stamp) {
        QPalette palette = m_stamp->palette();
        palette.setColor(QPalette::WindowText, PosTokensContext::of(this).inkMuted);
        m_stamp->setPalette(palette);
    }
}

void AuthShell::placeStamp()
{
    if (!m_stamp)
        return;
    // 16 from the sides and 12 above the foot; a desktop window has no system insets to clear.
    const int width = std::max(0, m_backdrop->width() - 32);
    const int height = m_stamp->sizeHint().height();
    m_stamp->setGeometry(16, m_backdrop->height() - 12 - height, width, height);
}

// --- AuthScaffold ---

AuthScaffold::AuthScaffold(QWidget* child, QMargins padding, QWidget* parent) : QScrollArea(parent)
{
    setProperty("clear", true);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Equal stretches above and below keep the child in the middle when the minimum height leaves
    // spare room; a taller child simply makes the card grow.
    column->addStretch(1);
    if (child)
        column->addWidget(child);
    column->addStretch(1);
    content->setMinimumHeight(kMinContentHeight);

    m_card = new BackdropCard(content, std::nullopt, padding);

    m_page = new QWidget;
    m_page->setAutoFillBackground(false);
    auto* centre = new QGridLayout(m_page);
    centre->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    centre->addWidget(m_card, 0, 0, Qt::AlignCenter);
    // The page goes in last, with its layout already set, as QScrollArea expects. From here the
    // scroll area owns it.
    setWidget(m_page);
}

void AuthScaffold::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The page fills the viewport on its own (resizable widget), so the card sits in the middle
    // of a tall window and scrolls on a short one; only the card's width follows the window.
    const int room = viewport()->width() - 2 * kOuterMargin;
    // The card widget includes the room for its shadow, so that room is added to the 400 and the
    // visible card can still reach its full width. A viewport 360 wide leaves 336 for the whole
    // widget, shadow room included; one under 24 wide gives 0.
    const int widest = kMaxCardWidth + BackdropCard::kShadowRoom.left() + BackdropCard::kShadowRoom.right();
    m_card->setFixedWidth(std::clamp(room, 0, widest));
}

// --- AuthLogo ---

AuthLogo::AuthLogo(int height, QWidget* parent, QString asset) : QWidget(parent), m_height(height)
{
    // Any failure to read the asset, or an empty one, shows the name instead.
    const QImage loaded(asset.isEmpty() ? kBrandLogoAsset : asset);
    // m_image stays null unless the asset loads with a real size, and that null is what sizeHint()
    // and paintEvent() test to leave the work to the label.
    if (!loaded.isNull() && loaded.width() > 0 && loaded.height() > 0)
        m_image = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull()) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_fallback = new QLabel(QStringLiteral("Brelvo"), this);
        m_fallback->setAlignment(Qt::AlignCenter);
        setTextRole(m_fallback, TextRole::headlineSmall, TextTone::ink, QFont::Bold);
        layout->addWidget(m_fallback);
    } else {
        setFixedHeight(m_height);
    }
}

QSize AuthLogo::sizeHint() const
{
    if (m_image.isNull())
        return QWidget::sizeHint();
    // The width follows the image's proportions at the fixed height: a 600 by 200 image at height
    // 40 asks for 120 by 40. The constructor and this null test keep the division from meeting a
    // zero height.
    return {qRound(m_height * double(m_image.width()) / m_image.height()), m_height};
}

void AuthLogo::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    const QSize size = sizeHint().boundedTo(this->size());
    // Tinting on each paint takes the ink of the current theme, and the pixel ratio is that of the
    // screen the widget is on now.
    const QImage tinted = tintedLogo(m_image, PosTokensContext::of(this).ink, size, devicePixelRatioF());
    QPainter painter(this);
    painter.drawImage(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), tinted);
}

// --- AuthPrimaryButton ---

AuthPrimaryButton::AuthPrimaryButton(const QString& label, QWidget* parent, Clock& clock) : QPushButton(label, parent)
{
    // The role comes before the minimum height, which is measured from the button's font.
    setTextRole(this, TextRole::titleMedium, TextTone::inherit, QFont::DemiBold);
    setMinimumHeight(fontMetrics().height() + 36);   // 18 above and below the label
    m_spinner = new ProgressSpinner(20, clock, this);
    m_spinner->setTone(TextTone::muted);   // loading is always the disabled look
    m_spinner->hide();
    refresh();
}

void AuthPrimaryButton::setAllowed(bool enabled)
{
    m_allowed = enabled;
    refresh();
}

void AuthPrimaryButton::setLoading(bool loading)
{
    m_loading = loading;
    refresh();
}

void AuthPrimaryButton::refresh()
{
    // Both flags are kept apart, so the end of loading restores whatever setAllowed() last asked
    // for, even if it was called during the loading.
    setEnabled(m_allowed && !m_loading);
    m_spinner->setVisible(m_loading);
    // The explicit repaint matters when a button that is not allowed starts or stops loading: its
    // enabled state does not change, yet its label must go or come back.
    update();
}

void AuthPrimaryButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void AuthPrimaryButton::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    // Asking isEnabled() instead of m_allowed gives the dimmed look also when a parent widget is
    // disabled.
    const bool live = isEnabled();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, live ? tokens.ink : tokens.well);
    // The label is left out while loading because the spinner sits in the same centre.
    if (m_loading)
        return;
    painter.setPen(live ? tokens.surface : tokens.inkMuted);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// --- AuthPasswordField ---

AuthPasswordField::AuthPasswordField(QLineEdit* controller, Options options, QWidget* parent)
    : QWidget(parent), m_field(controller),
      m_autofill(options.isNewPassword ? QStringLiteral("newPassword") : QStringLiteral("password")),
      m_autofocus(options.autofocus)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The line edit must not be null. It becomes a child of this widget, so Qt deletes it along
    // with the widget if it still exists then.
    m_field->setParent(this);
    m_field->setPlaceholderText(options.label);
    m_field->setAccessibleName(options.label);
    m_field->setProperty("autofill", m_autofill);
    layout->addWidget(m_field);
    if (!options.helperText.isEmpty()) {
        auto* helper = new QLabel(options.helperText, this);
        setTextRole(helper, TextRole::bodySmall, TextTone::muted);
        layout->addWidget(helper);
    }
    m_toggle = addFieldButton(m_field, QLineEdit::TrailingPosition);
    connect(m_toggle, &QAction::triggered, this, [this] { setObscured(!m_obscured); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { emit submitted(m_field->text()); });
    // m_obscured already starts true, but only this call applies the echo mode, icon and tooltip.
    // It has to follow the creation of m_toggle, which it uses.
    setObscured(true);
}

void AuthPasswordField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag is used up on the first show, so showing the page again does not pull the focus
    // back here.
    if (m_autofocus) {
        m_autofocus = false;
        m_field->setFocus();
    }
}

void AuthPasswordField::setObscured(bool obscured)
{
    m_obscured = obscured;
    m_field->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // Icon and tooltip tell what a press will do, not the current state: the open eye appears
    // while the characters are hidden.
    m_toggle->setIcon(posIcon(obscured ? PosIcon::visibility : PosIcon::visibilityOff));
    m_toggle->setToolTip(obscured ? tr("Show password") : tr("Hide password"));
}

}  // namespace brelvo

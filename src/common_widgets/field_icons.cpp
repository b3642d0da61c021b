#include "common_widgets/field_icons.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace brelvo {

namespace {

constexpr int kFieldIconBox = 32;    // the square of one icon
constexpr int kFieldButtonBox = 48;  // a pressable icon's: a thumb's target, its glyph where an icon's is
constexpr int kFieldIconSize = 20;   // the glyph inside it
constexpr int kFieldIconInset = 8;   // clear of the rounded outline
constexpr int kFieldIconGap = 4;     // between an icon and the text
const QString kLayoutName = QStringLiteral("brelvoFieldIcons");

class FieldIconButton : public QAbstractButton {
public:
    FieldIconButton(QAction* action, QWidget* parent) : QAbstractButton(parent), m_action(action)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, this, [this] {
            setToolTip(m_action->toolTip());
            setVisible(m_action->isVisible());
            update();
        });
        setToolTip(action->toolTip());
    }
    QAction* action() const { return m_action; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int side = std::min(kFieldIconSize, height());
        const QRect glyph((width() - side) / 2, (height() - side) / 2, side, side);
        m_action->icon().paint(&painter, glyph, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }

private:
    QPointer<QAction> m_action;
};

// Lays out a field's icons and keeps its text clear of them.
class FieldIconLayout : public QObject {
public:
    static FieldIconLayout& of(QLineEdit* field)
    {
        if (auto* existing = field->findChild<QObject*>(kLayoutName, Qt::FindDirectChildrenOnly))
            return *static_cast<FieldIconLayout*>(existing);
        return *new FieldIconLayout(field);
    }

    void add(FieldIconButton* icon, QLineEdit::ActionPosition position)
    {
        (position == QLineEdit::LeadingPosition ? m_leading : m_trailing).push_back(icon);
        icon->installEventFilter(this);   // a hidden one gives its room back to the text
        icon->show();
        place();
    }

    FieldIconButton* find(const QAction* action) const
    {
        for (const auto* side : {&m_leading, &m_trailing})
            for (FieldIconButton* icon : *side)
                if (icon->action() == action)
                    return icon;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only an icon shown or hidden changes the room. The field's own hiding does not, and it
        // also comes while a field that is a window closes in ~QWidget, its QLineEdit part gone.
        const bool iconShownOrHidden = watched != m_fieldObject
                                       && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent);
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show || iconShownOrHidden)
            place();
        return false;
    }

private:
    explicit FieldIconLayout(QLineEdit* field) : QObject(field), m_field(field), m_fieldObject(field)
    {
        setObjectName(kLayoutName);
        field->installEventFilter(this);
    }

    void place()
    {
        // A field lower than the square (an unthemed one) gets icons that fit it. A button's
        // larger square reaches into the inset, so its glyph lies where an icon's would.
        const auto boxOf = [this](const FieldIconButton* icon) {
            const bool pressable = !icon->testAttribute(Qt::WA_TransparentForMouseEvents);
            return std::min(pressable ? kFieldButtonBox : kFieldIconBox, m_field->height());
        };
        const auto reach = [](int box) { return std::max(0, (box - kFieldIconBox) / 2); };
        int left = kFieldIconInset;
        for (FieldIconButton* icon : m_leading) {
            if (icon->isHidden())
                continue;
            const int box = boxOf(icon);
            icon->setGeometry(left - reach(box), (m_field->height() - box) / 2, box, box);
            left += box - reach(box);   // the text starts clear of the whole square
        }
        int right = m_field->width() - kFieldIconInset;
        for (FieldIconButton* icon : m_trailing) {
            if (icon->isHidden())
                continue;
            const int box = boxOf(icon);
            icon->setGeometry(right + reach(box) - box, (m_field->height() - box) / 2, box, box);
            right -= box - reach(box);
        }
        // The text margins come on top of the style's frame.
        const int frame = m_field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_field);
        const int leading = left == kFieldIconInset ? 0 : std::max(0, left + kFieldIconGap - frame);
        const int trailing = right == m_field->width() - kFieldIconInset
                                 ? 0
                                 : std::max(0, m_field->width() - right + kFieldIconGap - frame);
        if (m_field->textMargins() != QMargins(leading, 0, trailing, 0))
            m_field->setTextMargins(leading, 0, trailing, 0);
    }

    QLineEdit* m_field;
    const QObject* m_fieldObject;   // compared, never used: the field may be half destroyed
    std::vector<FieldIconButton*> m_leading;
    std::vector<FieldIconButton*> m_trailing;
};

void addFieldIconButton(QLineEdit* field, QAction* action, QLineEdit::ActionPosition position, bool pressable)
{
    auto* icon = new FieldIconButton(action, field);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents, !pressable);
    FieldIconLayout::of(field).add(icon, position);
}

}  // namespace

QAction* addFieldIcon(QLineEdit* field, const QIcon& icon, QLineEdit::ActionPosition position)
{
    auto* action = new QAction(icon, QString(), field);
    addFieldIconButton(field, action, position, false);
    return action;
}

QAction* addFieldButton(QLineEdit* field, QLineEdit::ActionPosition position)
{
    auto* action = new QAction(field);
    addFieldIconButton(field, action, position, true);
    return action;
}

QRect fieldIconGeometry(const QLineEdit* field, const QAction* action)
{
    auto* layout = field->findChild<QObject*>(kLayoutName, Qt::FindDirectChildrenOnly);
    const FieldIconButton* icon = layout ? static_cast<FieldIconLayout*>(layout)->find(action) : nullptr;
    return icon ? icon->geometry() : QRect();
}

}  // namespace brelvo

/*
 * Paints sites as cards in a list view and lays a real "Open" button over each available one.
 * sizeHint(), paint() and updateEditorGeometry() must agree on the same paddings, gap and border,
 * or texts and buttons drift out of the card. After the rows change, placeButtons() opens or
 * closes the persistent editors; the view then calls createEditor(), setEditorData() and
 * updateEditorGeometry(), and a click passes the site to the callback.
 */
#include "features/settings/ui/site_select/site_rows.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "core/theme/pos_theme.h"
#include "core/theme/text_role.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPushButton>

namespace brelvo {

namespace {

constexpr int kCardPadX = 16;
constexpr int kCardPadY = 12;
constexpr int kCardRadius = 12;
constexpr int kIconSize = 32;
constexpr int kGap = 12;        // between the icon, the texts and the end of the row
constexpr int kLineGap = 2;
constexpr int kCardBorder = 1;  // inside the card's edge, as a framed card lays out its content

// The gap belongs to the top of each row but the first: a row rect starting at 100 gives a card
// starting at 112, while row 0 fills its rect.
QRect cardOf(const QRect& rowRect, int row)
{
    return rowRect.adjusted(0, row > 0 ? SiteRowDelegate::rowGap : 0, 0, 0);
}

// Inside the padding; a card's border takes a pixel more than an unavailable row's plain box.
QRect innerOf(const QRect& card, bool unavailable)
{
    // An available row is inset by 17 across and 13 down, an unavailable one by 16 and 12.
    const int border = unavailable ? 0 : kCardBorder;
    return card.adjusted(kCardPadX + border, kCardPadY + border, -kCardPadX - border, -kCardPadY - border);
}

QString openName(const QString& siteId)
{
    return QStringLiteral("open:") + siteId;
}

// Without a widget the role is applied to the default font.
QFont roleFont(const QWidget* context, TextRole role)
{
    return textFont(role, context ? context->font() : QFont());
}

// "Open" with its arrow after the text, or, while the site opens, disabled with the ring.
class OpenButton : public QPushButton {
public:
    explicit OpenButton(QWidget* parent) : QPushButton(tr("Open"), parent), m_ring(new ProgressSpinner(16, Clock::system(), this))
    {
        // Right to left places the icon after the text. The ring's layout is mirrored too, so its
        // AlignLeft means the right edge, where the arrow otherwise stands.
        setLayoutDirection(Qt::RightToLeft);
        auto* ring = new QHBoxLayout(this);
        ring->setContentsMargins(8, 0, 8, 0);
        ring->addWidget(m_ring, 0, Qt::AlignLeft | Qt::AlignVCenter);
        setOpening(false);
    }
    // Disabling the button keeps a second press from calling the callback again while the site
    // opens. Ring and arrow swap, so only one of them shows.
    void setOpening(bool opening)
    {
        setEnabled(!opening);
        m_ring->setVisible(opening);
        setIcon(opening ? QIcon() : posIcon(PosIcon::arrowForward, TextTone::accent));
    }

private:
    ProgressSpinner* m_ring;
};

}  // namespace

// The view does not draw from these roles, as the delegate reads the record directly. If a row is
// both unavailable and opening, "Site not found" wins; an idle available row has no description.
QVariant SiteRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SiteRowLook& row = record(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.site.name;
    case Qt::AccessibleDescriptionRole:
        return row.unavailable ? tr("Site not found") : row.opening ? tr("Opening") : QVariant();
    default: return {};
    }
}

SiteRowDelegate::SiteRowDelegate(std::function<void(const UserSite&)> onOpen, QObject* parent)
    : QStyledItemDelegate(parent), m_onOpen(std::move(onOpen))
{
}

// The tallest of icon, texts and row end sets the height. For an unavailable row with font heights
// of 24, 16 and 20, the texts take 24 + 2 + 16 = 42, the padding adds 24, and any row but the
// first adds a gap of 12, giving 78.
QSize SiteRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast holds only while the view uses a SiteRowsModel directly; a proxy model in between
    // would break it, here and in the methods below.
    const auto* model = static_cast<const SiteRowsModel*>(index.model());
    const SiteRowLook& row = model->record(index.row());
    const QWidget* context = option.widget;
    int texts = QFontMetrics(roleFont(context, TextRole::titleMedium)).height();
    int end = kTouchRowHeight;   // the button
    if (row.unavailable) {
        texts += kLineGap + QFontMetrics(roleFont(context, TextRole::bodySmall)).height();
        end = QFontMetrics(roleFont(context, TextRole::labelLarge)).height();
    }
    const int content = std::max({kIconSize, texts, end});
    const int gap = index.row() > 0 ? rowGap : 0;
    const int border = row.unavailable ? 0 : kCardBorder;
    return {option.rect.width(), gap + content + 2 * (kCardPadY + border)};
}

void SiteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const SiteRowsModel*>(index.model());
    const SiteRowLook& row = model->record(index.row());
    const QWidget* context = option.widget;
    const PosTokens& tokens = PosTokensContext::of(context);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRect card = cardOf(option.rect, index.row());
    if (!row.unavailable) {
        painter->setPen(QPen(tokens.rule, 1));
        painter->setBrush(tokens.surface);
        // The half-pixel inset centres the one-pixel pen on whole pixels and keeps the outline
        // inside the card.
        painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    }
    const QRect inner = innerOf(card, row.unavailable);
    const QRect icon(inner.left(), inner.top() + (inner.height() - kIconSize) / 2, kIconSize, kIconSize);
    paintPosIcon(*painter, row.unavailable ? PosIcon::searchOff : PosIcon::storefront, icon, tokens.ink);

    // The last pixel the texts may use. QRect::right() is inclusive, hence the +1 and -1 below:
    // with right at 300 and a label 80 wide, the label covers 221 to 300 and the texts end at 208,
    // leaving 12 free.
    int right = inner.right();
    if (row.unavailable) {
        const QFont font = roleFont(context, TextRole::labelLarge);
        const QString text = tr("Unavailable");
        const int width = QFontMetrics(font).horizontalAdvance(text);
        painter->setFont(font);
        painter->setPen(tokens.inkMuted);
        painter->drawText(QRect(right - width + 1, inner.top(), width, inner.height()), Qt::AlignRight | Qt::AlignVCenter, text);
        right -= width + kGap;
    } else if (const auto* view = qobject_cast<const QAbstractItemView*>(context)) {
        // Until the button exists, the name may run to the inner edge of the card.
        if (const QWidget* button = view->indexWidget(index))
            right = button->geometry().left() - kGap - 1;
    }

    const int left = icon.right() + 1 + kGap;
    // In a very narrow view the space can turn negative; zero keeps the rectangle and the eliding
    // valid.
    const int width = std::max(0, right - left + 1);
    const QFont nameFont = roleFont(context, TextRole::titleMedium);
    const QFont noteFont = roleFont(context, TextRole::bodySmall);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int noteHeight = QFontMetrics(noteFont).height();
    // Name and note are centred as one block, so an available row has its name alone in the
    // middle.
    const int block = row.unavailable ? nameHeight + kLineGap + noteHeight : nameHeight;
    int y = inner.top() + (inner.height() - block) / 2;
    painter->setFont(nameFont);
    painter->setPen(tokens.ink);
    painter->drawText(QRect(left, y, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(row.site.name, Qt::ElideRight, width));
    if (row.unavailable) {
        y += nameHeight + kLineGap;
        painter->setFont(noteFont);
        painter->setPen(tokens.danger);
        painter->drawText(QRect(left, y, width, noteHeight), Qt::AlignLeft | Qt::AlignVCenter, tr("Site not found"));
    }
    painter->restore();
}

QWidget* SiteRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = static_cast<const SiteRowsModel*>(index.model());
    const SiteRowLook& row = model->record(index.row());
    // Null tells the view that this row has no editor.
    if (row.unavailable)
        return nullptr;
    auto* button = new OpenButton(parent);
    button->setObjectName(openName(row.site.id));
    // Captures a copy of the site, because `row` refers to a record in the model that may change
    // or go before the click.
    connect(button, &QPushButton::clicked, this, [this, site = row.site] { m_onOpen(site); });
    return button;
}

// The view calls this when the editor opens and again when the row's data changes, which is how
// `opening` reaches a button already on screen. The cast relies on createEditor() making nothing
// but OpenButton.
void SiteRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const auto* model = static_cast<const SiteRowsModel*>(index.model());
    static_cast<OpenButton*>(editor)->setOpening(model->record(index.row()).opening);
}

void SiteRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only available rows have a button, so the bordered inset applies without a look at the
    // record.
    const QRect inner = innerOf(cardOf(option.rect, index.row()), false);
    const QSize size = editor->sizeHint();
    editor->setGeometry(QRect(inner.right() - size.width() + 1, inner.top() + (inner.height() - size.height()) / 2,
                              size.width(), size.height()));
}

// Compares each row with what the view has open and acts only on a difference, so repeated calls
// are harmless and existing buttons keep their focus. `model` must be the one set on `list`, since
// its indexes are passed to the view.
void SiteRowDelegate::placeButtons(QListView& list, const SiteRowsModel& model)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        const bool open = list.isPersistentEditorOpen(index);
        if (model.record(row).unavailable && open)
            list.closePersistentEditor(index);
        else if (!model.record(row).unavailable && !open)
            list.openPersistentEditor(index);
    }
}

}  // namespace brelvo

/*
 * Builds the label printing screen and keeps it in step with the user's picks, the kept size and
 * nudge, and the print setup. Clicks and provider watches change m_choice or m_targets and then
 * call redraw(), which has labelsViewOf() work out a new m_view and copies it into the widgets and
 * previews. Committing a size or nudge and printing go to m_actions, which answers through the
 * LabelsScreenPort overrides. build() runs before the watches; with no tickets it stops after a
 * message and leaves the form's widget pointers null.
 */
#include "features/labels/ui/labels_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "core/theme/text_role.h"
#include "features/labels/services/label_preferences.h"
#include "features/labels/services/shelf_ticket_painter.h"
#include "features/print/services/setup/print_setup_providers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kLabelsMaxWidth = 700;
constexpr double kPreviewPixelsPerMm = 4;
constexpr int kBusyRing = 18;
constexpr auto kNoticeShown = std::chrono::seconds(4);

QLabel* mutedLine(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    setTextRole(label, TextRole::bodySmall, TextTone::muted);
    return label;
}

// A captioned field, with "mm" after it when it takes millimetres.
QWidget* fieldColumn(const QString& caption, QWidget* field, bool millimetres, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(caption, box);
    setTextRole(label, TextRole::labelMedium, TextTone::muted);
    column->addWidget(label);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    field->setParent(box);
    row->addWidget(field, 1);
    if (millimetres) {
        auto* unit = new QLabel(QStringLiteral("mm"), box);
        setTextRole(unit, TextRole::bodyMedium, TextTone::muted);
        row->addWidget(unit);
    }
    column->addLayout(row);
    return box;
}

// The field has no parent yet, so the caller must pass it to fieldColumn(), which adopts it.
QLineEdit* namedField(const QString& name, const QString& text = {})
{
    auto* field = new QLineEdit(text);
    field->setObjectName(name);
    field->setAccessibleName(name);
    return field;
}

}  // namespace

// One ticket as it will print, at 4 pixels per millimetre inside a thin muted border.
class TicketPreview : public QWidget {
public:
    explicit TicketPreview(QWidget* parent) : QWidget(parent) {}

    // Renders again only if something that shapes the picture has changed, since redraw() also
    // calls this when the ticket looks the same as before. view.size must hold a value, as it is
    // dereferenced here; redraw() checks that first. The name hides QWidget::show(), and this call
    // does not make the widget visible: redraw() does that with setVisible().
    void show(const ShelfTicket& ticket, const LabelsView& view, const QString& priceText)
    {
        setObjectName(QStringLiteral("ticket-preview-") + ticket.id);
        const Inputs inputs{ticket, view.layout, priceText, *view.size, view.dotsPerMm, view.moduleDots};
        if (m_inputs && *m_inputs == inputs)
            return;
        m_inputs = inputs;
        // The image is in printer dots and paintEvent() scales it to the widget: at 8 dots per
        // millimetre a 50 mm ticket is 400 dots wide, shown on 200 pixels.
        m_image = ShelfTicketPainter(ticket, inputs.layout, priceText, inputs.size, inputs.dotsPerMm, inputs.moduleDots)
                      .toImage();
        // Rounded up so that no part of a pixel is cut off, plus one for the border: 38.1 mm gives
        // 152.4, then 153, then 154 pixels.
        setFixedSize(int(std::ceil(inputs.size.widthMm * kPreviewPixelsPerMm)) + 1,
                     int(std::ceil(inputs.size.heightMm * kPreviewPixelsPerMm)) + 1);
        update();
    }
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The image is scaled to the box, and without smoothing thin bars could drop out or change
        // width.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Half a pixel in on each side puts the border on pixel centres: a widget 201 wide gives a
        // box from 0.5 to 200.5, the 200 pixels of a 50 mm ticket.
        const QRectF box(0.5, 0.5, width() - 1.0, height() - 1.0);
        painter.drawImage(box, m_image);
        QPen border(PosTokensContext::of(this).inkMuted);
        border.setWidthF(0.5);
        painter.setPen(border);
        painter.drawRect(box);
    }

private:
    // The values the painter is given. If another one starts to shape the picture, it must be
    // added here too, or the preview keeps its old image when that value alone changes.
    struct Inputs {
        ShelfTicket ticket;
        LabelLayout layout;
        QString priceText;
        TicketSize size;
        double dotsPerMm;
        int moduleDots;
        bool operator==(const Inputs&) const = default;
    };
    std::optional<Inputs> m_inputs;
    QImage m_image;
};

// The controller gets m_tickets and not the parameter, which has been moved from by then. This
// relies on m_tickets being declared, and so initialised, before m_actions.
LabelsScreen::LabelsScreen(ProviderContainer& container, QList<ShelfTicket> tickets, Leading leading, Clock& clock,
                           QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_tickets(std::move(tickets)),
      m_leading(std::move(leading)),
      m_clock(clock),
      m_consumer(container),
      m_actions(*this, container, m_tickets, clock)
{
    setObjectName(QStringLiteral("LabelsScreen"));
    // Before the watches, so that a callback run straight from watch() finds the fields in place.
    build();
    m_consumer.watch(ticketSizeProvider, [this](const TicketSize& size) {
        m_choice.ticketSize = size;
        // Null when there are no tickets, as build() then returns before setupSize(). m_height is
        // made together with m_width, so one check covers both.
        if (m_width) {
            m_width->setText(millimetreText(size.widthMm));
            m_height->setText(millimetreText(size.heightMm));
        }
        redraw();
    });
    // No redraw here: the nudge is not stored in m_choice, so the view and the previews do not
    // depend on it.
    m_consumer.watch(labelNudgeProvider, [this](const LabelNudge& nudge) {
        if (m_nudgeRight) {
            m_nudgeRight->setText(millimetreText(nudge.rightMm));
            m_nudgeDown->setText(millimetreText(nudge.downMm));
        }
    });
    // m_choice.key stays as it was when the targets change. labelsViewOf() settles which target
    // applies, and redraw() then selects that one in the list.
    m_consumer.watch(printSetupNowProvider, [this](const PrintSetup& setup) {
        m_targets = labelTargetsOf(setup);
        redraw();
    });
}

LabelsScreen::~LabelsScreen() = default;

// Adds the parts from top to bottom. setupPrintButton() has to stay last, because redraw() takes a
// non-null m_printButton as the sign that the other widgets exist.
void LabelsScreen::build()
{
    QVBoxLayout* column = setupFrame();
    if (m_tickets.isEmpty()) {
        setupEmpty(column);
        return;
    }
    setupLayoutChoice(column);
    setupPrintOn(column);
    setupSize(column);
    setupCounts(column);
    setupSheet(column);
    setupPreviews(column);
    setupPrintButton();
}

// The app bar over a scrolling column; returns the column.
QVBoxLayout* LabelsScreen::setupFrame()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const QString title = m_tickets.size() == 1 ? QStringLiteral("Labels for 1 item")
                                                : QStringLiteral("Labels for %1 items").arg(m_tickets.size());
    // The default for m_leading is an empty function, and calling that would throw.
    m_bar = new AppBarFrame(m_leading ? m_leading(this) : nullptr, title, this);
    outer->addWidget(m_bar);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(content, kLabelsMaxWidth, QMargins(16, 16, 16, 16)));
    // The scroll area takes the spare height, so the bar that setupPrintButton() adds below it
    // stays in view while the form scrolls.
    outer->addWidget(scroll, 1);
    return column;
}

void LabelsScreen::setupEmpty(QVBoxLayout* column)
{
    QWidget* content = column->parentWidget();
    auto* empty = new QLabel(QStringLiteral("Nothing to print. Pick products first."), content);
    empty->setObjectName(QStringLiteral("tickets-empty"));
    setTextRole(empty, TextRole::bodyLarge, TextTone::muted);
    column->addWidget(empty);
    column->addStretch(1);
}

void LabelsScreen::setupLayoutChoice(QVBoxLayout* column)
{
    QWidget* content = column->parentWidget();
    m_layoutChoice = new QWidget(content);
    m_layoutChoice->setObjectName(QStringLiteral("label-layout"));
    auto* segments = new QHBoxLayout(m_layoutChoice);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(m_layoutChoice);
    // redraw() looks a button up by int(layout) in m_layoutButtons, so this order must match the
    // enum's values: the layout with value 0 comes first.
    for (LabelLayout layout : {LabelLayout::shelfTicket, LabelLayout::sticker, LabelLayout::barcodeOnly}) {
        auto* button = new QPushButton(labelLayoutText(layout), m_layoutChoice);
        button->setCheckable(true);
        group->addButton(button, int(layout));
        segments->addWidget(button, 1);
        m_layoutButtons.append(button);
    }
    // idClicked comes from clicks and not from setChecked(), so redraw() can set the buttons
    // without setting itself off again.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        m_choice.layout = LabelLayout(id);
        redraw();
    });
    column->addWidget(m_layoutChoice);
}

void LabelsScreen::setupPrintOn(QVBoxLayout* column)
{
    QWidget* content = column->parentWidget();
    m_printOn = new QComboBox;
    m_printOn->setObjectName(QStringLiteral("ticket-print-on"));
    // activated is sent for a user's pick and not for changes made in code, so refilling the list
    // in redraw() leaves m_choice.key alone. The index is a position in m_targets, as the list is
    // filled in that order.
    connect(m_printOn, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_targets.size())
            m_choice.key = m_targets[index].key;
        redraw();
    });
    column->addWidget(fieldColumn(QStringLiteral("Print on"), m_printOn, false, content));
}

void LabelsScreen::setupSize(QVBoxLayout* column)
{
    QWidget* content = column->parentWidget();
    m_sizeBox = new QWidget(content);
    auto* sizeColumn = new QVBoxLayout(m_sizeBox);
    sizeColumn->setContentsMargins(0, 0, 0, 0);
    sizeColumn->setSpacing(4);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(16);
    m_width = namedField(QStringLiteral("ticket-width"));
    m_height = namedField(QStringLiteral("ticket-height"));
    for (QLineEdit* field : {m_width, m_height}) {
        // With a validator set, QLineEdit holds back editingFinished while the text is not
        // acceptable, so a half-typed number does not reach commitSize().
        field->setValidator(decimalInput(1, field));
        // Finishing either field commits both texts, because a size is handled as a pair.
        connect(field, &QLineEdit::editingFinished, this,
                [this] { m_actions.commitSize(m_width->text(), m_height->text()); });
    }
    sizeRow->addWidget(fieldColumn(QStringLiteral("Length"), m_width, true, m_sizeBox), 1);
    sizeRow->addWidget(fieldColumn(QStringLiteral("Height"), m_height, true, m_sizeBox), 1);
    sizeColumn->addLayout(sizeRow);
    sizeColumn->addWidget(mutedLine(QStringLiteral("The size of your shelf strip. Kept on this device."), m_sizeBox));
    column->addWidget(m_sizeBox);
}

void LabelsScreen::setupCounts(QVBoxLayout* column)
{
    QWidget* content = column->parentWidget();
    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(16);
    m_copies = namedField(QStringLiteral("label-copies"), QStringLiteral("1"));
    m_copies->setValidator(decimalInput(0, m_copies));
    countRow->addWidget(fieldColumn(QStringLiteral("How many of each"), m_copies, false, content), 1);
    m_startAt = namedField(QStringLiteral("label-start-at"), QStringLiteral("1"));
    m_startAt->setValidator(decimalInput(0, m_startAt));
    // The whole captioned column is kept, not just the field, so that redraw() hides the caption
    // with it.
    m_startAtBox = fieldColumn(QStringLiteral("Start at label"), m_startAt, false, content);
    countRow->addWidget(m_startAtBox, 1);
    column->addLayout(countRow);
}

// The nudge and the test sheet, shown on a label sheet only.
void LabelsScreen::setupSheet(QVBoxLayout* column)
{
    QWidget* content = column->parentWidget();
    m_sheetBox = new QWidget(content);
    auto* sheetColumn = new QVBoxLayout(m_sheetBox);
    sheetColumn->setContentsMargins(0, 0, 0, 0);
    sheetColumn->setSpacing(4);
    auto* nudgeRow = new QHBoxLayout;
    nudgeRow->setSpacing(16);
    m_nudgeRight = namedField(QStringLiteral("label-nudge-right"));
    m_nudgeDown = namedField(QStringLiteral("label-nudge-down"));
    for (QLineEdit* field : {m_nudgeRight, m_nudgeDown})
        connect(field, &QLineEdit::editingFinished, this,
                [this] { m_actions.commitNudge(m_nudgeRight->text(), m_nudgeDown->text()); });
    nudgeRow->addWidget(fieldColumn(QStringLiteral("Move right"), m_nudgeRight, true, m_sheetBox), 1);
    nudgeRow->addWidget(fieldColumn(QStringLiteral("Move down"), m_nudgeDown, true, m_sheetBox), 1);
    sheetColumn->addLayout(nudgeRow);
    sheetColumn->addWidget(mutedLine(QStringLiteral("If the printing sits off the stickers, move it. A minus moves it "
                                                    "left or up. Kept on this device."),
                                     m_sheetBox));
    m_testSheet =
        new QPushButton(posIcon(PosIcon::gridOn, TextTone::accent), QStringLiteral("Print a test sheet"), m_sheetBox);
    m_testSheet->setObjectName(QStringLiteral("label-test-sheet"));
    m_testSheet->setProperty("variant", "text");
    // m_view is read at the click, not when connecting, so the controller gets the view last
    // drawn. The print button works the same way.
    connect(m_testSheet, &QPushButton::clicked, this, [this] { m_actions.printTestSheet(m_view); });
    sheetColumn->addWidget(m_testSheet, 0, Qt::AlignLeft);
    column->addWidget(m_sheetBox);
}

// The hint and one preview per ticket.
void LabelsScreen::setupPreviews(QVBoxLayout* column)
{
    QWidget* content = column->parentWidget();
    m_hint = new QLabel(content);
    m_hint->setObjectName(QStringLiteral("ticket-print-hint"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);

    auto* previews = new QWidget(content);
    m_previews = new QVBoxLayout(previews);
    m_previews->setContentsMargins(0, 0, 0, 0);
    m_previews->setSpacing(8);
    // One preview per ticket, in the same order, as redraw() pairs m_previewViews[i] with
    // m_tickets[i]. They hold no image until redraw() hands them a ticket.
    for (qsizetype i = 0; i < m_tickets.size(); ++i) {
        auto* preview = new TicketPreview(previews);
        m_previews->addWidget(preview, 0, Qt::AlignLeft);
        m_previewViews.append(preview);
    }
    column->addWidget(previews);
    column->addStretch(1);
}

void LabelsScreen::setupPrintButton()
{
    // layout() is the QVBoxLayout that setupFrame() installed on the screen, so the cast holds
    // only after that step.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    auto* bottom = new QFrame(this);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 8, 16, 8);
    m_printButton = new QPushButton(bottom);
    m_printButton->setObjectName(QStringLiteral("ticket-print"));
    // A child of the button but in no layout, so it lies over the button and redraw() places it by
    // hand.
    m_spinner = new ProgressSpinner(kBusyRing, m_clock, m_printButton);
    m_spinner->setTone(TextTone::onAccent);
    m_spinner->hide();
    connect(m_printButton, &QPushButton::clicked, this,
            [this] { m_actions.print(m_view, m_copies->text(), m_startAt->text()); });
    bottomRow->addWidget(m_printButton, 1);
    outer->addWidget(bottom);
}

// Derives what is shown from m_targets, m_choice and the controller's busy state, so it can be
// called after any change. The busy flag has to be read before labelsViewOf(), which takes it as
// part of the choice, and the widgets follow from the view.
void LabelsScreen::redraw()
{
    if (!m_printButton)
        return;
    m_choice.busy = m_actions.busy();
    m_view = labelsViewOf(m_targets, m_choice);

    m_filling = true;
    QStringList labels;
    // Stays on the first row if no target has the view's key.
    int current = 0;
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        labels.append(m_targets[i].label);
        if (m_targets[i].key == m_view.target.key)
            current = int(i);
    }
    QStringList shown;
    for (int i = 0; i < m_printOn->count(); ++i)
        shown.append(m_printOn->itemText(i));
    // Refilled only when the labels differ, so that a redraw for another reason does not empty a
    // list the user may have open.
    if (shown != labels) {
        m_printOn->clear();
        m_printOn->addItems(labels);
    }
    m_printOn->setCurrentIndex(current);
    m_filling = false;

    // In an exclusive group the checked button ignores setChecked(false) and is released when
    // another one is checked. The loop therefore ends with the right button down, whichever order
    // they come in.
    for (QPushButton* button : m_layoutButtons)
        button->setChecked(button == m_layoutButtons[int(m_view.layout)]);

    const bool sheet = m_view.target.kind == LabelTarget::Kind::sheet;
    m_sizeBox->setVisible(m_view.sizeFields);
    m_startAtBox->setVisible(sheet);
    m_sheetBox->setVisible(sheet);
    m_testSheet->setEnabled(!m_choice.busy);

    m_hint->setText(m_view.hint);
    setTextRole(m_hint, TextRole::bodySmall, m_view.hintDanger ? TextTone::danger : TextTone::muted);

    for (qsizetype i = 0; i < m_tickets.size(); ++i) {
        TicketPreview* preview = m_previewViews[i];
        preview->setVisible(m_view.size.has_value());
        if (m_view.size)
            preview->show(m_tickets[i], m_view, m_actions.priceText(m_tickets[i].price));
    }

    m_printButton->setText(m_view.printText);
    m_printButton->setEnabled(m_view.canPrint);
    m_printButton->setIcon(m_choice.busy ? QIcon() : posIcon(PosIcon::print, TextTone::onAccent));
    m_spinner->setVisible(m_choice.busy);
    // Worked out from the button's current height: in a button 40 pixels high the ring of 18
    // starts at 11.
    m_spinner->move(16, (m_printButton->height() - kBusyRing) / 2);
}

void LabelsScreen::busyChanged()
{
    redraw();
}

void LabelsScreen::notify(QString text)
{
    SnackBar::showOn(this, text)->lastFor(kNoticeShown, m_clock);
}

void LabelsScreen::notifyWithRetry(QString text, std::function<void()> retry)
{
    // Stays until dismissed, unlike the bar of notify(), so the offer to retry does not vanish
    // after four seconds.
    SnackBar* bar = SnackBar::showOn(this, text);
    bar->withAction(QStringLiteral("Retry"), this, std::move(retry));
    bar->keepUntilDismissed();
}

// Writes the size back in the form millimetreText() gives it. The fields must exist, so the ticket
// list must not be empty. setText() does not send editingFinished, so this does not commit the
// size again.
void LabelsScreen::showSize(TicketSize size)
{
    m_width->setText(millimetreText(size.widthMm));
    m_height->setText(millimetreText(size.heightMm));
}

void LabelsScreen::showNudge(LabelNudge nudge)
{
    m_nudgeRight->setText(millimetreText(nudge.rightMm));
    m_nudgeDown->setText(millimetreText(nudge.downMm));
}

// Hands back the share sheet's own task without awaiting it. The PDF and the name are moved on, so
// this call keeps no copy of them.
QCoro::Task<ShareResult> LabelsScreen::share(QByteArray pdf, QString fileName)
{
    return m_container.read(shareSheetProvider)
        .shareFileWithResult(std::move(pdf), std::move(fileName), QStringLiteral("application/pdf"), QString());
}

}  // namespace brelvo

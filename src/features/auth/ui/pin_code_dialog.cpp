/*
 * Asks who is at the till, by PIN on a keypad or by a tap on a name, and reports through
 * m_onResult, closeRequested and barrierTapped; closing is left to whoever shows it. The
 * constructor settles on one of the two pages for the dialog's whole life. On the pad, screen keys
 * and keyboard both go through press() to m_controller, which says when a check is due, and
 * redraw() copies the controller's view back into dots, keys and lock line. On the picker, the
 * staff list feeds showStaffTiles(), and a tapped tile signs that member in through the same
 * controller.
 */
#include "features/auth/ui/pin_code_dialog.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/backdrop_card.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_session.h"
#include "core/session/loaded_site.h"
#include "core/session/skip_pin_once.h"
#include "core/session/staff_list.h"
#include "core/theme/text_role.h"
#include "features/auth/services/pin_attempts.h"
#include "features/auth/ui/verify_credentials/verify_credentials_dialog.h"
#include "features/settings/data/staff_list_providers.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kPinLength = PinPadView::kPinLength;
constexpr int kKeySize = 64;
constexpr int kDotSize = 14;
constexpr int kStatusHeight = 24;
constexpr int kTileWidth = 136;
constexpr int kTileHeight = 72;
constexpr int kTileSpacing = 12;
// forgotPin() grants elevated access for this path and then opens the settingsUsers route, so the
// two must keep naming the same page.
const QString kUsersPath = QStringLiteral("/settings/users");

// One of the four dots: filled once its digit is in, an empty ring otherwise.
class PinDot : public QWidget {
public:
    PinDot(int index, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pin-dot-%1").arg(index));
        setFixedSize(kDotSize, kDotSize);
        setProperty("filled", false);
    }
    void setFilled(bool filled)
    {
        // redraw() visits every dot each time; this keeps the unchanged ones from repainting.
        if (property("filled").toBool() == filled)
            return;
        setProperty("filled", filled);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of the 1.5 px ring, 0.75 px, falls outside its path, so the 1 px inset keeps it
        // from being clipped at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (property("filled").toBool()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(tokens.ink);
        } else {
            painter.setPen(QPen(tokens.inkMuted, 1.5));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawEllipse(box);
    }
};

// A round key of the pad: a digit, or the backspace icon.
class PinKey : public QAbstractButton {
public:
    PinKey(const QString& label, QWidget* parent) : QAbstractButton(parent), m_label(label)
    {
        setObjectName(QStringLiteral("pin-key-") + label);
        setFixedSize(kKeySize, kKeySize);
        // A click must not take the focus from the dialog, or digits typed afterwards would miss
        // its keyPressEvent().
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // The "<" is both the label and the value handed to press(); assistive tools get a
        // readable name instead.
        setAccessibleName(label == QStringLiteral("<") ? QObject::tr("Backspace") : label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool backspace = m_label == QStringLiteral("<");
        if (!backspace) {
            painter.setPen(Qt::NoPen);
            QColor fill = isDown() ? tokens.accentWash : tokens.well;
            if (!isEnabled())
                fill.setAlphaF(0.5);
            painter.setBrush(fill);
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        const QColor ink = isEnabled() ? tokens.ink : tokens.inkMuted;
        if (backspace) {
            // Taking 20 px off each side of the 64 px key leaves a 24 px icon. It has no disc
            // behind it, so a pressed backspace shows no fill.
            paintPosIcon(painter, PosIcon::backspace, QRectF(rect()).adjusted(20, 20, -20, -20), ink);
            return;
        }
        painter.setPen(ink);
        painter.setFont(textFont(TextRole::headlineSmall, font()));
        painter.drawText(rect(), Qt::AlignCenter, m_label);
    }

private:
    QString m_label;
};

// A staff member's tile in the picker: the display name centred on at most two lines.
class StaffTile : public QAbstractButton {
public:
    StaffTile(const Staff& member, QWidget* parent) : QAbstractButton(parent)
    {
        // Named by id, since two members may share a display name.
        setObjectName(QStringLiteral("pick-staff-") + member.id);
        setText(member.displayName());
        setFixedSize(kTileWidth, kTileHeight);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(tokens.rule, 1));
        painter.setBrush(isDown() ? tokens.accentWash : tokens.well);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.setPen(tokens.ink);
        const QFont face = textFont(TextRole::titleMedium, font());
        painter.setFont(face);
        const QRect box = rect().adjusted(10, 8, -10, -8);
        const QStringList lines = twoLines(text(), QFontMetrics(face), box.width());
        const int lineHeight = QFontMetrics(face).height();
        // Centres the block of lines as a whole. The box runs from 8 to 63 with its centre at 35,
        // so with 20 px lines a single line starts at 25 and two start at 15.
        int y = box.center().y() - lineHeight * int(lines.size()) / 2;
        for (const QString& line : lines) {
            painter.drawText(QRect(box.left(), y, box.width(), lineHeight), Qt::AlignCenter, line);
            y += lineHeight;
        }
    }

private:
    // Gives one line if the text fits, otherwise exactly two, the second elided to the width.
    static QStringList twoLines(const QString& text, const QFontMetrics& metrics, int width)
    {
        const QString& rest = text;
        // The first line breaks at a word where one fits; the second takes the rest, cut short.
        if (metrics.horizontalAdvance(rest) <= width)
            return {rest};
        // Walks back from the end until the left part fits and the next character is a space. With
        // room for 12 equal letters, "Front Desk Supervisor" stops at 10, giving "Front Desk" and
        // "Supervisor".
        int cut = int(rest.size());
        while (cut > 0 && (metrics.horizontalAdvance(rest.left(cut)) > width || (cut < rest.size() && !rest[cut].isSpace())))
            --cut;
        // No word fits on the first line, so it is cut between letters: 16 letters with room for
        // 12 split into 12 and 4. Starting at 1 keeps the first line from being empty even if a
        // single letter is too wide.
        if (cut == 0) {
            cut = 1;
            while (cut < rest.size() && metrics.horizontalAdvance(rest.left(cut + 1)) <= width)
                ++cut;
        }
        return {rest.left(cut).trimmed(), metrics.elidedText(rest.mid(cut).trimmed(), Qt::ElideRight, width)};
    }
};

QLabel* titleLabel(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    setTextRole(title, TextRole::titleLarge, TextTone::ink, QFont::DemiBold);
    return title;
}

QPushButton* textButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("variant", "text");
    // Push buttons inside a QDialog are auto-default, so without this Enter could press Forgot PIN
    // or Close.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

// Members are initialised in the order the class declares them, so m_options must be declared
// ahead of m_controller, which reads it. The options argument has been moved from by then, hence
// the body uses m_options throughout.
PinCodeDialog::PinCodeDialog(ProviderContainer& container, std::function<void(bool)> onResult, Options options,
                             QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_clock(container.read(clockProvider)),
      m_onResult(std::move(onResult)),
      m_options(std::move(options)),
      m_controller(container, PinPadRules{m_options.overrideMinLevel, m_options.onOverrideStaff}, *this),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "PinCodeDialog"); })
{
    if (!m_options.key.isEmpty())
        setObjectName(m_options.key);
    // The keys typed here are a PIN: keyboard listeners such as the barcode wedge leave them alone.
    setAttribute(Qt::WA_InputMethodEnabled);
    setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // The dialog itself holds the keyboard focus, as there is no text field on the pad;
    // keyPressEvent() depends on it.
    setFocusPolicy(Qt::StrongFocus);

    // An approval stays on the pad even at a site that picks staff by name, because a tapped name
    // would not answer the request for a PIN of the required level. With no known site the pad is
    // used too.
    if (!m_options.overrideMinLevel) {
        const std::optional<Site> site =
            siteAsLastLoaded(container.read(currentSiteProvider), container.read(currentSiteIdProvider));
        m_picker = site && site->pickStaff;
    }

    auto* scroll = new QScrollArea(this);
    scroll->setProperty("clear", true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    m_page = new QWidget;
    m_page->setAutoFillBackground(false);
    auto* centre = new QGridLayout(m_page);
    centre->setContentsMargins(12, 12, 12, 12);
    // Runs just one of the two builders, so the members of the other page stay unset; methods that
    // touch them check m_picker first. The choice must be final before this line.
    m_card = new BackdropCard(m_picker ? buildPicker() : buildPad(), m_picker ? kPickerCardWidth : kPadCardWidth);
    centre->addWidget(m_card, 0, 0, Qt::AlignCenter);
    scroll->setWidget(m_page);
    // Presses beside the card land on the page, not on this widget, so eventFilter() has to watch
    // it there.
    m_page->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    if (!m_picker) {
        // Set up after buildPad(), since redraw() needs the dots, keys and status line. The direct
        // call after it shows a lock that is already running, whether or not the watch has called
        // back yet.
        m_consumer.watch(pinAttemptsProvider, [this](const PinAttempts&) { redraw(); });
        redraw();
    }
}

QWidget* PinCodeDialog::buildPad()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(titleLabel(m_options.overrideMinLevel ? tr("Approval needed") : tr("Enter your PIN"), content));
    if (m_options.overrideMinLevel) {
        auto* line = new QLabel(QStringLiteral("A %1 PIN is required for this action.").arg(memberName(*m_options.overrideMinLevel)),
                                content);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        setTextRole(line, TextRole::bodyMedium, TextTone::muted);
        column->addWidget(line);
    }

    auto* dots = new QHBoxLayout;
    dots->setSpacing(16);
    dots->addStretch(1);
    for (int i = 0; i < kPinLength; ++i) {
        auto* dot = new PinDot(i, content);
        // The position in the list is the digit's number, which redraw() compares with the count
        // of digits entered.
        m_dots.append(dot);
        dots->addWidget(dot);
    }
    dots->addStretch(1);
    column->addLayout(dots);

    // Fixed height, so the pad does not jump when a check starts.
    auto* status = new QWidget(content);
    status->setFixedHeight(kStatusHeight);
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    m_checkingRow = new QWidget(status);
    m_checkingRow->setObjectName(QStringLiteral("pin-checking"));
    auto* checking = new QHBoxLayout(m_checkingRow);
    checking->setContentsMargins(0, 0, 0, 0);
    checking->setSpacing(8);
    checking->addStretch(1);
    checking->addWidget(new ProgressSpinner(16, m_clock, m_checkingRow));
    auto* checkingText = new QLabel(QStringLiteral("Checking…"), m_checkingRow);
    setTextRole(checkingText, TextRole::bodySmall, TextTone::muted);
    checking->addWidget(checkingText);
    checking->addStretch(1);
    // This row and the lock line share the status strip and both start hidden; redraw() shows them
    // as the controller's view asks.
    m_checkingRow->hide();
    statusRow->addWidget(m_checkingRow);
    m_lockLine = new QLabel(status);
    m_lockLine->setObjectName(QStringLiteral("pin-locked"));
    m_lockLine->setAlignment(Qt::AlignCenter);
    setTextRole(m_lockLine, TextRole::bodySmall, TextTone::danger);
    m_lockLine->hide();
    statusRow->addWidget(m_lockLine);
    column->addWidget(status);

    auto* pad = new QGridLayout;
    pad->setHorizontalSpacing(20);
    pad->setVerticalSpacing(14);
    // Read in rows of three. The empty entry at index 9 makes no key but keeps its cell, so "0" at
    // index 10 lands in row 3, column 1, under the 8, and "<" in column 2.
    const QStringList labels{"1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "<"};
    for (int i = 0; i < labels.size(); ++i) {
        if (labels[i].isEmpty())
            continue;
        auto* key = new PinKey(labels[i], content);
        // The label is captured by value, because the list it comes from ends with this method.
        connect(key, &QAbstractButton::clicked, this, [this, label = labels[i]] { press(label); });
        m_keys.append(key);
        pad->addWidget(key, i / 3, i % 3, Qt::AlignCenter);
    }
    auto* padRow = new QHBoxLayout;
    padRow->addStretch(1);
    padRow->addLayout(pad);
    padRow->addStretch(1);
    column->addLayout(padRow);
    // Forgot PIN leaves for the users page and answers nothing, so it is not offered while an
    // action waits for approval.
    column->addWidget(bottomRow(!m_options.overrideMinLevel));
    return content;
}

QWidget* PinCodeDialog::buildPicker()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(titleLabel(tr("Tap your name"), content));

    m_pickerLoading = new QWidget(content);
    auto* loading = new QHBoxLayout(m_pickerLoading);
    loading->addStretch(1);
    loading->addWidget(new ProgressSpinner(36, m_clock, m_pickerLoading));
    loading->addStretch(1);
    column->addWidget(m_pickerLoading);

    m_tiles = new QWidget(content);
    // Tiles are keyed by staff id in showStaffTiles(), so ids must be unique within the list.
    m_staffTiles =
        std::make_unique<KeyedLooks<QAbstractButton, Staff>>(new FlowLayout(kTileSpacing, kTileSpacing, m_tiles));
    column->addWidget(m_tiles);

    m_noStaff = new QWidget(content);
    auto* none = new QVBoxLayout(m_noStaff);
    none->setContentsMargins(0, 0, 0, 0);
    none->setSpacing(12);
    auto* noneText = new QLabel(tr("No staff have been added yet. Add them under Staff in settings."), m_noStaff);
    noneText->setWordWrap(true);
    noneText->setAlignment(Qt::AlignCenter);
    setTextRole(noneText, TextRole::bodyMedium, TextTone::muted);
    none->addWidget(noneText);
    auto* proceed = new QPushButton(tr("Continue"), m_noStaff);
    proceed->setObjectName(QStringLiteral("pick-staff-continue"));
    proceed->setAutoDefault(false);
    // With nobody to tap the page would be a dead end, so Continue ends it as a success without
    // naming a staff member.
    connect(proceed, &QPushButton::clicked, this, [this] { m_controller.succeed(); });
    none->addWidget(proceed, 0, Qt::AlignCenter);
    column->addWidget(m_noStaff);
    column->addWidget(bottomRow(false));

    // Comes last because the callback uses the loading row, the tiles and the no-staff block,
    // which must all exist by then.
    m_consumer.watch(staffListFutureProvider,
                     [this](const AsyncValue<QList<Staff>>& list) { showStaffTiles(PinPickerView::of(list)); });
    return content;
}

QWidget* PinCodeDialog::bottomRow(bool withForgotPin)
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    if (withForgotPin) {
        auto* forgot = textButton(tr("Forgot PIN"), QStringLiteral("pin-forgot"), bar);
        connect(forgot, &QPushButton::clicked, this, [this] { m_tasks.start(forgotPin()); });
        row->addWidget(forgot);
    }
    row->addStretch(1);
    // Without allowCancel there is no Close button; a press beside the card is still signalled,
    // and the owner decides what it does.
    if (m_options.allowCancel) {
        auto* close = textButton(tr("Close"), QStringLiteral("pin-close"), bar);
        connect(close, &QPushButton::clicked, this, &PinCodeDialog::closeRequested);
        row->addWidget(close);
    }
    return bar;
}

void PinCodeDialog::showStaffTiles(const PinPickerView& view)
{
    m_pickerLoading->setVisible(view.loading);
    m_staffTiles->set(view.staff, &Staff::id, [this](const Staff& member) {
        auto* tile = new StaffTile(member, m_tiles);
        // Each handler keeps its own copy of the member, as the view passed in is a temporary that
        // is gone long before a tap.
        connect(tile, &QAbstractButton::clicked, this,
                [this, member] { m_controller.signIn(member, QStringLiteral("pick")); });
        return tile;
    });
    // An empty list hides the tiles but does not by itself bring up the no-staff text;
    // view.noStaff decides that separately.
    m_tiles->setVisible(!view.staff.isEmpty());
    m_noStaff->setVisible(view.noStaff);
}

// The one way in for screen keys and keyboard alike. The controller returns true when the entry
// calls for a check, which then runs as a task holding this dialog's cancellation token.
void PinCodeDialog::press(const QString& key)
{
    if (!m_picker && m_controller.press(key))
        m_tasks.start(m_controller.check(m_tasks.token()));
}

void PinCodeDialog::keyPressEvent(QKeyEvent* event)
{
    // Tested before the text below, because Backspace carries a control character and no digit.
    if (!m_picker && event->key() == Qt::Key_Backspace) {
        press(QStringLiteral("<"));
        return;
    }
    const QString text = event->text();
    // Goes by the typed text and not the key code, so the number row, the numeric keypad and
    // layouts that need Shift for digits all work.
    if (!m_picker && text.size() == 1 && text[0].isDigit()) {
        press(text);
        return;
    }
    // Keys not used here are left to the base class, which ignores them so that they travel on to
    // the parent; that is how Escape reaches a surrounding QDialog.
    QWidget::keyPressEvent(event);
}

void PinCodeDialog::redraw()
{
    // The picker has no dots, checking row or lock line, and those pointers must not be followed.
    if (m_picker)
        return;
    const PinPadView view = m_controller.view();
    // With two digits in, dots 0 and 1 are filled and dots 2 and 3 are empty.
    for (int i = 0; i < m_dots.size(); ++i)
        static_cast<PinDot*>(m_dots[i])->setFilled(view.filled > i);
    m_checkingRow->setVisible(view.checking);
    for (QAbstractButton* key : m_keys)
        key->setEnabled(view.keysEnabled);
    m_lockLine->setVisible(view.lockLine.has_value());
    // Without a lock the old text stays in the label, which is hidden at that moment anyway.
    m_lockLine->setText(view.lockLine.value_or(m_lockLine->text()));
    // Once the lock has gone, a wake-up still pending from an earlier redraw is dropped.
    if (!view.lockedMicros) {
        m_unlock.cancel();
        return;
    }
    // Wakes once when the lock should end: 2,500,000 microseconds left means a redraw in 2.5 s.
    // That redraw reads the view afresh, so if some lock time remains it simply sets the next
    // wake-up.
    m_unlock = m_clock.singleShot(std::chrono::microseconds(*view.lockedMicros), [this] { redraw(); });
}

bool PinCodeDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Presses on the card's own blank space come up here too; only those outside it count.
    if (watched == m_page && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // The card's geometry includes the room for its shadow, which is taken off first, so a
        // press on the shadow counts as outside. Both the geometry and the press position are in
        // m_page's coordinates.
        if (!m_card->geometry().marginsRemoved(BackdropCard::kShadowRoom).contains(at)) {
            emit barrierTapped();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Lets someone who has forgotten the PIN prove the account's credentials instead, then sends them
// to the users page. Cancelled or failed credentials leave the dialog as it was.
QCoro::Task<void> PinCodeDialog::forgotPin()
{
    // The token and the container reference are taken before the first wait, because the dialog
    // may be destroyed while the credentials are being asked for.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const std::optional<bool> verified = co_await showVerifyCredentialsDialog(container, this);
    // The token is tested first, so nothing is granted on behalf of a dialog that has gone.
    // Comparing with true turns away both false and no answer.
    if (!alive || verified != true)
        co_return;
    // This and the elevated access are set ahead of the navigation, so they already hold when the
    // users page opens.
    container.read(skipPinOnceProvider.notifier()).set(true);
    // The account's own password outranks any staff level, so the users page opens even where
    // managing staff needs a level nobody at the counter holds.
    container.read(elevatedAccessProvider).set(ElevatedAccess{kUsersPath, Permissions::superadmin});
    // The owner closes the dialog in answer to this signal, so the line after it uses the local
    // container and no member.
    emit closeRequested();
    container.read(appRouterProvider).pushNamed(routeName(AppRoute::settingsUsers));
}

// Title and text are taken by value: the coroutine keeps its own copies while the alert is open,
// when the caller's strings may be gone.
QCoro::Task<void> PinCodeDialog::alert(QString title, QString text)
{
    co_await showAlertDialog(this, title, text, std::nullopt, QStringLiteral("OK"));
}

// Only success goes through the callback; closing without it is signalled by closeRequested or
// barrierTapped.
void PinCodeDialog::succeeded()
{
    m_onResult(true);
}

}  // namespace brelvo

#include "common_widgets/barcode_scanner_widget.h"

#include "common_widgets/top_page.h"

#include <QApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace brelvo {

void KeyboardWedge::dropIfStale(qint64 atMicros)
{
    if (m_lastAt && atMicros - *m_lastAt > bufferTime.count())
        m_collected.clear();
    m_lastAt = atMicros;
}

void KeyboardWedge::character(QChar c, qint64 atMicros)
{
    dropIfStale(atMicros);
    m_collected += c;
}

std::optional<QString> KeyboardWedge::lineEnd(qint64 atMicros)
{
    dropIfStale(atMicros);
    QString scanned = m_collected;
    m_collected.clear();
    return scanned;
}

BarcodeScannerWidget::BarcodeScannerWidget(std::function<void(const QString&)> onScanned, QWidget* parent, Clock& clock)
    : QWidget(parent), m_onScanned(std::move(onScanned)), m_clock(clock)
{
    setFixedSize(1, 1);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    qApp->installEventFilter(this);
}

BarcodeScannerWidget::~BarcodeScannerWidget()
{
    qApp->removeEventFilter(this);
}

bool BarcodeScannerWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (const QKeyEvent* key = windowKeyEvent(watched, event, QEvent::KeyRelease))
        onKeyUp(*key);
    return false;   // the listener only hears keys; they go on to whoever has focus
}

void BarcodeScannerWidget::onKeyUp(const QKeyEvent& key)
{
    if (key.isAutoRepeat())
        return;
    // Keys typed into a secret entry or under a dialog are not ours, and whatever was collected
    // before them must not join what comes after.
    if (!isOnTopPage(this) || isSecretEntry(QApplication::focusWidget())) {
        m_wedge.clear();
        return;
    }
    const qint64 at = m_clock.nowMicros();
    std::optional<QString> scanned;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        scanned = m_wedge.lineEnd(at);
    } else {
        const QString text = key.text();
        if (text.size() != 1 || !text.at(0).isPrint())
            return;
        m_wedge.character(text.at(0), at);
    }
    if (!scanned)
        return;
    hideKeyboardSoon();
    if (scanned->trimmed().isEmpty())
        return;
    m_onScanned(*scanned);
}

void BarcodeScannerWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    hideKeyboardSoon();
}

void BarcodeScannerWidget::hideKeyboardSoon()
{
    // After the current frame; only from the top page, so a dialog's PIN field keeps its focus.
    QTimer::singleShot(0, this, [this] {
        if (!isOnTopPage(this))
            return;
        QGuiApplication::inputMethod()->hide();
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
    });
}

}  // namespace brelvo

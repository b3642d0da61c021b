#pragma once

#include "base/clock.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

namespace brelvo {

// What a handheld scanner typing as a keyboard delivers: characters that follow each other
// within the buffer time, ended by Enter. A pause longer than that starts the collection over.
class KeyboardWedge {
public:
    static constexpr Clock::Duration bufferTime = std::chrono::milliseconds(200);

    // A printable character or a line end arriving at `atMicros`; a line end reports what was
    // collected (possibly nothing) and starts over.
    void character(QChar c, qint64 atMicros);
    std::optional<QString> lineEnd(qint64 atMicros);
    void clear() { m_collected.clear(); }

private:
    void dropIfStale(qint64 atMicros);

    QString m_collected;
    std::optional<qint64> m_lastAt;
};

// An invisible 1 × 1 listener for keyboard-wedge scanners. It hears every key of the
// application, whichever widget has focus, but passes a scan on only while it sits on the top
// page, and never collects keys typed into a password or PIN entry or under a modal dialog:
// a PIN must never come out as a barcode.
class BarcodeScannerWidget : public QWidget {
    Q_OBJECT
public:
    explicit BarcodeScannerWidget(std::function<void(const QString&)> onScanned, QWidget* parent = nullptr,
                                  Clock& clock = Clock::system());
    ~BarcodeScannerWidget() override;

    QSize sizeHint() const override { return {1, 1}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onKeyUp(const QKeyEvent& key);
    void hideKeyboardSoon();

    std::function<void(const QString&)> m_onScanned;
    Clock& m_clock;
    KeyboardWedge m_wedge;
};

}  // namespace brelvo

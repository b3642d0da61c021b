#pragma once

// What both imports draw: a file picker the tests can answer for, the bordered card of a step
// or an outcome, and a tally line.

#include "base/di/provider.h"
#include "core/theme/text_role.h"

#include <QByteArray>
#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <QCoro/QCoroTask>

class QLabel;
class QVBoxLayout;

namespace brelvo {

struct PosTokens;

struct PickedFile {
    QString name;
    QByteArray bytes;                // not read when over the size asked for, nor when unreadable
    qint64 size = -1;                // as the file system gave it before reading; -1: not told
    std::optional<QString> failure{};  // "Could not open <name>: <reason>"

    qint64 sizeInBytes() const { return size >= 0 ? size : bytes.size(); }
};

// The file at `path`, its bytes read only when it holds at most `readAtMost` (any size for -1).
PickedFile readPickedFile(const QString& path, qint64 readAtMost = -1);

class ImportFilePicker {
public:
    virtual ~ImportFilePicker() = default;
    // Nothing when the user cancels. A file over `readAtMost` bytes comes back unread.
    virtual QCoro::Task<QList<PickedFile>> pick(QString title, QStringList extensions, bool several,
                                                qint64 readAtMost = -1) = 0;
};

// A desktop file dialog by default.
extern const Provider<ImportFilePicker> importFilePickerProvider;

// A rounded box with a border, tinted when `tint` is valid.
class ImportCard : public QFrame {
    Q_OBJECT
public:
    ImportCard(QColor border, QColor tint = {}, QWidget* parent = nullptr);
    QColor border() const { return m_border; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_border;
    QColor m_tint;
};

// The card at the top after a run: a check on the accent's wash when it went through, a warning
// in a danger border when it stopped. The texts go in `lines`.
struct ImportOutcomeCard {
    ImportCard* card;
    QVBoxLayout* lines;
};
ImportOutcomeCard importOutcomeCard(const PosTokens& tokens, bool stopped, const QString& name);

QLabel* importText(const QString& text, TextRole role, TextTone tone, const QString& name = {});
// A dot in `colour`, the label and the count in bold at the end.
QWidget* importTally(const QString& name, const QString& label, int count, const QColor& colour);
// A label in a colour the text tones do not name (warning, success).
QLabel* importColouredText(const QString& text, TextRole role, const QColor& colour, const QString& name = {});

}  // namespace brelvo

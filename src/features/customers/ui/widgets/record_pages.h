#pragma once

// What the record pages of the customers feature (laybys, vouchers) share. Their lists: a card a
// row, painted by the list's delegate (a frame that lights under the pointer, a bold title with
// its amount at the right, a status pill with the details and the day), the stored day they
// show, and the page shown when the site has no records yet. A record's page: its bar, scrolled
// body, status line and rules.

#include "base/clock.h"
#include "common_widgets/pos_icon.h"
#include "core/theme/status_tone.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QRect>
#include <QString>
#include <QStyleOptionViewItem>

#include <functional>

class QFrame;
class QHBoxLayout;
class QPainter;
class QScrollArea;
class QStyledItemDelegate;
class QToolButton;

namespace brelvo {

class AppBarFrame;
struct PosTokens;

// The stored ISO-8601 time's local day as 5/3/2025; a text that does not read is shown as it is.
QString recordCardDay(const QString& stored, const Clock& clock);

// A card of `height` and the gap above it (none above the first).
QSize recordCardSize(const QStyleOptionViewItem& option, const QModelIndex& index, int height);

// One card's painting; the painter's state is restored when it goes.
class RecordCardPainter {
public:
    // Paints the frame: `inner()` is the card inside its padding.
    RecordCardPainter(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index);
    ~RecordCardPainter();
    RecordCardPainter(const RecordCardPainter&) = delete;
    RecordCardPainter& operator=(const RecordCardPainter&) = delete;

    QRect inner() const { return m_inner; }
    const PosTokens& tokens() const { return m_tokens; }
    // The first line: `title` cut to fit and `amount` at the right in `amountColour`; gives its height.
    int titleLine(const QString& title, const QString& amount, const QColor& amountColour);
    // The pill's height for `status`.
    int pillHeight(const QString& status) const;
    // A line at `top`: the pill, `detail` cut to fit and `day` at the right; gives its height.
    int statusLine(int top, StatusTone tone, const QString& status, const QString& detail, const QString& day);

private:
    QPainter& m_painter;
    const QWidget* m_context;
    const PosTokens& m_tokens;
    QFont m_base;
    QRect m_inner;
};

// The list of cards: opened by a click, lit under the pointer, never scrolled sideways.
void setUpRecordList(QListView* list, const QString& name, QAbstractItemModel* rows, QStyledItemDelegate* cards,
                     std::function<void(int row)> open);

// Fills `page` with the icon, `heading` and `hint`, centred; the texts are named as given.
void fillNoRecordsPage(QWidget* page, PosIcon icon, const QString& heading, const QString& headingName,
                       const QString& hint, const QString& hintName);

// A button of a record page's bar, named `name`.
QToolButton* recordBarButton(PosIcon icon, const QString& tip, const QString& name);
// A record page's bar: `title` after a back button named `backName` that calls `back`.
AppBarFrame* recordPageBar(QWidget* page, const QString& title, const QString& backName, std::function<void()> back);
// A record page's body named `name`, centred and scrolled up and down.
QScrollArea* recordPageScroll(QWidget* content, const QString& name);
// The first line of a record's card: its status pill named `name`, then room for more.
QHBoxLayout* recordStatusLine(StatusTone tone, const QString& status, const QString& name);
// The thin rule between the rows of a card.
QFrame* recordRule();

}  // namespace brelvo

#pragma once

// Table cards: an A4 PDF of four cards to a page, each with the shop's logo and name, the
// table's ordering QR code, its name and "Scan to order", cut apart along dashed guides.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct TableCard {
    QString name;
    QString link;   // the table's ordering link

    bool operator==(const TableCard&) const = default;
};

class TableCardsPdfService {
public:
    static constexpr int cardsPerPage = 4;

    // The cards, one page per four. `font` is the TrueType file that draws what Helvetica cannot;
    // `logo` the storefront logo's image bytes. Throws when the font or the logo cannot be read.
    static QByteArray build(const QList<TableCard>& cards, const QByteArray& font, const QString& siteName,
                            const std::optional<QByteArray>& logo = std::nullopt);
    // "<file-safe site name> table cards.pdf", or "Table cards.pdf" when nothing of it is safe.
    static QString fileName(const QString& siteName);
    // The cards in groups of four, in order; the last may be shorter.
    static QList<QList<TableCard>> sheets(const QList<TableCard>& cards);
};

}  // namespace brelvo

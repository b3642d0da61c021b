#pragma once

// A zip archive built in memory with libzip: each member deflated under its UTF-8 name, readable
// by everyone and writable by its owner (0644), stamped with the time of packing.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace brelvo {

struct ZipMember {
    QString name;
    QByteArray bytes;
};

// A member named like an earlier one replaces that member's content in its place. `packedAt`
// is written as its own calendar fields (the zip format keeps no zone). Throws AppException when
// libzip refuses.
QByteArray zipArchive(const QList<ZipMember>& members, const QDateTime& packedAt);

}  // namespace brelvo

/*
 * Adds each member to a libzip archive laid over a growable buffer, lets zip_close write the
 * finished archive into that buffer, then reopens the buffer and copies its bytes out. Ownership
 * moves along the way: the buffer and the contents pass to the archive once libzip accepts them,
 * and zip_close or zip_discard ends it. A checked libzip call that fails ends in an AppException
 * naming its stage.
 */
#include "utils/zip_writer.h"

#include "exceptions/app_exception.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace brelvo {

namespace {

[[noreturn]] void refused(const char* what, const QString& detail = {})
{
    throw AppException(QStringLiteral("Could not pack the files (%1%2)")
                           .arg(QString::fromLatin1(what), detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
}

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

}  // namespace

QByteArray zipArchive(const QList<ZipMember>& members, const QDateTime& packedAt)
{
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    // The message belongs to the error struct, so it is copied out before zip_error_fini releases
    // it.
    const auto failed = [&error](const char* what) {
        const QString detail = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        refused(what, detail);
    };
    if (!buffer)
        failed("buffer");
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    if (!archive)
        failed("open");
    zip_error_fini(&error);
    // The archive owns the buffer now; a second hold keeps its bytes past zip_close.
    zip_source_keep(buffer.get());
    const QDate date = packedAt.date();
    const QTime time = packedAt.time();
    // MS-DOS fields: two-second steps, years from 1980.
    const auto dosTime = zip_uint16_t((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    // For 2026-12-14 13:45:31 the time is 13<<11 | 45<<5 | 15 = 28079, read back as 13:45:30, and
    // the date is 46<<9 | 12<<5 | 14 = 23950. A year before 1980 is held at 0.
    const auto dosDate = zip_uint16_t((std::max(date.year() - 1980, 0) << 9) | (date.month() << 5) | date.day());
    for (const ZipMember& member : members) {
        // The bytes stay with the caller's list until the archive is closed below.
        zip_source_t* content = zip_source_buffer(archive, member.bytes.constData(), zip_uint64_t(member.bytes.size()), 0);
        if (!content) {
            zip_discard(archive);
            refused("member");
        }
        const zip_int64_t index =
            zip_file_add(archive, member.name.toUtf8().constData(), content, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // A refused add leaves the content with this function; after a successful one it
            // belongs to the archive and zip_discard alone releases it.
            zip_source_free(content);
            zip_discard(archive);
            refused("member");
        }
        const auto at = zip_uint64_t(index);
        // The upper 16 bits of the attributes hold the Unix mode: octal 0100644 is a regular file
        // with 0644.
        if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 0) != 0
            || zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, zip_uint32_t(0100644) << 16) != 0
            || zip_file_set_dostime(archive, at, dosTime, dosDate, 0) != 0) {
            zip_discard(archive);
            refused("member");
        }
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(archive);
        refused("close");
    }
    if (zip_source_open(buffer.get()) != 0)
        refused("read", QString::fromUtf8(zip_error_strerror(zip_source_error(buffer.get()))));
    zip_source_seek(buffer.get(), 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer.get());
    zip_source_seek(buffer.get(), 0, SEEK_SET);
    QByteArray bytes(qsizetype(std::max<zip_int64_t>(size, 0)), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(buffer.get());
    if (read != size)
        refused("read");
    return bytes;
}

}  // namespace brelvo

/*
 * Decides whether a downloaded installer may be started, giving either none or a reason to show.
 * The stamp is read from the file name and the SHA-256 from the file's bytes; both go into a small
 * manifest, and the Ed25519 signature is verified over that text. Every step that cannot be
 * completed ends in a refusal.
 */
#include "features/app_update/services/installer_signature.h"

#include "features/app_update/model/update_stamp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace brelvo {

namespace {

constexpr qsizetype kEd25519SignatureSize = 64;

// The three deleters let the OpenSSL objects be released on each of the early returns.
struct FreeBio {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeDigestContext {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Bio = std::unique_ptr<BIO, FreeBio>;
using Key = std::unique_ptr<EVP_PKEY, FreeKey>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, FreeDigestContext>;

}  // namespace

QByteArray updateManifest(const QString& stamp, const QByteArray& sha256Hex)
{
    // The signature covers these exact bytes, so a changed separator or a missing last newline
    // makes it fail.
    return QByteArrayLiteral("brelvo-update\n") + stamp.toUtf8() + '\n' + sha256Hex + '\n';
}

std::optional<QByteArray> fileSha256Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result().toHex();
}

std::optional<QString> ed25519Refusal(const QByteArray& publicKeyPem, const QByteArray& message,
                                      const QByteArray& signature)
{
    if (publicKeyPem.isEmpty())
        return QStringLiteral("no update key is built into this build");
    if (signature.size() != kEd25519SignatureSize)
        return QStringLiteral("signature malformed");
    // The BIO reads the caller's bytes in place without copying them, so the key text must outlive
    // it.
    const Bio bio(BIO_new_mem_buf(publicKeyPem.constData(), static_cast<int>(publicKeyPem.size())));
    const Key key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // A readable key of another kind, such as RSA, is refused here as well.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return QStringLiteral("update key unreadable");
    const DigestContext context(EVP_MD_CTX_new());
    // Ed25519 signs the message itself: no digest is named.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return QStringLiteral("update key unreadable");
    const int verified =
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                         static_cast<size_t>(signature.size()),
                         reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()));
    // OpenSSL gives 0 for a mismatch and may give a negative value for other errors, so only 1 is
    // accepted.
    if (verified != 1)
        return QStringLiteral("signature does not match");
    return std::nullopt;
}

std::optional<QString> installerRefusal(const QString& path, const QByteArray& signatureBase64,
                                        const QByteArray& publicKeyPem)
{
    if (publicKeyPem.isEmpty())
        return QStringLiteral("no update key is built into this build");
    const QFileInfo file(path);
    if (!file.isFile())
        return QStringLiteral("installer missing");
    // Renaming an older installer to a newer stamp changes the manifest, so its old signature no
    // longer matches.
    const std::optional<QString> stamp = stampOfInstallerName(file.fileName());
    if (!stamp)
        return QStringLiteral("installer name carries no build stamp");
    if (signatureBase64.trimmed().isEmpty())
        return QStringLiteral("signature missing");
    // Without the abort option, Qt would skip invalid characters and decode what is left.
    const auto decoded =
        QByteArray::fromBase64Encoding(signatureBase64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QStringLiteral("signature malformed");
    const std::optional<QByteArray> digest = fileSha256Hex(path);
    if (!digest)
        return QStringLiteral("installer unreadable");
    return ed25519Refusal(publicKeyPem, updateManifest(*stamp, *digest), *decoded);
}

}  // namespace brelvo

#pragma once

// What stands in for an operating-system code signature: the publisher signs, with Ed25519, a
// manifest naming the installer's build stamp and the SHA-256 of its bytes. The stamp keeps an
// older signed installer from passing as a newer one.

#include <QByteArray>
#include <QString>

#include <optional>

namespace brelvo {

// "brelvo-update\n" + stamp + "\n" + the lower-case hex SHA-256 of the file + "\n"
QByteArray updateManifest(const QString& stamp, const QByteArray& sha256Hex);

// The lower-case hex SHA-256 of the file, read in pieces; none when it cannot be read.
std::optional<QByteArray> fileSha256Hex(const QString& path);

// Whether `signature` (64 bytes) is the key's Ed25519 signature of `message`; `publicKeyPem` is
// a "PUBLIC KEY" PEM block. Gives the reason when it is not.
std::optional<QString> ed25519Refusal(const QByteArray& publicKeyPem, const QByteArray& message,
                                      const QByteArray& signature);

// Checks the installer at `path`, named for its stamp, against the Base64 signature kept beside
// it. None when it verifies, else the reason it is refused.
std::optional<QString> installerRefusal(const QString& path, const QByteArray& signatureBase64,
                                        const QByteArray& publicKeyPem);

}  // namespace brelvo

#pragma once

#include <QByteArray>
#include <optional>

// Files at rest sealed with a key of 32 bytes (AES-256-GCM, OpenSSL's): "ZVS1", a fresh 12-byte
// nonce, the ciphertext and its 16-byte tag. Opening checks the tag: a wrong key or a changed byte
// opens nothing.
namespace SealedFile {

constexpr int keySize = 32;

// A new random key; empty when the system's random source fails.
QByteArray newKey();
// `plain` sealed with `key`; empty when `key` is not a key or the cipher fails.
QByteArray seal(const QByteArray &plain, const QByteArray &key);
// Whether `bytes` are sealed (by their mark), whatever the key.
bool isSealed(const QByteArray &bytes);
// What `bytes` hold; none when they are not sealed, the key is not theirs, or they were changed.
std::optional<QByteArray> open(const QByteArray &bytes, const QByteArray &key);

} // namespace SealedFile

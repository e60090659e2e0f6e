/*
 * Seals byte arrays with AES-256-GCM through OpenSSL and opens them again, in memory only. A
 * sealed array holds the mark (4 bytes), the nonce (12), the ciphertext, as long as the plain
 * text, and the tag (16); seal writes at these offsets and open reads at the same ones. Both feed
 * the mark to the cipher as authenticated data, so the two must change together. The key must be
 * exactly keySize bytes, or both refuse to work.
 */
#include "sealedfile.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace SealedFile {

namespace {
constexpr char mark[] = "ZVS1";
constexpr int markSize = 4;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char *bytesOf(const QByteArray &array) { return reinterpret_cast<const unsigned char *>(array.constData()); }
unsigned char *bytesOf(QByteArray &array) { return reinterpret_cast<unsigned char *>(array.data()); }
} // namespace

QByteArray newKey()
{
    QByteArray key(keySize, Qt::Uninitialized);
    if (RAND_bytes(bytesOf(key), keySize) != 1)
        return {};
    return key;
}

bool isSealed(const QByteArray &bytes)
{
    // The three fixed parts add up to 32 bytes, which is what an empty plain text seals to;
    // anything shorter would give open a negative cipherSize.
    return bytes.size() >= markSize + nonceSize + tagSize && bytes.startsWith(QByteArrayView(mark, markSize));
}

QByteArray seal(const QByteArray &plain, const QByteArray &key)
{
    if (key.size() != keySize)
        return {};
    QByteArray out(markSize + nonceSize + plain.size() + tagSize, Qt::Uninitialized);
    std::copy(mark, mark + markSize, out.data());
    unsigned char *nonce = bytesOf(out) + markSize;
    // A GCM nonce must not repeat under one key, so each call draws a new one, and sealing the
    // same text twice gives different bytes.
    if (RAND_bytes(nonce, nonceSize) != 1)
        return {};
    Context context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    int last = 0;
    unsigned char *cipher = nonce + nonceSize;
    // The mark is bound to the content: a file cannot be passed off under another format's mark.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytesOf(key), nonce) != 1
        || EVP_EncryptUpdate(context.get(), nullptr, &written, bytesOf(out), markSize) != 1
        || EVP_EncryptUpdate(context.get(), cipher, &written, bytesOf(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), cipher + written, &last) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, cipher + plain.size()) != 1)
        return {};
    return out;
}

std::optional<QByteArray> open(const QByteArray &bytes, const QByteArray &key)
{
    if (key.size() != keySize || !isSealed(bytes))
        return std::nullopt;
    // For 132 sealed bytes this is 132 - 4 - 12 - 16 = 100.
    const qsizetype cipherSize = bytes.size() - markSize - nonceSize - tagSize;
    const unsigned char *nonce = bytesOf(bytes) + markSize;
    const unsigned char *cipher = nonce + nonceSize;
    QByteArray tag = bytes.right(tagSize);
    QByteArray plain(cipherSize, Qt::Uninitialized);
    Context context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    int last = 0;
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytesOf(key), nonce) != 1
        || EVP_DecryptUpdate(context.get(), nullptr, &written, bytesOf(bytes), markSize) != 1
        || EVP_DecryptUpdate(context.get(), bytesOf(plain), &written, cipher, int(cipherSize)) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, bytesOf(tag)) != 1
        || EVP_DecryptFinal_ex(context.get(), bytesOf(plain) + written, &last) != 1)
        return std::nullopt;
    // Reached only after EVP_DecryptFinal_ex has accepted the tag; until then the decrypted bytes
    // are unverified and must not leave this function.
    return plain;
}

} // namespace SealedFile

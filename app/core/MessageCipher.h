#pragma once

#include <QByteArray>

// The application's text cipher: sealed texts for settings.xml, the
// installation data and web-service tokens, and the plain AES-256 helpers
// that the analytics client uses for its batches.
//
// A sealed text is 13 random letters or digits followed by the Base64 of
// AES-256-ECB(prefix + fixed key part) over the plain bytes, their MD5 in
// lower-case hex and PKCS#7 padding.
//
// Every function leaves its out-parameter unchanged when it fails.

bool sealMessage(const QByteArray& plain, QByteArray& sealed);
bool openMessage(const QByteArray& sealed, QByteArray& plain);

// AES-256 in ECB mode with PKCS#7 padding; the key must have exactly 32 bytes.
bool encryptAes256(const QByteArray& plain, const QByteArray& key, QByteArray& cipher);
bool decryptAes256(const QByteArray& cipher, const QByteArray& key, QByteArray& plain);
// encryptAes256, then the ciphertext as lower-case hexadecimal text.
bool encryptAes256Hex(const QByteArray& plain, QByteArray& hexCipher, const QByteArray& key);

// The fixed key part of sealed texts (19 bytes). It defaults to the built-in
// value; a deployment may replace it before the first text is sealed or opened.
QByteArray cipherKeyPart();
// Refuses (false) a part that would not complete the prefix to a 32-byte key.
bool setCipherKeyPart(const QByteArray& part);

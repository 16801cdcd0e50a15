#pragma once

#include <QByteArray>

// The stand-in's own copy of the client's text cipher, written from the
// format rather than shared with the client, so that a bug in one shows
// against the other: 13 random letters or digits, then the Base64 of
// AES-256-ECB (key: the 13 letters + the 19-byte key part, PKCS#7 padding)
// over the plain bytes followed by their MD5 in lower-case hex.
class StandInCipher
{
public:
    // The default key part is the application's built-in one.
    StandInCipher();
    explicit StandInCipher(const QByteArray& keyPart);

    QByteArray seal(const QByteArray& plain) const;
    // False when the text does not open or its digest does not match.
    bool open(const QByteArray& sealed, QByteArray& plain) const;

private:
    QByteArray m_keyPart;
};

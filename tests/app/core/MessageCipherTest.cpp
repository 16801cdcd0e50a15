/*
 * Checks the AES-256 functions and the sealed message format built on them, in both directions
 * against the openssl command, which must be on the PATH. A sealed text is a 13-character prefix
 * followed by the base64 of the encrypted plain text and its MD5 in hex; the key is that prefix
 * plus the 19 bytes of cipherKeyPart(). Helpers build or take apart such texts without the code
 * under test, and logOf() catches the reason logged for a refusal. The key part is shared by the
 * whole process, so the case that changes it puts it back.
 */
#include "core/MessageCipher.h"
#include "log/AppLog.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QStringList>

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

// The other side of every cross-check is the openssl command, so that a
// fault in how we drive the library cannot pass unnoticed.
QByteArray runOpenssl(const QStringList& args, const QByteArray& input)
{
    QProcess process;
    process.start("openssl", args);
    EXPECT_TRUE(process.waitForStarted(10000));
    process.write(input);
    // openssl reads until its input ends; without this it would wait for more and the wait below
    // would time out.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

QByteArray opensslEncrypt(const QByteArray& plain, const QByteArray& key)
{
    return runOpenssl({"enc", "-aes-256-ecb", "-K", QString::fromLatin1(key.toHex())}, plain);
}

QByteArray opensslDecrypt(const QByteArray& cipher, const QByteArray& key, bool pad = true)
{
    QStringList args{"enc", "-d", "-aes-256-ecb", "-K", QString::fromLatin1(key.toHex())};
    if (!pad)
        args << "-nopad";
    return runOpenssl(args, cipher);
}

// With padding off, the input must be a multiple of 16 bytes; otherwise openssl fails and the exit
// code check in runOpenssl() reports it.
QByteArray opensslEncryptNoPad(const QByteArray& blocks, const QByteArray& key)
{
    return runOpenssl({"enc", "-aes-256-ecb", "-nopad", "-K", QString::fromLatin1(key.toHex())},
                      blocks);
}

// MD5 from the OpenSSL library (the cipher itself uses Qt's digest).
QByteArray md5HexOpenssl(const QByteArray& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.constData(), data.size(), digest, &length, EVP_md5(), nullptr);
    // MD5 gives 16 bytes, so the result is 32 lower-case hex characters.
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

// The log text written while `action` runs.
template <typename Action>
QString logOf(Action action)
{
    // Static, so the folder outlives the call: the log stays set to a path in it after logOf()
    // returns.
    static QTemporaryDir logDir;
    AppLog::instance()->init(logDir.path());
    QFile file(AppLog::instance()->filePath());
    // Later calls append to the same file, so remembering its size keeps the lines of earlier
    // calls out of the result.
    const qint64 start = file.size();
    action();
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    file.seek(start);
    return QString::fromUtf8(file.readAll());
}

QByteArray sealedKey(const QByteArray& sealed)
{
    // 13 + 19 = 32 bytes, the key length of AES-256. It is right only while the key part is the
    // one the text was sealed with.
    return sealed.left(13) + cipherKeyPart();
}

// Lengths of 15, 16 and 17 lie around the block size, where the padding changes. The binary sample
// needs its explicit length because it starts with a zero byte; 12 also takes in the literal's
// closing zero.
const QList<QByteArray> kSamples = {
    QByteArray(),
    QByteArray("a"),
    QByteArray("fifteen bytes!!"),
    QByteArray("sixteen bytes!!!"),
    QByteArray("seventeen bytes!!"),
    QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ZeltoSettings Version=\"1.9\"/>\n"),
    QString::fromUtf8("camión – ñandú").toUtf8(),
    QByteArray("\0\x01\xff binary\n", 12),
};

} // namespace

TEST(MessageCipher, EncryptReproducesFips197AndOpenssl)
{
    const QByteArray key = QByteArray::fromHex(
        "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QByteArray cipher;
    ASSERT_TRUE(encryptAes256(plain, key, cipher));
    // A text that already fills its block still gets a whole block of padding, so 16 bytes become
    // 32.
    ASSERT_EQ(cipher.size(), 32);
    EXPECT_EQ(cipher.left(16).toHex(), QByteArray("8ea2b7ca516745bfeafc49904b496089"));
    // The second block is the padding block of sixteen bytes of value 16.
    EXPECT_EQ(opensslDecrypt(cipher, key, false).mid(16), QByteArray(16, '\x10'));
    EXPECT_EQ(cipher, opensslEncrypt(plain, key));

    QByteArray hex;
    // Here the output comes before the key, the other way round from encryptAes256().
    ASSERT_TRUE(encryptAes256Hex(plain, hex, key));
    EXPECT_EQ(hex, cipher.toHex());

    QByteArray back;
    ASSERT_TRUE(decryptAes256(cipher, key, back));
    EXPECT_EQ(back, plain);
}

TEST(MessageCipher, PlainAesMatchesOpensslBothWays)
{
    const QByteArray key = "0123456789abcdefghijklmnopqrstuv";
    for (const QByteArray& plain : kSamples) {
        QByteArray cipher;
        ASSERT_TRUE(encryptAes256(plain, key, cipher));
        EXPECT_EQ(cipher, opensslEncrypt(plain, key)) << plain.toHex().constData();
        QByteArray back;
        // Decrypts openssl's output rather than our own, so a fault shared by our two directions
        // would still show.
        ASSERT_TRUE(decryptAes256(opensslEncrypt(plain, key), key, back));
        EXPECT_EQ(back, plain);
    }
}

TEST(MessageCipher, SealedTextOpensWithOpenssl)
{
    for (const QByteArray& plain : kSamples) {
        QByteArray sealed;
        ASSERT_TRUE(sealMessage(plain, sealed));
        // The hex digest adds 32 bytes and the padding at least one more. For "a", 33 bytes become
        // 48, base64 makes 64 characters of them, and with the prefix the sealed text has 77.
        const int padded = 16 * ((plain.size() + 32) / 16 + 1);
        EXPECT_EQ(sealed.size(), 13 + 4 * ((padded + 2) / 3));
        // isLetterOrNumber() also accepts accented Latin-1 letters, hence the second test for
        // plain ASCII.
        for (char c : sealed.left(13))
            EXPECT_TRUE(QChar::fromLatin1(c).isLetterOrNumber() && uchar(c) < 128);

        const QByteArray data =
            opensslDecrypt(QByteArray::fromBase64(sealed.mid(13)), sealedKey(sealed));
        EXPECT_EQ(data, plain + md5HexOpenssl(plain));
    }
}

TEST(MessageCipher, OpensslSealedTextOpens)
{
    const QByteArray prefix = "Zq7RmW0aB3xYk";
    for (const QByteArray& plain : kSamples) {
        const QByteArray cipher =
            opensslEncrypt(plain + md5HexOpenssl(plain), prefix + cipherKeyPart());
        // Filled beforehand, so that the empty sample proves the output is really replaced.
        QByteArray opened("unchanged");
        ASSERT_TRUE(openMessage(prefix + cipher.toBase64(), opened));
        EXPECT_EQ(opened, plain);
    }
}

TEST(MessageCipher, EmptyTextAndRepeatedSealing)
{
    QByteArray first, second;
    ASSERT_TRUE(sealMessage(QByteArray(), first));
    EXPECT_EQ(first.size(), 77);
    ASSERT_TRUE(sealMessage(QByteArray(), second));
    // The prefix changes from one sealing to the next and is part of the key, so equal texts give
    // different sealed ones.
    EXPECT_NE(first.left(13), second.left(13));
    EXPECT_NE(first, second);
    for (const QByteArray& sealed : {first, second}) {
        QByteArray opened("x");
        ASSERT_TRUE(openMessage(sealed, opened));
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST(MessageCipher, BlanksAndLineBreaksInBodyAreSkipped)
{
    QByteArray sealed;
    ASSERT_TRUE(sealMessage("hello world", sealed));
    QByteArray spaced = sealed.left(13);
    const QByteArray body = sealed.mid(13);
    // Cuts the body into pieces of ten, ending them in turn with a line break and a blank. The
    // prefix stays whole, because its characters go into the key as they are.
    for (int i = 0; i < body.size(); i += 10)
        spaced += body.mid(i, 10) + (i % 20 ? " " : "\r\n");
    QByteArray opened;
    ASSERT_TRUE(openMessage(spaced, opened));
    EXPECT_EQ(opened, QByteArray("hello world"));
}

TEST(MessageCipher, DamagedOrForeignTextsAreRefused)
{
    QByteArray sealed;
    ASSERT_TRUE(sealMessage("some settings text that is long enough", sealed));
    const QByteArray key = sealedKey(sealed);

    QByteArray otherPrefix = sealed;
    // Swaps the first character for a different letter, which changes the key but keeps the
    // length. What the body then decrypts to varies with the prefix, so its row below expects only
    // the start of an error line.
    otherPrefix[0] = otherPrefix[0] == 'A' ? 'B' : 'A';

    // Blocks that decrypt to chosen bytes, to reach each check behind the cipher.
    auto crafted = [&](const QByteArray& blocks) {
        return sealed.left(13) + opensslEncryptNoPad(blocks, key).toBase64();
    };
    const QByteArray lastByteZero = crafted(QByteArray(47, 'a') + '\0');
    const QByteArray lastByteSeventeen = crafted(QByteArray(47, 'a') + '\x11');
    // The last byte, 3, calls for three bytes of value 3, but the first of them is 2.
    const QByteArray paddingDiffers = crafted(QByteArray(45, 'a') + "\x02\x03\x03");
    // Twelve bytes of value 12 are valid padding; removing them from 32 leaves 20, fewer than the
    // 32 of a digest.
    const QByteArray tooShort = crafted(QByteArray(20, 'a') + QByteArray(12, '\x0c'));
    // 48 bytes less 12 of padding leave "text" and 32 characters that are not its MD5.
    const QByteArray wrongDigest = crafted(QByteArray("text") + QByteArray(32, 'f') +
                                           QByteArray(12, '\x0c'));

    struct Row {
        const char* name;
        QByteArray sealed;
        const char* logLine;
    };
    // In the truncated row, 38 bytes of text and 32 of digest pad to 80, or 108 base64 characters;
    // without the last 8 they decode to 75 bytes, which is no multiple of 16.
    const QList<Row> rows = {
        {"empty", QByteArray(), "WARN System - [KiB"},
        {"shorter than prefix", sealed.left(12), "Invalid cipherText length"},
        {"prefix only", sealed.left(13), "Invalid cipherText length"},
        {"truncated body", sealed.left(sealed.size() - 8), "Invalid cipherText length"},
        {"other prefix", otherPrefix, "ERROR System - [KiB"},
        {"last byte zero", lastByteZero, "Invalid padding byte at cipherText"},
        {"last byte above sixteen", lastByteSeventeen, "Invalid padding byte at cipherText"},
        {"padding differs", paddingDiffers, "Invalid padding at cipherText"},
        {"shorter than digest", tooShort, "Invalid plainText length"},
        {"digest differs", wrongDigest, "Plain text hash does not match"},
    };
    for (const Row& row : rows) {
        QByteArray opened("unchanged");
        const QString log = logOf([&] { EXPECT_FALSE(openMessage(row.sealed, opened)) << row.name; });
        // A refused text must leave the caller's output as it was, and log exactly one line.
        EXPECT_EQ(opened, QByteArray("unchanged")) << row.name;
        EXPECT_TRUE(log.contains(row.logLine)) << row.name << ": " << log.toStdString();
        EXPECT_EQ(log.count('\n'), 1) << row.name;
    }
}

TEST(MessageCipher, KeyMustHaveThirtyTwoBytes)
{
    QByteArray out("unchanged");
    EXPECT_TRUE(logOf([&] { EXPECT_FALSE(encryptAes256("data", QByteArray(31, 'k'), out)); })
                    .contains("ERROR System - [KiB mem="));
    // Made a second time because each logOf() returns only the log of its own call.
    EXPECT_TRUE(logOf([&] { EXPECT_FALSE(encryptAes256("data", QByteArray(31, 'k'), out)); })
                    .contains("Invalid key length"));
    EXPECT_FALSE(encryptAes256Hex("data", out, QByteArray(33, 'k')));
    EXPECT_FALSE(decryptAes256(QByteArray(16, 'c'), QByteArray(), out));
    EXPECT_EQ(out, QByteArray("unchanged"));
    // The key is right this time; 15 bytes are not a whole block.
    EXPECT_FALSE(decryptAes256(QByteArray(15, 'c'), QByteArray(32, 'k'), out));
    EXPECT_EQ(out, QByteArray("unchanged"));
}

TEST(MessageCipher, KeyPartIsASetting)
{
    const QByteArray builtIn = cipherKeyPart();
    ASSERT_EQ(builtIn.size(), 19);
    QByteArray sealed;
    ASSERT_TRUE(sealMessage("secret", sealed));

    // A part of the wrong length is refused and the one in use stays.
    EXPECT_FALSE(setCipherKeyPart("too short"));
    EXPECT_EQ(cipherKeyPart(), builtIn);
    ASSERT_TRUE(setCipherKeyPart("0123456789abcdef012"));
    QByteArray opened;
    // The prefix is the same, but the other 19 bytes of the key have changed.
    EXPECT_FALSE(openMessage(sealed, opened));
    QByteArray resealed;
    ASSERT_TRUE(sealMessage("secret", resealed));
    ASSERT_TRUE(openMessage(resealed, opened));
    EXPECT_EQ(opened, QByteArray("secret"));

    // Puts the shared key part back; texts sealed with it open again, while those sealed in
    // between no longer do.
    ASSERT_TRUE(setCipherKeyPart(builtIn));
    EXPECT_FALSE(openMessage(resealed, opened));
    ASSERT_TRUE(openMessage(sealed, opened));
}

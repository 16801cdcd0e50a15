#include <gtest/gtest.h>

#include "CaptureTestSupport.h"
#include "capture/TTSThreaded.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Samples of a WAV file: counted by sox where it is installed, else read
// from the header, which must then agree with the file's size. -1 when the
// file is missing or broken.
qint64 wavSamples(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(44);
    if (header.size() != 44 || !header.startsWith("RIFF") || header.mid(8, 8) != "WAVEfmt "
        || header.mid(36, 4) != "data")
        return -1;
    const quint32 dataBytes = qFromLittleEndian<quint32>(header.constData() + 40);
    if (file.size() != 44 + qint64(dataBytes))
        return -1;
    const QString soxi = QStandardPaths::findExecutable(QStringLiteral("soxi"));
    if (soxi.isEmpty())
        return dataBytes / 2;
    QProcess process;
    process.start(soxi, {QStringLiteral("-s"), path});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return dataBytes == 0 ? 0 : -1;   // sox refuses an empty file
    return process.readAllStandardOutput().trimmed().toLongLong();
}

class TTSThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(dir.isValid());
    }

    void TearDown() override
    {
        TestingSettings::instance()->setSpeechWavFile(QString());
        Settings::instance()->setSpeechRate(0);
    }

    qint64 speak(TTSThreaded& speech, const QString& text, int rate, const QString& name)
    {
        const QString path = dir.filePath(name);
        Settings::instance()->setSpeechRate(rate);
        TestingSettings::instance()->setSpeechWavFile(path);
        speech.text = text;
        speech.start(QThread::InheritPriority);
        // A long text takes minutes to synthesise on a machine that is busy.
        EXPECT_TRUE(speech.wait(300000));
        return wavSamples(path);
    }

    QTemporaryDir dir;
};

TEST_F(TTSThreadedTest, RateMapsToWordsPerMinute)
{
    const int rows[][2] = {{0, 175}, {5, 303}, {-5, 101}, {10, 450}, {-10, 80}, {99, 450}, {-99, 80}, {3, 243}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(TTSThreaded::wordsPerMinute(row[0]), row[1]);
    }
}

TEST_F(TTSThreadedTest, FasterRatesGiveShorterSpeech)
{
    TTSThreaded speech;
    const qint64 slow = speak(speech, QStringLiteral("hola"), -10, QStringLiteral("slow.wav"));
    const qint64 normal = speak(speech, QStringLiteral("hola"), 0, QStringLiteral("normal.wav"));
    const qint64 fast = speak(speech, QStringLiteral("hola"), 10, QStringLiteral("fast.wav"));
    ASSERT_GT(fast, 0);
    EXPECT_GT(slow, normal);
    EXPECT_GT(normal, fast);
    // Rates beyond the scale speak as its ends (the engine varies by a few
    // samples between runs).
    EXPECT_NEAR(speak(speech, QStringLiteral("hola"), 50, QStringLiteral("beyond.wav")), fast, fast / 50);
    EXPECT_NEAR(speak(speech, QStringLiteral("hola"), -50, QStringLiteral("below.wav")), slow, slow / 50);
}

TEST_F(TTSThreadedTest, TextsAreSpokenAsTheyStand)
{
    TTSThreaded speech;
    EXPECT_EQ(speak(speech, QString(), 0, QStringLiteral("empty.wav")), 0);
    // Texts that a command line would take as options are words here.
    EXPECT_GT(speak(speech, QStringLiteral("--version"), 0, QStringLiteral("dashes.wav")), 0);
    EXPECT_GT(speak(speech, QStringLiteral("-h"), 0, QStringLiteral("dash.wav")), 0);
    // Markup and phoneme brackets are characters, not commands.
    EXPECT_GT(speak(speech, QStringLiteral("<speak>[[h@'loU]]</speak>"), 0, QStringLiteral("markup.wav")), 0);
}

TEST_F(TTSThreadedTest, LongTextIsSpokenWholeAndStopsWhenTheObjectGoes)
{
    QString words;
    for (int i = 0; i < 10000; ++i)
        words += QStringLiteral("sol ");
    TTSThreaded speech;
    const qint64 samples = speak(speech, words, 10, QStringLiteral("long.wav"));
    const qint64 one = speak(speech, QStringLiteral("sol"), 10, QStringLiteral("one.wav"));
    EXPECT_GT(samples, 1000 * one);

    // Destroying a speaking object ends its speech soon.
    const QString path = dir.filePath(QStringLiteral("stopped.wav"));
    TestingSettings::instance()->setSpeechWavFile(path);
    QElapsedTimer timer;
    timer.start();
    {
        TTSThreaded stopped;
        stopped.text = words;
        stopped.start();
        QThread::msleep(50);
    }
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(TTSThreadedTest, UnwritableOutputSpeaksNothingAndNothingBreaks)
{
    TTSThreaded speech;
    EXPECT_EQ(speak(speech, QStringLiteral("hola"), 0, QStringLiteral("missing/folder/out.wav")), -1);
    EXPECT_GT(speak(speech, QStringLiteral("hola"), 0, QStringLiteral("after.wav")), 0);
}

} // namespace

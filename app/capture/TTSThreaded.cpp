/*
 * Speaks a text through eSpeak NG, either to the sound card or into a WAV file. The run takes the
 * engine lock, sets the engine up on first use, reopens the output when the mode differs from the
 * last one, and then synthesizes. During synthesis the engine calls back with blocks of samples;
 * the callback appends them to the WAV buffer if there is one, and polls for an interruption. The
 * file-level state connects the run with the callback and is changed only under the engine lock.
 */
#include "capture/TTSThreaded.h"

#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "platform/AtomicSaveDevice.h"

#include <espeak-ng/espeak_ng.h>

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// The engine keeps process-wide state: one text at a time, behind this lock.
std::mutex engineMutex;
bool engineReady = false;
// The mode the output was last opened with; -1 means none is usable, which forces an open on the
// next run.
int outputMode = -1;

// What the synthesis callback writes to and who may stop it; set while the
// lock is held.
QIODevice* wavOut = nullptr;
qint64 wavSamples = 0;
QThread* speaking = nullptr;

int onSamples(short* samples, int count, espeak_EVENT*)
{
    if (wavOut && samples && count > 0) {
        QByteArray block(count * 2, '\0');
        for (int i = 0; i < count; ++i)
            qToLittleEndian<qint16>(samples[i], block.data() + 2 * i);
        // A short write ends the synthesis too, as the sample count would no longer match the
        // data.
        if (wavOut->write(block) != block.size())
            return 1;
        wavSamples += count;
    }
    // 1 ends the synthesis.
    return speaking && speaking->isInterruptionRequested() ? 1 : 0;
}

bool prepareEngine(espeak_ng_OUTPUT_MODE mode)
{
    if (!engineReady) {
        espeak_ng_InitializePath(nullptr);
        if (espeak_ng_Initialize(nullptr) != ENS_OK)
            return false;
        espeak_SetSynthCallback(onSamples);
        // The voice of the desktop's language, else the engine's default.
        const QByteArray language = QLocale::system().name().section(QLatin1Char('_'), 0, 0).toLatin1();
        // A locale such as "de_DE" asks for the voice "de".
        if (language.isEmpty() || espeak_ng_SetVoiceByName(language.constData()) != ENS_OK)
            espeak_ng_SetVoiceByName(ESPEAKNG_DEFAULT_VOICE);
        engineReady = true;
    }
    if (outputMode != static_cast<int>(mode)) {
        if (espeak_ng_InitializeOutput(mode, 0, nullptr) != ENS_OK) {
            // Forgetting the mode makes the next run try again instead of relying on an output
            // that failed to open.
            outputMode = -1;
            return false;
        }
        outputMode = static_cast<int>(mode);
    }
    return true;
}

QByteArray wavHeader(int sampleRate, qint64 samples)
{
    // Each sample takes 2 bytes. The cap leaves room for the 36 added below, so the RIFF size
    // cannot wrap around 32 bits.
    const quint32 dataBytes = static_cast<quint32>(std::min<qint64>(samples * 2, 0xFFFFFFFFLL - 36));
    QByteArray header;
    header.reserve(44);
    auto add32 = [&header](quint32 value) {
        const quint32 le = qToLittleEndian(value);
        header.append(reinterpret_cast<const char*>(&le), 4);
    };
    auto add16 = [&header](quint16 value) {
        const quint16 le = qToLittleEndian(value);
        header.append(reinterpret_cast<const char*>(&le), 2);
    };
    header.append("RIFF");
    add32(36 + dataBytes);
    header.append("WAVEfmt ");
    add32(16);
    add16(1);   // PCM
    add16(1);   // mono
    add32(static_cast<quint32>(sampleRate));
    // Bytes per second: 22050 samples per second would give 44100.
    add32(static_cast<quint32>(sampleRate) * 2);
    add16(2);
    add16(16);
    header.append("data");
    add32(dataBytes);
    return header;
}

// The text goes to the engine as plain characters: no markup, no phoneme
// input, nothing read as an option.
bool synthesize(const QByteArray& utf8)
{
    // The size passed includes the closing NUL, hence the + 1.
    return espeak_ng_Synthesize(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                espeakCHARS_UTF8, nullptr, nullptr)
           == ENS_OK;
}

} // namespace

TTSThreaded::TTSThreaded() = default;

TTSThreaded::~TTSThreaded()
{
    // The thread uses this object's members, so it must have ended before they are destroyed.
    requestInterruption();
    wait();
}

int TTSThreaded::wordsPerMinute(int rate)
{
    const int bounded = std::clamp(rate, -10, 10);
    // Each step multiplies the speed by the tenth root of 3: rate 5 gives 175 * 1.732, rounded to
    // 303. Rate 10 would give 525 and rate -10 would give 58, so the final clamp decides at both
    // ends.
    const int wpm = static_cast<int>(std::lround(espeakRATE_NORMAL * std::pow(3.0, bounded / 10.0)));
    return std::clamp(wpm, espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

void TTSThreaded::run()
{
    const int rate = Settings::instance()->speechRate();
    const QString wavPath = TestingSettings::instance()->speechWavFile();
    const QByteArray utf8 = text.toUtf8();

    std::lock_guard<std::mutex> lock(engineMutex);
    // The wait for the lock can last as long as another text; a thread interrupted meanwhile
    // leaves without touching the engine.
    if (isInterruptionRequested())
        return;
    const espeak_ng_OUTPUT_MODE mode = wavPath.isEmpty()
                                           ? espeak_ng_OUTPUT_MODE(ENOUTPUT_MODE_SPEAK_AUDIO | ENOUTPUT_MODE_SYNCHRONOUS)
                                           : ENOUTPUT_MODE_SYNCHRONOUS;
    if (!prepareEngine(mode))
        return;
    // Set on each run, because the engine is shared and the setting may have changed since the
    // last text.
    espeak_ng_SetParameter(espeakRATE, wordsPerMinute(rate), 0);

    speaking = this;
    if (wavPath.isEmpty()) {
        synthesize(utf8);
        // Returns once the queued sound has been played, so the lock is not released in the middle
        // of it.
        espeak_ng_Synchronize();
        speaking = nullptr;
        return;
    }

    // Gathered in memory (a spoken text is short), then saved whole.
    QBuffer sound;
    sound.open(QIODevice::WriteOnly);
    const int sampleRate = espeak_ng_GetSampleRate();
    // A placeholder for zero samples reserves the 44 header bytes; the real sizes are known only
    // after synthesis.
    sound.write(wavHeader(sampleRate, 0));
    wavOut = &sound;
    wavSamples = 0;
    // An empty text skips the engine and still yields a valid file with a header and no samples.
    const bool spoken = utf8.isEmpty() || synthesize(utf8);
    wavOut = nullptr;
    speaking = nullptr;
    // Overwrites the placeholder in place. Both headers are 44 bytes long, so the samples behind
    // them stay intact.
    if (!spoken || !sound.seek(0) || sound.write(wavHeader(sampleRate, wavSamples)) != 44)
        return;
    sound.close();
    QString error;
    if (!AtomicSaveDevice::save(wavPath, sound.data(), AtomicSave::kDefaultMode, &error))
        AppLog::instance()->system()->warn(QStringLiteral("Unable to write the speech file: %1").arg(error));
}

#pragma once

#include <QString>
#include <QThread>

// Speaks one text on a thread of its own at the rate of the settings
// (SpeechRate, -10 to 10) through eSpeak NG, to the sound card or, when the
// developer overrides name one, into a WAV file. Set `text` while the thread
// is not running, then start it; a finished object can be started again.
//
// The speech engine serves one text at a time: texts started together are
// spoken one after the other. Every failure ends the thread silently.
class TTSThreaded : public QThread
{
public:
    TTSThreaded();
    // Stops the speech at the next sound block and waits for the thread.
    ~TTSThreaded() override;

    QString text;

    // Words per minute of a rate of the settings: 175 at 0, three times as
    // fast at 10 and as slow at -10, within what the engine accepts;
    // rates outside -10 to 10 count as the nearest end.
    static int wordsPerMinute(int rate);

protected:
    void run() override;
};

#pragma once

#include <QString>
#include <QThread>

#include <atomic>

#include "services/ServerInterface.h"

class ManagerOffline;

// Runs one engine search at a time on its own thread and hands the finished
// page back as a ServerInterface::ControlData through searchReceivedThread,
// which reaches the manager queued on the GUI thread.
//
// The manager writes the request only while the thread is not busy; the
// thread reads it only while it is, and clears busy just before it emits.
class OfflineSearchThread : public QThread
{
    Q_OBJECT

public:
    struct Request {
        ManagerOffline* manager = nullptr;
        QByteArray contentKey;
        QString pageScript;
        int seqNum = 0;
        QString word;
        QString context;
        bool definitions = false;
        bool translations = false;
    };

    // What the engine gave for a search.
    enum class Outcome {
        Page,          // `text` is the page, empty when nothing was found
        EngineError,   // the engine answered "error" or failed
        NoDictionary,  // the engine found no dictionary when it was bound
        NotBound,      // the engine is not (or no longer) bound
    };

    static OfflineSearchThread* instance();
    // Waits for a search that is still running.
    ~OfflineSearchThread() override;

    bool isBusy() const { return m_busy.load(); }
    // Marks the thread busy; false when it already was.
    bool claim();
    // Only between a successful claim() and start().
    void setRequest(const Request& request) { m_request = request; }

    // The reply to an engine outcome, as the results view receives it:
    // a page gets the script block behind its style block and the
    // double-click handler on its body tag; an empty page becomes the
    // not-found page; every failure becomes a platform error without data.
    static ServerInterface::ControlData buildReply(int seqNum, Outcome outcome, const QString& text,
                                                   const QString& word, const QString& pageScript);
    static QString postProcessHtml(const QString& page, const QString& pageScript);
    static QString notFoundPage(const QString& word);

signals:
    void searchReceivedThread(const ServerInterface::ControlData& data);

protected:
    void run() override;

private:
    OfflineSearchThread();

    Request m_request;
    std::atomic<bool> m_busy{false};
};

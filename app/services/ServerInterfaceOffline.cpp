/*
 * Answers log-ins and contents requests without sending anything. Each begin method stores state
 * and returns a number, or -1 when refused; the matching emit method must then be called with that
 * number, or the caller gets no answer.
 */
#include "services/ServerInterface.h"

#include "log/AppLog.h"
#include "services/Stopwatch.h"

int ServerInterface::beginOfflineLogin(const QString& user, const QString& password,
                                       const SearchPreferences& preferences, const QString&)
{
    if (m_loginInProcess) {
        AppLog::instance()->system()->warn(QStringLiteral("Ignore login request as another login is in process"));
        return -1;
    }
    m_loginInProcess = true;
    const int seqNum = nextSeqNum();
    m_userName = user;
    m_password = password;
    m_preferences = preferences;
    return seqNum;
}

void ServerInterface::emitOfflineLoginReply(int seqNum)
{
    m_showAds = false;
    m_adsUrl.clear();
    ControlData data(Login);
    data.seqNum = seqNum;
    emitResponse(data);
}

int ServerInterface::beginOfflineGetContents(int, bool downloadCovers)
{
    // Taken over even when the call returns -1 because covers are already being downloaded.
    m_downloadCovers = downloadCovers;
    if (m_downloadingCovers)
        return -1;
    getContentsStopwatch.start();
    m_pendingOperation = GetContents;
    return nextSeqNum();
}

void ServerInterface::emitOfflineContentsReply(int seqNum)
{
    ControlData data(GetContents);
    data.seqNum = seqNum;
    data.contents.append(Content());
    // Stored before the answer goes out, so receivers already find it.
    m_lastContentsData = data;
    emitResponse(data);
}

#include "offline/ManagerOffline.h"

#include "core/Settings.h"
#include "log/AppLog.h"
#include "platform/ConnectedState.h"

bool ManagerOffline::isOfflineMode() const
{
    return Settings::instance()->isOffline();
}

void ManagerOffline::setOfflineMode(bool offline)
{
    Settings::instance()->setOffline(offline);
}

bool ManagerOffline::isConnected() const
{
    return isOnline();
}

bool ManagerOffline::isDisconnected() const
{
    return !isConnected();
}

bool ManagerOffline::updateOnlineOfflineMode(bool* changed)
{
    // Read before the flag is overwritten below: stored offline and now connected gives a change,
    // a stored false and one save.
    const bool wasOffline = isOfflineMode();
    const bool nowOffline = isDisconnected();
    if (changed)
        *changed = wasOffline != nowOffline;
    setOfflineMode(nowOffline);
    if (!nowOffline && !xslRequested) {
        ServerInterface::instance()->requestXsls();
        xslRequested = true;
    }
    // Asked at every search: the file is written only when the mode changed.
    if (wasOffline != nowOffline)
        Settings::instance()->save();
    return nowOffline;
}

int ManagerOffline::login(const QString& user, const QString& password, const SearchPreferences& preferences,
                          const QString& campaignId)
{
    AppLog::instance()->system()->info(QStringLiteral("Performing offline login"));
    // The mode and the user's setting are stored before the request begins, so they stay even when
    // it returns -1.
    setOfflineMode(true);
    Settings::instance()->setSkipWelcomeVideoForUser(user, true);
    Settings::instance()->save();
    ServerInterface* client = ServerInterface::instance();
    const int seqNum = client->beginOfflineLogin(user, password, preferences, campaignId);
    if (seqNum != -1)
        client->emitOfflineLoginReply(seqNum);
    return seqNum;
}

int ManagerOffline::getContents(int language, bool downloadCovers)
{
    ServerInterface* client = ServerInterface::instance();
    const int seqNum = client->beginOfflineGetContents(language, downloadCovers);
    // A refused request has no answer: a reply numbered -1 matches nothing.
    if (seqNum != -1)
        client->emitOfflineContentsReply(seqNum);
    return seqNum;
}

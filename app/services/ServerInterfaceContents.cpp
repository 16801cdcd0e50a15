#include "services/ServerInterface.h"

#include "services/Stopwatch.h"

int ServerInterface::getContents(int, bool downloadCovers)
{
    m_downloadCovers = downloadCovers;
    if (m_downloadingCovers)
        return -1;
    getContentsStopwatch.start();
    m_pendingOperation = GetContents;
    return unavailableRequest(GetContents, "GetContents");
}

void ServerInterface::clearLastContentsData()
{
    m_lastContentsData.contents.clear();
    m_lastContentsData.search = SearchResult();
}

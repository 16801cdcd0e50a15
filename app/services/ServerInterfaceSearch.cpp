#include "services/ServerInterface.h"

#include "services/Stopwatch.h"

int ServerInterface::search(const QString&, const QString&, bool, bool, bool, int, const QString&)
{
    return requestSearch(Search, "Search");
}

int ServerInterface::searchNoDelay(const QString&, const QString&, bool, bool, bool, int, const QString&)
{
    return requestSearch(SearchNoDelay, "SearchNoDelay");
}

int ServerInterface::searchInServices(const QString&, const QString&, const QStringList&, bool, bool, bool, int,
                                      const QString&)
{
    return requestSearch(SearchInServices, "SearchInServices");
}

int ServerInterface::searchInSelectedServices(const QString&, const QString&, const QStringList&, bool, bool, bool,
                                              int, const QString&)
{
    return requestSearch(SearchInSelectedServices, "SearchInSelectedServices");
}

int ServerInterface::searchInServicesCorporate(const QString&, const QString&, const QStringList&, bool, bool, bool,
                                               int, const QString&)
{
    return requestSearch(SearchInServicesCorporate, "SearchInServicesCorporate");
}

int ServerInterface::requestSearch(int opCode, const char* operationName)
{
    prepareStopwatch.stop();
    serverStopwatch.start();
    m_lastSearchSeqNum = unavailableRequest(opCode, operationName);
    return m_lastSearchSeqNum;
}

#include "services/ServerInterface.h"

void ServerInterface::Contents::replace(int index, const Content& content)
{
    if (index >= 0 && index < size())
        QList<Content>::replace(index, content);
}

void ServerInterface::Contents::removeAt(int index)
{
    if (index >= 0 && index < size())
        QList<Content>::removeAt(index);
}

ServerInterface* ServerInterface::instance()
{
    static ServerInterface* client = new ServerInterface;
    return client;
}

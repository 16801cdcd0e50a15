/*
 * Guards the contents list against out-of-range indexes before calling QList's replace and
 * removeAt, which require valid ones.
 */
#include "core/ServerInterfaceTypes.h"

void ServerInterfaceTypes::Contents::replace(int index, const Content& content)
{
    if (index >= 0 && index < size())
        QList<Content>::replace(index, content);
}

void ServerInterfaceTypes::Contents::removeAt(int index)
{
    if (index >= 0 && index < size())
        QList<Content>::removeAt(index);
}

/*
 * Releases the model's two tables; deleting a null one does nothing.
 */
#include "TokyoPersistence.h"

#include "ISearch.h"

TokyoPersistence::~TokyoPersistence()
{
    delete initTable;
    delete transitionTable;
}

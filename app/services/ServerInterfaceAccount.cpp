#include "services/ServerInterface.h"

int ServerInterface::ping()
{
    return unavailableRequest(Ping, "Ping");
}

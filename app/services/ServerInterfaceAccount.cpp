#include "services/ServerInterface.h"

#include "services/ServiceEndpoints.h"

// Account operations: the ping that tells whether the service answers.

int ServerInterface::ping()
{
    const int seqNum = nextSeqNum();
    addPublicRequest(addSoapRequest(seqNum, Ping, makeMessage(Ping), ServiceEndpoints::path(Ping), 1, false, false));
    return seqNum;
}

void ServerInterface::responsePingReceived(int errCode, int seqNum, int, const QtSoapMessage& message)
{
    if (errCode != NoError) {
        discardPendingRequests();
    } else if (!message.returnValue().isValid()) {
        emitLocalError(Ping, seqNum);
        return;
    }
    ControlData data(Ping);
    data.seqNum = seqNum;
    data.errCode = errCode;
    emitResponse(data);
}

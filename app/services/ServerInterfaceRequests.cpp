#include "services/ServerInterface.h"

#include "core/AppLog.h"

namespace {

// Local answers come after a short delay, never inside the call, so that
// the caller has its sequence number before the answer arrives.
const int kLocalReplyDelayMs = 10;

}  // namespace

// Until the SOAP transport exists every online request fails the way a
// request fails when the service cannot be reached.
int ServerInterface::unavailableRequest(int opCode, const char* operationName)
{
    const int seqNum = nextSeqNum();
    AppLog::instance()->network()->warn(
        QStringLiteral("%1 (seq %2): the web-service client is not built yet; answering with a connection error")
            .arg(QLatin1String(operationName))
            .arg(seqNum));
    // Search answers always carry the Search operation code.
    const bool isSearch = opCode == SearchInServicesCorporate || opCode == SearchInServices ||
                          opCode == SearchInSelectedServices || opCode == SearchNoDelay;
    scheduleLocalReply(seqNum, isSearch ? Search : opCode, ConnectionError, kLocalReplyDelayMs);
    return seqNum;
}

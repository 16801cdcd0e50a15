/*
 * Reads the outcome part shared by the service's answers and maps its code to the client's error
 * codes. A response handler first calls readOutcome or readSealedOutcome, then outcomeErrCode, and
 * for a sealed answer finally keepSealedToken. That last step stores the opened token for later
 * requests, so handlers run it only after NoError.
 */
#include "services/ServerInterface.h"

#include "core/OperationCodes.h"
#include "services/QtSoapType.h"

// What every answer of the service says of its request: the outputCode, its
// message and the renewed session token, sealed.

bool ServerInterface::readOutcome(const QtSoapType& holder, int& code, QString& errorMsg)
{
    const QtSoapType& message = holder[QStringLiteral("errorMsg")];
    if (!holder.isValid() || !holder[QStringLiteral("outputCode")].toInt(code) || !message.isValid())
        return false;
    errorMsg = message.toString();
    return true;
}

// Stricter than readOutcome: the token and the message must be simple values. The strings are
// assigned only on success, though code may already be set on failure.
bool ServerInterface::readSealedOutcome(const QtSoapType& holder, QString& sealedToken, int& code,
                                        QString& errorMsg)
{
    const QtSoapType& token = holder[QStringLiteral("sessionToken")];
    const QtSoapType& message = holder[QStringLiteral("errorMsg")];
    if (holder.kind() != QtSoapType::Struct || token.kind() != QtSoapType::Simple
        || !holder[QStringLiteral("outputCode")].toInt(code) || message.kind() != QtSoapType::Simple)
        return false;
    sealedToken = token.toString();
    errorMsg = message.toString();
    return true;
}

int ServerInterface::outcomeErrCode(const QString& parser, int code, const QString& errorMsg)
{
    bool warning = false;
    const int errCode = mapOutputCode(code, warning);
    // Only failures are logged, with the service's raw code.
    if (errCode != NoError)
        logError(parser, code, errorMsg);
    return errCode;
}

bool ServerInterface::keepSealedToken(const QString& parser, int seqNum, const QString& sealed)
{
    QString token;
    if (!openToken(sealed, token)) {
        // The sealed text stays out of the log.
        logError(parser, 0, QStringLiteral("Error decrypting sessionToken"));
        return false;
    }
    keepSessionToken(seqNum, token);
    return true;
}

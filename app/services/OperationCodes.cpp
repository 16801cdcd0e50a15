/*
 * Two stateless lookups: a table scan turns an operation name into its code, and a switch turns an
 * error code into a message row. Neither reports failure separately, since an unknown input gets a
 * fallback value.
 */
#include "services/OperationCodes.h"

#include "services/ServerInterface.h"

#include <QString>

namespace {

struct NamedOperation {
    const char* name;
    int code;
};

// A new operation needs a row here, or its name resolves to NoOperation.
constexpr NamedOperation kOperations[] = {
    {"Login", ServerInterface::Login},
    {"Logout", ServerInterface::Logout},
    {"SendPassword", ServerInterface::SendPassword},
    {"CreateAccount", ServerInterface::CreateAccount},
    {"UpgradeToZeltoDesktop", ServerInterface::UpgradeToZeltoDesktop},
    {"SearchInServicesCorporate", ServerInterface::SearchInServicesCorporate},
    {"Search", ServerInterface::Search},
    {"SearchInServices", ServerInterface::SearchInServices},
    {"SearchInSelectedServices", ServerInterface::SearchInSelectedServices},
    {"GetInstallationId", ServerInterface::GetInstallationId},
    {"GetLowerAds", ServerInterface::GetLowerAds},
    {"GetAwaitingAds", ServerInterface::GetAwaitingAds},
    {"GetMainScreenAds", ServerInterface::GetMainScreenAds},
    {"GetContents", ServerInterface::GetContents},
    {"UpdateContents", ServerInterface::UpdateContents},
    {"ChangePassword", ServerInterface::ChangePassword},
    {"ComputeStyle", ServerInterface::ComputeStyle},
    {"GetAccountInfo", ServerInterface::GetAccountInfo},
    {"SaveAccountInfo", ServerInterface::SaveAccountInfo},
    {"LoginCorporate", ServerInterface::LoginCorporate},
    {"Ping", ServerInterface::Ping},
    {"SearchNoDelay", ServerInterface::SearchNoDelay},
    {"UserExists", ServerInterface::UserExists},
};

} // namespace

int operationCode(const QString& name)
{
    for (const NamedOperation& operation : kOperations) {
        // Whole names are compared, so "search" finds Search and not SearchInServices, whatever
        // the order of the rows.
        if (name.compare(QLatin1String(operation.name), Qt::CaseInsensitive) == 0)
            return operation.code;
    }
    return ServerInterface::NoOperation;
}

// Check for -1 before using the result as a row. The rows do not follow the order of the codes
// (304 gives 42, 305 gives 41), and an unlisted code such as 2 or 302 gives the general row 37.
int errorMessageIndex(int errCode)
{
    switch (errCode) {
    case 0:
        return -1;
    case 1:
        return 34;
    case 3:
        return 36;
    case 301:
        return 38;
    case 303:
        return 39;
    case 304:
        return 42;
    case 305:
        return 41;
    case 309:
        return 47;
    default:
        return 37;
    }
}

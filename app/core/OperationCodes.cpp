/*
 * Translates the names and result numbers of the web service into the codes this program uses.
 * operationCode looks a name up in kOperations; mapOutputCode turns a service's outputCode into an
 * errCode, and errorMessageIndex turns an errCode into a message row. Taken one after the other,
 * the last two make 304 out of -401 and then row 42.
 */
#include "core/OperationCodes.h"

#include "core/ServerInterfaceTypes.h"

#include <QString>

namespace {

struct NamedOperation {
    const char* name;
    int code;
};

// ResultStyleSheet, ImageSearch and FormPost have no row, so their names give NoOperation.
constexpr NamedOperation kOperations[] = {
    {"Login", ServerInterfaceTypes::Login},
    {"Logout", ServerInterfaceTypes::Logout},
    {"SendPassword", ServerInterfaceTypes::SendPassword},
    {"CreateAccount", ServerInterfaceTypes::CreateAccount},
    {"UpgradeToZeltoDesktop", ServerInterfaceTypes::UpgradeToZeltoDesktop},
    {"SearchInServicesCorporate", ServerInterfaceTypes::SearchInServicesCorporate},
    {"Search", ServerInterfaceTypes::Search},
    {"SearchInServices", ServerInterfaceTypes::SearchInServices},
    {"SearchInSelectedServices", ServerInterfaceTypes::SearchInSelectedServices},
    {"GetInstallationId", ServerInterfaceTypes::GetInstallationId},
    {"GetLowerAds", ServerInterfaceTypes::GetLowerAds},
    {"GetAwaitingAds", ServerInterfaceTypes::GetAwaitingAds},
    {"GetMainScreenAds", ServerInterfaceTypes::GetMainScreenAds},
    {"GetContents", ServerInterfaceTypes::GetContents},
    {"UpdateContents", ServerInterfaceTypes::UpdateContents},
    {"ChangePassword", ServerInterfaceTypes::ChangePassword},
    {"ComputeStyle", ServerInterfaceTypes::ComputeStyle},
    {"GetAccountInfo", ServerInterfaceTypes::GetAccountInfo},
    {"SaveAccountInfo", ServerInterfaceTypes::SaveAccountInfo},
    {"LoginCorporate", ServerInterfaceTypes::LoginCorporate},
    {"Ping", ServerInterfaceTypes::Ping},
    {"SearchNoDelay", ServerInterfaceTypes::SearchNoDelay},
    {"UserExists", ServerInterfaceTypes::UserExists},
};

} // namespace

int operationCode(const QString& name)
{
    // A linear search in which the first match wins, so names must differ in more than letter
    // case.
    for (const NamedOperation& operation : kOperations) {
        if (name.compare(QLatin1String(operation.name), Qt::CaseInsensitive) == 0)
            return operation.code;
    }
    return ServerInterfaceTypes::NoOperation;
}

int mapOutputCode(int outputCode, bool& warning)
{
    // Handled before the switch, so its default meets only negative codes. warning is set here but
    // not cleared elsewhere, so the caller must start it at false.
    if (outputCode > 0) {
        warning = true;
        return 0;
    }
    switch (outputCode) {
    case 0: return 0;
    case -110: return 306;
    case -121: return 121;
    case -122: return 122;
    case -201: return 307;
    case -202: return 308;
    case -203: return 203;
    case -301: return 301;
    case -302: return 302;
    case -303: return 303;
    case -305: return 305;
    case -306: return 309;
    case -308: return 311;
    case -317: return 317;
    case -318: return 318;
    case -319: return 319;
    case -320: return 320;
    case -401: return 304;
    default: return 300;
    }
}

int errorMessageIndex(int errCode)
{
    // Codes without a case of their own share row 37: -302 maps to 302 and ends there, as does the
    // catch-all 300.
    switch (errCode) {
    case 0: return -1;
    case 1: return 34;
    case 3: return 36;
    case 301: return 38;
    case 303: return 39;
    case 304: return 42;
    case 305: return 41;
    case 309: return 47;
    default: return 37;
    }
}

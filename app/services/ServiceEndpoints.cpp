/*
 * Maps an operation code to the server path and SOAP method name it uses. The lookups read one
 * shared table, filled from kRows on first use, which setRow and applyOverrides may change and
 * reset restores.
 */
#include "services/ServiceEndpoints.h"

#include "core/TestingSettings.h"

namespace {

struct Row {
    // Used directly as the table index. It must stay below ServiceEndpoints::Size, as fill writes
    // without a range check.
    int code;
    const char* path;
    const char* method;
};

constexpr Row kRows[] = {
    {1, "/ws/authenticationService.php", "loginDesktop"},
    {2, "/ws/authenticationService.php", "logoutWS"},
    {3, "/ws/passwordService.php", "remindPassword"},
    {4, "/ws/registrationService.php", "createForVerification"},
    {5, "/ws/registrationService.php", "upgradeToZeltoDesktopProfile"},
    {6, "/ws/searchService.php", "searchInServicesCorporate"},
    {7, "/ws/searchService.php", "doDelaySearch"},
    {8, "/ws/searchService.php", "searchInServices"},
    {9, "/ws/searchService.php", "searchInSelectedServices"},
    {10, "/ws/installationService.php", "getMachineID"},
    {11, "/ws/advertisingService.php", "getLowerAds"},
    {12, "/ws/advertisingService.php", "getAwaitingAds"},
    {13, "/ws/advertisingService.php", "getMainScreenAds"},
    {14, "/ws/contentOrderService.php", "getContents"},
    {15, "/ws/contentOrderService.php", "updateContents"},
    {16, "/ws/passwordService.php", "changePassword"},
    {17, "/ws/preferencesService.php", "computeStyle"},
    {18, "/ws/accountService.php", "getInfo"},
    {19, "/ws/accountService.php", "saveInfo"},
    {20, "/ws/authenticationService.php", "loginDesktopCorporate"},
    {24, "/ws/ping.php", "ping"},
    {25, "/ws/searchService.php", "doNotDelaySearch"},
    {26, "/ws/registrationService.php", "userExists"},
};

void fill(QPair<QString, QString>* rows)
{
    // Clearing first also removes rows set for codes that kRows lacks, such as 21, which then read
    // as empty strings again.
    for (int i = 0; i < ServiceEndpoints::Size; ++i)
        rows[i] = qMakePair(QString(), QString());
    for (const Row& row : kRows)
        rows[row.code] = qMakePair(QString::fromLatin1(row.path), QString::fromLatin1(row.method));
}

}  // namespace

QPair<QString, QString>* ServiceEndpoints::table()
{
    static QPair<QString, QString> rows[Size];
    // The static initializer runs fill once only. Filling on each call would wipe out the
    // overrides.
    static const bool filled = (fill(rows), true);
    Q_UNUSED(filled);
    return rows;
}

void ServiceEndpoints::reset()
{
    fill(table());
}

QString ServiceEndpoints::path(int opCode)
{
    // A code outside the table gives an empty string, the same as a code without a row.
    return opCode >= 0 && opCode < Size ? table()[opCode].first : QString();
}

QString ServiceEndpoints::method(int opCode)
{
    return opCode >= 0 && opCode < Size ? table()[opCode].second : QString();
}

void ServiceEndpoints::setRow(int opCode, const QString& path, const QString& method)
{
    // Code 0 is refused here, so its row stays empty, though it can be looked up.
    if (opCode > 0 && opCode < Size)
        table()[opCode] = qMakePair(path, method);
}

void ServiceEndpoints::applyOverrides()
{
    const TestingSettings* testing = TestingSettings::instance();
    if (!testing->hasServerRequests())
        return;
    for (const Row& row : kRows) {
        QString path;
        QString method;
        // An override counts only if both path and method are given; with one of them empty the
        // row keeps both of its present values.
        if (testing->serverRequest(row.code, path, method) && !path.isEmpty() && !method.isEmpty())
            setRow(row.code, path, method);
    }
}

#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// The web-service client. For now it holds the value types that the rest of
// the application stores and passes around; the client itself follows.
class ServerInterface
{
public:
    // Least client until the web-service subsystem lands.
    static ServerInterface* instance();
    void initialize() {}
    void cleanup() {}

    // One number per web-service operation; 0 stands for no operation.
    enum OpCode {
        NoOperation = 0,
        Login = 1,
        Logout = 2,
        SendPassword = 3,
        CreateAccount = 4,
        UpgradeToZeltoDesktop = 5,
        SearchInServicesCorporate = 6,
        Search = 7,
        SearchInServices = 8,
        SearchInSelectedServices = 9,
        GetInstallationId = 10,
        GetLowerAds = 11,
        GetAwaitingAds = 12,
        GetMainScreenAds = 13,
        GetContents = 14,
        UpdateContents = 15,
        ChangePassword = 16,
        ComputeStyle = 17,
        GetAccountInfo = 18,
        SaveAccountInfo = 19,
        LoginCorporate = 20,
        Ping = 24,
        SearchNoDelay = 25,
        UserExists = 26,
        ResultStyleSheet = 100,
        ImageSearch = 101,
        FormPost = 102
    };

    // Outcome of a request; any other value is a mapped server result code.
    enum ErrorCode {
        NoError = 0,
        ConnectionError = 1,
        PlatformError = 2,
        Superseded = 3,
        SessionExpired = 302
    };

    // One dictionary content of the user's library.
    struct Content {
        QString serviceId;
        QString productName;
        QString sortOrder;
        bool active = false;
        QString description;
        QString enabledCoverUrl;
        QString disabledCoverUrl;
        QString enabledCoverKey;
        QString disabledCoverKey;
    };

    class Contents : public QList<Content>
    {
    public:
        using QList<Content>::QList;
        // Out-of-range indexes leave the list unchanged.
        void replace(int index, const Content& content);
        void removeAt(int index);
    };

    // The reply record of every operation, passed by value.
    struct ControlData {
        ControlData() = default;
        explicit ControlData(int operation) : opCode(operation) {}

        int seqNum = 0;
        int opCode = NoOperation;
        int errCode = NoError;
        Contents contents;
    };
};

Q_DECLARE_METATYPE(ServerInterface::ControlData)
Q_DECLARE_METATYPE(ServerInterface::Contents)

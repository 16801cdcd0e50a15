#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The value types of the web-service client, ServerInterface's base: its
// operation and error codes and the reply record with its parts, named
// ServerInterface::ControlData and so on. They live below the client
// because the settings store keeps contents lists and the developer
// overrides keep faked replies.
struct ServerInterfaceTypes
{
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
        LoginRefused = 301,   // wrong user name or password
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

    // One dictionary entry of a search answer.
    struct SearchResultItem {
        QString typeDict;
        bool isTypeDict10 = false;
        QString type;
        QString entry;
        QString dictionaryId;
        QString dictionaryDescription;
        QString definition;
        QString copyright;
        QString entryType;
        QString entryLang;
        QString definitionLang;
        QString servId;
        QString defId;
        QString voteCount;
        QString voteAvg;
        QString prodId;
        QString wordIndex;
        QString primitive;
        QString shortDesc;
    };

    struct ServiceInfo {
        QString serviceId;
        QString serviceName;
    };

    // The search part of a reply. `text` is the answer as the service sent
    // it (result XML), or the finished HTML page of the offline engine.
    struct SearchResult {
        int hasType1 = 0;
        QList<SearchResultItem> results;
        bool isAlternativeSearch = false;
        QList<ServiceInfo> alternativeServices;
        QString text;
        int resultCount = 0;
        QStringList dictionaryShortDescs;
        QList<int> dictionaryResultCounts;
    };

    struct AccountInfo {
        QString name;
        QString email;
        int birthYear = 0;
        QString date;
        int checkedDisccountsAndPromotions = 0;
    };

    // The reply record of every operation, passed by value.
    struct ControlData {
        ControlData() = default;
        explicit ControlData(int operation) : opCode(operation) {}

        int seqNum = 0;
        int opCode = NoOperation;
        int errCode = NoError;
        SearchResult search;
        Contents contents;
        QString css;
        bool upgradeProfile = false;
        AccountInfo account;
        bool exists = false;
        QString adsLinkUrl;
    };
};

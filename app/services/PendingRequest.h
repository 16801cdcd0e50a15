#pragma once

#include <QNetworkRequest>
#include <QString>

#include "services/QtSoapMessage.h"

// One request of the web-service client as it waits in a queue: a SOAP call
// (kind 0) or a plain HTTP GET (kind 1).
struct PendingRequest {
    enum Kind { Soap = 0, HttpGet = 1 };

    int kind = Soap;
    QtSoapMessage message;
    int seqNum = 0;
    int opCode = 0;
    QString path;
    int tryCount = 0;
    // An automatic log-in after which the oldest public request is sent again.
    bool replayAfterLogin = false;
    QNetworkRequest request;
};

// Serves the stand-in services on a fixed loopback port, so that a person
// can use the program's online road on this machine:
//
//   zelto_services_standin [--port N] [--fixtures DIR] [--account USER:PASSWORD]
//
// Point the program at it with the developer override
// <Server url="127.0.0.1:N"/> (scripts/run.sh --online does so).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <memory>

#include "LoopbackHttpServer.h"
#include "LookupStandIn.h"
#include "PageStandIn.h"
#include "StyleSheetStandIn.h"
#include "WebServiceStandIn.h"

namespace {

// Only asks the event loop to end; main() then goes on to stop the server and return the exit
// code.
void quitOnSignal(int)
{
    QCoreApplication::quit();
}

}  // namespace

// Exits with 2 for an unusable port, with 1 when the server cannot listen, and otherwise with the
// event loop's code.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in web services on 127.0.0.1"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on (default 18080)."),
                      QStringLiteral("port"), QStringLiteral("18080")});
    parser.addOption({QStringLiteral("fixtures"), QStringLiteral("Folder whose fixtures replace the built-in ones."),
                      QStringLiteral("folder")});
    parser.addOption({QStringLiteral("account"), QStringLiteral("The only account that logs in (user:password)."),
                      QStringLiteral("account")});
    // Ends the process itself for --help or an option it does not know, so nothing below runs
    // then.
    parser.process(app);

    bool ok = false;
    // Text that is not a whole number leaves ok false. The range check matters because of the cast
    // to quint16 further down: 70000 would wrap to 4464 there, another port than the one asked
    // for.
    const int port = parser.value(QStringLiteral("port")).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        QTextStream(stderr) << "zelto_services_standin: invalid port\n";
        return 2;
    }
    auto webService = std::make_shared<WebServiceStandIn>();
    auto styleSheets = std::make_shared<StyleSheetStandIn>();
    // The same folder goes to each of the four services, before the server starts.
    webService->setFixtureFolder(parser.value(QStringLiteral("fixtures")));
    styleSheets->setFixtureFolder(parser.value(QStringLiteral("fixtures")));
    const QString account = parser.value(QStringLiteral("account"));
    // Splits at the first colon, so that a password may hold colons itself: user:a:b gives the
    // name user and the password a:b. Without --account the service keeps its own rule.
    if (!account.isEmpty())
        webService->setAccount(account.section(QLatin1Char(':'), 0, 0), account.section(QLatin1Char(':'), 1));

    LoopbackHttpServer server;
    server.addService(webService);
    server.addService(styleSheets);
    auto pages = std::make_shared<PageStandIn>();
    pages->setFixtureFolder(parser.value(QStringLiteral("fixtures")));
    server.addService(pages);
    auto lookups = std::make_shared<LookupStandIn>();
    lookups->setFixtureFolder(parser.value(QStringLiteral("fixtures")));
    server.addService(lookups);
    if (!server.start(static_cast<quint16>(port))) {
        QTextStream(stderr) << "zelto_services_standin: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGTERM, quitOnSignal);
    // Printed only once the server listens, and flushed so that a reader on a pipe sees it before
    // the event loop starts.
    QTextStream(stdout) << "Stand-in services listening on " << server.hostAndPort() << "\n" << Qt::flush;
    const int code = app.exec();
    server.stop();
    return code;
}

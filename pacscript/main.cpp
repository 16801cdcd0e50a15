// The PAC program: runs one PAC script out of the application's process.
// It reads a PacRequest from its standard input, writes the line "ready"
// when the script is about to run and then the PacReply, and ends.
//
//   zelto_pac <memory limit in bytes, 0: none> <time limit in ms>
//
// The memory limit is what the script may add to the program's address
// space: an allocation beyond it fails, and the program ends. The
// application ends the program past its time limit and reads at most a
// reply's worth of output; the time limit here only ends a program whose
// application is gone.

#include "Confinement.h"
#include "PacReply.h"
#include "PacRequest.h"
#include "PacScriptEngine.h"
#include "FdIo.h"
#include "Pipes.h"
#include "Sanitizers.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>

#include <limits>
#include <string>

#include <unistd.h>

#ifdef ZELTO_ADDRESS_SANITIZER
// A script may crash the script engine, and this program is there so that
// it can: the crash ends it as it would without the sanitizer, unreported.
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0";
}
#endif

namespace {

bool writeAll(const QByteArray& bytes)
{
    return FdIo::sendAll(STDOUT_FILENO, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QList<QHostAddress> addresses(const QStringList& texts)
{
    QList<QHostAddress> list;
    for (const QString& text : texts)
        list << QHostAddress(text);
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned long long memoryLimit = 0;
    unsigned long long timeLimitMs = 0;
    if (argc != 3 || !Confinement::parseCount(argv[1], memoryLimit) || !Confinement::parseCount(argv[2], timeLimitMs))
        return 2;
    // Nothing of the script outlives the application, and a crash leaves no
    // core file the size of what the script grew.
    Confinement::tieToCaller(timeLimitMs);

    QCoreApplication app(argc, argv);
    // A request is at most what a QByteArray holds.
    std::string input;
    PacRequest request;
    if (!Pipes::readAll(STDIN_FILENO, input, static_cast<size_t>(std::numeric_limits<int>::max()))
        || !request.fromBytes(QByteArray::fromRawData(input.data(), static_cast<int>(input.size()))))
        return 2;

    PacScriptEngine engine;
    if (request.hasInterfaceAddresses) {
        const QList<QHostAddress> interfaces = addresses(request.interfaceAddresses);
        engine.setInterfaceAddresses([interfaces] { return interfaces; });
    }
    if (request.hasNameTable) {
        const QHash<QString, QStringList> table = request.nameTable;
        engine.setNameLookup([table](const QString& name) { return addresses(table.value(name)); });
    }
    Confinement::limitAddressSpace(memoryLimit);
    if (!writeAll(PacReply::ReadyLine))
        return 2;
    engine.evaluate(request.script);
    const PacReply reply = engine.findProxyForUrl(request.url, request.host);
    // Whatever the script left behind is not worth tidying up.
    _exit(writeAll(reply.toBytes()) ? 0 : 2);
}

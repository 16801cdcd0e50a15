#include "platform/DataFolder.h"
#include "Orvantis.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <exception>

// The process entry of the application library; the launcher looks it up by
// name. Until the windows arrive it opens the engine on the dictionary folder
// named by ZELTO_DICTIONARY_FOLDER and reports what it found.
extern "C" __attribute__((visibility("default"))) int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "Zelto " << ZELTO_VERSION << ", dictionary engine "
        << QString::fromStdString(Orvantis::getVersion()) << "\n";

    const QString folder = qEnvironmentVariable("ZELTO_DICTIONARY_FOLDER");
    if (folder.isEmpty())
        return 0;
    const QString logFolder = DataFolder::defaultPath();
    if (!DataFolder::create(logFolder)) {
        QTextStream(stderr) << "Unable to create the data folder " << logFolder << "\n";
        return 1;
    }
    try {
        Orvantis::initialize(logFolder.toStdString(), QDir(folder).absolutePath().toStdString());
        const QString working = QString::fromStdString(Orvantis::getWorkingDictionaries());
        Orvantis::finalize();
        if (working.isEmpty()) {
            QTextStream(stderr) << "No dictionary found in " << folder << "\n";
            return 1;
        }
        out << "Dictionaries in " << folder << ": " << working << "\n";
    } catch (const std::exception& e) {
        QTextStream(stderr) << "Unable to open the dictionaries in " << folder << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

#include <QCoreApplication>
#include <QTextStream>

// The process entry of the application library; the launcher looks it up by name.
extern "C" __attribute__((visibility("default"))) int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "Zelto " << ZELTO_VERSION << "\n";
    return 0;
}

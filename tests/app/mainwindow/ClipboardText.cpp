// Prints the text on the X clipboard: clipboard_text. Run with DISPLAY set;
// the end-to-end tests read what a field of the program holds by copying it.
#include <QClipboard>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QTextStream(stdout) << QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    return 0;
}

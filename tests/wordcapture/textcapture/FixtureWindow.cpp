// A window with one sentence in each kind of text widget, and a text edit
// that is a window of its own, for the capture tests under Xvfb. It prints, per widget, the screen point of the word
// "gato" and a point in blank space right of the text, then "ready".
// A line "select <text>" on its input makes <text> the PRIMARY selection;
// "quit" ends it.

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

const QString kSentence = QStringLiteral("el gato negro come pescado");

void print(const char* kind, const char* what, QPoint p)
{
    std::printf("%s %s %d %d\n", what, kind, p.x(), p.y());
}

// The word "gato" starts after "el ".
int wordX(const QFontMetrics& fm)
{
    return fm.horizontalAdvance(QStringLiteral("el ")) + fm.horizontalAdvance(QStringLiteral("gato")) / 2;
}

QPoint inTextEdit(QTextEdit* edit)
{
    QTextCursor cursor(edit->document());
    cursor.setPosition(3);
    const QRect r = edit->cursorRect(cursor);
    const int x = r.left() + edit->fontMetrics().horizontalAdvance(QStringLiteral("gato")) / 2;
    return edit->viewport()->mapToGlobal(QPoint(x, r.center().y()));
}

QPoint inPlainText(QPlainTextEdit* edit)
{
    QTextCursor cursor(edit->document());
    cursor.setPosition(3);
    const QRect r = edit->cursorRect(cursor);
    const int x = r.left() + edit->fontMetrics().horizontalAdvance(QStringLiteral("gato")) / 2;
    return edit->viewport()->mapToGlobal(QPoint(x, r.center().y()));
}

QPoint inLineEdit(QLineEdit* edit)
{
    const QRect contents = edit->contentsRect();
    const QMargins margins = edit->textMargins();
    // QLineEdit draws its text 2 pixels inside its contents (its
    // horizontal margin) plus the text margins.
    const int x = contents.left() + margins.left() + 2 + wordX(edit->fontMetrics());
    return edit->mapToGlobal(QPoint(x, edit->height() / 2));
}

QPoint inLabel(QLabel* label)
{
    return label->mapToGlobal(QPoint(label->contentsRect().left() + wordX(label->fontMetrics()), label->height() / 2));
}

QPoint blankRightOf(QWidget* widget)
{
    return widget->mapToGlobal(QPoint(widget->width() - 20, widget->height() / 2));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("capture fixture"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    window.setFont(font);
    auto* layout = new QVBoxLayout(&window);
    auto* textEdit = new QTextEdit;
    textEdit->setPlainText(kSentence);
    textEdit->setReadOnly(true);
    auto* lineEdit = new QLineEdit(kSentence);
    lineEdit->setReadOnly(true);
    lineEdit->setMinimumHeight(60);
    auto* plain = new QPlainTextEdit(kSentence);
    plain->setReadOnly(true);
    auto* label = new QLabel(kSentence);
    for (QWidget* w : {static_cast<QWidget*>(textEdit), static_cast<QWidget*>(lineEdit),
                       static_cast<QWidget*>(plain), static_cast<QWidget*>(label)})
        layout->addWidget(w);
    window.move(40, 40);
    window.resize(700, 560);
    window.show();
    // A top-level window that is itself the text.
    QTextEdit bare;
    bare.setWindowTitle(QStringLiteral("capture fixture text"));
    bare.setFont(font);
    bare.setPlainText(kSentence);
    bare.setReadOnly(true);
    bare.move(780, 40);
    bare.resize(440, 200);
    bare.show();

    QTimer::singleShot(300, [&]() {
        print("textedit", "word", inTextEdit(textEdit));
        print("textedit", "blank", textEdit->viewport()->mapToGlobal(QPoint(textEdit->viewport()->width() - 20,
                                                                            textEdit->viewport()->height() - 20)));
        print("lineedit", "word", inLineEdit(lineEdit));
        print("lineedit", "blank", blankRightOf(lineEdit));
        print("plaintext", "word", inPlainText(plain));
        print("label", "word", inLabel(label));
        print("toplevel", "word", inTextEdit(&bare));
        std::printf("pid %d\nready\n", static_cast<int>(getpid()));
        std::fflush(stdout);
    });

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&]() {
        char line[512];
        const ssize_t n = ::read(0, line, sizeof line - 1);
        if (n <= 0) {   // no more commands; the test ends the window
            input.setEnabled(false);
            return;
        }
        line[n] = 0;
        QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(QLatin1String("select "))) {
            QApplication::clipboard()->setText(text.mid(7), QClipboard::Selection);
            std::printf("selected\n");
            std::fflush(stdout);
        } else if (text == QLatin1String("quit")) {
            app.quit();
        }
    });
    return app.exec();
}

// Time from Return in the search box to the loaded result page, over sample
// words, and the resident memory of the process along the way. Not a test:
// it prints its figures.
//
//   build/bin/mainwindow_search_benchmark [searches]
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QEventLoop>
#include <QWebView>

#include <algorithm>
#include <unistd.h>

#include "core/Settings.h"
#include "mainwindow/MainWindow.h"

namespace {

// Drives a real main window through its search box and times every search in turn. main first
// points the home, data and configuration paths at a temporary folder, then builds the application
// and window, since the environment has to be in place before they read it. For each word, a
// handler on the view's load signal records the elapsed time and ends a local event loop. The
// collected times go through percentile at the end, while memory is sampled from the second field
// of statm, in pages, giving 0 if it cannot be read.
long residentKiB()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Single headwords of the sample's Spanish-English dictionary, spread over
// the alphabet.
QStringList sampleWords(int count)
{
    // Falls back to eight fixed words when the index gives none, so the list is never empty when
    // indexed below.
    QStringList all;
    QFile index("/usr/share/dictd/freedict-spa-eng.index");
    if (index.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!index.atEnd()) {
            const QString word = QString::fromUtf8(index.readLine()).section('\t', 0, 0);
            if (!word.startsWith("00") && !word.contains(' ') && word.size() > 2)
                all << word;
        }
    }
    if (all.isEmpty())
        all = QStringList { "casa", "perro", "gato", "libro", "agua", "mesa", "ciudad", "tiempo" };
    QStringList words;
    // Picks evenly spaced entries; the 64-bit product cannot overflow. With more searches than
    // words, neighbours repeat: 200 searches over 8 words give each word 25 times running.
    for (int i = 0; i < count; ++i)
        words << all.at(static_cast<int>((static_cast<qint64>(i) * all.size()) / count));
    return words;
}

double percentile(QVector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // The clamp serves p = 1.0: with 200 values, 0.5 picks index 100, 0.99 picks 198, and 1.0
    // would give 200 but is held to 199.
    const int index = std::min(values.size() - 1, static_cast<int>(p * values.size()));
    return values.at(index);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application and window, so it is destroyed, and its folder removed,
    // after them.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("ZELTO_REGISTRY_DIR", (home.path() + "/registry").toUtf8());
    qputenv("ZELTO_FORCE_ONLINE", "0");
    if (qEnvironmentVariableIsEmpty("ZELTO_DICTIONARY_FOLDER"))
        qputenv("ZELTO_DICTIONARY_FOLDER", ZELTO_SAMPLE_FOLDER);
    QDir().mkpath(home.path() + "/data");
    QApplication app(argc, argv);
    Settings::instance()->setDataDir(home.path() + "/data");
    const int count = argc > 1 ? QString(argv[1]).toInt() : 200;

    MainWindow window(nullptr);
    window.show();
    window.showLoggedInUi();
    window.findChild<QPushButton*>("pushButtonTranslateTab")->click();
    auto* term = window.findChild<QComboBox*>("lineEditTerm");
    auto* view = window.findChild<QWebView*>("webView");

    QTextStream out(stdout);
    QVector<double> times;
    QVector<long> memory;
    const long before = residentKiB();
    int failures = 0;
    for (const QString& word : sampleWords(count)) {
        term->setEditText(word);
        QElapsedTimer timer;
        double shownMs = -1;
        QEventLoop loop;
        // The page counts as shown at the first load of a result page.
        const auto connection = QObject::connect(view, &QWebView::loadFinished, [&] {
            if (shownMs < 0 && window.isSearchState(MainWindow::Results)) {
                shownMs = timer.nsecsElapsed() / 1e6;
                loop.quit();
            }
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        timer.start();
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
        // If the page loaded during the key press, quit() came before the loop ran and would be
        // lost, leaving exec() to wait out the ten seconds.
        if (shownMs < 0)
            loop.exec();
        // The handler holds references to this round's locals, so it must not outlive them.
        QObject::disconnect(connection);
        const bool ok = shownMs >= 0;
        // A timed-out search counts with its full wait, about 10000 ms, and so raises the upper
        // figures.
        times << (ok ? shownMs : timer.nsecsElapsed() / 1e6);
        if (!ok)
            ++failures;
        if (times.size() % 50 == 0)
            memory << residentKiB();
    }
    out << "searches: " << times.size() << " (timed out: " << failures << ")\n";
    out << QString("Return to page loaded: median %1 ms, p99 %2 ms, max %3 ms\n")
               .arg(percentile(times, 0.5), 0, 'f', 1)
               .arg(percentile(times, 0.99), 0, 'f', 1)
               .arg(percentile(times, 1.0), 0, 'f', 1);
    out << "resident memory (KiB): before " << before;
    for (int i = 0; i < memory.size(); ++i)
        out << ", after " << (i + 1) * 50 << ": " << memory[i];
    out << "\n";
    return failures == 0 ? 0 : 1;
}

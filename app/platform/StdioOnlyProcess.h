#pragma once

#include <QProcess>

class QString;
class QStringList;

// A QProcess whose program gets its standard channels and nothing else of
// this process: descriptors a library opened without close-on-exec close
// at the exec.
class StdioOnlyProcess : public QProcess
{
public:
    explicit StdioOnlyProcess(QObject* parent = nullptr) : QProcess(parent) {}

    // Starts `program` in a session of its own, as QProcess::startDetached
    // does, with the same descriptors only. False when it did not start.
    static bool startDetached(const QString& program, const QStringList& arguments);

protected:
    void setupChildProcess() override;
};

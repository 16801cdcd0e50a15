/*
 * Finds a fixture by name, first in the caller's folder and then among the compiled-in resources,
 * and reads it whole. Both public functions share one look-up, in which an empty path means not
 * found.
 */
#include "FixtureStore.h"

#include <QDir>
#include <QFile>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this helper has to stay at global scope.
static void initFixtureResources()
{
    Q_INIT_RESOURCE(standin_fixtures);
}

namespace FixtureStore {

namespace {

QString locate(const QString& name, const QString& folder)
{
    // Names come from requests: keep them inside the fixture folder.
    if (name.isEmpty() || name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('/')))
        return QString();
    if (!folder.isEmpty()) {
        const QString path = QDir(folder).filePath(name);
        if (QFile::exists(path))
            return path;
    }
    static const bool initialised = (initFixtureResources(), true);
    Q_UNUSED(initialised);
    const QString resource = QStringLiteral(":/standin-fixtures/") + name;
    return QFile::exists(resource) ? resource : QString();
}

}  // namespace

QByteArray read(const QString& name, const QString& folder)
{
    const QString path = locate(name, folder);
    if (path.isEmpty())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray data = file.readAll();
    // Null means no such fixture to callers, so an empty file must come back empty but not null.
    if (data.isNull())
        data = QByteArray("");
    return data;
}

bool exists(const QString& name, const QString& folder)
{
    return !locate(name, folder).isEmpty();
}

}  // namespace FixtureStore

#pragma once

#include <QByteArray>
#include <QString>

// The literal answer texts of the stand-ins: built into the library from
// teststandins/services/fixtures/ (resource prefix ":/standin-fixtures/"), or
// read from a folder given at run time, which wins when it holds the file.
namespace FixtureStore {

// Null when there is no such fixture.
QByteArray read(const QString& name, const QString& folder = QString());
bool exists(const QString& name, const QString& folder = QString());

}  // namespace FixtureStore

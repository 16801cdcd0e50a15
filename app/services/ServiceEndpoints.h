#pragma once

#include <QPair>
#include <QString>

// The service path and SOAP method of every web-service operation, indexed
// by operation code; rows can be replaced by the developer overrides.
// Process-wide, GUI thread only.
class ServiceEndpoints
{
public:
    static constexpr int Size = 27;  // codes 0 to 26

    // Empty texts for codes without a row.
    static QString path(int opCode);
    static QString method(int opCode);
    static void setRow(int opCode, const QString& path, const QString& method);
    // Back to the built-in rows.
    static void reset();
    // Replaces each row for which the developer overrides name both a path
    // and a method; nothing changes when they have no ServerRequests.
    static void applyOverrides();

private:
    static QPair<QString, QString>* table();
};

#pragma once

class QString;
class QStringList;

// The versions of the program that the updater must not fetch again, kept in
// the installation folder: versions whose program folder never came up (the
// launcher passed over it) or whose files did not carry the version they
// were announced as. The update server may offer bad versions in turn, as
// many as it likes: each is kept, one a line, up to kMaxKept (far more than
// a server rotates; about 64 KB); the oldest drops out first.
// A file of one line is the single version older programs kept.
//
// Beside it, the notice of a version that could not start, which the
// program shows once.
class RefusedVersion
{
public:
    // The versions refused, oldest first; empty when there is none.
    static QStringList read(const QString& installFolder);
    static bool isRefused(const QString& installFolder, const QString& version);
    // Keeps `version` as the newest refused; false when it cannot be written
    // (`why` says why), and the versions kept before stay.
    static bool remember(const QString& installFolder, const QString& version, QString* why = nullptr);

    // The launcher leaves the notice; the program takes it (reads and
    // removes it) to tell the user. "" when there is none.
    static bool leaveStartNotice(const QString& installFolder, const QString& version, QString* why = nullptr);
    static QString takeStartNotice(const QString& installFolder);

    // The longest version text kept; a longer one is not a version.
    static const int kMaxLength = 64;
    // The most versions kept.
    static const int kMaxKept = 1000;
};

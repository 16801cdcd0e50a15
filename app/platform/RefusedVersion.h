#pragma once

class QString;

// The version of the program that the updater must not fetch again, kept in
// the installation folder: a version whose program folder never came up
// (the launcher passed over it) or whose files did not carry the version
// they were announced as. One version is kept, the last one refused; the
// update server offers one version at a time.
//
// Beside it, the notice of a version that could not start, which the
// program shows once.
class RefusedVersion
{
public:
    // The version refused last, or "" when there is none.
    static QString read(const QString& installFolder);
    // Keeps `version`; false when it cannot be written (`why` says why).
    static bool remember(const QString& installFolder, const QString& version, QString* why = nullptr);

    // The launcher leaves the notice; the program takes it (reads and
    // removes it) to tell the user. "" when there is none.
    static bool leaveStartNotice(const QString& installFolder, const QString& version, QString* why = nullptr);
    static QString takeStartNotice(const QString& installFolder);

    // The longest version text kept; a longer one is not a version.
    static const int kMaxLength = 64;
};

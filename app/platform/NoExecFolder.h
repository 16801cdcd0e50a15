#pragma once

class QString;

// A folder whose files cannot run as programs: a file system mounted without
// execution (noexec), or a policy that keeps code from being mapped from
// there. A program folder copied or updated into such an installation folder
// can never start, so neither the launcher's first copy nor an update is
// made there. The finding is kept in the installation folder
// (`programs_cannot_run`), so that it is told once: the first finding also
// leaves a notice that the program takes and shows. Once programs can run
// there again, the record goes.
class NoExecFolder
{
public:
    // Whether code can be mapped from files in `folder` (a file is made and
    // removed there). True when that cannot be told (the folder cannot be
    // written), since that is not this check's concern.
    static bool canRunPrograms(const QString& folder, QString* why = nullptr);

    // canRunPrograms for the installation folder, kept as above. `firstTime`
    // is set when this call found it first (the caller says so).
    static bool check(const QString& installFolder, bool* firstTime = nullptr, QString* why = nullptr);

    // Whether the first finding left a notice; it is removed as it is taken.
    static bool takeNotice(const QString& installFolder);
};

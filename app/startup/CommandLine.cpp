/*
 * Turns the argument list into flags, crashed process ids and leftovers in one pass from left to
 * right. Order matters in two places: "/quit" stops the pass, and a bare word is an id only once
 * "/recover" has been seen.
 */
#include "startup/CommandLine.h"

const char* const kCrashDialogSwitch = "/crashdialog";

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine line;
    auto is = [](const QString& argument, const char* name) {
        return argument.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    for (const QString& argument : arguments) {
        if (is(argument, "/quit")) {
            line.quit = true;
            // Flags already set stay set: "/hidden /quit /install" gives hidden and quit, but not
            // install.
            break;
        }
        if (is(argument, "/hidden"))
            line.hidden = true;
        else if (is(argument, "/restart"))
            line.restart = true;
        else if (is(argument, "/nocopy"))
            line.nocopy = true;
        else if (is(argument, "/recover"))
            line.recover = true;
        else if (is(argument, "/install"))
            line.install = true;
        else if (is(argument, "/uninstall"))
            line.uninstall = true;
        else if (is(argument, "/uninstall_impersonate"))
            line.uninstallImpersonate = true;
        else if (line.recover && !argument.startsWith(QLatin1Char('/'))) {
            bool ok = false;
            const uint id = argument.toUInt(&ok);
            // A bad id keeps its place as 0 and is also listed as unknown: "/recover 812 12x"
            // gives the ids 812 and 0, with "12x" in unknown.
            line.recoverIds.append(ok ? id : 0);
            if (!ok)
                line.unknown.append(argument);
        } else {
            line.unknown.append(argument);
        }
    }
    return line;
}

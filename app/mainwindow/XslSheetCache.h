#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct XslLimits;
struct _xsltStylesheet;

// Compiled style sheets, shared by the pages of every thread. The
// transformation library only reads a compiled sheet while it makes a page,
// each page with a transformation context of its own, so one compile serves
// them all. A sheet is compiled once at a time: a thread that asks for a
// sheet another thread is compiling waits for that compile instead of
// starting its own. The last few sheets are kept, failures as well.
class XslSheetCache
{
public:
    using Sheet = std::shared_ptr<_xsltStylesheet>;
    // Compiles the sheet: null, with the reason in the string, on failure.
    using Compile = std::function<Sheet(QString&)>;
    // Whether the caller still waits for a compile on another thread.
    using Waiting = std::function<bool()>;

    explicit XslSheetCache(int kept = 4);
    ~XslSheetCache();

    // The one the program's pages share.
    static XslSheetCache& shared();

    // The sheet compiled of `xsl` under the limits for sheets in `limits`:
    // the one kept, the one another thread is compiling once it is done, or
    // else compiled here with `compile`. Null when its compile failed, with
    // the reason in `why`, or when `waiting` answered false (`why` empty).
    Sheet sheet(const QString& xsl, const XslLimits& limits, const Compile& compile, const Waiting& waiting,
                QString& why);

    // Compiles started since this object was made.
    int compiles() const;

private:
    struct Entry;

    std::shared_ptr<Entry> find(const QString& xsl, const XslLimits& limits) const;
    void finish(const std::shared_ptr<Entry>& entry, Sheet sheet, const QString& why);

    const int kept;
    mutable std::mutex mutex;
    std::condition_variable changed;
    // The sheet asked for last first.
    std::vector<std::shared_ptr<Entry>> entries;
    int compileCount = 0;
};

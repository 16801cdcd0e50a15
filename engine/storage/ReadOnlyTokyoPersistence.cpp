#include "ReadOnlyTokyoPersistence.h"

#include "Ciphers.h"
#include "DecimalText.h"
#include "search_tokyo.h"

namespace {

const char kReadOnlyOptions[] = "#mode=rb#lcnum=10";

}  // namespace

double ReadOnlyTokyoPersistence::lookUp(ISearch* table, LookUpMemo& memo, const std::string& key, double missing)
{
    if (!table)
        return missing;
    double known = 0.0;
    if (memo.find(key, known))
        return known;
    const std::string value = table->get(key);
    const double result = value.empty() ? missing : DecimalText::parse(value);
    memo.add(key, result);
    return result;
}

std::string ReadOnlyTokyoPersistence::tablePath(const std::string& folder, const std::string& language,
                                                const std::string& table)
{
    // Callers hand the folder with a trailing '/' or, in Windows form, '\'.
    std::string base = folder;
    while (!base.empty() && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    const std::string name = language + "." + table;
    return base + "/tcb/" + md5Hex(name.data(), name.size()) + ".tcb";
}

void ReadOnlyTokyoPersistence::open(const std::string& folder, const std::string& language)
{
    delete initTable;
    initTable = nullptr;
    delete transitionTable;
    transitionTable = nullptr;
    initTable = new search_tokyo(tablePath(folder, language, "init") + kReadOnlyOptions);
    transitionTable = new search_tokyo(tablePath(folder, language, "transition") + kReadOnlyOptions);
    initMemo.clear();
    transitionMemo.clear();
}

double ReadOnlyTokyoPersistence::transition(const std::string& trigram, const std::string& next)
{
    return lookUp(transitionTable, transitionMemo, trigram + next, kMissingTransition);
}

double ReadOnlyTokyoPersistence::init(const std::string& trigram)
{
    const bool lineStart = trigram.compare(0, 2, "\n\n") == 0;
    return lookUp(initTable, initMemo, trigram, lineStart ? kMissingLineStart : kMissingInit);
}

#pragma once

#include "IReadOnlyLDPersistence.h"
#include "LookUpMemo.h"
#include "TokyoPersistence.h"

#include <string>

// The two tables of one language opened read-only from the models folder.
// A table that is missing reads as empty: every look-up takes its default.
// The values last looked up are kept (LookUpMemo): a text's trigrams recur.
class ReadOnlyTokyoPersistence : public TokyoPersistence, public IReadOnlyLDPersistence
{
public:
    // Look-up defaults for keys a table does not hold.
    static constexpr double kMissingTransition = -8.0;
    static constexpr double kMissingLineStart = -10.0;
    static constexpr double kMissingInit = -1e20;

    void open(const std::string& folder, const std::string& language) override;
    double transition(const std::string& trigram, const std::string& next) override;
    double init(const std::string& trigram) override;

    // The table's file: the folder, "/tcb/", md5Hex of "<language>.<table>",
    // ".tcb". The folder may end in either separator.
    static std::string tablePath(const std::string& folder, const std::string& language,
                                 const std::string& table);

private:
    double lookUp(ISearch* table, LookUpMemo& memo, const std::string& key, double missing);

    LookUpMemo initMemo{1 << 12};
    LookUpMemo transitionMemo{1 << 15};
};

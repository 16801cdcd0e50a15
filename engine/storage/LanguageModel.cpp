/*
 * Opens one language's tables on construction and deletes them on destruction.
 */
#include "LanguageModel.h"

#include "ReadOnlyTokyoPersistence.h"

#include <memory>

LanguageModel::LanguageModel(const std::string& language_, const std::string& folder)
    : language(language_)
    , persistence(nullptr)
{
    // Held here until open() returns: were it to throw, ~LanguageModel() would not run.
    std::unique_ptr<ReadOnlyTokyoPersistence> tables(new ReadOnlyTokyoPersistence());
    tables->open(folder, language);
    persistence = tables.release();
}

LanguageModel::~LanguageModel()
{
    delete persistence;
}

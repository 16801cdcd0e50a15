#include "LanguageModel.h"

#include "ReadOnlyTokyoPersistence.h"

LanguageModel::LanguageModel(const std::string& language_, const std::string& folder)
    : language(language_)
    , persistence(nullptr)
{
    ReadOnlyTokyoPersistence* tables = new ReadOnlyTokyoPersistence();
    persistence = tables;
    tables->open(folder, language);
}

LanguageModel::~LanguageModel()
{
    delete persistence;
}

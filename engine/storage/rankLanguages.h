#pragma once

#include <string>
#include <vector>

class IReadOnlyLDPersistence;
class JointTransitions;
class LanguageModel;

// How well a model explains a text's trigrams (lower-cased): from the
// average natural-log probability per trigram, between 0 and 1.
double scoreTrigrams(const std::vector<std::string>& trigrams, IReadOnlyLDPersistence& model);

// One line per model whose code is among the blank-separated `languages`
// (every model when that list is empty): the code, a blank, the score and a
// line feed; best first, equal scores by descending code. `joint`, when
// given, holds the models' compact transition tables joined in the models'
// order (see SharedLanguageModels::joint) and answers their transitions.
std::string rankLanguages(const std::vector<LanguageModel*>* models, const std::string& text,
                          const std::string& languages, const JointTransitions* joint = nullptr);

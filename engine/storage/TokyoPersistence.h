#pragma once

#include "LDPersistence.h"

class ISearch;

// A language model kept in two key-value tables: "init" and "transition".
class TokyoPersistence : public LDPersistence
{
public:
    TokyoPersistence() = default;
    // Deletes both tables.
    ~TokyoPersistence() override;

    TokyoPersistence(const TokyoPersistence&) = delete;
    TokyoPersistence& operator=(const TokyoPersistence&) = delete;

protected:
    // Both owned; null until opened.
    ISearch* initTable = nullptr;
    ISearch* transitionTable = nullptr;
};

#pragma once

#include "ISearchResponse.h"

#include <memory>

// Releases and deletes the outermost response of a chain, so that a chain
// is freed on every way out of its owner's scope, exceptions included.
struct SearchResponseDeleter
{
    void operator()(ISearchResponse* response) const noexcept
    {
        if (!response)
            return;
        response->release();
        delete response;
    }
};

using SearchResponsePtr = std::unique_ptr<ISearchResponse, SearchResponseDeleter>;

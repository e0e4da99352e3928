#pragma once

// A plain singly linked list of elements in the order they were added. It does
// not own its elements: whoever walks the list releases them.

#include "elements/UElem.h"

class TaList {
public:
    TaList() = default;
    TaList(const TaList&) = delete;
    TaList& operator=(const TaList&) = delete;

    TElem* First() const { return Head; }

    // Expects a fresh element (no following element), which becomes the last one.
    void Add(TElem* elem);

private:
    TElem* Head = nullptr;
};

#pragma once

// Base of the typed elements: one word of the line, able to render its display
// line, and carrying the link that chains it into a list.

#include <string>

class TElem {
public:
    TElem() = default;
    TElem(const TElem&) = delete;
    TElem& operator=(const TElem&) = delete;
    virtual ~TElem() = default;

    TElem* GetNext() const { return Next; }
    void SetNext(TElem* elem) { Next = elem; }

    virtual std::string ToStr() const = 0;

private:
    TElem* Next = nullptr;
};

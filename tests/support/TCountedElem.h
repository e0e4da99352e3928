#pragma once

// A test element that counts its releases, to show who releases what.

#include "elements/UElem.h"

class TCountedElem : public TElem {
public:
    TCountedElem(std::string line, int& releaseCount)
        : displayLine(std::move(line)), releases(releaseCount) {}
    ~TCountedElem() override { ++releases; }

    std::string ToStr() const override { return displayLine; }

private:
    std::string displayLine;
    int& releases;
};

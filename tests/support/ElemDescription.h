#pragma once

// Describes an element as "kind:display line", so a test can check both the
// class that a word became and what it shows.

#include "elements/UBoolElem.h"
#include "elements/UIntElem.h"
#include "elements/UStrElem.h"
#include "list/UList.h"

#include <QByteArray>
#include <QByteArrayList>

inline QByteArray describe(const TElem& elem) {
    QByteArray kind = "?";
    if (dynamic_cast<const TIntElem*>(&elem))
        kind = "int";
    else if (dynamic_cast<const TBoolElem*>(&elem))
        kind = "bool";
    else if (dynamic_cast<const TStrElem*>(&elem))
        kind = "str";
    const std::string line = elem.ToStr();
    return kind + ':' + QByteArray(line.data(), static_cast<qsizetype>(line.size()));
}

// Walks the list from its first element, describing and releasing each one as
// its owner must.
inline QByteArrayList drainDescribed(const TaList& list) {
    QByteArrayList described;
    for (TElem* elem = list.First(); elem != nullptr;) {
        described << describe(*elem);
        TElem* next = elem->GetNext();
        delete elem;
        elem = next;
    }
    return described;
}

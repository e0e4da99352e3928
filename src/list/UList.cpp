#include "list/UList.h"

void TaList::Add(TElem* elem) {
    if (Head == nullptr) {
        Head = elem;
        return;
    }
    // No tail pointer is kept, so every append walks the whole chain.
    TElem* last = Head;
    while (last->GetNext() != nullptr)
        last = last->GetNext();
    last->SetNext(elem);
}

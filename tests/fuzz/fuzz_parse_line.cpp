// Any bytes as a typed line: interpreted, then drained as the window drains it.

#include "interpret/UInterpret.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ParseLine(std::string(reinterpret_cast<const char*>(data), size));
    for (TElem* elem = ElemList->First(); elem != nullptr;) {
        // A display line is never empty and never holds the separator.
        const std::string line = elem->ToStr();
        if (line.empty() || line.find(' ') != std::string::npos)
            std::abort();
        TElem* next = elem->GetNext();
        delete elem;
        elem = next;
    }
    return 0;
}

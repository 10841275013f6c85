#include "io/Output.h"

void Output::flush()
{
    if (pending.empty()) {
        return;
    }
    if (file != nullptr) {
        std::fwrite(pending.data(), 1, pending.size(), file);
        std::fflush(file);
    } else {
        pieces->push_back(pending);
    }
    pending.clear();
}

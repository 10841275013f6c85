#include "io/Output.h"

void Output::flush()
{
    if (pending.empty()) {
        return;
    }
    if (file != nullptr) {
        // Errors are ignored on purpose; see the constructor.
        static_cast<void>(std::fwrite(pending.data(), 1, pending.size(), file));
        static_cast<void>(std::fflush(file));
    } else {
        pieces->push_back(pending);
    }
    pending.clear();
}

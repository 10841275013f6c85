// SPDX-License-Identifier: MIT
// A whole round of the shared history: two counters, each its own undoer.

#include <iostream>

#include <undo/UndoFrontEnd.h>

#include "Counter.h"

int main()
{
    Counter apples;
    Counter pears;
    apples.add(3); // each change is one new action of the one history
    pears.add(10);
    undoFrontEnd.undo(); // takes back the latest action, whichever counter did it
    std::cout << "after undo: apples " << apples.total() << ", pears " << pears.total() << '\n';
    undoFrontEnd.redo(); // performs it again
    std::cout << "after redo: apples " << apples.total() << ", pears " << pears.total() << '\n';
    apples.add(4); // a new action: nothing is left to redo
    undoFrontEnd.undo();
    undoFrontEnd.undo();
    std::cout << "after two more undos: apples " << apples.total() << ", pears " << pears.total() << '\n';
    return 0;
}

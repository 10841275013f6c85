// SPDX-License-Identifier: MIT
// The parent's own use of the vendored framework: one action, undone.

#include <undo/UndoFrontEnd.h>

namespace {

class Flag final : public Undo {
public:
    void set()
    {
        on = true;
        undoFrontEnd.addUndo(this);
    }
    void undo() override { on = false; }
    void redo() override { on = true; }
    void clearRedo() override {}

    bool on = false;
};

} // namespace

int main()
{
    Flag flag;
    flag.set();
    undoFrontEnd.undo();
    return flag.on ? 1 : 0;
}

// SPDX-License-Identifier: MIT
// A scripted session of a small editor: each command as a user would give
// it, and after every change of the history the status line that the
// listener refreshes.

#include <iostream>
#include <string>

#include "Document.h"

namespace {

void command(const char* what)
{
    std::cout << "> " << what << '\n';
}

} // namespace

int main()
{
    Document document("notes.txt");
    UndoFrontEnd& history = document.history();
    history.setUndoLimit(4); // the oldest steps go first
    history.setListener([&document](const UndoFrontEnd&) {
        std::cout << "  [" << document.title() << "] " << document.undoMenuEntry() << " | " << document.redoMenuEntry()
                  << " | \"" << document.text().text() << "\"\n";
    });

    command("type Hi");
    document.text().type(0, 'H');
    document.text().type(1, 'i'); // joins the typing: still one step
    command("bookmark the greeting");
    document.bookmarks().add("greeting", 0);
    command("save");
    document.save();
    command("insert a heading");
    document.insertHeading("Notes: ");
    command("undo");
    history.undo();
    command("redo");
    history.redo();
    const Bookmark& greeting = document.bookmarks().list().front();
    std::cout << "bookmark " << greeting.name << " at " << greeting.position << '\n';
    command("type !");
    document.text().type(document.text().text().size(), '!');
    command("erase the heading");
    document.text().erase(0, 7); // a fifth step: the typing of Hi is forgotten
    for (int i = 0; i < 5; ++i) {
        command("undo");
        history.undo();
    }
    std::cout << "bookmarks: " << document.bookmarks().list().size() << '\n';
    command("new document");
    document.startOver("untitled");
    return 0;
}

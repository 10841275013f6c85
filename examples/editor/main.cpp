// SPDX-License-Identifier: MIT
// A scripted session of a small editor: each command as a user would give
// it, after every change of the history the status line that the listener
// refreshes, and now and then the history panel.

#include <iostream>
#include <string>

#include "Document.h"

namespace {

void command(const char* what)
{
    std::cout << "> " << what << '\n';
}

// What the listener was told, as a status bar might show it.
std::string described(UndoFrontEnd::Changes changes)
{
    using Change = UndoFrontEnd::Change;
    std::string text;
    for (const auto& [change, name] : {std::pair{Change::added, "added"},
             {Change::amended, "amended"},
             {Change::undone, "undone"},
             {Change::redone, "redone"},
             {Change::forgotten, "forgotten"},
             {Change::cancelled, "cancelled"},
             {Change::cleanChanged, "clean changed"},
             {Change::cleared, "cleared"},
             {Change::removed, "removed"},
             {Change::inGroup, "in group"}}) {
        if (changes.contains(change)) {
            text += (text.empty() ? "" : ", ") + std::string(name);
        }
    }
    return text;
}

} // namespace

int main()
{
    Document document("notes.txt");
    UndoFrontEnd& history = document.history();
    history.setUndoLimit(4); // the oldest steps go first, and their records with them
    history.setListener([&document](const UndoFrontEnd&, UndoFrontEnd::Changes changes) {
        std::cout << "  [" << document.title() << "] " << document.undoMenuEntry() << " | " << document.redoMenuEntry()
                  << " | \"" << document.text().text() << "\" (" << described(changes) << ")\n";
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
    command("drag the bookmark to 3, 5 and 8");
    const std::size_t dragged[] = {3, 5, 8};
    document.dragBookmark(0, dragged, false); // the listener shows the drag as it happens
    std::cout << "bookmark " << greeting.name << " at " << document.bookmarks().list().front().position << '\n';
    command("drag the bookmark to 1 and 2, then press Escape");
    const std::size_t abandoned[] = {1, 2};
    document.dragBookmark(0, abandoned, true);
    std::cout << "bookmark " << greeting.name << " at " << document.bookmarks().list().front().position << '\n';
    command("drag the text, then press Escape");
    document.dragText(3, true);
    command("type !");
    document.text().type(document.text().text().size(), '!');
    std::cout << "history, " << document.text().keptRecords() << " text records kept:\n" << document.historyPanel();
    command("go to step 3");
    history.goTo(3);
    std::cout << document.historyPanel();
    command("revert to saved");
    document.revert();
    std::cout << document.historyPanel();
    command("close the bookmark layer");
    document.closeBookmarks();
    std::cout << document.historyPanel();
    command("the saved file changes on disk, then revert to saved");
    document.savedFileChanged();
    std::cout << (document.revert() ? "reverted" : "nothing saved to revert to") << '\n';
    command("new document");
    document.startOver("untitled");
    command("type a");
    document.text().type(0, 'a');
    command("bookmark it, remove the bookmarks, then undo");
    document.bookmarks().add("start", 0);
    document.removeBookmarks();
    history.undo();
    std::cout << document.bookmarks().list().size() << " bookmark\n" << document.historyPanel();
    return 0;
}

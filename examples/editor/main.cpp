// SPDX-License-Identifier: MIT
// A scripted session of a small editor: each command as a user would give
// it, after every change of the history the status line that the listener
// refreshes, and now and then the history panel.
//   editor-demo FILE           the session, saved to FILE at its end
//   editor-demo --reopen FILE  FILE opened again, in a new process, and
//                              undone across the restart

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "Document.h"

namespace {

// Plays one of two fixed scripts against a Document and prints what happens. The arguments choose
// the script: session edits a document through its models and history and writes the saved bytes
// to a file, and reopen reads such bytes back and goes on undoing. In both, a listener on the
// history prints a status line between the command lines, with the reported changes put into
// words. The commands of a script build on each other: step numbers, text positions and bookmark
// calls hold only for the state that the earlier commands leave.
void command(const char* what)
{
    std::cout << "> " << what << '\n';
}

// What the listener was told, as a status bar might show it.
std::string described(UndoFrontEnd::Changes changes)
{
    using Change = UndoFrontEnd::Change;
    std::string text;
    // Only the first row spells out std::pair: it fixes the element type, and the braced rows
    // convert to it. The names come out in table order, and a change without a row here would be
    // missing from the status line.
    for (const auto& [change, name] : {std::pair{Change::added, "added"},
             {Change::amended, "amended"},
             {Change::undone, "undone"},
             {Change::redone, "redone"},
             {Change::forgotten, "forgotten"},
             {Change::cancelled, "cancelled"},
             {Change::cleanChanged, "clean changed"},
             {Change::cleared, "cleared"},
             {Change::removed, "removed"},
             {Change::inGroup, "in group"},
             {Change::loaded, "loaded"},
             {Change::branched, "branched"}}) {
        if (changes.contains(change)) {
            // The separator goes in only once a name is there: a set with added and forgotten
            // gives "added, forgotten", and an empty set gives an empty string.
            text += (text.empty() ? "" : ", ") + std::string(name);
        }
    }
    return text;
}

// The status line, refreshed by the listener after every change.
void showChanges(Document& document)
{
    // The listener keeps a reference to the document whose history holds it, so each call reads
    // the current title, menu entries and text. The document must stay where it is while the
    // listener can be called.
    document.history().setListener([&document](const UndoFrontEnd&, UndoFrontEnd::Changes changes) {
        std::cout << "  [" << document.title() << "] " << document.undoMenuEntry() << " | " << document.redoMenuEntry()
                  << " | \"" << document.text().text() << "\" (" << described(changes) << ")\n";
    });
}

// Declared ahead so that main can stand before the scripts; the unnamed namespace reopened below
// defines these same functions.
void session(const char* fileName);
void reopen(const char* fileName);

} // namespace

int main(int argc, char** argv)
{
    const std::string_view usage = "usage: editor-demo FILE | editor-demo --reopen FILE\n";
    if (argc == 2) {
        session(argv[1]);
    } else if (argc == 3 && std::string_view(argv[1]) == "--reopen") {
        reopen(argv[2]);
    } else {
        std::cerr << usage;
        return 2;
    }
    return 0;
}

namespace {

void session(const char* fileName)
{
    Document document("notes.txt");
    // The history is a direct member of the document, so this reference stays good when startOver
    // replaces the models.
    UndoFrontEnd& history = document.history();
    history.setUndoLimit(4); // the oldest steps go first, and their records with them
    showChanges(document);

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
    // Refers to what list() hands out, so it is for use only while this bookmark layer is open;
    // the last use comes before closeBookmarks.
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
    // Five steps were made: the typing, the bookmark, the heading, the bookmark drag and the "!";
    // the abandoned drags left none. With a limit of four, the typing of "Hi" is forgotten, though
    // its text stays.
    std::cout << "history, " << document.text().keptRecords() << " text records kept:\n" << document.historyPanel();
    command("go to step 3");
    // The number counts the kept steps that remain done: of four, the bookmark, the heading and
    // the drag stay, and the "!" is undone.
    history.goTo(3);
    std::cout << document.historyPanel();
    command("revert to saved");
    // The save came right after the bookmark was added, so this undoes the drag and the heading.
    document.revert();
    std::cout << document.historyPanel();
    command("close the bookmark layer");
    document.closeBookmarks();
    std::cout << document.historyPanel();
    command("the saved file changes on disk, then revert to saved");
    document.savedFileChanged();
    std::cout << (document.revert() ? "reverted" : "nothing saved to revert to") << '\n';
    command("new document");
    // Also gives the document a bookmark layer again, which the bookmarks() calls below require
    // after closeBookmarks.
    document.startOver("untitled");
    command("type a");
    document.text().type(0, 'a');
    command("bookmark it, remove the bookmarks, then undo");
    document.bookmarks().add("start", 0);
    document.removeBookmarks();
    history.undo();
    std::cout << document.bookmarks().list().size() << " bookmark\n" << document.historyPanel();
    command("keep every branch, undo twice and type c");
    // Must come before the "c" is typed: a new edit would otherwise discard the undone steps, and
    // the removal could not be reached again as step 3.
    history.setBranching(true);
    history.undo();
    history.undo();
    document.text().type(0, 'c');
    std::cout << document.treeDrawing();
    command("go back to the branch that removed the bookmarks");
    history.goToStep(3);
    std::cout << document.bookmarks().list().size() << " bookmarks\n" << document.treeDrawing();
    command("earlier twice, then later");
    history.earlier();
    history.earlier();
    history.later();
    std::cout << document.treeDrawing();
    command("type b, save with the history, and quit");
    document.text().type(1, 'b');
    const std::string file = document.save();
    // Binary mode keeps the saved bytes from newline translation. The temporary stream closes at
    // the end of this statement, so nothing stays buffered for later.
    std::ofstream(fileName, std::ios::binary) << file;
    std::cout << file.size() << " bytes saved\n";
}

void reopen(const char* fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    // Stream buffer iterators take each byte as it is, whitespace included, which formatted
    // reading would skip.
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    command("open the file again");
    std::unique_ptr<Document> document = Document::open("untitled", file);
    showChanges(*document);
    std::cout << "\"" << document->text().text() << "\", " << document->bookmarks().list().size() << " bookmark\n"
              << document->historyPanel();
    std::cout << document->treeDrawing();
    command("undo twice, across the restart");
    document->history().undo();
    document->history().undo();
    command("redo");
    document->history().redo();
    std::cout << document->historyPanel();

    command("another program edits the text, then open the file");
    SavedReader parts(file);
    // Read only to move past the first field, so that left() below gives just the records and the
    // history.
    static_cast<void>(parts.bytes()); // what that program rewrote: the text and the bookmarks
    std::string edited;
    SavedWriter editedOut(edited);
    std::string contents;
    // Both temporary writers append to the same string, in the order the contents are read: the
    // text, then a count of zero bookmarks.
    SavedWriter(contents).bytes("edited elsewhere");
    SavedWriter(contents).number(0);
    editedOut.bytes(contents);
    edited += parts.left(); // the records and the history as they were
    // The new document is opened before the old one is destroyed. It has no listener, so its state
    // is printed directly.
    document = Document::open("untitled", edited);
    std::cout << "\"" << document->text().text() << "\", " << document->undoMenuEntry() << '\n'
              << document->historyPanel();
    command("open a file that is no document");
    // The result is only tested for null and never assigned, so the document opened before is not
    // touched.
    std::cout << (Document::open("notes.txt", "plain text") ? "opened" : "refused: the open document stays") << '\n';
}

} // namespace

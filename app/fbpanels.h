#ifndef FBPANELS_H
#define FBPANELS_H

class FbCodeEdit;
class FbProblemsSession;
class FbTextEdit;
class QObject;

// Gives the text view the side panels and dialogs that live in the libraries built on
// top of it (contents, pictures, footnotes, problems). Safe to call more than once.
void registerTextPanels();

// Gives a document's text and XML views the tools that live in libraries of their own
// (spell checking). Returns the object whose status(QString) and
// warning(int, int, QString) signals speak to the document's window.
QObject *attachDocumentTools(FbTextEdit *text, FbCodeEdit *code);

// Gives a document the book report behind its Problems panel. The session emits
// showMode(int) and xmlPosition(int, int) for the views it goes to and words(QString)
// for the status bar.
FbProblemsSession *attachProblems(FbTextEdit *text, FbCodeEdit *code);

#endif // FBPANELS_H

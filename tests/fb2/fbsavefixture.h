#ifndef FBSAVEFIXTURE_H
#define FBSAVEFIXTURE_H

#include <QByteArray>
#include <QString>

class FbStore;
class FbTextPage;
class QIODevice;
class QWebView;

// A text view stand-in for the writer tests: a web view holding a real text page.
namespace FbSaveFixture {

// A view with a new FbTextPage; the caller owns the view.
QWebView *createView();
FbTextPage *page(QWebView *view);

// Loads editing markup with the given store (null for an empty one) as a finished
// read does, and waits for the load. False when it did not finish.
bool loadMarkup(QWebView *view, const QString &markup, FbStore *store = nullptr);

// Reads FB2 bytes through the reader into the page and waits for the load. False
// (with the reader's message in `error`) when the book could not be read.
bool loadBook(QWebView *view, const QByteArray &fb2, QString *error = nullptr);
// The same with the text of the XML view, as leaving the XML view does.
bool loadXml(QWebView *view, const QString &xml, QString *error = nullptr);

// The writer's output for the view, into a string or into a device.
QString saveToString(QWebView *view, int *anchor = nullptr, int *focus = nullptr);
bool saveToDevice(QWebView *view, QIODevice *device, const QByteArray &codec = QByteArray());

} // namespace FbSaveFixture

#endif // FBSAVEFIXTURE_H

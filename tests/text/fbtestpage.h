#ifndef FBTESTPAGE_H
#define FBTESTPAGE_H

#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QUndoStack>
#include <QWebFrame>

// Helpers shared by the page tests: load editing markup the way a finished read does,
// describe the element structure of a subtree compactly and check undo and redo.
namespace FbTestPage {

// Wraps `body` (the content of the HTML body) in the page skeleton the reader writes.
inline QString markup(const QString &body)
{
    return QStringLiteral("<html><head>"
                          "<script type=\"text/javascript\" src=\"qrc:/js/jquery.js\"></script>"
                          "<script type=\"text/javascript\" src=\"qrc:/js/location.js\"></script>"
                          "</head><body>%1</body></html>")
            .arg(body);
}

// Loads the markup through the page's html slot and waits until the page has finished.
inline bool load(FbTextPage &page, const QString &body)
{
    QSignalSpy spy(&page, &QWebPage::loadFinished);
    page.html(markup(body), nullptr);
    return !spy.isEmpty() || spy.wait(10000);
}

// Reads `fb2` (a whole book) through the page's reader and waits until it is shown.
// The reader indents its markup: white space stands between the blocks.
inline bool readBook(FbTextPage &page, const QString &fb2)
{
    QSignalSpy loaded(&page, &QWebPage::loadFinished);
    page.read(fb2);
    return loaded.wait(10000);
}

// "section#id(title(p),p)": tag names in lower case without the fb: prefix, ids after
// '#', element children in parentheses. Text is left out.
inline QString shape(const QWebElement &element)
{
    if (element.isNull())
        return QStringLiteral("null");
    QString result = element.tagName().toLower();
    result.remove(QLatin1String("fb:"));
    const QString id = element.attribute(QStringLiteral("id"));
    if (!id.isEmpty())
        result += QLatin1Char('#') + id;
    const QString cls = element.attribute(QStringLiteral("class"));
    if (!cls.isEmpty())
        result += QLatin1Char('.') + cls;
    QStringList children;
    for (QWebElement c = element.firstChild(); !c.isNull(); c = c.nextSibling())
        children << shape(c);
    if (!children.isEmpty())
        result += QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
    return result;
}

// The shape of every element child of the HTML body, comma-separated.
inline QString bodyShape(FbTextPage &page)
{
    QStringList children;
    for (QWebElement c = page.body().firstChild(); !c.isNull(); c = c.nextSibling())
        children << shape(c);
    return children.join(QLatin1Char(','));
}

// Puts a collapsed caret at `offset` inside the first child node of the element that
// `selector` finds, or into the element itself when it has no child node.
inline bool placeCaret(FbTextPage &page, const QString &selector, int offset = 0)
{
    QWebElement e = page.doc().findFirst(selector);
    if (e.isNull())
        return false;
    e.evaluateJavaScript(
            QStringLiteral("var node = this.firstChild || this;"
                           "var range = document.createRange();"
                           "range.setStart(node, %1); range.collapse(true);"
                           "var s = window.getSelection(); s.removeAllRanges(); s.addRange(range);")
                    .arg(offset));
    return true;
}

// Selects from the start of the first element's content to the end of the second's.
inline bool selectRange(FbTextPage &page, const QString &from, const QString &to)
{
    QWebElement a = page.doc().findFirst(from);
    QWebElement b = page.doc().findFirst(to);
    if (a.isNull() || b.isNull())
        return false;
    b.setAttribute(QStringLiteral("data-range-end"), QStringLiteral("1"));
    a.evaluateJavaScript(QStringLiteral(
            "var end = document.querySelector('[data-range-end]');"
            "end.removeAttribute('data-range-end');"
            "var range = document.createRange();"
            "range.setStart(this.firstChild || this, 0);"
            "var last = end.lastChild || end;"
            "range.setEnd(last, last.nodeType === 3 ? last.length : last.childNodes.length);"
            "var s = window.getSelection(); s.removeAllRanges(); s.addRange(range);"));
    return true;
}

// Whether the selection is a caret inside the element with no text before it there
// (white space between blocks does not count).
inline bool caretAtStart(const QWebElement &element)
{
    QWebElement e = element;
    return e.evaluateJavaScript(
                    QStringLiteral("(function (e) {"
                                   "  var s = window.getSelection();"
                                   "  if (!s.rangeCount || !s.isCollapsed) return false;"
                                   "  var n = s.anchorNode;"
                                   "  if (n !== e && !e.contains(n)) return false;"
                                   "  var r = document.createRange();"
                                   "  r.setStart(e, 0); r.setEnd(n, s.anchorOffset);"
                                   "  return /^\\s*$/.test(r.toString());"
                                   "})(this)"))
            .toBool();
}

// Takes the last edit through undo, redo, undo and redo: each undo must give back
// exactly `before` (the markup before the edit), each redo the markup there is now.
inline void checkUndoRedo(FbTextPage &page, const QString &before)
{
    QUndoStack *stack = page.undoStack();
    const QString after = page.body().toOuterXml();
    stack->undo();
    QCOMPARE(page.body().toOuterXml(), before);
    stack->redo();
    QCOMPARE(page.body().toOuterXml(), after);
    stack->undo();
    QCOMPARE(page.body().toOuterXml(), before);
    stack->redo();
    QCOMPARE(page.body().toOuterXml(), after);
}

// Runs the page's slot named `operation` (insertSection, createTitle ...).
inline void run(FbTextPage &page, const QString &operation)
{
    QVERIFY2(QMetaObject::invokeMethod(&page, operation.toLatin1().constData()),
             qPrintable(operation));
}

// The columns of a table of insertions for checkInsertion.
inline void addInsertionColumns()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("caret");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("expected"); // body shape afterwards, empty: no change
    QTest::addColumn<QString>("text"); // undo text
    QTest::addColumn<QString>("inserted"); // selector of the new element
}

// Loads `body`, puts the caret into the element `caret` and runs the page's slot
// `operation`. With `expected` empty the markup and the history must be unchanged;
// otherwise the body must have the shape `expected`, the element `inserted` must be new
// and empty with the caret at its start, and the edit one undo step named `text` that
// undoes and redoes exactly.
inline void checkInsertion(const QString &body, const QString &caret, const QString &operation,
                           const QString &expected, const QString &text, const QString &inserted)
{
    FbTextPage page;
    QVERIFY(load(page, body));
    QVERIFY(placeCaret(page, caret, 1));
    const QString before = page.body().toOuterXml();
    QUndoStack *stack = page.undoStack();
    const int count = stack->count();
    run(page, operation);
    if (expected.isEmpty()) {
        QCOMPARE(page.body().toOuterXml(), before);
        QCOMPARE(stack->count(), count);
        return;
    }
    QCOMPARE(bodyShape(page), expected);
    const QWebElement element = page.doc().findFirst(inserted);
    QVERIFY(!element.isNull());
    QCOMPARE(element.toPlainText().trimmed(), QString());
    QVERIFY(caretAtStart(element));
    QCOMPARE(stack->count(), count + 1);
    QCOMPARE(stack->undoText(), text);
    QCOMPARE(stack->command(count)->childCount(), 1);
    checkUndoRedo(page, before);
}

} // namespace FbTestPage

#endif // FBTESTPAGE_H

/*
 * Tests the two halves of turning a page into SAX calls, each alone. events() plays fixed reports
 * into the slots of a real FbHtmlHandler, whose subclass here writes down the SAX calls that come
 * out. walk() and walkInSteps() run export.js in a real QWebPage with a recorder in the handler's
 * place, so they see the script's raw reports. Both sides are compared as lists of short strings,
 * so order counts as much as content. The page must have finished loading before the script is
 * evaluated in it.
 */
#include "fbhtmlhandler.h"
#include "fbresources.h"

#include <QSignalSpy>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

namespace {

// Records the SAX calls the handler makes, one line each.
class RecordingHandler : public FbHtmlHandler
{
public:
    QStringList calls;

    bool startElement(const QString &uri, const QString &localName, const QString &qName,
                      const FbXmlAttributes &atts) override
    {
        // The place in the list is written too, so a change in attribute order fails the
        // comparison: a first attribute fb:class with the value subtitle gives
        // "fb:class(class)[0]=subtitle".
        QStringList parts;
        for (int i = 0; i < atts.count(); ++i)
            parts.append(QStringLiteral("%1(%2)%3[%4]=%5")
                                 .arg(atts.qName(i), atts.localName(i), atts.uri(i),
                                      QString::number(i), atts.value(i)));
        calls.append(QStringLiteral("start %1 %2 %3 {%4}")
                             .arg(uri.isEmpty() ? "-" : uri, localName, qName, parts.join(' ')));
        return true;
    }
    bool endElement(const QString &uri, const QString &localName, const QString &qName) override
    {
        calls.append(
                QStringLiteral("end %1 %2 %3").arg(uri.isEmpty() ? "-" : uri, localName, qName));
        return true;
    }
    bool characters(const QString &text) override
    {
        calls.append("text " + text);
        return true;
    }
    bool comment(const QString &text) override
    {
        calls.append("comment " + text);
        return true;
    }

protected:
    // The overrides above do not call the base class, so the record needs no tree of node
    // handlers.
    NodeHandler *makeRootHandler(const QString &, const FbXmlAttributes &) override
    {
        return nullptr;
    }
};

// Stands in for the handler during a walk and records what the script reports.
class WalkRecorder : public QObject
{
    Q_OBJECT

public:
    QStringList events;

public slots:
    // The script calls these slots by name through the window object, so names and arguments must
    // match the calls in export.js. There is no onBatch() slot here, so each report arrives as a
    // call of its own.
    void onAttr(const QString &name, const QString &value)
    {
        events.append("attr " + name + "=" + value);
    }
    void onNew(const QString &name) { events.append("new " + name); }
    void onEnd(const QString &name) { events.append("end " + name); }
    void onTxt(const QString &text) { events.append("txt " + text); }
    void onCom(const QString &text) { events.append("com " + text); }
    void onAnchor(int offset) { events.append("anchor " + QString::number(offset)); }
    void onFocus(int offset) { events.append("focus " + QString::number(offset)); }
};

// The same record, from the batches a handler with onBatch() gets.
class BatchRecorder : public QObject
{
    Q_OBJECT

public:
    QStringList events;
    int batches = 0;

public slots:
    void onBatch(const QStringList &batch)
    {
        ++batches;
        // The prefixes have to equal the ones WalkRecorder writes, since walkInSteps() compares
        // the two records.
        static const QHash<QString, QString> names
                = {{"a", "anchor "}, {"f", "focus "}, {"t", "txt "},
                   {"c", "com "},    {"n", "new "},   {"e", "end "}};
        // A batch is one flat list: a code and its value, or for an attribute "@", name and value.
        // From "@", "id", "s", "n", "P" comes first "attr id=s", where the extra ++i moves i from
        // 0 to 1 and the loop on to 3, and then "new P".
        for (int i = 0; i + 1 < batch.size(); i += 2) {
            if (batch.at(i) == QLatin1String("@")) {
                events.append("attr " + batch.at(i + 1) + "=" + batch.value(i + 2));
                ++i;
            } else {
                events.append(names.value(batch.at(i)) + batch.at(i + 1));
            }
        }
    }
};

// Loads `body` into the page and runs `select` in it.
bool loadBody(QWebPage &page, const QString &body, const QString &select)
{
    // The spy has to exist before setHtml(), which can finish the load before it returns. No
    // second signal would come then, and wait() would run into its five seconds; hence the look at
    // the spy first.
    QSignalSpy loaded(&page, &QWebPage::loadFinished);
    page.mainFrame()->setHtml("<html><head></head><body>" + body + "</body></html>");
    if (loaded.isEmpty() && !loaded.wait(5000))
        return false;
    // Clearing the selection first gives rows with an empty `select` a page without one, so no
    // anchor or focus is reported for them.
    page.mainFrame()->evaluateJavaScript("document.getSelection().removeAllRanges();" + select);
    return true;
}

} // namespace

class tst_FbHtmlHandler : public QObject
{
    Q_OBJECT

private slots:
    void localName_data();
    void localName();
    void events_data();
    void events();
    void walk_data();
    void walk();
    void walkInSteps_data();
    void walkInSteps();
};

void tst_FbHtmlHandler::localName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("local");
    QTest::newRow("fb:class is class") << "fb:class"
                                       << "class";
    QTest::newRow("class is class") << "class"
                                    << "class";
    QTest::newRow("element with prefix") << "FB:SECTION"
                                         << "SECTION";
    // The cut is at the last colon, so "a:b:c" gives "c" and not "b:c".
    QTest::newRow("after the last colon") << "a:b:c"
                                          << "c";
    QTest::newRow("document node") << "#document"
                                   << "#document";
}

void tst_FbHtmlHandler::localName()
{
    QFETCH(QString, name);
    QFETCH(QString, local);
    QCOMPARE(FbHtmlHandler::localName(name), local);
}

void tst_FbHtmlHandler::events_data()
{
    // Each event: kind, then its arguments, separated by '|'.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("calls");

    // onAttr() makes no SAX call by itself: the handler holds the attributes until the next
    // onNew() and must forget them there, or the second P would start with fb:class and id again.
    QTest::newRow("attributes go to the next start only")
            << QStringList{"attr|fb:class|subtitle",
                           "attr|id|s1",
                           "new|P",
                           "end|P",
                           "new|P",
                           "end|P"}
            << QStringList{"start - P P {fb:class(class)[0]=subtitle id(id)[1]=s1}", "end - P P",
                           "start - P P {}", "end - P P"};
    // The order of reports decides the owner: name comes before FB:BODY and is used up by it, so
    // FB:SECTION starts bare.
    QTest::newRow("attributes of a parent do not reach its child")
            << QStringList{"attr|name|notes", "new|FB:BODY", "new|FB:SECTION", "end|FB:SECTION",
                           "end|FB:BODY"}
            << QStringList{"start - BODY FB:BODY {name(name)[0]=notes}",
                           "start - SECTION FB:SECTION {}", "end - SECTION FB:SECTION",
                           "end - BODY FB:BODY"};
    // The three spaces after "text" in the expected string are the record's own one and the two
    // that lead the text.
    QTest::newRow("text and comments pass unchanged")
            << QStringList{"new|P", "txt|  two  words ", "com| note ", "end|P"}
            << QStringList{"start - P P {}", "text   two  words ", "comment  note ", "end - P P"};
    QTest::newRow("document node has no local prefix")
            << QStringList{"new|#document", "end|#document"}
            << QStringList{"start - #document #document {}", "end - #document #document"};
}

void tst_FbHtmlHandler::events()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, calls);

    RecordingHandler handler;
    for (const QString &event : events) {
        // Fields are taken by position: an attr event needs three, the others two, and no value
        // may contain '|' itself.
        const QStringList parts = event.split('|');
        if (parts[0] == "attr")
            handler.onAttr(parts[1], parts[2]);
        else if (parts[0] == "new")
            handler.onNew(parts[1]);
        else if (parts[0] == "end")
            handler.onEnd(parts[1]);
        else if (parts[0] == "txt")
            handler.onTxt(parts[1]);
        else if (parts[0] == "com")
            handler.onCom(parts[1]);
    }
    QCOMPARE(handler.calls, calls);
}

void tst_FbHtmlHandler::walk_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QStringList>("events");

    // loadBody() builds a page with an empty head, so each walk starts and ends with these
    // reports, and a row lists only what lies between them.
    const QStringList open = {"new #document", "new HTML", "new HEAD", "end HEAD"};
    const QStringList close = {"end HTML", "end #document"};

    QTest::newRow("empty body") << ""
                                << "" << open + QStringList{"new BODY", "end BODY"} + close;
    QTest::newRow("attributes come before their element and stay with it")
            << "<p fb:class=\"subtitle\" id=\"s\">x</p><p>y</p>"
            << ""
            << open + QStringList{"new BODY",  "attr fb:class=subtitle",
                                  "attr id=s", "new P",
                                  "txt x",     "end P",
                                  "new P",     "txt y",
                                  "end P",     "end BODY"}
                    + close;
    // Offsets count characters within the text node: 1 and 4 in "hello" enclose "ell". Both are
    // reported before the text they belong to.
    QTest::newRow("both selection ends in one text: anchor, focus, text")
            << "<p>hello</p>"
            << "var t = document.querySelector('p').firstChild;"
               "document.getSelection().setBaseAndExtent(t, 1, t, 4);"
            << open + QStringList{"new BODY",  "new P", "anchor 1", "focus 4",
                                  "txt hello", "end P", "end BODY"}
                    + close;
    QTest::newRow("selection ends in two texts")
            << "<p>ab</p><p>cd</p>"
            << "var p = document.querySelectorAll('p');"
               "document.getSelection().setBaseAndExtent(p[0].firstChild, 2, p[1].firstChild, 1);"
            << open + QStringList{"new BODY", "new P",   "anchor 2", "txt ab", "end P",
                                  "new P",    "focus 1", "txt cd",   "end P",  "end BODY"}
                    + close;
    // Element names arrive in upper case, as the HTML DOM gives them, although the markup writes
    // fb:section in lower case.
    QTest::newRow("comment where it stands")
            << "<fb:section><!--note--><p>x</p></fb:section>"
            << ""
            << open + QStringList{"new BODY", "new FB:SECTION", "com note",       "new P",
                                  "txt x",    "end P",          "end FB:SECTION", "end BODY"}
                    + close;
}

void tst_FbHtmlHandler::walk()
{
    QFETCH(QString, body);
    QFETCH(QString, select);
    QFETCH(QStringList, events);

    const QString script = readScript("export.js");
    QVERIFY(!script.isEmpty());
    QWebPage page;
    QVERIFY(loadBody(page, body, select));
    QWebFrame *frame = page.mainFrame();
    frame->evaluateJavaScript(script);

    // The whole walk at once, and in the shortest steps there are.
    WalkRecorder whole;
    frame->addToJavaScriptWindowObject("handler", &whole);
    frame->evaluateJavaScript("fbExportWalk(handler).step(-1);");
    QCOMPARE(whole.events, events);
    WalkRecorder stepped;
    frame->addToJavaScriptWindowObject("handler", &stepped);
    // step(0) is repeated until it returns true. The limit of 100000 keeps a walk that never ends
    // from hanging the test; percent() has to be 100 after the loop.
    QVERIFY(frame->evaluateJavaScript("var w = fbExportWalk(handler); var n = 0;"
                                      "while (!w.step(0) && n < 100000) n++; w.percent();")
                    .toInt()
            == 100);
    QCOMPARE(stepped.events, events);
}

void tst_FbHtmlHandler::walkInSteps_data()
{
    QTest::addColumn<bool>("batched");
    QTest::newRow("a call for each report") << false;
    QTest::newRow("reports in batches") << true;
}

void tst_FbHtmlHandler::walkInSteps()
{
    // A book long enough for many steps: attributes, comments, nested inline elements
    // and a selection far into it.
    QFETCH(bool, batched);
    // A section gives 18 reports: 2 attributes, 5 starts, 5 ends, 5 texts and a comment. The 600
    // sections make 10800, over the 9000 asked for below.
    QString body;
    for (int i = 0; i < 600; ++i)
        body += QStringLiteral("<fb:section id=\"s%1\"><p fb:class=\"subtitle\">Part %1</p>"
                               "<!--c%1--><p>Text <b>%1</b> &amp; <i>more</i></p></fb:section>")
                        .arg(i);
    QWebPage page;
    // Each section has two paragraphs, so p[700] and p[701] are both in section 350: the selection
    // starts inside "Part 350" and ends inside "Text ".
    QVERIFY(loadBody(page, body,
                     "var p = document.querySelectorAll('p');"
                     "document.getSelection().setBaseAndExtent(p[700].firstChild, 2, "
                     "p[701].firstChild, 3);"));
    QWebFrame *frame = page.mainFrame();
    frame->evaluateJavaScript(readScript("export.js"));

    WalkRecorder whole;
    frame->addToJavaScriptWindowObject("handler", &whole);
    frame->evaluateJavaScript("fbExportWalk(handler).step(-1);");
    // Without these two checks an empty record would equal another empty one further down, and the
    // test would pass.
    QVERIFY(whole.events.size() > 600 * 15);
    QVERIFY(whole.events.contains("anchor 2"));

    // Two walks at once, their steps taken in turn, each report everything to its own
    // handler in the same order; their percentages grow to 100.
    WalkRecorder first;
    WalkRecorder second;
    BatchRecorder inBatches;
    QObject *handler = batched ? static_cast<QObject *>(&inBatches) : &second;
    frame->addToJavaScriptWindowObject("one", &first);
    frame->addToJavaScriptWindowObject("two", handler);
    const QVariantList result
            = frame->evaluateJavaScript(
                           "(function(){var a = fbExportWalk(one), b = fbExportWalk(two);"
                           "var steps = 0, last = 0, grows = true, da = false, db = false;"
                           "while (!(da && db) && steps < 100000) {"
                           "  if (!da) da = a.step(0); if (!db) db = b.step(0); steps++;"
                           "  var p = b.percent(); if (p < last) grows = false; last = p; }"
                           "return [steps, grows, a.percent(), b.percent()];})()")
                      .toList();
    // A script error gives no list, so the size is checked before at() is used.
    QCOMPARE(result.size(), 4);
    // More than 10 turns show that step(0) really stops on the way, so the two walks were under
    // way at the same time.
    QVERIFY2(result.at(0).toInt() > 10, qPrintable(result.at(0).toString()));
    QVERIFY(result.at(1).toBool());
    QCOMPARE(result.at(2).toInt(), 100);
    QCOMPARE(result.at(3).toInt(), 100);
    QCOMPARE(first.events, whole.events);
    QCOMPARE(batched ? inBatches.events : second.events, whole.events);
    // More than one batch shows that reports are passed on during the walk and not saved up for
    // its end.
    if (batched)
        QVERIFY(inBatches.batches > 1);
}

QTEST_MAIN(tst_FbHtmlHandler)
#include "tst_fbhtmlhandler.moc"

/*
 * Checks how an FbXmlHandler passes SAX events on to the handlers of single elements. A recording
 * converter writes the creation, text and finish of its handlers into one list, and the tests
 * compare that list in order, so a wrong receiver and a wrong sequence both show. Whole documents
 * go through FbSaxReader; sequences that a well-formed document cannot give, such as one end tag
 * that closes several elements, are fed by calling the event methods directly. White-space
 * normalization, the signals for parser problems and a refused root have tests of their own.
 */
#include "fbsaxreader.h"
#include "fbxmlhandler.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A converter that understands the element names it is told and logs every event
// its handlers receive: "+name" for a new handler, "name:'text'" for text reaching
// it, "-name" for its finish.
class Recorder : public FbXmlHandler
{
public:
    // All nodes append here through their owner pointer, so entries of different depths stand in
    // the order in which the events arrived.
    QStringList log;
    // Names have to be given in lower case and before parsing: the lookup is exact, and element
    // names reach it already lower-cased.
    QSet<QString> known;
    // Names whose handler is done at creation, so their content goes to the parent.
    QSet<QString> transparent;

    // Holds a plain pointer to the recorder that made it, so the recorder has to outlive its
    // nodes.
    class Node : public NodeHandler
    {
    public:
        Node(Recorder *owner, const QString &name, bool done)
            : NodeHandler(name)
            , m_owner(owner)
        {
            // m_done belongs to the base class, so it is set in the body and not in the
            // initializer list. A node created as done logs no start, which keeps its name out of
            // the expected lists.
            m_done = done;
            if (!done)
                m_owner->log << QLatin1Char('+') + name;
        }

        NodeHandler *createChild(const QString &name, const FbXmlAttributes &) override
        {
            // The known names are asked first, so a name in both sets gets a recording node. The
            // null at the end means that nobody wants the element; its text and children are then
            // swallowed.
            if (m_owner->known.contains(name))
                return new Node(m_owner, name, false);
            if (m_owner->transparent.contains(name))
                return new Node(m_owner, name, true);
            return nullptr;
        }
        void addText(const QString &text) override
        {
            // The quotes make leading, trailing and lone spaces visible when a comparison fails.
            // Each call gives its own entry, so text split by a child element shows as two
            // entries.
            m_owner->log << m_elementName + QStringLiteral(":'") + text + QLatin1Char('\'');
        }
        // Logs the name passed in, not m_elementName. Where one end tag closes three elements the
        // test expects -c, -b, -a, so the caller has to pass the name of the node being finished.
        void finish(const QString &name) override { m_owner->log << QLatin1Char('-') + name; }

    private:
        Recorder *m_owner;
    };

protected:
    // Accepts a single root name. The reason goes into m_errorText before null is returned,
    // because refusedRoot() expects that text both in the fatal signal and in errorString().
    NodeHandler *makeRootHandler(const QString &name, const FbXmlAttributes &) override
    {
        if (name == QLatin1String("root"))
            return new Node(this, name, false);
        m_errorText = QStringLiteral("refused");
        return nullptr;
    }
};

bool parse(Recorder &recorder, const QString &xml)
{
    FbSaxReader reader(&recorder);
    return reader.parse(xml);
}

QSet<QString> names(const QString &list)
{
    // Skipping empty parts turns an empty column into an empty set rather than a set that holds an
    // empty name.
    const QStringList items = list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSet<QString>(items.begin(), items.end());
}

} // namespace

class TestFbXmlHandler : public QObject
{
    Q_OBJECT

private slots:
    void dispatch_data();
    void dispatch();
    void unbalancedEvents_data();
    void unbalancedEvents();
    void normalizeSpace_data();
    void normalizeSpace();
    void parserProblems_data();
    void parserProblems();
    void refusedRoot();
    void eventsBeforeRoot();
};

// The columns known and transparent are lists separated by spaces. A name in neither list is
// refused with null by createChild().
void TestFbXmlHandler::dispatch_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("known");
    QTest::addColumn<QString>("transparent");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("unknown element swallowed with its text and children")
            << "<root><x>lost<p>inner</p></x><p>kept</p></root>"
            << "p"
            << "" << QStringList{"+root", "+p", "p:'kept'", "-p", "-root"};
    QTest::newRow("white space between block elements dropped")
            << "<root>\n  <p>a</p>\n  <p>b</p>\n</root>"
            << "p"
            << "" << QStringList{"+root", "+p", "p:'a'", "-p", "+p", "p:'b'", "-p", "-root"};
    // The two spaces become one, and the line break becomes a space at the end that is kept, which
    // gives 'one two '.
    QTest::newRow("two words, two spaces and a line break")
            << "<root><p>one  two\n</p></root>"
            << "p"
            << "" << QStringList{"+root", "+p", "p:'one two '", "-p", "-root"};
    QTest::newRow("leading tab and line break give one space")
            << "<root><p>\n\tone</p></root>"
            << "p"
            << "" << QStringList{"+root", "+p", "p:' one'", "-p", "-root"};
    QTest::newRow("no-break spaces are text")
            << "<root><p>a&#160;&#160;b&#160;</p></root>"
            << "p"
            << ""
            << QStringList{"+root", "+p", QString::fromUtf8("p:'a\u00a0\u00a0b\u00a0'"), "-p",
                           "-root"};
    QTest::newRow("other Unicode spaces are text")
            << QString::fromUtf8("<root><p>5\u2009000\u2003\u3000x\u2028y</p></root>") << "p"
            << ""
            << QStringList{"+root", "+p", QString::fromUtf8("p:'5\u2009000\u2003\u3000x\u2028y'"),
                           "-p", "-root"};
    // Ordinary white space directly in a section is dropped, as a later row shows. A no-break
    // space counts as text and has to arrive.
    QTest::newRow("a piece of only no-break space reaches a block handler")
            << "<root><section>&#160;</section></root>"
            << "section"
            << ""
            << QStringList{"+root", "+section", QString::fromUtf8("section:'\u00a0'"), "-section",
                           "-root"};
    QTest::newRow("white space between inline elements is a word break")
            << "<root><p><strong>a</strong> <emphasis>b</emphasis></p></root>"
            << "p strong emphasis"
            << "" << QStringList{"+root",     "+p",    "+strong",   "strong:'a'",
                                 "-strong",   "p:' '", "+emphasis", "emphasis:'b'",
                                 "-emphasis", "-p",    "-root"};
    QTest::newRow("white space inside a table cell is a word break")
            << "<root><td><strong>a</strong>\n<emphasis>b</emphasis></td></root>"
            << "td strong emphasis"
            << "" << QStringList{"+root",     "+td",    "+strong",   "strong:'a'",
                                 "-strong",   "td:' '", "+emphasis", "emphasis:'b'",
                                 "-emphasis", "-td",    "-root"};
    QTest::newRow("white space between sections is not")
            << "<root><section> <title>t</title> </section></root>"
            << "section title"
            << "" << QStringList{"+root",  "+section", "+title", "title:'t'",
                                 "-title", "-section", "-root"};
    QTest::newRow("page dialect names hold paragraph content too")
            << "<root><p><b>a</b> <i>b</i></p></root>"
            << "p b i"
            << "" << QStringList{"+root", "+p",    "+b", "b:'a'", "-b",   "p:' '",
                                 "+i",    "i:'b'", "-i", "-p",    "-root"};
    // The root arrives as ROOT while makeRootHandler() compares with root, so the row also shows
    // that lower-casing comes before the root handler is made.
    QTest::newRow("names are lower-cased")
            << "<ROOT><P>a</P><Section/></ROOT>"
            << "p section"
            << "" << QStringList{"+root", "+p", "p:'a'", "-p", "+section", "-section", "-root"};
    // The full name decides: fb:section is known, so the plain section beside it is swallowed.
    QTest::newRow("a prefix stays part of the name")
            << "<root xmlns:fb='urn:x'><fb:Section>a</fb:Section><section/></root>"
            << "fb:section"
            << "" << QStringList{"+root", "+fb:section", "fb:section:'a'", "-fb:section", "-root"};
    // The span leaves no entry of its own. Its text b reaches p as a separate piece after a, em
    // gets its handler from inside the span, and d follows once both are closed.
    QTest::newRow("handler done at creation hands its content to the parent")
            << "<root><p>a<span>b<em>c</em></span>d</p></root>"
            << "p em"
            << "span" << QStringList{"+root",  "+p",  "p:'a'", "p:'b'", "+em",
                                     "em:'c'", "-em", "p:'d'", "-p",    "-root"};
    QTest::newRow("finish runs innermost first")
            << "<root><a><b><c/></b></a></root>"
            << "a b c"
            << "" << QStringList{"+root", "+a", "+b", "+c", "-c", "-b", "-a", "-root"};
    QTest::newRow("known names inside a skipped element get no handler")
            << "<root><x><p>a</p></x></root>"
            << "p"
            << "" << QStringList{"+root", "-root"};
}

void TestFbXmlHandler::dispatch()
{
    QFETCH(QString, xml);
    QFETCH(QString, known);
    QFETCH(QString, transparent);
    QFETCH(QStringList, log);

    Recorder recorder;
    recorder.known = names(known);
    recorder.transparent = names(transparent);
    QVERIFY(parse(recorder, xml));
    QCOMPARE(recorder.log, log);
}

// Events given one by one: "<name" a start tag, ">name" an end tag, anything else
// text.
void TestFbXmlHandler::unbalancedEvents_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("log");

    // With c innermost, the end of a has to finish c, then b, then a, and the text after it
    // reaches root. No end of root is sent, so the list holds no -root.
    QTest::newRow("end tag of an outer element closes everything inside it")
            << QStringList{"<root", "<a", "<b", "<c", ">a", "after"}
            << QStringList{"+root", "+a", "+b", "+c", "-c", "-b", "-a", "root:'after'"};
    QTest::newRow("end tag no handler carries closes nothing")
            << QStringList{"<root", "<a", ">zzz", "text"} << QStringList{"+root", "+a", "a:'text'"};
    QTest::newRow("end tag of the innermost of two equal names")
            << QStringList{"<root", "<a", "<a", ">a", "text"}
            << QStringList{"+root", "+a", "+a", "-a", "a:'text'"};
    // The name x is not known, so the a inside it gets no handler either. The end of x ends the
    // skipping, and the text belongs to the outer a, which is still open.
    QTest::newRow("end tag of a skipped element only closes the skipping handler")
            << QStringList{"<root", "<a", "<x", "<a", ">x", "text"}
            << QStringList{"+root", "+a", "a:'text'"};
}

void TestFbXmlHandler::unbalancedEvents()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, log);

    Recorder recorder;
    recorder.known = names(QStringLiteral("a b c"));
    for (const QString &event : events) {
        bool ok;
        if (event.startsWith(QLatin1Char('<')))
            ok = recorder.startElement(QString(), QString(), event.mid(1), FbXmlAttributes());
        else if (event.startsWith(QLatin1Char('>')))
            ok = recorder.endElement(QString(), QString(), event.mid(1));
        else
            ok = recorder.characters(event);
        // Each event has to be accepted, even the end tag that matches nothing. The message names
        // the event that was refused.
        QVERIFY2(ok, qPrintable(event));
    }
    QCOMPARE(recorder.log, log);
}

void TestFbXmlHandler::normalizeSpace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing to do") << "plain words"
                                   << "plain words";
    QTest::newRow("runs collapse") << "a  \t b\n\nc"
                                   << "a b c";
    QTest::newRow("ends keep one space") << "\r\n  a  \n"
                                         << " a ";
    // One space remains, not an empty string, so the word break is not lost.
    QTest::newRow("white space only") << " \n\t "
                                      << " ";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no-break space untouched") << QString::fromUtf8("\u00a0 a\u00a0\u00a0")
                                              << QString::fromUtf8("\u00a0 a\u00a0\u00a0");
    QTest::newRow("form feed and other separators untouched")
            << QString::fromUtf8("a\u000cb\u2028c\u3000\u3000d")
            << QString::fromUtf8("a\u000cb\u2028c\u3000\u3000d");
    QTest::newRow("long piece with nothing to collapse")
            << "Twenty-six letters and some more words"
            << "Twenty-six letters and some more words";
    // The pair stands at positions 21 and 22, after a long stretch that needs no change, so the
    // search has to go on beyond it.
    QTest::newRow("double space far into a long piece") << "abcdefghijklmnopqrstu  vwxyz"
                                                        << "abcdefghijklmnopqrstu vwxyz";
    QTest::newRow("line break in the last characters of a long piece")
            << "abcdefghijklmnopqrstuvwxy\nz"
            << "abcdefghijklmnopqrstuvwxy z";
    QTest::newRow("trailing space pair after a long run") << "abcdefghijklmnop  "
                                                          << "abcdefghijklmnop ";
    // The no-break space parts two runs: the single space before it stays, and the space, line
    // break and space after it become one.
    QTest::newRow("space next to a no-break space")
            << QString::fromUtf8("a \u00a0 \n b") << QString::fromUtf8("a \u00a0 b");
}

void TestFbXmlHandler::normalizeSpace()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FbXmlHandler::normalizeSpace(text), expected);
}

void TestFbXmlHandler::parserProblems_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("goesOn");

    QTest::newRow("warning lets parsing go on") << "warning" << true;
    QTest::newRow("error stops") << "error" << false;
    QTest::newRow("fatal error stops") << "fatal" << false;
}

void TestFbXmlHandler::parserProblems()
{
    QFETCH(QString, kind);
    QFETCH(bool, goesOn);

    Recorder recorder;
    // The names warning and error each stand for a signal and for a function that takes an
    // exception, so the signal has to be picked by its argument types.
    QSignalSpy warnings(&recorder, qOverload<int, int, const QString &>(&FbXmlHandler::warning));
    QSignalSpy errors(&recorder, qOverload<int, int, const QString &>(&FbXmlHandler::error));
    QSignalSpy fatals(&recorder, qOverload<int, int, const QString &>(&FbXmlHandler::fatal));
    // Built with 7 before 3, while the signal is expected to carry 3 first and 7 second. Two
    // unequal numbers are needed to notice a swap.
    const FbXmlParseError exception(QStringLiteral("trouble"), 7, 3);
    bool result;
    QSignalSpy *spy;
    if (kind == QLatin1String("warning")) {
        result = recorder.warning(exception);
        spy = &warnings;
    } else if (kind == QLatin1String("error")) {
        result = recorder.error(exception);
        spy = &errors;
    } else {
        result = recorder.fatalError(exception);
        spy = &fatals;
    }
    QCOMPARE(result, goesOn);
    // A total of one rules out an additional signal of another kind; the check after it shows that
    // the right kind was sent.
    QCOMPARE(warnings.count() + errors.count() + fatals.count(), 1);
    QCOMPARE(spy->count(), 1);
    QCOMPARE(spy->at(0).at(0).toInt(), 3);
    QCOMPARE(spy->at(0).at(1).toInt(), 7);
    QCOMPARE(spy->at(0).at(2).toString(), QStringLiteral("trouble"));
}

// The converter's own reason has to come out through the signal and through errorString(). Parsing
// fails at the root, so no node is made and the log stays empty.
void TestFbXmlHandler::refusedRoot()
{
    Recorder recorder;
    QSignalSpy fatals(&recorder, qOverload<int, int, const QString &>(&FbXmlHandler::fatal));
    QVERIFY(!parse(recorder, QStringLiteral("<other><p>a</p></other>")));
    QCOMPARE(fatals.count(), 1);
    QCOMPARE(fatals.at(0).at(0).toInt(), 1);
    QCOMPARE(fatals.at(0).at(2).toString(), QStringLiteral("refused"));
    QCOMPARE(recorder.errorString(), QStringLiteral("refused"));
    QVERIFY(recorder.log.isEmpty());
}

// Before a root exists, text and an end tag are refused while plain white space passes. The
// refusals must leave no lasting state: the root start sent afterwards is accepted, and its name
// is lower-cased although no reader is involved.
void TestFbXmlHandler::eventsBeforeRoot()
{
    Recorder recorder;
    QVERIFY(!recorder.characters(QStringLiteral("text")));
    QVERIFY(recorder.characters(QStringLiteral(" \n ")));
    QVERIFY(!recorder.endElement(QString(), QString(), QStringLiteral("root")));
    QVERIFY(recorder.startElement(QString(), QString(), QStringLiteral("Root"), FbXmlAttributes()));
    QCOMPARE(recorder.log, QStringList{"+root"});
}

QTEST_MAIN(TestFbXmlHandler)
#include "tst_fbxmlhandler.moc"

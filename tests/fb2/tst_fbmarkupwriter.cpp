// The markup writer against QXmlStreamWriter: the same string for every character
// escaped as text and as an attribute value, and for sequences of calls in the orders a
// reader makes them (nested elements, empty ones, text, comments, raw markup, automatic
// formatting switched on and off on the way).
#include "fbmarkupwriter.h"

#include <QRandomGenerator>
#include <QXmlStreamWriter>
#include <QtTest>

// Each test makes the same calls on Qt's writer and on FbMarkupWriter, each with a string of its
// own, and takes Qt's output as the expected result. No expected markup is written down here.
class TestFbMarkupWriter : public QObject
{
    Q_OBJECT

private slots:
    void escaping_data();
    void escaping();
    void calls_data();
    void calls();
};

void TestFbMarkupWriter::escaping_data()
{
    QTest::addColumn<bool>("attribute");
    QTest::newRow("character data") << false;
    QTest::newRow("attribute value") << true;
}

void TestFbMarkupWriter::escaping()
{
    QFETCH(bool, attribute);
    // Goes through every UTF-16 code unit, the zero, the control characters and lone surrogates
    // among them. The counter is wider than 16 bits so that it can reach the bound; a ushort would
    // wrap to 0 and loop for ever.
    for (uint u = 0; u < 0x10000; ++u) {
        const QString text = QStringLiteral("a") + QChar(ushort(u)) + QStringLiteral("b");
        QString qt;
        QString ours;
        QXmlStreamWriter theirs(&qt);
        FbMarkupWriter mine(&ours);
        theirs.writeStartElement(QStringLiteral("p"));
        mine.writeStartElement(QStringLiteral("p"));
        if (attribute) {
            theirs.writeAttribute(QStringLiteral("x"), text);
            mine.writeAttribute(QStringLiteral("x"), text);
        } else {
            theirs.writeCharacters(text);
            mine.writeCharacters(text);
        }
        theirs.writeEndElement();
        mine.writeEndElement();
        // Compared by hand so that the message names the code unit: 0x26 reads as U+0026. The two
        // strings go in through one arg() call, so a percent sign in the first is not taken for a
        // place marker.
        if (ours != qt)
            QFAIL(qPrintable(QStringLiteral("U+%1: %2 against %3")
                                     .arg(u, 4, 16, QLatin1Char('0'))
                                     .arg(ours.toHtmlEscaped(), qt.toHtmlEscaped())));
    }
}

void TestFbMarkupWriter::calls_data()
{
    QTest::addColumn<quint32>("randomState");
    QTest::addColumn<bool>("formatted");
    // The state seeds the generator, so a row that fails makes the same calls when run again.
    for (quint32 state = 1; state <= 12; ++state) {
        QTest::addRow("random calls %u, formatted", state) << state << true;
        QTest::addRow("random calls %u, formatting switched", state) << state << false;
    }
}

void TestFbMarkupWriter::calls()
{
    QFETCH(quint32, randomState);
    QFETCH(bool, formatted);
    QRandomGenerator random(randomState);
    QString qt;
    QString ours;
    QXmlStreamWriter theirs(&qt);
    FbMarkupWriter mine(&ours);
    theirs.setAutoFormattingIndent(2);
    mine.setAutoFormattingIndent(2);
    theirs.writeStartElement(QStringLiteral("html"));
    mine.writeStartElement(QStringLiteral("html"));
    // Switched on after the root has started, so the change from unformatted to formatted output
    // in mid-document is covered in all rows.
    theirs.setAutoFormatting(true);
    mine.setAutoFormatting(true);
    const QStringList names = {"body", "fb:section", "p", "a", "br", "fb:title"};
    const QStringList texts = {"", "word", " two words ", "a < b & \"c\"", "line\nend\t"};
    // Elements still open, html included. The loop keeps it at 1 or more, which leaves html to be
    // closed after the loop.
    int depth = 1;
    // Whether a start tag can still take attributes; QXmlStreamWriter accepts them only there.
    bool inStart = false;
    for (int i = 0; i < 400; ++i) {
        const QString name = names.at(int(random.bounded(quint32(names.size()))));
        const QString text = texts.at(int(random.bounded(quint32(texts.size()))));
        // Values 0 to 7 have cases and 8 falls to the default, so starts are drawn twice as often
        // as ends and the nesting tends to grow.
        switch (random.bounded(9)) {
        case 0:
        case 1:
            theirs.writeStartElement(name);
            mine.writeStartElement(name);
            ++depth;
            inStart = true;
            break;
        case 2:
            if (inStart) {
                theirs.writeAttribute(name, text);
                mine.writeAttribute(name, text);
            }
            break;
        case 3:
            theirs.writeEmptyElement(name);
            mine.writeEmptyElement(name);
            // Attributes may follow an empty element, but depth stays, since it needs no end call.
            inStart = true;
            break;
        case 4:
            theirs.writeCharacters(text);
            mine.writeCharacters(text);
            inStart = false;
            break;
        case 5:
            theirs.writeComment(text);
            mine.writeComment(text);
            inStart = false;
            break;
        case 6:
            // writeDTD() puts its text out unescaped, which makes it the way to write raw markup.
            theirs.writeDTD(QStringLiteral("<i>") + text + QStringLiteral("</i>"));
            mine.writeDTD(QStringLiteral("<i>") + text + QStringLiteral("</i>"));
            inStart = false;
            break;
        case 7:
            if (!formatted) {
                // This extra draw shifts the ones after it, so the two rows of one state part ways
                // at the first switch.
                const bool on = random.bounded(2);
                theirs.setAutoFormatting(on);
                mine.setAutoFormatting(on);
            }
            break;
        default:
            if (depth > 1) {
                theirs.writeEndElement();
                mine.writeEndElement();
                --depth;
                inStart = false;
            }
            break;
        }
        QCOMPARE(mine.autoFormatting(), theirs.autoFormatting());
    }
    for (; depth > 0; --depth) {
        theirs.writeEndElement();
        mine.writeEndElement();
    }
    // One end too many is ignored by both.
    theirs.writeEndElement();
    mine.writeEndElement();
    QCOMPARE(ours, qt);
}

QTEST_APPLESS_MAIN(TestFbMarkupWriter)
#include "tst_fbmarkupwriter.moc"

#include "fbsavefixture.h"

#include "fbtestsupport.h"

#include <QAbstractMessageHandler>
#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QScopedPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebView>
#include <QXmlSchema>
#include <QXmlSchemaValidator>
#include <QtTest>

namespace {

// Collects the validator's messages instead of printing them.
class SchemaMessages : public QAbstractMessageHandler
{
public:
    QStringList messages;

protected:
    void handleMessage(QtMsgType, const QString &description, const QUrl &,
                       const QSourceLocation &location) override
    {
        QString text = description;
        text.remove(QRegularExpression("<[^>]*>"));
        messages.append(QStringLiteral("%1:%2: %3")
                                .arg(location.line())
                                .arg(location.column())
                                .arg(text.simplified()));
    }
};

// Why the page cannot hold the book's structure, or empty. The page is HTML: a
// paragraph cannot hold another paragraph (the parser closes the first one), and
// a table keeps only rows and a row only cells (anything else is moved out ahead
// of the table). Books that nest like this, which FB2 does not allow either, lose
// that nesting when opened, though none of their text.
QString nestingHtmlCannotHold(const QByteArray &fb2)
{
    static const QStringList paragraphs = {"p", "v", "subtitle", "text-author", "empty-line"};
    QXmlStreamReader xml(fb2);
    xml.setNamespaceProcessing(false);
    QStringList open;
    int paragraphDepth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = xml.qualifiedName().toString().toLower();
            const QString parent = open.isEmpty() ? QString() : open.last();
            if (paragraphs.contains(name) && paragraphDepth > 0)
                return QStringLiteral("<%1> inside a paragraph at line %2")
                        .arg(name)
                        .arg(xml.lineNumber());
            if ((parent == "table" && name != "tr")
                || (parent == "tr" && name != "td" && name != "th"))
                return QStringLiteral("<%1> inside <%2> at line %3")
                        .arg(name, parent)
                        .arg(xml.lineNumber());
            open.append(name);
            if (paragraphs.contains(name))
                ++paragraphDepth;
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty() && paragraphs.contains(open.takeLast()))
                --paragraphDepth;
            break;
        default:
            break;
        }
    }
    return QString();
}

QString compareTool()
{
    return QStringLiteral(FB_SOURCE_DIR "/tools/fb2-compare.py");
}

} // namespace

// Every real book is read into a page and written back; the copy must mean the same
// as the original (compared by tools/fb2-compare.py), and a book the reference schema
// accepts must still be accepted.
class tst_FbRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void corpus_data();
    void corpus();

private:
    bool validate(const QByteArray &data, const QUrl &url, QStringList *messages);

    QString m_python;
    QXmlSchema m_schema;
    SchemaMessages m_schemaLoadMessages;
};

void tst_FbRoundTrip::initTestCase()
{
    FB_REQUIRE_CORPUS();
    m_python = QStandardPaths::findExecutable("python3");
    if (m_python.isEmpty())
        QSKIP("python3, which runs the comparison tool, is not installed.");
    QVERIFY(QFile::exists(compareTool()));
    const QString schemaDir = FbTest::referenceSchemaDir();
    if (!schemaDir.isEmpty()) {
        m_schema.setMessageHandler(&m_schemaLoadMessages);
        QVERIFY2(m_schema.load(QUrl::fromLocalFile(schemaDir + "/FictionBook2.1.xsd")),
                 qPrintable(m_schemaLoadMessages.messages.join('\n')));
    }
}

bool tst_FbRoundTrip::validate(const QByteArray &data, const QUrl &url, QStringList *messages)
{
    SchemaMessages handler;
    QXmlSchemaValidator validator(m_schema);
    validator.setMessageHandler(&handler);
    const bool valid = validator.validate(data, url);
    *messages = handler.messages;
    return valid;
}

void tst_FbRoundTrip::corpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("schemaValid");
    for (const FbCorpusBook &book : FbTest::corpus()) {
        if (book.xmlWellFormed)
            QTest::newRow(qPrintable(book.name)) << book.path << book.schemaValid;
    }
}

void tst_FbRoundTrip::corpus()
{
    QFETCH(QString, path);
    QFETCH(bool, schemaValid);

    const QByteArray original = FbTest::readFile(path);
    QVERIFY(!original.isEmpty());
    QScopedPointer<QWebView> view(FbSaveFixture::createView());
    QString error;
    QVERIFY2(FbSaveFixture::loadBook(view.data(), original, &error), qPrintable(error));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copyPath = dir.filePath("copy.fb2");
    QFile copy(copyPath);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    QVERIFY(FbSaveFixture::saveToDevice(view.data(), &copy));
    copy.close();

    const QString nesting = nestingHtmlCannotHold(original);
    QProcess compare;
    compare.start(m_python, {compareTool(), path, copyPath});
    QVERIFY(compare.waitForFinished(60000));
    const QString differences
            = QString::fromUtf8(compare.readAllStandardOutput() + compare.readAllStandardError());
    QCOMPARE(compare.exitStatus(), QProcess::NormalExit);
    QVERIFY2(compare.exitCode() != 2, qPrintable(differences));
    if (!nesting.isEmpty())
        QEXPECT_FAIL("", qPrintable("The editing page cannot hold " + nesting), Continue);
    QVERIFY2(compare.exitCode() == 0, qPrintable(differences));

    if (!schemaValid || !m_schema.isValid())
        return;
    QStringList messages;
    if (!validate(original, QUrl::fromLocalFile(path), &messages))
        QSKIP(qPrintable("The schema validator here rejects the original: " + messages.join("; ")));
    QVERIFY2(validate(FbTest::readFile(copyPath), QUrl::fromLocalFile(copyPath), &messages),
             qPrintable(messages.join('\n')));
}

QTEST_MAIN(tst_FbRoundTrip)
#include "tst_fbroundtrip.moc"

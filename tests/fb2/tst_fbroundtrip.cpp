#include "fbsavefixture.h"

#include "fbtestsupport.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QScopedPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

namespace {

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
    // Against the reference schema, the only one used: nothing a book names is fetched.
    bool validate(const QByteArray &data, const QUrl &url, QStringList *messages);

    QString m_python;
    FbReferenceSchema m_schema;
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
        QVERIFY2(m_schema.load(schemaDir + "/FictionBook2.1.xsd"),
                 qPrintable(m_schema.messages.join('\n')));
    }
}

bool tst_FbRoundTrip::validate(const QByteArray &data, const QUrl &url, QStringList *messages)
{
    return FbTest::validate(m_schema, data, url, messages);
}

void tst_FbRoundTrip::corpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("schemaValid");
    QTest::addColumn<bool>("namespaces");
    QTest::addColumn<QByteArray>("codec");
    for (const FbCorpusBook &book : FbTest::corpus()) {
        if (!book.xmlWellFormed)
            continue;
        QTest::newRow(qPrintable(book.name))
                << book.path << book.schemaValid << book.wellFormed << QByteArray();
        // A book in a single-byte encoding is saved in it once more.
        const QByteArray encoding = book.encoding.toLatin1().toLower();
        if (encoding == "windows-1251" || encoding == "koi8-r" || encoding == "iso-8859-1")
            QTest::newRow(qPrintable(book.name + " in " + book.encoding))
                    << book.path << book.schemaValid << book.wellFormed << encoding;
    }
}

void tst_FbRoundTrip::corpus()
{
    QFETCH(QString, path);
    QFETCH(bool, schemaValid);
    QFETCH(bool, namespaces);
    QFETCH(QByteArray, codec);

    const QByteArray original = FbTest::readFile(path);
    QVERIFY(!original.isEmpty());
    const FbTest::HtmlLimits limits = FbTest::htmlLimits(original);
    QScopedPointer<QWebView> view(FbSaveFixture::createView());
    QString error;
    QVERIFY2(FbSaveFixture::loadBook(view.data(), original, &error), qPrintable(error));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copyPath = dir.filePath("copy.fb2");
    QFile copy(copyPath);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    QVERIFY(FbSaveFixture::saveToDevice(view.data(), &copy, codec));
    copy.close();

    // The text the XML view gets is the file's text, and taking it back from the
    // XML view changes nothing: saved again, it is the same text.
    if (codec.isEmpty()) {
        const QString xml = FbSaveFixture::saveToString(view.data());
        QCOMPARE(xml, QString::fromUtf8(FbTest::readFile(copyPath)));
        QScopedPointer<QWebView> again(FbSaveFixture::createView());
        QVERIFY2(FbSaveFixture::loadXml(again.data(), xml, &error), qPrintable(error));
        const QString second = FbSaveFixture::saveToString(again.data());
        // Where the page changed the nesting the first time, white space between
        // the separated elements may settle only with the second save: there the
        // second save must mean the same as the first.
        if (second != xml && !limits.nesting.isEmpty()) {
            const QString secondPath = dir.filePath("second.fb2");
            QFile file(secondPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(second.toUtf8());
            file.close();
            QProcess same;
            same.start(m_python, {compareTool(), copyPath, secondPath});
            QVERIFY(same.waitForFinished(60000));
            QVERIFY2(same.exitCode() == 0,
                     qPrintable(QString::fromUtf8(same.readAllStandardOutput()
                                                  + same.readAllStandardError())));
        }
        if (second != xml && limits.nesting.isEmpty()) {
            const QStringList a = xml.split('\n');
            const QStringList b = second.split('\n');
            int line = 0;
            while (line < a.size() && line < b.size() && a.at(line) == b.at(line))
                ++line;
            QFAIL(qPrintable(QStringLiteral("Saved again, line %1 differs:\n%2\n%3")
                                     .arg(line + 1)
                                     .arg(a.value(line), b.value(line))));
        }
    }

    // A book whose prefixes are all declared gives a copy whose prefixes are too.
    if (namespaces) {
        QXmlStreamReader xml(FbTest::readFile(copyPath));
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(),
                 qPrintable(QStringLiteral("%1:%2: %3")
                                    .arg(xml.lineNumber())
                                    .arg(xml.columnNumber())
                                    .arg(xml.errorString())));
    }

    QProcess compare;
    compare.start(m_python, {compareTool(), path, copyPath});
    QVERIFY(compare.waitForFinished(60000));
    const QString differences
            = QString::fromUtf8(compare.readAllStandardOutput() + compare.readAllStandardError());
    QCOMPARE(compare.exitStatus(), QProcess::NormalExit);
    QVERIFY2(compare.exitCode() != 2, qPrintable(differences));
    if (!limits.nesting.isEmpty() || !limits.attributeCase.isEmpty()) {
        // Every word, attribute and comment must be kept all the same.
        QProcess words;
        words.start(m_python, {compareTool(), "--text", path, copyPath});
        QVERIFY(words.waitForFinished(60000));
        if (!limits.attributeCase.isEmpty())
            QEXPECT_FAIL("", qPrintable("The editing page cannot hold " + limits.attributeCase),
                         Continue);
        QVERIFY2(words.exitCode() == 0,
                 qPrintable(QString::fromUtf8(words.readAllStandardOutput()
                                              + words.readAllStandardError())));
        QEXPECT_FAIL(
                "",
                qPrintable("The editing page cannot hold "
                           + (limits.nesting.isEmpty() ? limits.attributeCase : limits.nesting)),
                Continue);
    }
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

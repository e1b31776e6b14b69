// The canonical comparison of tools/fb2-compare.py, which the round trip relies on:
// it must tell apart what FB2 gives meaning to and nothing else.

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

// Runs an outside comparison script on pairs of small FB2 books and checks the exit code it
// returns. Each data row holds two books as raw bytes, an optional mode switch and the expected
// code: 0 for equal, 1 for different, 2 for input that does not parse. The helpers wrap a fragment
// in a fixed root, so a row shows little beyond what differs. The interpreter has to be found
// before any row runs, and every row writes its books over those of the row before, in one shared
// temporary directory.
const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                        "xmlns:l=\"http://www.w3.org/1999/xlink\">";
const QByteArray tail = "</FictionBook>\n";
// base64 of the bytes of a 1x1 PNG signature start and of a GIF header.
const QByteArray png = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/"
                       "pLvAAAAAElFTkSuQmCC";
const QByteArray gif = "R0lGODlhAQABAAAAACw=";

// Puts the content straight under the root, so the caller supplies the body, stylesheets and
// binaries in the order under test.
QByteArray book(const QByteArray &content)
{
    return head + content + tail;
}

// For rows about text alone: the content becomes that of a single section, with no binaries or
// stylesheets.
QByteArray section(const QByteArray &content)
{
    return book("<body><section>" + content + "</section></body>");
}

} // namespace

class tst_Fb2Compare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void compare_data();
    void compare();

private:
    QString m_python;
    // Lives as long as the test object, so both book files stay in place while the script reads
    // them; the directory goes with the object.
    QTemporaryDir m_dir;
};

void tst_Fb2Compare::initTestCase()
{
    m_python = QStandardPaths::findExecutable("python3");
    // A skip in initTestCase() skips every test function, so compare() never starts a process with
    // an empty program name.
    if (m_python.isEmpty())
        QSKIP("python3, which runs the comparison tool, is not installed.");
    QVERIFY(m_dir.isValid());
}

void tst_Fb2Compare::compare_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<QString>("mode");
    // The exact exit code is expected, so a failure to parse (2) can't pass for a found difference
    // (1).
    QTest::addColumn<int>("status");

    const QByteArray p = section("<p>Hello <strong>big</strong> world</p>");
    QTest::newRow("same book") << p << p << QString() << 0;
    QTest::newRow("layout white space")
            << p << section("\n  <p>Hello <strong>big</strong>   world</p>\n") << QString() << 0;
    QTest::newRow("white space at a paragraph's ends")
            << p << section("<p> Hello <strong>big</strong> world </p>") << QString() << 0;
    // The letters and spaces in sequence are the same in both books, "Hello big world". Only the
    // side of the tag on which the space stands differs, and that must count.
    QTest::newRow("space moved across an inline tag")
            << p << section("<p>Hello<strong> big</strong> world</p>") << QString() << 1;
    QTest::newRow("merged words") << p << section("<p>Hello <strong>big</strong>world</p>")
                                  << QString() << 1;
    QTest::newRow("changed word") << p << section("<p>Hello <strong>bug</strong> world</p>")
                                  << QString() << 1;
    // The bytes c2 a0 are U+00A0 in UTF-8. Python's str.split() without arguments treats that
    // character as white space, so collapsing spaces that way would make these books equal.
    QTest::newRow("no-break space is text")
            << p << section("<p>Hello <strong>big</strong>\xc2\xa0world</p>") << QString() << 1;
    QTest::newRow("other element")
            << p << section("<p>Hello <emphasis>big</emphasis> world</p>") << QString() << 1;
    // The copy binds the prefix x on its body to the namespace that the root binds to l. The
    // attributes must therefore be matched by namespace and local name, not by prefix or position.
    // The copy uses book() because section() has no place for that declaration.
    QTest::newRow("attribute order and prefixes")
            << section("<p><a l:href=\"#n\" type=\"note\">1</a></p>")
            << book("<body xmlns:x=\"http://www.w3.org/1999/xlink\"><section><p>"
                    "<a type=\"note\" x:href=\"#n\">1</a></p></section></body>")
            << QString() << 0;
    QTest::newRow("attribute value")
            << section("<p id=\"a\">x</p>") << section("<p id=\"b\">x</p>") << QString() << 1;
    QTest::newRow("lost attribute")
            << section("<p id=\"a\">x</p>") << section("<p>x</p>") << QString() << 1;
    QTest::newRow("empty p is empty-line")
            << section("<p>a</p><p></p>") << section("<p>a</p><empty-line/>") << QString() << 0;
    // The counterpart of the row above: the id may be what a link points to, so a paragraph
    // carrying one can't be treated as a bare empty line.
    QTest::newRow("empty p with an id is not empty-line")
            << section("<p id=\"x\"/>") << section("<empty-line/>") << QString() << 1;
    QTest::newRow("root attributes")
            << p << QByteArray(p).replace("<FictionBook ", "<FictionBook version=\"2\" ")
            << QString() << 0;
    QTest::newRow("comment kept") << section("<!--a--><p>x</p>") << section("<p>x</p>") << QString()
                                  << 1;
    // Refers to a and b but not to c, which makes c the unreferenced binary in the rows below.
    const QByteArray pictures = "<body><section><image l:href=\"#a\"/><image l:href=\"#b\"/>"
                                "</section></body>";
    const QByteArray a = "<binary id=\"a\" content-type=\"image/png\">" + png + "</binary>";
    const QByteArray b = "<binary id=\"b\" content-type=\"image/gif\">" + gif + "</binary>";
    // Holds the same bytes as b, so only its id, which no image names, sets it apart.
    const QByteArray unused = "<binary id=\"c\" content-type=\"image/gif\">" + gif + "</binary>";
    QTest::newRow("binary order and unreferenced binaries")
            << book(pictures + a + b + unused) << book(pictures + b + a) << QString() << 0;
    QTest::newRow("content type spelled differently")
            << book(pictures + a + b)
            << book(pictures + QByteArray(a).replace("image/png", "image/x-png") + b) << QString()
            << 0;
    // The break falls after 20 characters, in the middle of the data, and decoding must give the
    // same bytes.
    QTest::newRow("base64 line breaks")
            << book(pictures + a + b)
            << book(pictures + QByteArray(a).replace(png, png.left(20) + "\n" + png.mid(20)) + b)
            << QString() << 0;
    // Characters 40 to 43 are one whole base64 group. Swapping them changes three bytes but keeps
    // the length and the form valid, so only a comparison of the content can notice.
    QTest::newRow("binary bytes")
            << book(pictures + a + b)
            << book(pictures + QByteArray(a).replace(png, png.left(40) + "AAAA" + png.mid(44)) + b)
            << QString() << 1;
    QTest::newRow("missing referenced binary")
            << book(pictures + a + b) << book(pictures + a) << QString() << 1;
    // Two elements against one, with the type given on only one of the two, and with different
    // spacing around the braces: the rules are compared after joining and without regard to
    // layout.
    QTest::newRow("stylesheets are one text")
            << book("<stylesheet type=\"text/css\">a{x:1}</stylesheet><stylesheet>b { y: 2 }"
                    "</stylesheet><body><p>x</p></body>")
            << book("<stylesheet type=\"text/css\">\n    a{x:1}\n    b {y: 2}\n  </stylesheet>"
                    "<body><p>x</p></body>")
            << QString() << 0;
    QTest::newRow("stylesheet rule")
            << book("<stylesheet>a{x:1}</stylesheet><body/>")
            << book("<stylesheet>a{x:2}</stylesheet><body/>") << QString() << 1;
    QTest::newRow("text mode ignores structure")
            << section("<subtitle><p>Sub</p></subtitle><p>x</p>")
            << section("<subtitle/><p>Sub</p><empty-line/><p>x</p>") << "--text" << 0;
    // Letters on both sides of an inline tag make one word, "Hello", while a paragraph boundary
    // splits it into "Hel" and "lo".
    QTest::newRow("text mode sees a split word") << section("<p>Hel<strong>lo</strong></p>")
                                                 << section("<p>Hel</p><p>lo</p>") << "--text" << 1;
    QTest::newRow("text mode sees a lost attribute")
            << section("<td align=\"left\">x</td>") << section("<td>x</td>") << "--text" << 1;
    // A comment inside the base64 text keeps its place in the same bytes.
    const QByteArray commented = QByteArray(a).replace(png, png.left(8) + "<!--c-->" + png.mid(8));
    // Both comments stand after 8 base64 characters, that is after 6 bytes. The copy reaches them
    // as 4 + 4 with a line break between, so the breaks must not be counted in the position.
    QTest::newRow("comment inside a binary, line breaks moved")
            << book(pictures + commented + b)
            << book(pictures
                    + QByteArray(a).replace(
                            png, png.left(4) + "\n" + png.mid(4, 4) + "<!--c-->\n" + png.mid(8))
                    + b)
            << QString() << 0;
    QTest::newRow("comment moved out of a binary")
            << book(pictures + commented + b) << book(pictures + "<!--c-->" + a + b) << QString()
            << 1;
    // Here 12 characters come before the comment instead of 8, so it stands after 9 bytes rather
    // than 6.
    QTest::newRow("comment moved inside a binary")
            << book(pictures + commented + b)
            << book(pictures + QByteArray(a).replace(png, png.left(12) + "<!--c-->" + png.mid(12))
                    + b)
            << QString() << 1;
    QTest::newRow("text mode sees a comment taken out of a binary")
            << book(pictures + commented + b) << book(pictures + "<!--c-->" + a + b) << "--text"
            << 1;
    // The comment in b also moves from 4 characters in to 6. Text mode accepts that as long as the
    // comment stays in the same binary.
    QTest::newRow("text mode: binaries in another order keep their comments")
            << book(pictures + commented
                    + QByteArray(b).replace(gif, "R0lG<!--d-->ODlhAQABAAAAACw="))
            << book(pictures + QByteArray(b).replace(gif, "R0lGOD<!--d-->lhAQABAAAAACw=")
                    + commented)
            << "--text" << 0;
    QTest::newRow("text mode: a comment in a binary nothing shows does not count")
            << book(pictures + a + b
                    + QByteArray(unused).replace(gif, "R0lG<!--c-->ODlhAQABAAAAACw="))
            << book(pictures + a + b) << "--text" << 0;
    // Decoded as the reader decodes: by how the first "<" is written when there is no
    // byte-order mark, whatever the declaration says.
    QTextCodec *le = QTextCodec::codecForName("UTF-16LE");
    QTextCodec *be = QTextCodec::codecForName("UTF-16BE");
    // The declaration is changed while the text is still a QString, before encoding. It names no
    // byte order, so the same string serves both codecs.
    const QString utf16 = QString::fromUtf8(section("<p>Жук</p>"))
                                  .replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
    QTest::newRow("UTF-16 little-endian without a mark")
            << le->fromUnicode(utf16) << section("<p>Жук</p>") << "--text" << 0;
    QTest::newRow("UTF-16 big-endian without a mark")
            << be->fromUnicode(utf16) << section("<p>Жук</p>") << "--text" << 0;
    // One letter differs, which shows that the decoded text really is compared and that the two
    // rows above don't pass for want of reading it.
    QTest::newRow("UTF-16 without a mark, another word")
            << be->fromUnicode(utf16) << section("<p>Жак</p>") << "--text" << 1;
    QTest::newRow("a single-byte book declared UTF-16 is read as UTF-8")
            << section("<p>Жук</p>").replace("UTF-8", "UTF-16") << section("<p>Жук</p>") << "--text"
            << 0;
    // The toolkit matches an encoding label by its letters and digits alone.
    QTest::newRow("an encoding label with a stray byte names the same encoding")
            << section(QTextCodec::codecForName("windows-1251")
                               ->fromUnicode(QString::fromUtf8("<p>Жук</p>")))
                       .replace("UTF-8",
                                "Windows-1\xff"
                                "251")
            << section("<p>Жук</p>") << "--text" << 0;
    // The literal is split after \x98 because a hex escape takes every hex digit that follows, and
    // the letter b is one. The expected U+0098 is c2 98 in UTF-8.
    QTest::newRow("a byte windows-1251 leaves undefined reads as its code point")
            << section("<p>a\x98"
                       "b</p>")
                       .replace("UTF-8", "windows-1251")
            << section("<p>a\xc2\x98"
                       "b</p>")
            << "--text" << 0;
    QTest::newRow("not XML") << p << QByteArray("<FictionBook><p></FictionBook>") << QString() << 2;
}

void tst_Fb2Compare::compare()
{
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, copy);
    QFETCH(QString, mode);
    QFETCH(int, status);

    const QString first = m_dir.filePath("original.fb2");
    const QString second = m_dir.filePath("copy.fb2");
    for (const auto &file : {qMakePair(first, original), qMakePair(second, copy)}) {
        // Goes out of scope at the end of each pass, which flushes and closes the file before the
        // script opens it.
        QFile out(file.first);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file.second);
    }
    QStringList args{QStringLiteral(FB_SOURCE_DIR "/tools/fb2-compare.py")};
    // An empty string would still be passed as an argument of its own, so the default mode adds
    // nothing. A mode goes ahead of the two paths.
    if (!mode.isEmpty())
        args << mode;
    args << first << second;
    QProcess process;
    process.start(m_python, args);
    QVERIFY(process.waitForFinished(30000));
    // Checked before the code, because the exit code means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The script's own output becomes the failure message, which tells more than two unequal
    // numbers would.
    QVERIFY2(process.exitCode() == status,
             qPrintable(QString::fromUtf8(process.readAllStandardOutput()
                                          + process.readAllStandardError())));
}

QTEST_MAIN(tst_Fb2Compare)
#include "tst_fb2compare.moc"

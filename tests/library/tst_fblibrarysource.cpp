/*
 * Writes folders and zips into a temporary folder, walks them with FbLibrarySource and checks
 * which books reach the sink, in what order and in what form. The two table-driven tests describe
 * files, inputs and expected books as data, turn each delivered book into a short text and compare
 * the lists. The others look at one behaviour each: names inside archives, the filter, a sink that
 * stops the walk, and pipes and links. The sink steers the walk by its return value: true asks for
 * the next book, false ends it and makes run() return false. The sinks that check the bytes of an
 * archived book call unpack() on it first.
 */
#include "fblibrarysource.h"
#include "fbtestlibrary.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace FbTestLibrary;

// A library is described as files to write: "name" => bytes, or a zip by its entries.
struct LibraryFile
{
    // A path below the test's temporary folder, subfolders included, as in "lib/c/d/e.fb2".
    QString name;
    QByteArray bytes;
    // Entries win over bytes, which are then ignored. A zip without a single entry cannot be
    // described here, since an empty list means a plain file.
    Entries entries; // a zip when not empty
};
// QTest::addColumn and QFETCH find a column's type through Qt's meta-type system, so the list has
// to be declared to it.
Q_DECLARE_METATYPE(QList<LibraryFile>)

class tst_FbLibrarySource : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the slot of the same name plus _data and runs it once for each
    // row. Renaming one without the other would leave the test without its rows.
    void walk_data();
    void walk();
    void entriesNeverBecomePaths();
    void filter();
    void sinkEndsWalk();
    void specialFilesInFolders();
    void otherBookNames_data();
    void otherBookNames();
};

// walk() uses each row twice, once reading the books and once counting them. It cuts the path off
// an expected text at the first space, so no path in these rows may hold a space.
void tst_FbLibrarySource::walk_data()
{
    QTest::addColumn<QList<LibraryFile>>("files");
    QTest::addColumn<QStringList>("inputs"); // below the library's folder; "." for itself
    // Each book as "path kind": "file" read by the worker, "bytes" read from an archive,
    // "error" with its reason.
    QTest::addColumn<QStringList>("books");

    // walk() compares archived books with validBook() too, so an entry expected as "bytes" must
    // hold exactly this content.
    const QByteArray book = validBook();
    // The order is by name within each folder, not by whole path: folder "a" comes before "a.fb2",
    // although as whole paths "lib/a.fb2" would sort before "lib/a/z.FB2", '.' being less than
    // '/'. The ending is matched whatever its case, so z.FB2 counts as a book.
    QTest::newRow("folder searched recursively in sorted order, other files left out")
            << QList<LibraryFile>{{"lib/b.fb2", book, {}},
                                  {"lib/a/z.FB2", book, {}},
                                  {"lib/a/notes.txt", "text", {}},
                                  {"lib/a.fb2", book, {}},
                                  {"lib/c/d/e.fb2", book, {}}}
            << QStringList{"lib"}
            << QStringList{"lib/a/z.FB2 file", "lib/a.fb2 file", "lib/b.fb2 file",
                           "lib/c/d/e.fb2 file"};
    // Inputs are neither sorted nor made unique: x.fb2 is given twice and comes twice, with the
    // folder's book between.
    QTest::newRow("inputs in the order given")
            << QList<LibraryFile>{{"x.fb2", book, {}}, {"lib/a.fb2", book, {}}}
            << QStringList{"x.fb2", "lib", "x.fb2"}
            << QStringList{"x.fb2 file", "lib/a.fb2 file", "x.fb2 file"};
    // Such a zip is handed on as a file under its own path, with no "!inside.fb2" after it, and is
    // left for the worker to open.
    QTest::newRow("a zip of one book is a zipped book")
            << QList<LibraryFile>{{"lib/one.fb2.zip", {}, {{"inside.fb2", book}}}}
            << QStringList{"lib"} << QStringList{"lib/one.fb2.zip file"};
    // An entry's path is the archive's, then "!", then the entry's name. The __MACOSX entry ends
    // in .fb2 and is still left out, so the ending alone does not make an entry a book.
    QTest::newRow("archive of many books, entries sorted, other entries left out")
            << QList<LibraryFile>{{"many.zip",
                                   {},
                                   {{"b.fb2", book},
                                    {"cover.jpg", "jpeg"},
                                    {"a/a.fb2", book},
                                    {"__MACOSX/._b.fb2", "resource"}}}}
            << QStringList{"many.zip"}
            << QStringList{"many.zip!a/a.fb2 bytes", "many.zip!b.fb2 bytes"};
    // The inner zip of two books adds a further "!" and the entry's name, while the inner zip of
    // one book goes by its own name, as a zipped book on disk does. The entries of the outer
    // archive keep their sorted order: inner.zip, single.zip, x.fb2.
    QTest::newRow("zip inside an archive opened one level")
            << QList<LibraryFile>{{"outer.zip",
                                   {},
                                   {{"x.fb2", book},
                                    {"inner.zip", zipBytes({{"q.fb2", book}, {"p.fb2", book}})},
                                    {"single.zip", zipBytes({{"s.fb2", book}})}}}}
            << QStringList{"outer.zip"}
            << QStringList{"outer.zip!inner.zip!p.fb2 bytes", "outer.zip!inner.zip!q.fb2 bytes",
                           "outer.zip!single.zip bytes", "outer.zip!x.fb2 bytes"};
    // The outer zip holds one entry, but that entry is a zip, so it is not taken for a zipped book
    // and passed on as a file. The book comes as bytes read from the inner zip.
    QTest::newRow("an archive holding only a zip is opened")
            << QList<LibraryFile>{{"outer.zip", {}, {{"inner.zip", zipBytes({{"s.fb2", book}})}}}}
            << QStringList{"outer.zip"} << QStringList{"outer.zip!inner.zip bytes"};
    // The zip that lies too deep is not dropped in silence: it comes to the sink as a book with an
    // error, in its sorted place after b.fb2.
    QTest::newRow("two levels down is not opened")
            << QList<LibraryFile>{{"outer.zip",
                                   {},
                                   {{"a.fb2", book},
                                    {"inner.zip",
                                     zipBytes({{"b.fb2", book},
                                               {"deep.zip", zipBytes({{"c.fb2", book}})}})}}}}
            << QStringList{"outer.zip"}
            << QStringList{"outer.zip!a.fb2 bytes", "outer.zip!inner.zip!b.fb2 bytes",
                           "outer.zip!inner.zip!deep.zip error"};
    // A damaged zip on disk is still handed over as a file, so its error is left to the worker. A
    // damaged zip inside an archive has no file of its own and comes as a book with an error.
    // Neither stops the walk from reaching c.fb2.
    QTest::newRow("corrupt archive and corrupt zip inside are reported, the rest goes on")
            << QList<LibraryFile>{{"lib/a.zip", "PK\x03\x04 damaged", {}},
                                  {"lib/b.zip", {}, {{"x.fb2", book}, {"bad.zip", "not a zip"}}},
                                  {"lib/c.fb2", book, {}}}
            << QStringList{"lib"}
            << QStringList{"lib/a.zip file", "lib/b.zip!bad.zip error", "lib/b.zip!x.fb2 bytes",
                           "lib/c.fb2 file"};
    // The inner zip does hold an entry, r.txt, but no book. It is reported as an error, unlike a
    // plain text entry, which is passed over.
    QTest::newRow("empty zip inside an archive")
            << QList<LibraryFile>{{"a.zip",
                                   {},
                                   {{"x.fb2", book}, {"none.zip", zipBytes({{"r.txt", "t"}})}}}}
            << QStringList{"a.zip"} << QStringList{"a.zip!none.zip error", "a.zip!x.fb2 bytes"};
    // The walk does not check that an input exists. It passes the path on as a file and still ends
    // as complete.
    QTest::newRow("missing input is the worker's to report")
            << QList<LibraryFile>{} << QStringList{"missing.fb2"}
            << QStringList{"missing.fb2 file"};
}

void tst_FbLibrarySource::walk()
{
    QFETCH(QList<LibraryFile>, files);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, books);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const LibraryFile &file : files) {
        const QString path = dir.filePath(file.name);
        QVERIFY(file.entries.isEmpty() ? writeFile(path, file.bytes)
                                       : writeZip(path, file.entries));
    }
    // With the temporary folder as the current one, inputs can be relative, and the paths
    // delivered match the rows without the folder's random name.
    QVERIFY(QDir::setCurrent(dir.path()));
    FbLibrarySource source(inputs);
    QStringList got;
    qint64 expectedIndex = 0;
    const bool complete = source.run([&](FbLibraryBook &&book) {
        // The result is not looked at here, because a failure shows in book.error, which the next
        // line tests first.
        FbLibrarySource::unpack(&book);
        // An error outranks the rest. Without one, an empty fileName marks a book that came from
        // an archive as bytes.
        QString kind = !book.error.isEmpty() ? "error" : book.fileName.isEmpty() ? "bytes" : "file";
        // No row expects this kind, so wrong content makes the list comparison below fail and show
        // which book it was.
        if (kind == "bytes" && book.bytes != validBook())
            kind = "wrong bytes";
        // The index runs from 0 without gaps over the whole walk, across inputs and archives, and
        // books with an error take a number too.
        if (book.index != expectedIndex++)
            kind += " out of order";
        got.append(book.path + ' ' + kind);
        return true;
    });
    // The sink returned true for each book, so run() must report that the walk was complete, even
    // in the rows with damaged archives.
    QVERIFY(complete);
    QCOMPARE(got, books);

    // Counting gives the same books without reading any.
    FbLibrarySource counting(inputs);
    // Set before run(). Nothing is unpacked in this pass, yet the paths must be the same, those of
    // books with an error included, such as "outer.zip!inner.zip!deep.zip".
    counting.setCountOnly(true);
    QStringList counted;
    QVERIFY(counting.run([&](FbLibraryBook &&book) {
        counted.append(book.path + (book.bytes.isEmpty() ? "" : " with bytes"));
        return true;
    }));
    QStringList paths;
    // Drops the kind: "many.zip!b.fb2 bytes" becomes "many.zip!b.fb2".
    for (const QString &book : books)
        paths.append(book.section(' ', 0, 0));
    QCOMPARE(counted, paths);
}

void tst_FbLibrarySource::entriesNeverBecomePaths()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString library = dir.filePath("lib/many.zip");
    // One name climbs out with "..", one is absolute, and one climbs out as a zip of two books, so
    // that the walk has to open it too.
    QVERIFY(writeZip(
            library,
            {{"../evil.fb2", validBook()},
             {"/tmp/absolute.fb2", validBook()},
             {"a/../../up.zip", zipBytes({{"x.fb2", validBook()}, {"y.fb2", validBook()}})}}));
    // Lists what lies below the temporary folder, hidden files included, so that a stray temporary
    // file would show as well. QDirIterator promises no order, hence the sort.
    const auto filesNow = [&] {
        QStringList names;
        for (QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            names.append(it.next());
        names.sort();
        return names;
    };
    // Taken after the archive is written, so the archive itself is in both lists and any
    // difference comes from the walk.
    const QStringList before = filesNow();
    // From inside lib, "../evil.fb2" would land in the temporary folder itself, which the list of
    // files covers.
    QVERIFY(QDir::setCurrent(dir.filePath("lib")));
    FbLibrarySource source({"many.zip"});
    QStringList paths;
    QVERIFY(source.run([&](FbLibraryBook &&book) {
        // A book that fails to unpack, or has other bytes, is missing from the list, so the
        // comparison below covers content as well as names.
        if (FbLibrarySource::unpack(&book) && book.bytes == validBook())
            paths.append(book.path);
        return true;
    }));
    // Each entry is a book named by its archive, whatever its name says.
    QCOMPARE(paths,
             (QStringList{"many.zip!../evil.fb2", "many.zip!/tmp/absolute.fb2",
                          "many.zip!a/../../up.zip!x.fb2", "many.zip!a/../../up.zip!y.fb2"}));
    QCOMPARE(filesNow(), before);
    QVERIFY(!QFile::exists(dir.filePath("evil.fb2")));
    // This place lies outside the temporary folder, where the list of files cannot see it, so it
    // is checked by itself.
    QVERIFY(!QFile::exists("/tmp/absolute.fb2"));
}

void tst_FbLibrarySource::filter()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("lib/a.fb2"), validBook()));
    QVERIFY(writeZip(dir.filePath("lib/sub/m.zip"),
                     {{"x.fb2", validBook()}, {"y.fb2", validBook()}}));
    QVERIFY(writeFile(dir.filePath("single.fb2"), validBook()));
    // The path inside the library leaves out where the library is.
    FbLibrarySource source({dir.filePath("lib"), dir.filePath("single.fb2")});
    QStringList asked;
    source.setFilter([&](const QString &inside, const QString &path) {
        // The copy is needed because remove() changes the string it is called on. Without the
        // folder's random name the texts can be compared with fixed ones.
        asked.append(inside + " = " + QString(path).remove(dir.path() + '/'));
        // Returning false leaves the book out and lets the walk go on.
        return inside != "sub/m.zip!x.fb2";
    });
    QStringList given;
    QVERIFY(source.run([&](FbLibraryBook &&book) {
        given.append(QString(book.path).remove(dir.path() + '/'));
        return true;
    }));
    // The filter is asked once for each book, not for the archive around it. For a book below the
    // folder lib the first name starts inside lib; for a file given as an input it is just the
    // file's name.
    QCOMPARE(asked,
             (QStringList{"a.fb2 = lib/a.fb2", "sub/m.zip!x.fb2 = lib/sub/m.zip!x.fb2",
                          "sub/m.zip!y.fb2 = lib/sub/m.zip!y.fb2", "single.fb2 = single.fb2"}));
    // With x.fb2 refused, y.fb2 is still named as an entry of m.zip: the filter does not turn the
    // archive into a zip of one book.
    QCOMPARE(given, (QStringList{"lib/a.fb2", "lib/sub/m.zip!y.fb2", "single.fb2"}));
}

void tst_FbLibrarySource::sinkEndsWalk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeZip(dir.filePath("m.zip"),
                     {{"x.fb2", validBook()}, {"y.fb2", validBook()}, {"z.fb2", validBook()}}));
    // Six books could come, three from each time the archive is given, so stopping has to work
    // within an archive and across inputs.
    FbLibrarySource source({dir.filePath("m.zip"), dir.filePath("m.zip")});
    int count = 0;
    // The sink returns true for the first book and false for the second. A count of 3 or more
    // would mean that the walk went on after being told to stop.
    QVERIFY(!source.run([&](FbLibraryBook &&) { return ++count < 2; }));
    QCOMPARE(count, 2);
}

void tst_FbLibrarySource::specialFilesInFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("lib/a.fb2"), validBook()));
    // Opening a pipe that has no writer blocks the reader, so a walk that opened this one would
    // hang the test rather than fail it.
    if (mkfifo(QFile::encodeName(dir.filePath("lib/pipe.fb2")).constData(), 0600) != 0)
        QSKIP("No named pipe can be made here.");
    QVERIFY(QFile::link(dir.filePath("lib/a.fb2"), dir.filePath("lib/link.fb2")));
    // A link to its own parent folder: followed, it would give lib/loop/a.fb2, lib/loop/loop/a.fb2
    // and so on.
    QVERIFY(QFile::link(dir.filePath("lib"), dir.filePath("lib/loop")));
    FbLibrarySource source({dir.filePath("lib")});
    QStringList paths;
    QVERIFY(source.run([&](FbLibraryBook &&book) {
        paths.append(QString(book.path).remove(dir.path() + '/'));
        return true;
    }));
    // A pipe is never opened, a link to a book is a book, a link to a folder is not
    // followed round.
    QCOMPARE(paths, (QStringList{"lib/a.fb2", "lib/link.fb2"}));
}

void tst_FbLibrarySource::otherBookNames_data()
{
    QTest::addColumn<QList<LibraryFile>>("files");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("books");

    // A document that is a zip itself, as a DOCX is.
    const Entries docx{{"word/document.xml", "<w:document/>"}, {"in.txt", "inside"}};
    // e.zip holds one document and is still opened, where a zip of one FB2 book would be passed on
    // as a file. The FB2 book and d.fb2.zip are left out without a word, while f.zip, which holds
    // no document, is reported with the reason given to setBookNames().
    QTest::newRow("documents in folders; a zip of them is an archive, however many it holds")
            << QList<LibraryFile>{{"lib/a.txt", "text", {}},
                                  {"lib/b.docx", {}, docx},
                                  {"lib/c.fb2", validBook(), {}},
                                  {"lib/d.fb2.zip", {}, {{"d.txt", "text"}}},
                                  {"lib/e.zip", {}, {{"x.txt", "text"}}},
                                  {"lib/f.zip", {}, {{"y.fb2", validBook()}}}}
            << QStringList{"lib"}
            << QStringList{"lib/a.txt file", "lib/b.docx file", "lib/e.zip!x.txt bytes",
                           "lib/f.zip error none"};
    QTest::newRow("a document given by itself is read whole, though a zip")
            << QList<LibraryFile>{{"w.docx", {}, docx}} << QStringList{"w.docx"}
            << QStringList{"w.docx file"};
    // The inner zip's single document keeps its own name after a second "!", unlike the FB2 case,
    // where the inner zip's name was enough. The zipped document comes as the bytes of the whole
    // zip.
    QTest::newRow("documents one level down, a zipped document not opened")
            << QList<LibraryFile>{{"g.zip",
                                   {},
                                   {{"in.zip", zipBytes({{"z.txt", "text"}})},
                                    {"q.docx", zipBytes(docx)}}}}
            << QStringList{"g.zip"}
            << QStringList{"g.zip!in.zip!z.txt bytes", "g.zip!q.docx bytes"};
}

// A command that reads other formats names its books; FB2 books are then none of them.
void tst_FbLibrarySource::otherBookNames()
{
    QFETCH(QList<LibraryFile>, files);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, books);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const LibraryFile &file : files) {
        const QString path = dir.filePath(file.name);
        QVERIFY(file.entries.isEmpty() ? writeFile(path, file.bytes)
                                       : writeZip(path, file.entries));
    }
    QVERIFY(QDir::setCurrent(dir.path()));
    FbLibrarySource source(inputs);
    // Set before run(). The first argument decides which names are books, the second is the error
    // text for an archive that holds none, seen in the rows as "error none".
    source.setBookNames(
            [](const QString &name) { return name.endsWith(".txt") || name.endsWith(".docx"); },
            "none");
    QStringList got;
    QVERIFY(source.run([&](FbLibraryBook &&book) {
        FbLibrarySource::unpack(&book);
        // The reason is added to the text, unlike in walk(), so that a row can check the wording
        // as well.
        got.append(book.path + ' '
                   + (!book.error.isEmpty()             ? "error " + book.error
                              : book.fileName.isEmpty() ? "bytes"
                                                        : "file"));
        return true;
    }));
    QCOMPARE(got, books);
}

QTEST_GUILESS_MAIN(tst_FbLibrarySource)
#include "tst_fblibrarysource.moc"

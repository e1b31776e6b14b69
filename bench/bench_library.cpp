// bench_library [-n RUNS] [--books BOOKS] [-j N] [--big BOOKS] [--no-xmllint] [--no-convert]
// [--keep DIR]:
// checking a whole library (kept in DIR for a look afterwards, instead of a temporary
// folder); the runs of quillfold are the median of RUNS (default 3), their range shown.
//
// Builds a library of BOOKS books (default 2,000) from the shared corpus, copies and
// mutations of its books (a comment added, cut short, a byte made invalid), half of
// them as files in folders and half in zip archives of 500 (one archive holding a
// nested zip), and measures in one run:
//   - books per second of `quillfold --check -j 1` against `xmllint --noout --schema`
//     run once per book on the same books (goal: 3x or more);
//   - `-j N` against `-j 1` (goal: 0.7 x N or more; N defaults to 4, the most a
//     benchmark takes of a shared machine);
//   - the peak memory of `--check -j N` over BOOKS books and over --big books (default
//     8,000; goal: the same within 20 %);
//   - unless --no-convert: `--resave --out` of the library with `-j N` against `-j 1`,
//     and `--import --out` of a library of BOOKS / 2 plain texts and web pages made of
//     the corpus books' words, `-j N` against `-j 1` (both writing the same books: for
//     the import, the same XML but for the order of attributes and the new id each
//     imported book gets).

#include "benchsupport.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVector>
#include <QXmlStreamReader>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

QList<QByteArray> corpusBooks()
{
    QList<QByteArray> books;
    QDirIterator it(QStringLiteral(FB_SHARED_DIR "/corpus"), {QStringLiteral("*.fb2")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths.append(it.next());
    paths.sort();
    for (const QString &path : qAsConst(paths)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            books.append(file.readAll());
    }
    return books;
}

// The book `i` of the library: a corpus book as it is, with a comment that makes it a
// copy of its own, cut short, or with a byte in the middle that UTF-8 does not allow.
QByteArray book(const QList<QByteArray> &corpus, int i)
{
    QByteArray bytes = corpus.at(i % corpus.size());
    switch ((i / corpus.size()) % 4) {
    case 1: {
        const int end = bytes.indexOf("?>");
        bytes.insert(end < 0 ? 0 : end + 2, "\n<!-- copy " + QByteArray::number(i) + " -->");
        break;
    }
    case 2:
        bytes.truncate(bytes.size() * 7 / 10);
        break;
    case 3:
        if (bytes.size() > 100)
            bytes[bytes.size() / 2] = char(0xFF);
        break;
    default:
        break;
    }
    return bytes;
}

class Archive
{
public:
    explicit Archive(QIODevice *device)
        : m_zip(device)
    {
        m_zip.open(QuaZip::mdCreate);
    }
    explicit Archive(const QString &path)
        : m_zip(path)
    {
        m_zip.open(QuaZip::mdCreate);
    }
    bool add(const QString &name, const QByteArray &bytes)
    {
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            return false;
        file.write(bytes);
        file.close();
        return file.getZipError() == UNZ_OK;
    }
    bool close()
    {
        m_zip.close();
        return m_zip.getZipError() == UNZ_OK;
    }

private:
    QuaZip m_zip;
};

// Writes books [first, first + count) below `root`: even ones as files, 100 a folder;
// odd ones in archives of 500, the first archive with 20 of them in a nested zip.
bool writeLibrary(const QList<QByteArray> &corpus, const QString &root, int first, int count)
{
    QScopedPointer<Archive> archive;
    QByteArray nestedBytes;
    QScopedPointer<QBuffer> nestedBuffer;
    QScopedPointer<Archive> nested;
    int inArchive = 0;
    int archives = 0;
    for (int i = first; i < first + count; ++i) {
        const QString name = QStringLiteral("book-%1.fb2").arg(i, 6, 10, QLatin1Char('0'));
        if (i % 2 == 0) {
            const QString folder = QStringLiteral("%1/folder-%2").arg(root).arg(i / 200);
            QDir().mkpath(folder);
            QFile file(folder + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(book(corpus, i)) < 0)
                return false;
            continue;
        }
        if (!archive) {
            QDir().mkpath(root + QStringLiteral("/archives"));
            archive.reset(new Archive(QStringLiteral("%1/archives/part-%2.zip")
                                              .arg(root)
                                              .arg(archives, 3, 10, QLatin1Char('0'))));
            if (archives == 0) {
                nestedBuffer.reset(new QBuffer(&nestedBytes));
                nested.reset(new Archive(nestedBuffer.data()));
            }
            ++archives;
        }
        if (nested && inArchive < 20) {
            if (!nested->add(name, book(corpus, i)))
                return false;
        } else if (!archive->add(name, book(corpus, i))) {
            return false;
        }
        if (++inArchive == 500 || i + 2 >= first + count) {
            if (nested) {
                if (!nested->close() || !archive->add(QStringLiteral("nested.zip"), nestedBytes))
                    return false;
                nested.reset();
                nestedBuffer.reset();
            }
            if (!archive->close())
                return false;
            archive.reset();
            inArchive = 0;
        }
    }
    return true;
}

// Runs the program with its output thrown away: the wall time in ms and the peak
// resident size in bytes; false when it could not run or was killed.
bool measure(const QString &program, const QStringList &args, double *ms, qint64 *peak,
             double *cpuMs = nullptr)
{
    // The child would write out a copy of what is waiting in the buffers.
    fflush(stdout);
    fflush(stderr);
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        QList<QByteArray> storage;
        std::vector<char *> argv;
        storage.append(QFile::encodeName(program));
        for (const QString &arg : args)
            storage.append(QFile::encodeName(arg));
        for (QByteArray &arg : storage)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        execv(argv.front(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)
        || WEXITSTATUS(status) > 1)
        return false;
    *ms = FbBench::msSince(clock);
    *peak = qint64(usage.ru_maxrss) * 1024;
    if (cpuMs)
        *cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
                + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    return true;
}

// Writes `count` documents to import below `root`: plain texts and web pages of the
// words of the corpus books, 100 a folder.
bool writeDocuments(const QList<QByteArray> &corpus, const QString &root, int count)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    for (int i = 0; i < count; ++i) {
        QString text = QString::fromUtf8(corpus.at(i % corpus.size()));
        text.replace(tag, QStringLiteral("\n"));
        const QString folder
                = QStringLiteral("%1/d%2").arg(root).arg(i / 100, 3, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        QByteArray bytes;
        QString name;
        if (i % 2 == 0) {
            name = QStringLiteral("%1/%2.txt").arg(folder).arg(i);
            bytes = text.toUtf8();
        } else {
            name = QStringLiteral("%1/%2.html").arg(folder).arg(i);
            bytes = "<html><body><p>"
                    + text.toHtmlEscaped()
                              .replace(QStringLiteral("\n\n"), QStringLiteral("</p><p>"))
                              .toUtf8()
                    + "</p></body></html>";
        }
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// A book as its XML reads, attributes sorted by name and without its id: the import
// writes attributes in an order of its own each run, and gives each book a new id.
QString canonicalBook(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    QString text;
    QString element;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            element = reader.name().toString();
            QStringList attributes;
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                attributes << attribute.qualifiedName() + "=" + attribute.value();
            for (const QXmlStreamNamespaceDeclaration &name : reader.namespaceDeclarations())
                attributes << "xmlns:" + name.prefix() + "=" + name.namespaceUri();
            attributes.sort();
            text += "<" + element + " " + attributes.join(' ') + ">";
        } else if (reader.isEndElement()) {
            text += "</>";
        } else if (reader.isCharacters() && element != QLatin1String("id")) {
            text += reader.text();
        }
    }
    return reader.hasError() ? QString::fromUtf8(bytes) : text;
}

// Whether two folders hold the same files with the same bytes (with `asBooks`, the same
// books as canonicalBook() reads them).
bool sameFiles(const QString &a, const QString &b, bool asBooks)
{
    const auto bytes = [&](QFile &file) {
        const QByteArray data = file.readAll();
        return asBooks ? canonicalBook(data).toUtf8() : data;
    };
    QStringList names;
    QDirIterator it(a, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(a).relativeFilePath(it.next()));
    QDirIterator other(b, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (other.hasNext()) {
        other.next();
        ++count;
    }
    if (count != names.size())
        return false;
    for (const QString &name : qAsConst(names)) {
        QFile first(QDir(a).filePath(name));
        QFile second(QDir(b).filePath(name));
        if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly)
            || bytes(first) != bytes(second))
            return false;
    }
    return true;
}

// A conversion into a folder with -j 1 and -j N, `rounds` times in turns: the medians,
// and whether both wrote the same books.
bool measureConversion(const QString &program, const QString &command, const QString &input,
                       const QDir &dir, int jobs, int rounds, int books)
{
    QVector<double> ones, manys;
    bool same = true;
    for (int round = 0; round < rounds; ++round) {
        double one = 0, many = 0;
        qint64 peak = 0;
        const QString outOne = dir.filePath(command.mid(2) + QStringLiteral("-1"));
        const QString outMany = dir.filePath(command.mid(2) + QStringLiteral("-n"));
        QDir(outOne).removeRecursively();
        QDir(outMany).removeRecursively();
        if (!measure(program,
                     {command, QStringLiteral("--out"), outOne, QStringLiteral("-j"),
                      QStringLiteral("1"), input},
                     &one, &peak)
            || !measure(program,
                        {command, QStringLiteral("--out"), outMany, QStringLiteral("-j"),
                         QString::number(jobs), input},
                        &many, &peak)) {
            fprintf(stderr, "%s %s --out failed\n", qPrintable(program), qPrintable(command));
            return false;
        }
        same = same && sameFiles(outOne, outMany, command == QLatin1String("--import"));
        ones.append(one);
        manys.append(many);
    }
    const double one = FbBench::median(ones);
    const double many = FbBench::median(manys);
    printf("| %s --out -j 1, %d books | %.2f (%s) | %.0f | |\n", qPrintable(command), books,
           one / 1000, qPrintable(FbBench::range(ones, "%.0f") + QStringLiteral(" ms")),
           books / (one / 1000));
    printf("| %s --out -j %d | %.2f (%s) | %.0f | |\n", qPrintable(command), jobs, many / 1000,
           qPrintable(FbBench::range(manys, "%.0f") + QStringLiteral(" ms")),
           books / (many / 1000));
    printf("%s --out -j %d against -j 1: %.2fx as many books per second, %.2f x N; the same "
           "books written: %s\n",
           qPrintable(command), jobs, one / many, one / many / jobs, same ? "yes" : "NO");
    return same;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int books = 2000;
    int big = 8000;
    int jobs = 4;
    QStringList args = app.arguments().mid(1);
    const int rounds = FbBench::takeRuns(args, 3);
    bool xmllint = true;
    bool convert = true;
    QString keep;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--books") && i + 1 < args.size())
            books = qMax(10, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("-j") && i + 1 < args.size())
            jobs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--big") && i + 1 < args.size())
            big = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--no-xmllint"))
            xmllint = false;
        else if (args.at(i) == QLatin1String("--no-convert"))
            convert = false;
        else if (args.at(i) == QLatin1String("--keep") && i + 1 < args.size())
            keep = args.at(++i);
    }
    big = qMax(big, books);
    const QList<QByteArray> corpus = corpusBooks();
    if (corpus.isEmpty()) {
        fprintf(stderr, "The shared corpus (%s/corpus) is not there.\n", FB_SHARED_DIR);
        return 1;
    }
    const QString program = QStringLiteral(FB_BINARY_DIR "/app/quillfold");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temporary;
    const QDir dir(keep.isEmpty() ? temporary.path() : keep);
    const QString library = dir.filePath(QStringLiteral("library"));
    const QString more = dir.filePath(QStringLiteral("more"));
    QElapsedTimer clock;
    clock.start();
    if (!writeLibrary(corpus, library, 0, books)) {
        fprintf(stderr, "The library cannot be written in %s.\n", qPrintable(dir.path()));
        return 1;
    }
    printf("library of %d books from %d corpus books written in %.1f s\n", books,
           int(corpus.size()), FbBench::msSince(clock) / 1000);

    // The median of `rounds` runs of each, taken in turns, since the machine is shared.
    QVector<double> ones, manys, cpuOnes, cpuManys;
    qint64 peakOne = 0, peakMany = 0;
    for (int round = 0; round < rounds; ++round) {
        double one = 0, many = 0, cpuOne = 0, cpuMany = 0;
        if (!measure(
                    program,
                    {QStringLiteral("--check"), QStringLiteral("-j"), QStringLiteral("1"), library},
                    &one, &peakOne, &cpuOne)
            || !measure(program,
                        {QStringLiteral("--check"), QStringLiteral("-j"), QString::number(jobs),
                         library},
                        &many, &peakMany, &cpuMany)) {
            fprintf(stderr, "%s --check failed\n", qPrintable(program));
            return 1;
        }
        ones.append(one);
        manys.append(many);
        cpuOnes.append(cpuOne);
        cpuManys.append(cpuMany);
    }
    const double one = FbBench::median(ones);
    const double many = FbBench::median(manys);
    printf("| run | s | books/s | peak MB |\n|---|---|---|---|\n");
    printf("| --check -j 1 | %.2f (%s) | %.0f | %.0f |\n", one / 1000,
           qPrintable(FbBench::range(ones, "%.0f") + QStringLiteral(" ms")), books / (one / 1000),
           peakOne / 1048576.0);
    printf("| --check -j %d | %.2f (%s) | %.0f | %.0f |\n", jobs, many / 1000,
           qPrintable(FbBench::range(manys, "%.0f") + QStringLiteral(" ms")), books / (many / 1000),
           peakMany / 1048576.0);

    // The report runs every rule beside the schema check: shown for its cost, no goal.
    double report = 0;
    qint64 peakReport = 0;
    if (measure(program,
                {QStringLiteral("--report"), QStringLiteral("-j"), QString::number(jobs), library},
                &report, &peakReport))
        printf("| --report -j %d | %.2f | %.0f | %.0f |\n", jobs, report / 1000,
               books / (report / 1000), peakReport / 1048576.0);

    if (convert) {
        const QString documents = dir.filePath(QStringLiteral("documents"));
        if (!writeDocuments(corpus, documents, books / 2)) {
            fprintf(stderr, "The documents cannot be written in %s.\n", qPrintable(dir.path()));
            return 1;
        }
        if (!measureConversion(program, QStringLiteral("--resave"), library, dir, jobs, rounds,
                               books)
            || !measureConversion(program, QStringLiteral("--import"), documents, dir, jobs, rounds,
                                  books / 2))
            return 1;
    }

    if (xmllint) {
        const QString schema = QStringLiteral(FB_SHARED_DIR "/fb2-schema/FictionBook2.1.xsd");
        QElapsedTimer lint;
        lint.start();
        for (int i = 0; i < books; ++i) {
            QProcess process;
            process.start(QStringLiteral("xmllint"),
                          {QStringLiteral("--noout"), QStringLiteral("--schema"), schema,
                           QStringLiteral("-")});
            process.write(book(corpus, i));
            process.closeWriteChannel();
            process.waitForFinished(-1);
            if (process.exitStatus() != QProcess::NormalExit
                || process.error() == QProcess::FailedToStart) {
                fprintf(stderr, "xmllint could not be run\n");
                return 1;
            }
        }
        const double ms = FbBench::msSince(lint);
        printf("| xmllint --noout --schema, once per book | %.2f | %.0f | |\n", ms / 1000,
               books / (ms / 1000));
        printf("-j 1 against xmllint: %.1fx as many books per second (goal: 3x or more)\n",
               ms / one);
    }
    printf("-j %d against -j 1: %.2fx as many books per second, %.2f x N (goal: 0.7 x N)\n", jobs,
           one / many, one / many / jobs);
    // On a busy machine the wall time says how many cores were free; the processor time
    // says how much work the workers added to that of one.
    printf("processor time of -j %d against -j 1: %.2fx\n", jobs,
           FbBench::median(cpuManys) / FbBench::median(cpuOnes));

    if (big > books) {
        if (!writeLibrary(corpus, more, books, big - books)) {
            fprintf(stderr, "The larger library cannot be written.\n");
            return 1;
        }
        double ms = 0;
        qint64 peak = 0;
        if (!measure(program,
                     {QStringLiteral("--check"), QStringLiteral("-j"), QString::number(jobs),
                      library, more},
                     &ms, &peak)) {
            fprintf(stderr, "%s --check failed on the larger library\n", qPrintable(program));
            return 1;
        }
        printf("| --check -j %d, %d books | %.2f | %.0f | %.0f |\n", jobs, big, ms / 1000,
               big / (ms / 1000), peak / 1048576.0);
        printf("peak memory at %d books against %d: %.2fx (goal: within 20 %%)\n", big, books,
               double(peak) / double(peakMany));
    }
    return 0;
}

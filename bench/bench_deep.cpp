// Resaving books of deeply nested sections.
//
//     bench_deep [-n RUNS] [--page]
//
// Writes books whose sections nest 490, 700, 990 and 997 levels deep (997 puts the
// deepest paragraph at the reader's limit of 1000 levels, counting the root and the
// body) and times `quillfold --resave` on each, RUNS times (3 by default). The target
// is a second for the deepest book. With --page the 490-deep book goes through the
// page too (QUILLFOLD_RESAVE_PAGE=1), the route such books took before; deeper ones
// are left out there, as the page takes minutes on them.

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray deepBook(int depth)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><description>"
           "<title-info><book-title>Deep</book-title></title-info></description><body>"
            + QByteArray("<section><p>x</p>").repeated(depth)
            + QByteArray("</section>").repeated(depth) + "</body></FictionBook>\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int runs = 3;
    const int n = args.indexOf(QStringLiteral("-n"));
    if (n >= 0 && n + 1 < args.size())
        runs = qMax(1, args.at(n + 1).toInt());
    const bool page = args.contains(QStringLiteral("--page"));
    const QString quillfold = QStringLiteral(FB_BINARY_DIR "/app/quillfold");
    QTemporaryDir dir;
    if (!dir.isValid() || !QFile::exists(quillfold)) {
        fprintf(stderr, "needs a temporary folder and %s\n", qPrintable(quillfold));
        return 1;
    }
    const QString out = dir.filePath(QStringLiteral("out.fb2"));
    printf("%-8s %-8s %s\n", "depth", "route", "median ms (runs)");
    for (int depth : {490, 700, 990, 997}) {
        const QString book = dir.filePath(QStringLiteral("deep%1.fb2").arg(depth));
        QFile file(book);
        if (!file.open(QIODevice::WriteOnly) || file.write(deepBook(depth)) < 0)
            return 1;
        file.close();
        for (bool throughPage : {false, true}) {
            if (throughPage && (!page || depth > 490))
                continue;
            if (throughPage)
                qputenv("QUILLFOLD_RESAVE_PAGE", "1");
            QVector<double> times;
            for (int run = 0; run < runs; ++run)
                times << FbBench::timeProgram(quillfold, {QStringLiteral("--resave"), book, out});
            qunsetenv("QUILLFOLD_RESAVE_PAGE");
            QStringList all;
            for (double t : qAsConst(times))
                all << QString::number(t, 'f', 0);
            printf("%-8d %-8s %.0f (%s)%s\n", depth, throughPage ? "page" : "direct",
                   FbBench::median(times), qPrintable(all.join(QLatin1Char(' '))),
                   depth == 997 && !throughPage
                           ? qPrintable(QStringLiteral("  = %1 of the 1 s target")
                                                .arg(FbBench::median(times) / 1000.0, 0, 'f', 2))
                           : "");
        }
    }
    return 0;
}

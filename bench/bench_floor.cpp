// The least any converter built on Qt's strings does with a book, for bench_resave to
// set beside it:
//
//     bench_floor IN OUT
//
// It starts a core application, reads IN whole, decodes it into text (as UTF-8),
// encodes the text again and writes it to OUT through a QSaveFile. No parsing, no
// pictures: a resave can only take longer.

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        fprintf(stderr, "usage: bench_floor IN OUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    const QString text = QString::fromUtf8(in.readAll());
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    const QByteArray bytes = text.toUtf8();
    if (out.write(bytes) != bytes.size())
        return 1;
    return out.commit() ? 0 : 1;
}

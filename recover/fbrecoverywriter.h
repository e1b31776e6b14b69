#ifndef FBRECOVERYWRITER_H
#define FBRECOVERYWRITER_H

#include "fbxmlwriter.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>

// What the GUI thread hands over for one recovery copy: the book's text as the writer
// made it (without the pictures, which go in at `binariesOffset`) or the text of the
// XML view, and the two files to write.
struct FbRecoveryJob
{
    int serial = 0;
    QString text;
    QVector<FbXmlWriter::Binary> binaries;
    int binariesOffset = -1;
    // The text of the XML view: its declaration may name another encoding, while the
    // copy is always UTF-8.
    bool fromXml = false;
    QString bookPath;
    QString metaPath;
    QByteArray meta;
};
Q_DECLARE_METATYPE(FbRecoveryJob)

// Writes recovery copies on its own thread: encodes the pictures, puts the text
// together, encodes it as UTF-8 and writes the description and then the book, each
// through a QSaveFile, so that a copy on disk is always a whole one.
class FbRecoveryWriter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The bytes of the copy's book file.
    static QByteArray bookBytes(const FbRecoveryJob &job);

public slots:
    void write(const FbRecoveryJob &job);

signals:
    // `error` is empty when both files were written.
    void written(int serial, const QString &error);
};

#endif // FBRECOVERYWRITER_H

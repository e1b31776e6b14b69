#ifndef FBIMPORTER_H
#define FBIMPORTER_H

#include "fbbookbuilder.h"
#include "fbimportlog.h"
#include "fbimportreader.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

// Makes an FB2 book of a file in another format. The format is chosen from one table,
// by the file's content where it tells (a zip's entries, an HTML tag) and by its name
// otherwise; its reader fills a book builder, whose FB2 text the editor then opens.
class FbImporter
{
    Q_DECLARE_TR_FUNCTIONS(FbImporter)

public:
    enum Format { Unknown, Text, Html, Docx, Odt, Epub };

    // The largest source read: zipped formats count what they unpack separately.
    static constexpr qint64 maxSourceSize = 64 * 1024 * 1024;

    struct Result
    {
        bool ok = false;
        QString text; // the FB2 book
        QByteArray bytes; // the FB2 book as UTF-8 instead, with FbImportOptions::bytes
        QString error; // why there is no book
        FbImportLog log;
        FbBookBuilder::Counts counts;
        QVector<FbBookBuilder::OutlineItem> outline;
        int headingLevels = 0;
        QString rule; // the heading rule used
        QString encoding; // for plain text
        Format format = Unknown;
    };

    // Whether the name is one a window imports rather than opens.
    static bool isImportName(const QString &fileName);
    // The format of a source by its first bytes and its name.
    static Format formatOf(const QString &fileName, const QByteArray &data);
    // The filters of the import dialog, one per format, all of them first.
    static QString fileFilter();
    // The name the book gets: the source's base name with ".fb2".
    static QString bookName(const QString &fileName);

    // Imports the file; with `outlineOnly` the FB2 text is not made (for a preview).
    static Result importFile(const QString &fileName, const FbImportOptions &options = {},
                             bool outlineOnly = false);
    static Result importData(const QByteArray &data, const FbImportOptions &options,
                             bool outlineOnly = false);

private:
    static Result run(QByteArray &&data, const FbImportOptions &options, bool outlineOnly);
};

#endif // FBIMPORTER_H

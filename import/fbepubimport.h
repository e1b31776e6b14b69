#ifndef FBEPUBIMPORT_H
#define FBEPUBIMPORT_H

#include "fbimportreader.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

// An EPUB book (EPUB 2 or 3), read in memory: the package document (OPF) that the
// container names gives the description, the manifest and the spine; the spine's
// files, in order, go through the shared HTML mapping, notes across files included;
// a file whose text has no heading gets the title the navigation document (or the NCX)
// gives it; the cover image becomes the coverpage. An EPUB whose content is encrypted
// (DRM) is refused.
class FbEpubImport : public FbImportReader
{
    Q_DECLARE_TR_FUNCTIONS(FbEpubImport)

public:
    bool read(QByteArray data, const FbImportOptions &options, FbBookBuilder &book,
              QString *error) override;

    // One entry of the table of contents.
    struct TocEntry
    {
        QString file; // entry name in the archive
        QString fragment;
        QString label;
        int depth = 1;
    };

private:
    QList<TocEntry> readNav(const QByteArray &xhtml, const QString &name) const;
    QList<TocEntry> readNcx(const QByteArray &xml, const QString &name) const;
};

#endif // FBEPUBIMPORT_H

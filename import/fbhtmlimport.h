#ifndef FBHTMLIMPORT_H
#define FBHTMLIMPORT_H

#include "fbimportreader.h"

#include <QCoreApplication>

// A web page (HTML, XHTML): mapped by the shared HTML mapping; the description from
// its title, its meta author and description, and the html element's lang. Pictures
// are taken from files in the page's own folder or below it (never from elsewhere on
// the disk, never from the network), or from data: URLs.
class FbHtmlImport : public FbImportReader
{
    Q_DECLARE_TR_FUNCTIONS(FbHtmlImport)

public:
    bool read(QByteArray data, const FbImportOptions &options, FbBookBuilder &book,
              QString *error) override;
};

#endif // FBHTMLIMPORT_H

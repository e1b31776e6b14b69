#include "fbhtmlimport.h"

#include "fbbookbuilder.h"
#include "fbhtmlmapper.h"
#include "fbimportzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool FbHtmlImport::read(QByteArray data, const FbImportOptions &options, FbBookBuilder &book,
                        QString *error)
{
    QString problem;
    _xmlDoc *doc = FbHtmlMapper::parse(data, &problem);
    // The tree holds the page now.
    data = QByteArray();
    if (!doc) {
        *error = tr("it cannot be read as HTML.");
        return false;
    }
    if (!problem.isEmpty())
        book.log().warning(problem);
    FbHtmlMapper mapper(book);
    const QString folder = options.fileName.isEmpty() || !options.filePictures
            ? QString()
            : QFileInfo(options.fileName).absolutePath();
    const auto neighbour = options.neighbour;
    mapper.pictureSource
            = [folder, neighbour](const QString &, const QString &src, QByteArray *bytes,
                                  QString *key) {
                  // Only a relative path that stays inside the page's folder.
                  const QString name = FbImportZip::resolve(QString(), src);
                  if (name.isEmpty())
                      return false;
                  if (neighbour) {
                      *key = name;
                      return neighbour(name, bytes);
                  }
                  if (folder.isEmpty())
                      return false;
                  QFile file(QDir(folder).filePath(name));
                  if (!QFileInfo(file).isFile() || file.size() > 50 * 1024 * 1024
                      || !file.open(QIODevice::ReadOnly))
                      return false;
                  *bytes = file.readAll();
                  *key = name;
                  return true;
              };
    mapper.scan(doc, QString());
    mapper.finishScan();
    mapper.map(doc, QString());
    mapper.reportMissingNotes();
    FbBookInfo &info = book.info();
    info.title = FbHtmlMapper::title(doc);
    const QString author = FbHtmlMapper::meta(doc, "author");
    if (!author.isEmpty())
        info.authors << FbBookInfo::person(author);
    const QString description = FbHtmlMapper::meta(doc, "description");
    if (!description.isEmpty())
        info.annotation << description;
    const QString keywords = FbHtmlMapper::meta(doc, "keywords");
    if (!keywords.isEmpty())
        info.subjects << keywords.split(QLatin1Char(','), Qt::SkipEmptyParts);
    info.lang = FbHtmlMapper::language(doc);
    FbHtmlMapper::freeDocument(doc);
    return true;
}

#ifndef FBODTIMPORT_H
#define FBODTIMPORT_H

#include "fbblockplacer.h"
#include "fbimportreader.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QHash>
#include <QVector>

class FbImportZip;
class FbInlineBuilder;
class QXmlStreamReader;

// An OpenDocument text (ODT): text:h by outline level (and paragraphs whose style has
// one) as headings; text:note as FB2 notes; spans' bold, italic, strikethrough, raised
// and lowered text and monospaced fonts as FB2 styles, through the styles they derive
// from; quote, verse, epigraph and preformatted paragraph styles as cite, poem,
// epigraph and code; lists with their markers written out; tables with merged cells;
// pictures of Pictures/; links and bookmarks. The description comes from meta.xml.
class FbOdtImport : public FbImportReader, private FbBlockPlacer
{
    Q_DECLARE_TR_FUNCTIONS(FbOdtImport)

public:
    bool read(QByteArray data, const FbImportOptions &options, FbBookBuilder &book,
              QString *error) override;

private:
    struct Style
    {
        QString parent;
        QString display;
        int on = 0;
        int off = 0;
        int outline = 0;
        bool pageBreak = false;
    };
    struct ListLevel
    {
        bool numbered = false;
        QString format;
        QString prefix;
        QString suffix;
        QString bullet;
        int start = 1;
    };
    void readStyles(const QByteArray &xml);
    void readMeta(const QByteArray &xml);
    void readBlocks(QXmlStreamReader &xml, QDomElement container);
    void readParagraph(QXmlStreamReader &xml, QDomElement container, FbInlineBuilder *into,
                       int headingLevel);
    void readInline(QXmlStreamReader &xml, FbInlineBuilder &p, int styles);
    void readList(QXmlStreamReader &xml, QDomElement container, const QString &listStyle, int depth,
                  FbInlineBuilder *into);
    void readTable(QXmlStreamReader &xml, QDomElement container, FbInlineBuilder *into);
    void readNote(QXmlStreamReader &xml, FbInlineBuilder &p);
    void readFrame(QXmlStreamReader &xml, FbInlineBuilder &p, int styles);
    int stylesOf(const QString &name, int depth = 0) const;
    Kind kindOf(const QString &name, int *level) const;

    int m_depth = 0;
    bool m_reportedDepth = false;
    FbImportZip *m_zip = nullptr;
    QHash<QString, Style> m_styles;
    QHash<QString, QHash<int, ListLevel>> m_lists;
    QString m_pendingMarker;
    int m_notes = 0;
};

#endif // FBODTIMPORT_H

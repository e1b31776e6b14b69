#ifndef FBDOCXIMPORT_H
#define FBDOCXIMPORT_H

#include "fbblockplacer.h"
#include "fbimportreader.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QHash>
#include <QScopedPointer>
#include <QSet>
#include <QStringList>

class FbImportZip;
class FbInlineBuilder;
class QXmlStreamReader;

// A Word document (DOCX, transitional or strict OOXML). Headings by their paragraph
// style: its id or name ("Heading 2") or its outline level, found through the styles
// it is based on; "Title" as the body's title. Footnotes and endnotes become FB2
// notes with a link at each reference; runs' bold, italic, strikethrough, sub- and
// superscript and monospaced fonts become FB2 styles; quote, verse, epigraph and code
// styles become cite, poem, epigraph and code; numbered and bulleted paragraphs get
// their markers written out; tables keep merged cells; pictures of word/media become
// binaries; hyperlinks and bookmarks become links; page breaks become scene breaks.
// The description comes from docProps/core.xml.
class FbDocxImport : public FbImportReader, private FbBlockPlacer
{
    Q_DECLARE_TR_FUNCTIONS(FbDocxImport)

public:
    FbDocxImport();
    ~FbDocxImport() override;

    bool read(QByteArray data, const FbImportOptions &options, FbBookBuilder &book,
              QString *error) override;

private:
    struct Style
    {
        QString name;
        QString basedOn;
        int outline = -1; // 0-based, -1 for none
        int runStyles = 0;
        QString numId;
        int numLevel = 0;
    };
    struct Level
    {
        QString format;
        QString text;
        int start = 1;
    };
    void readStyles(const QByteArray &xml);
    void readNumbering(const QByteArray &xml);
    void readRelations(const QByteArray &xml);
    void readCore(const QByteArray &xml);
    void readNotes(const QByteArray &xml, const QString &kind);
    void readBody(QXmlStreamReader &xml, QDomElement container);
    void readParagraph(QXmlStreamReader &xml, QDomElement container, FbInlineBuilder *into);
    void readRuns(QXmlStreamReader &xml, FbInlineBuilder &p, int styles, bool *pageBreak,
                  QDomElement container);
    void readRunElement(QXmlStreamReader &xml, FbInlineBuilder &p, int styles, bool *pageBreak,
                        QDomElement container);
    void readTable(QXmlStreamReader &xml, QDomElement container, FbInlineBuilder *into);
    void readDrawing(QXmlStreamReader &xml, FbInlineBuilder &p, int styles);
    int runProperties(QXmlStreamReader &xml, QString *charStyle);
    int styleLevel(const QString &id, int depth = 0) const;
    int styleRuns(const QString &id, int depth = 0) const;
    Kind styleKind(const QString &id, int *level) const;
    QString listMarker(const QString &numId, int level);

    int m_depth = 0;
    bool m_reportedDepth = false;
    FbImportZip *m_zip = nullptr;
    QHash<QString, Style> m_styles;
    QString m_defaultStyle;
    QHash<QString, QString> m_numToAbstract;
    QHash<QString, QHash<int, Level>> m_abstract;
    QHash<QString, QVector<int>> m_counters;
    QHash<QString, QString> m_targets; // relation id -> target
    QSet<QString> m_external;
    QString m_part; // the part being read, for messages
    QString m_partFolder;
    QHash<QString, QString> m_noteNumbers;
    int m_footnotes = 0;
    int m_endnotes = 0;
    int m_comments = 0;
    QSet<QString> m_unsupported;
};

#endif // FBDOCXIMPORT_H

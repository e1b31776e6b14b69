#ifndef FBSAVEHANDLER_H
#define FBSAVEHANDLER_H

#include "fbhtmlhandler.h"

class FbTextElement;
class FbXmlWriter;
class QDate;

// Turns the walk of the live page into FB2 through a chain of element handlers,
// each writing its FB2 element to the writer.
//
// Typical use (the text view saving to an open device):
//     FbXmlWriter writer(view, device);
//     writer.setCodec(codecName);
//     FbSaveHandler handler(&writer);
//     bool ok = handler.save();
class FbSaveHandler : public FbHtmlHandler
{
    Q_OBJECT

public:
    explicit FbSaveHandler(FbXmlWriter *writer);

    // Writes the whole document: declaration, the document information refreshed
    // when the page is modified and written to a device, the walk of the page, the referenced
    // binaries. False when there is no page, the page has no main frame, or the writer failed
    // (unknown codec, device write error); the reason goes to the log.
    bool save();
    // For a page nobody sees (a save from the command line): the web engine's caches and
    // garbage are let go before the walk, so that the save takes no more memory than the
    // load before it did. Never for a page on screen, which the engine would then lay out
    // anew.
    void setReleaseMemory(bool release) { m_releaseMemory = release; }
    // Whether save() refreshes the document information of a modified page (it does
    // unless told otherwise); a look at the document that is no save leaves it alone.
    void setRefreshInfo(bool refresh) { m_refreshInfo = refresh; }
    // Whether that refresh also keeps the book's version and history (off unless set; the
    // program's own saves of a book the user edited set it from the settings): the
    // version goes up by 0.1 (nextVersion()), a history paragraph names the new version,
    // the program and the day, and a document without an id gets a fresh one.
    void setUpdateVersion(bool update) { m_updateVersion = update; }

    // The settings store key of the user's choice for setUpdateVersion() (a bool, on when
    // absent) and that choice.
    static const char updateVersionKey[];
    static bool updateVersionConfigured();

    // save() in two steps, for a walk driven from outside in slices: begin() writes the
    // declaration (and refreshes the document information when asked and the page is
    // modified), end() closes the document. False when the page or the writer fails.
    bool begin(bool refreshInfo = true);
    bool end();

    bool comment(const QString &text) override;

    // The document information's program-used after a save by `program`: the programs
    // named before it stay, this one is appended once (an older version of it replaced).
    static QString programUsed(const QString &used, const QString &program);
    // The text of the document information's date: the day in the book's language
    // (title-info's lang), or in ISO form when the toolkit does not know that language.
    static QString dateText(const QDate &date, const QString &lang);
    // The version after `version` (document-info's, a decimal number): 0.1 more, written
    // with as many decimals as it had and at least one ("1.9" gives "2.0", "1.25" gives
    // "1.35", "2" gives "2.1"); "1.0" for an empty one; empty for one that is no such
    // number, which is then left as it stands.
    static QString nextVersion(const QString &version);

public slots:
    void onAnchor(int offset) override;
    void onFocus(int offset) override;

protected:
    NodeHandler *makeRootHandler(const QString &name, const FbXmlAttributes &atts) override;

private:
    class RootHandler;
    class TextHandler;
    class BodyHandler;
    class SpanHandler;
    class ParagHandler;

    // Program used and date of the description's document information.
    void updateDocumentInfo();
    // Version, history and id of the document information `info` (see setUpdateVersion).
    void updateVersion(FbTextElement &info, const QDate &today);

    FbXmlWriter *m_writer;
    bool m_releaseMemory = false;
    bool m_refreshInfo = true;
    bool m_updateVersion = false;
};

#endif // FBSAVEHANDLER_H

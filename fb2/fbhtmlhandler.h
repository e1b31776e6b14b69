#ifndef FBHTMLHANDLER_H
#define FBHTMLHANDLER_H

#include "fbxmlhandler.h"

// Receives the walk of a live editing page (the script export.js calls these slots
// while it visits the DOM) and turns each report into the SAX call that a parser
// would have made, so the handler chain processes the page like a parsed file.
// Element and attribute names arrive as the DOM keeps them ("FB:SECTION",
// "fb:class"); their local name is the part after the last colon.
class FbHtmlHandler : public FbXmlHandler
{
    Q_OBJECT

public:
    FbHtmlHandler();

    // The part of a qualified name after its last colon, or the whole name.
    static QString localName(const QString &name);

public slots:
    void onAttr(const QString &name, const QString &value);
    void onNew(const QString &name);
    void onEnd(const QString &name);
    void onTxt(const QString &text);
    void onCom(const QString &text);
    // Reports in a batch, each a kind letter and its arguments (see export.js).
    void onBatch(const QStringList &events);
    // The selection's ends; only a handler that writes them wants them.
    virtual void onAnchor(int offset);
    virtual void onFocus(int offset);

private:
    // Attributes of the element whose onNew comes next; emptied by every onNew.
    FbXmlAttributes m_atts;
};

#endif // FBHTMLHANDLER_H

#include "fbsavehandler.h"

#include "fbblankbook.h"
#include "fbresources.h"
#include "fbtextelement.h"
#include "fbxmlwriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QUndoStack>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

#include <algorithm>

namespace {

const QString fb2Namespace = QStringLiteral("http://www.gribuser.ru/xml/fictionbook/2.0");
const QString xlinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");

// The value of the attribute whose local name is `local`, or an empty string.
QString localValue(const FbXmlAttributes &atts, const QString &local)
{
    for (int i = 0; i < atts.count(); ++i) {
        if (FbHtmlHandler::localName(atts.qName(i)) == local)
            return atts.value(i);
    }
    return QString();
}

} // namespace

// The page's `html` element: only its body is content, the head is skipped.
class FbSaveHandler::RootHandler : public NodeHandler
{
public:
    RootHandler(FbXmlWriter *writer, const QString &name)
        : NodeHandler(name)
        , m_writer(writer)
    { }

protected:
    NodeHandler *createChild(const QString &name, const FbXmlAttributes &atts) override;

private:
    FbXmlWriter *m_writer;
};

// Writes one FB2 element (or, with an empty tag, none) and hands its content on.
class FbSaveHandler::TextHandler : public NodeHandler
{
public:
    // A child of `parent`, writing `tag` at the level the parent gives its children.
    TextHandler(TextHandler *parent, const QString &name, const FbXmlAttributes &atts,
                const QString &tag);
    ~TextHandler() override;

protected:
    // Used by the body: the writer, the element name, the FB2 tag, the level.
    TextHandler(FbXmlWriter *writer, const QString &name, const QString &tag, int level);

    NodeHandler *createChild(const QString &name, const FbXmlAttributes &atts) override;
    void addText(const QString &text) override;
    void finish(const QString &name) override;
    bool holdsParagraphContent() const override;

    bool keepsSpace() const override { return m_keepSpace; }
    virtual void writeAttributes(const FbXmlAttributes &atts);
    virtual int childLevel() const;

    // Writes the start tag of `tag` at the handler's level.
    void writeStart(const FbXmlAttributes &atts);

    FbXmlWriter *m_writer;
    QString m_tag;
    int m_level;
    bool m_hasChildren = false;
    // Paragraph children so far.
    int m_paragraphs = 0;
    // Table cells, and subtitles made as elements of their own, hold inline
    // content like paragraphs do.
    bool m_inline = false;
    // Text has come directly inside a block element (which FB2 does not allow, but
    // books do it): from then on its children follow the text on the same line, so
    // that no line break comes between a word and the element after it.
    bool m_mixed = false;
    // Some text, white space included, has been written inside the element.
    bool m_wroteText = false;
    // Code, or inside it: the page's text is the book's, white space and all.
    bool m_keepSpace = false;
};

// The page's `body`, which stands for the FictionBook root.
class FbSaveHandler::BodyHandler : public TextHandler
{
public:
    BodyHandler(FbXmlWriter *writer, const QString &name);

protected:
    void finish(const QString &name) override;
};

// A span is the FB2 `style` element unless the web engine made it while editing.
class FbSaveHandler::SpanHandler : public TextHandler
{
public:
    SpanHandler(TextHandler *parent, const QString &name, const FbXmlAttributes &atts);

private:
    static QString spanTag(const FbXmlAttributes &atts);
};

// A page `p`: written as p, v, subtitle, text-author or empty-line, which is only
// known once its content starts, so its start tag waits for the first content.
class FbSaveHandler::ParagHandler : public TextHandler
{
public:
    // `first` when nothing has been written inside the parent yet.
    ParagHandler(TextHandler *parent, const QString &name, const FbXmlAttributes &atts,
                 const QString &parentTag, bool first);
    ~ParagHandler() override;
    // A comment of the paragraph comes next: its element starts before it, so that the
    // comment stays inside.
    void beforeComment()
    {
        if (m_empty)
            open();
    }

protected:
    NodeHandler *createChild(const QString &name, const FbXmlAttributes &atts) override;
    void addText(const QString &text) override;
    void finish(const QString &name) override;
    int childLevel() const override;

private:
    void open();

    QString m_parent;
    FbXmlAttributes m_atts;
    QString m_class;
    bool m_empty = true;
    // The paragraph is the content of a paragraph-level element (an fb:subtitle
    // made by the structure commands holds one): no element of its own.
    bool m_content = false;
    // The first such paragraph's attributes (an id a link points to) go to the parent's
    // start tag, which is still open: subtitle and text-author take those of p.
    bool m_lendAttributes = false;
};

FbSaveHandler::NodeHandler *FbSaveHandler::RootHandler::createChild(const QString &name,
                                                                    const FbXmlAttributes &)
{
    if (name == QLatin1String("body"))
        return new BodyHandler(m_writer, name);
    return nullptr;
}

FbSaveHandler::TextHandler::TextHandler(FbXmlWriter *writer, const QString &name,
                                        const QString &tag, int level)
    : NodeHandler(name)
    , m_writer(writer)
    , m_tag(tag)
    , m_level(level)
{ }

FbSaveHandler::TextHandler::TextHandler(TextHandler *parent, const QString &name,
                                        const FbXmlAttributes &atts, const QString &tag)
    : NodeHandler(name)
    , m_writer(parent->m_writer)
    , m_tag(tag)
    , m_level(parent->childLevel())
    , m_keepSpace(parent->m_keepSpace || tag == QLatin1String("code"))
{
    m_inline = m_tag == QLatin1String("td") || m_tag == QLatin1String("th")
            || m_tag == QLatin1String("subtitle") || m_tag == QLatin1String("text-author");
    if (m_inline)
        m_writer->enterInline();
    writeStart(atts);
}

FbSaveHandler::TextHandler::~TextHandler()
{
    if (m_inline)
        m_writer->leaveInline();
}

void FbSaveHandler::TextHandler::writeStart(const FbXmlAttributes &atts)
{
    if (m_tag.isEmpty())
        return;
    m_writer->startElementAt(m_tag, m_level);
    writeAttributes(atts);
}

int FbSaveHandler::TextHandler::childLevel() const
{
    if (m_level == 0 || m_inline || m_mixed)
        return 0;
    return m_level + 1;
}

bool FbSaveHandler::TextHandler::holdsParagraphContent() const
{
    // Inside a paragraph every element is inline, including those the engine made.
    return m_level == 0 || m_inline || m_mixed || NodeHandler::holdsParagraphContent();
}

void FbSaveHandler::TextHandler::writeAttributes(const FbXmlAttributes &atts)
{
    static const QString unsafe = QStringLiteral("fb:unsafe-");
    for (int i = 0; i < atts.count(); ++i) {
        QString name = atts.qName(i);
        if (name.startsWith(unsafe)) {
            // An attribute that would run script in the page was kept under a
            // neutral name; the book gets it back under its own name, unchanged.
            name = name.mid(unsafe.length());
            if ((m_tag == QLatin1String("image") && name == QLatin1String("src"))
                || (m_tag == QLatin1String("a") && name == QLatin1String("href")))
                name = QStringLiteral("l:href");
            m_writer->writeAttribute(name, atts.value(i));
        } else if (m_tag == QLatin1String("image") && name == QLatin1String("src")) {
            // A source that cannot be turned into a binary of the book stays as it is.
            const QString value = atts.value(i);
            const QString binary = m_writer->binaryName(value);
            m_writer->writeAttribute(QStringLiteral("l:href"),
                                     binary.isEmpty() && !value.startsWith(QLatin1Char('#'))
                                             ? value
                                             : QLatin1Char('#') + binary);
        } else if (m_tag == QLatin1String("a") && name == QLatin1String("href")) {
            m_writer->writeAttribute(QStringLiteral("l:href"), atts.value(i));
        } else if (name == QLatin1String("fb:style")) {
            // The book's own style attribute, kept apart from the page's inline styles.
            m_writer->writeAttribute(QStringLiteral("style"), atts.value(i));
        } else if (name == QLatin1String("style")) {
            // Styling of the page (pasted or made by the engine), never the book's.
            continue;
        } else {
            m_writer->writeAttribute(name, atts.value(i));
        }
    }
}

FbSaveHandler::NodeHandler *FbSaveHandler::TextHandler::createChild(const QString &name,
                                                                    const FbXmlAttributes &atts)
{
    enum Kind { Parag, Span, Tag };
    struct Entry
    {
        Kind kind;
        QString tag;
    };
    static const QHash<QString, Entry> table = {
            {QStringLiteral("p"), {Parag, QString()}},
            {QStringLiteral("span"), {Span, QString()}},
            {QStringLiteral("img"), {Tag, QStringLiteral("image")}},
            {QStringLiteral("b"), {Tag, QStringLiteral("strong")}},
            {QStringLiteral("i"), {Tag, QStringLiteral("emphasis")}},
            // The reader writes strikethrough as `s`, the engine's command makes `strike`.
            {QStringLiteral("strike"), {Tag, QStringLiteral("strikethrough")}},
            {QStringLiteral("s"), {Tag, QStringLiteral("strikethrough")}},
            {QStringLiteral("sub"), {Tag, QStringLiteral("sub")}},
            {QStringLiteral("sup"), {Tag, QStringLiteral("sup")}},
            {QStringLiteral("tt"), {Tag, QStringLiteral("code")}},
            {QStringLiteral("a"), {Tag, QStringLiteral("a")}},
            {QStringLiteral("table"), {Tag, QStringLiteral("table")}},
            {QStringLiteral("tr"), {Tag, QStringLiteral("tr")}},
            {QStringLiteral("th"), {Tag, QStringLiteral("th")}},
            {QStringLiteral("td"), {Tag, QStringLiteral("td")}},
            {QStringLiteral("col"), {Tag, QStringLiteral("col")}},
    };

    m_hasChildren = true;
    const auto it = table.constFind(name);
    if (it == table.constEnd()) {
        // fb:section and the like stand for their FB2 element; div, br, font and
        // other engine-made elements stand for nothing but keep their content.
        QString tag;
        if (name.startsWith(QLatin1String("fb:")))
            tag = name.mid(3);
        auto handler = new TextHandler(this, name, atts, tag);
        // The HTML parser puts rows into a tbody, and columns into a colgroup, that
        // the book does not have; they stand one level below the table.
        if (name == QLatin1String("tbody") || name == QLatin1String("thead")
            || name == QLatin1String("tfoot") || name == QLatin1String("colgroup"))
            handler->m_level = m_level;
        return handler;
    }
    switch (it->kind) {
    case Parag:
        // The paragraphs of a subtitle or author made as an element of their own run
        // together into its one line: a space keeps the last word of one apart from
        // the first of the next.
        if (m_paragraphs++ > 0
            && (m_tag == QLatin1String("subtitle") || m_tag == QLatin1String("text-author"))) {
            m_writer->writeText(QStringLiteral(" "));
            m_wroteText = true;
        }
        return new ParagHandler(this, name, atts, m_tag, m_paragraphs == 1 && !m_wroteText);
    case Span:
        return new SpanHandler(this, name, atts);
    case Tag:
        break;
    }
    return new TextHandler(this, name, atts, it->tag);
}

void FbSaveHandler::TextHandler::addText(const QString &text)
{
    if (m_level > 0 && !m_inline && !m_mixed
        && !std::all_of(text.cbegin(), text.cend(), &FbXmlHandler::isXmlSpace))
        m_mixed = true;
    m_writer->writeText(text);
    m_wroteText = true;
}

void FbSaveHandler::TextHandler::finish(const QString &)
{
    if (m_tag.isEmpty())
        return;
    m_writer->endElementAt(m_hasChildren && !m_inline && !m_mixed ? m_level : 0);
}

FbSaveHandler::BodyHandler::BodyHandler(FbXmlWriter *writer, const QString &name)
    : TextHandler(writer, name, QStringLiteral("FictionBook"), 1)
{
    m_writer->startElementAt(m_tag, m_level);
    m_writer->writeAttribute(QStringLiteral("xmlns"), fb2Namespace);
    m_writer->writeAttribute(QStringLiteral("xmlns:l"), xlinkNamespace);
    m_writer->writeStyle();
}

void FbSaveHandler::BodyHandler::finish(const QString &name)
{
    m_writer->writeBinaries();
    m_hasChildren = true;
    TextHandler::finish(name);
}

FbSaveHandler::SpanHandler::SpanHandler(TextHandler *parent, const QString &name,
                                        const FbXmlAttributes &atts)
    : TextHandler(parent, name, atts, spanTag(atts))
{ }

QString FbSaveHandler::SpanHandler::spanTag(const FbXmlAttributes &atts)
{
    if (localValue(atts, QStringLiteral("class")) == QLatin1String("Apple-style-span"))
        return QString();
    return QStringLiteral("style");
}

FbSaveHandler::ParagHandler::ParagHandler(TextHandler *parent, const QString &name,
                                          const FbXmlAttributes &atts, const QString &parentTag,
                                          bool first)
    : TextHandler(parent, name, FbXmlAttributes(), QString())
    , m_parent(parentTag)
{
    for (int i = 0; i < atts.count(); ++i) {
        if (atts.qName(i) == QLatin1String("fb:class"))
            m_class = atts.value(i);
        else
            m_atts.append(atts.qName(i), atts.uri(i), atts.localName(i), atts.value(i));
    }
    const bool paragraphLevel
            = m_parent == QLatin1String("subtitle") || m_parent == QLatin1String("text-author");
    m_content = m_class.isEmpty()
            && (paragraphLevel
                || (m_atts.count() == 0
                    && (m_parent == QLatin1String("p") || m_parent == QLatin1String("v"))));
    // Only the first paragraph's reach the parent; FB2 has no place for a later one's.
    m_lendAttributes = m_content && paragraphLevel && first && m_atts.count() > 0;
    m_writer->enterInline();
}

FbSaveHandler::ParagHandler::~ParagHandler()
{
    m_writer->leaveInline();
}

int FbSaveHandler::ParagHandler::childLevel() const
{
    return 0;
}

void FbSaveHandler::ParagHandler::open()
{
    m_empty = false;
    if (m_lendAttributes) {
        writeAttributes(m_atts);
        m_lendAttributes = false;
    }
    if (m_content)
        return;
    QString name = m_class;
    if (name.isEmpty())
        name = m_parent == QLatin1String("stanza") ? QStringLiteral("v") : QStringLiteral("p");
    m_writer->startElementAt(name, m_level);
    writeAttributes(m_atts);
    m_empty = false;
}

FbSaveHandler::NodeHandler *FbSaveHandler::ParagHandler::createChild(const QString &name,
                                                                     const FbXmlAttributes &atts)
{
    if (m_empty && name != QLatin1String("br"))
        open();
    return TextHandler::createChild(name, atts);
}

void FbSaveHandler::ParagHandler::addText(const QString &text)
{
    if (m_empty) {
        // Only XML white space: a no-break space is text of the book.
        if (std::all_of(text.cbegin(), text.cend(), &FbXmlHandler::isXmlSpace))
            return;
        open();
    }
    TextHandler::addText(text);
}

void FbSaveHandler::ParagHandler::finish(const QString &)
{
    if (m_content)
        return;
    if (m_empty) {
        // A paragraph with nothing in it is an empty line; one that carries
        // attributes, or stands for v, subtitle or text-author, keeps its element.
        if (m_class.isEmpty() && m_atts.count() == 0 && m_parent != QLatin1String("stanza"))
            m_writer->startElementAt(QStringLiteral("empty-line"), m_level);
        else
            open();
    }
    m_writer->endElementAt(0);
}

const char FbSaveHandler::updateVersionKey[] = "updateVersion";

bool FbSaveHandler::updateVersionConfigured()
{
    return QSettings().value(QLatin1String(updateVersionKey), true).toBool();
}

FbSaveHandler::FbSaveHandler(FbXmlWriter *writer)
    : m_writer(writer)
{ }

FbSaveHandler::NodeHandler *FbSaveHandler::makeRootHandler(const QString &name,
                                                           const FbXmlAttributes &)
{
    if (name == QLatin1String("html"))
        return new RootHandler(m_writer, name);
    m_errorText = tr("The tag <html> was not found.");
    return nullptr;
}

bool FbSaveHandler::comment(const QString &text)
{
    if (m_root) {
        if (auto *paragraph = dynamic_cast<ParagHandler *>(m_root->innermost()))
            paragraph->beforeComment();
    }
    m_writer->writeCommentLine(text);
    return true;
}

void FbSaveHandler::onAnchor(int offset)
{
    m_writer->setAnchorOffset(offset);
}

void FbSaveHandler::onFocus(int offset)
{
    m_writer->setFocusOffset(offset);
}

QString FbSaveHandler::programUsed(const QString &used, const QString &program)
{
    // The programs that made the book before stay; this one is named once, an older
    // version of it giving way to this one.
    const QString name = QCoreApplication::applicationName();
    QStringList programs;
    bool named = false;
    for (const QString &part : used.split(QLatin1Char(','))) {
        const QString item = part.simplified();
        if (item.isEmpty())
            continue;
        const bool ours = item == program || item == name
                || (!name.isEmpty() && item.startsWith(name + QLatin1Char(' ')));
        if (ours && named)
            continue;
        programs << (ours ? program : item);
        named = named || ours;
    }
    if (!named)
        programs << program;
    return programs.join(QLatin1String(", "));
}

QString FbSaveHandler::dateText(const QDate &date, const QString &lang)
{
    // The day as the book's readers write it, with the month's name; ISO for a book
    // without a language the toolkit knows.
    const QString code = lang.trimmed();
    const QLocale locale(code);
    if (code.isEmpty() || locale.language() == QLocale::C
        || !locale.name().startsWith(code.section(QLatin1Char('-'), 0, 0).toLower()))
        return date.toString(Qt::ISODate);
    return locale.toString(date, QStringLiteral("d MMMM yyyy"));
}

void FbSaveHandler::updateDocumentInfo()
{
    QWebPage *page = m_writer->page();
    const QString program = (QCoreApplication::applicationName() + QLatin1Char(' ')
                             + QCoreApplication::applicationVersion())
                                    .trimmed();
    const QDate today = QDate::currentDate();

    FbTextElement doc = page->mainFrame()->documentElement();
    FbTextElement body = doc.findFirst(QStringLiteral("body"));
    if (body.isNull())
        return;
    FbTextElement description = body.child(QStringLiteral("fb:description"));
    FbTextElement info = description.child(QStringLiteral("fb:document-info"));
    if (info.isNull())
        return;
    const QString lang
            = description.findFirst(QStringLiteral("fb\\:title-info > fb\\:lang")).toPlainText();
    // Plain text, so the names are never read as markup.
    FbTextElement used = info.child(QStringLiteral("fb:program-used"));
    used.setPlainText(programUsed(used.toPlainText(), program));
    FbTextElement date = info.child(QStringLiteral("fb:date"));
    date.setPlainText(dateText(today, lang));
    date.setAttribute(QStringLiteral("value"), today.toString(Qt::ISODate));
    if (m_updateVersion)
        updateVersion(info, today);
}

QString FbSaveHandler::nextVersion(const QString &version)
{
    const QString text = version.trimmed();
    if (text.isEmpty())
        return QStringLiteral("1.0");
    // Whole and decimal digits; a comma, as some books write it, stays a comma.
    static const QRegularExpression number(QStringLiteral("^(\\d{1,9})(?:([.,])(\\d{1,6}))?$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return QString();
    const QString fraction = match.captured(3);
    const int decimals = qMax(1, fraction.size());
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const qint64 value = match.captured(1).toLongLong() * scale
            + QString(fraction).leftJustified(decimals, QLatin1Char('0')).toLongLong() + scale / 10;
    const QString point = match.captured(2).isEmpty() ? QStringLiteral(".") : match.captured(2);
    return QString::number(value / scale) + point
            + QString::number(value % scale).rightJustified(decimals, QLatin1Char('0'));
}

void FbSaveHandler::updateVersion(FbTextElement &info, const QDate &today)
{
    // Each element is found or made at its place in document-info's order: id, version,
    // history.
    if (info.child(QStringLiteral("fb:id")).toPlainText().trimmed().isEmpty())
        info.child(QStringLiteral("fb:id")).setPlainText(FbBlankBook::newId());
    FbTextElement version = info.child(QStringLiteral("fb:version"));
    const QString next = nextVersion(version.toPlainText());
    if (!next.isEmpty())
        version.setPlainText(next);
    const QString program = QCoreApplication::applicationName();
    const QString day = today.toString(Qt::ISODate);
    const QString line = next.isEmpty() ? tr("Edited in %1, %2").arg(program, day)
                                        : tr("%1 — edited in %2, %3").arg(next, program, day);
    FbTextElement history = info.child(QStringLiteral("fb:history"));
    history.appendInside(QStringLiteral("<p></p>"));
    history.lastChild().setPlainText(line);
}

bool FbSaveHandler::begin(bool refreshInfo)
{
    // A writer without a page writes a book that was never edited (a batch resave).
    QWebPage *page = m_writer->page();
    if (page ? !page->mainFrame() : !m_writer->store())
        return false;
    if (m_writer->hasError()) {
        qCritical("%s", qPrintable(m_writer->errorString()));
        return false;
    }
    m_writer->writeDocumentStart();
    // The undo stack's clean state is the document's saved state: a page saved
    // since its last change keeps the program and date it was saved with.
    // The XML view's text is no save: the book gets its new program and date only when
    // it is written to a file.
    const bool modified
            = page && (page->undoStack() ? !page->undoStack()->isClean() : page->isModified());
    if (refreshInfo && modified && !m_writer->writesString())
        updateDocumentInfo();
    return true;
}

bool FbSaveHandler::end()
{
    m_writer->writeDocumentEnd();
    if (m_writer->hasError()) {
        // A device that failed is reported by the caller, with the file's name; only
        // the writer's own failures are told here.
        if (!m_writer->deviceFailed())
            qCritical("%s", qPrintable(m_writer->errorString()));
        return false;
    }
    return true;
}

bool FbSaveHandler::save()
{
    QWebPage *page = m_writer->page();
    if (!page || !page->mainFrame())
        return false;
    QWebFrame *frame = page->mainFrame();
    const QString script = readScript(QStringLiteral("export.js"));
    if (script.isEmpty()) {
        qCritical("The page walk script export.js is missing; nothing was saved.");
        return false;
    }
    if (!begin(m_refreshInfo))
        return false;
    frame->addToJavaScriptWindowObject(QStringLiteral("handler"), this);
    // What the engine keeps after a load (caches, the loading scripts' garbage) is let
    // go first; the walk's own garbage then stays within what that was.
    if (m_releaseMemory)
        QWebSettings::clearMemoryCaches();
    frame->evaluateJavaScript(script + QLatin1String("\nfbExportWalk(handler).step(-1);"));
    return end();
}

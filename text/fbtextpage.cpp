#include "fbtextpage.h"

#include "fbloadtrace.h"
#include "fbnetworkaccessmanager.h"
#include "fbnotewatch.h"
#include "fbreadthread.h"
#include "fbresources.h"
#include "fbtextcommands.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <QUndoStack>
#include <QWebElementCollection>
#include <QWebFrame>
#include <QWebSecurityOrigin>
#include <QWebSettings>

namespace {

// Every page load takes the next number for its base URL, so no two loads in the
// process ever share picture URLs. Only touched on the GUI thread.
int s_urlCounter = 0;

// Books of at least this many characters go to the engine in pieces.
int s_piecesFrom = FbTextPage::defaultPiecesFrom;

QString scriptResult(const QVariant &value)
{
    return value.type() == QVariant::String ? value.toString() : QString();
}

} // namespace

FbTextLogger::FbTextLogger(QObject *parent)
    : QObject(parent)
{ }

void FbTextLogger::trace(const QString &text)
{
    qCritical() << text;
}

FbTextPage::FbTextPage(QObject *parent)
    : QWebPage(parent)
    , m_logger(this)
{
    // The book's page comes from its own fb2: address and loads the page scripts from
    // the application's resources, which the engine allows to local documents only.
    // The network manager still refuses every other local file.
    static const bool local = [] {
        QWebSecurityOrigin::addLocalScheme(QStringLiteral("fb2"));
        return true;
    }();
    Q_UNUSED(local)
    QWebSettings *s = settings();
    s->setAttribute(QWebSettings::AutoLoadImages, true);
    s->setAttribute(QWebSettings::DeveloperExtrasEnabled, true);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::JavascriptEnabled, true);
    s->setAttribute(QWebSettings::PrivateBrowsingEnabled, true);
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::ZoomTextOnly, true);
    s->setUserStyleSheetUrl(styleUrl());

    // The manager goes in before the first load: QWebPage does not support changing it
    // once the page has used one.
    setNetworkAccessManager(new FbNetworkAccessManager(this));
    mainFrame()->setHtml(div(QStringLiteral("body"), div(QStringLiteral("section"), p())),
                         createUrl());
    setContentEditable(true);

    connect(this, &QWebPage::loadFinished, this, &FbTextPage::loadFinished);
    connect(this, &QWebPage::loadProgress, this, &FbTextPage::loadProgress);
    m_documentProgress = connect(manager(), &FbNetworkAccessManager::documentProgress, this,
                                 &FbTextPage::documentProgress);
    // Should the start have had no place for a caret, it goes in with the first layout.
    connect(mainFrame(), &QWebFrame::initialLayoutCompleted, this, [this] {
        if (m_layingOut && m_streamed && !m_caretEarly && !hasCaret()) {
            body().select();
            m_caretEarly = true;
            FbLoadTrace::mark("caret placed at the first layout");
        }
    });
    connect(this, &QWebPage::contentsChanged, this, &FbTextPage::fixContents);
    connect(this, &QWebPage::selectionChanged, this, &FbTextPage::showStatus);
}

FbTextPage::~FbTextPage()
{
    // WebKit stops a load when the page goes away and reports it as finished; by then
    // this is no longer a text page, and whoever listens to it may be half destroyed:
    // nothing of it reaches anybody.
    blockSignals(true);
    // The frame and the manager outlive this part of the page and may still signal.
    mainFrame()->disconnect(this);
    disconnect(m_documentProgress);
    // A reader still running must not be destroyed with the page; it finishes alone.
    FbReadThread::abandon(this);
    // The engine lets go of a big book's document only in a garbage collection, which
    // clearing its caches runs: seconds for 50 MB. It comes right after the page has
    // gone rather than with the start of the next book opened.
    if (m_streamed && QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [] { QWebSettings::clearMemoryCaches(); });
}

FbNetworkAccessManager *FbTextPage::manager() const
{
    return qobject_cast<FbNetworkAccessManager *>(networkAccessManager());
}

void FbTextPage::read(QIODevice *device)
{
    FbLoadTrace::start("open");
    watchReader(FbReadThread::prepare(this, QString(), device, s_piecesFrom));
}

void FbTextPage::read(const QString &xml)
{
    FbLoadTrace::start("open text");
    // A null text would be no document at all.
    watchReader(FbReadThread::prepare(this, xml.isNull() ? QString(QLatin1String("")) : xml,
                                      nullptr, s_piecesFrom));
}

void FbTextPage::watchReader(FbReadThread *reader)
{
    // The newest book wins: readers still busy with an earlier one are let go, and one
    // whose pieces are coming in stops there.
    FbReadThread::abandon(this, reader);
    stopLayingOut();
    setLoading(true);
    emit progress(tr("Reading"), -1);
    // A reader that ends without delivering a book (it failed, or it was abandoned)
    // ends the loading; one that failed after part of its book went into the page stops
    // there, as a cancelled open does.
    connect(reader, &QThread::finished, this, [this, reader]() {
        if (reader == m_pieceReader) {
            FbLoadTrace::mark("reader failed after pieces");
            cancelLoading();
            emit failedInPart();
            return;
        }
        if (!m_layingOut
            && findChildren<FbReadThread *>(QString(), Qt::FindDirectChildrenOnly).size() <= 1)
            setLoading(false);
    });
    reader->start(QThread::InheritPriority);
}

bool FbTextPage::fromAbandonedReader() const
{
    // A call queued by a reader before it was let go still arrives.
    QObject *reader = sender();
    return reader && qobject_cast<FbReadThread *>(reader) && reader->parent() != this;
}

void FbTextPage::stopLayingOut()
{
    m_pieceReader = nullptr;
    manager()->dropDocument();
    if (!m_layingOut)
        return;
    // Its end is not taken for the end of a later book.
    m_layingOut = false;
    ++m_loadNumber;
    triggerAction(QWebPage::Stop);
}

bool FbTextPage::cancelLoading()
{
    if (!m_loading)
        return true;
    FbReadThread::abandon(this);
    if (!m_layingOut) {
        stopLayingOut();
        setLoading(false);
        return true;
    }
    // Part of the book is in the page already; the engine stops taking the rest and
    // reports the load as finished.
    m_pieceReader = nullptr;
    manager()->dropDocument();
    triggerAction(QWebPage::Stop);
    return false;
}

void FbTextPage::setLoading(bool busy)
{
    if (!busy)
        m_layingOut = false;
    if (busy == m_loading)
        return;
    m_loading = busy;
    emit loading(busy);
}

QUrl FbTextPage::beginLoad()
{
    // The book before this one may still be coming in: it stops here, and its end is
    // not taken for the end of this one.
    stopLayingOut();
    QWebSettings::clearMemoryCaches();
    FbLoadTrace::mark("memory caches cleared");
    const QUrl url = createUrl();
    ++m_loadNumber;
    setLoading(true);
    m_layingOut = true;
    return url;
}

void FbTextPage::piece(const QByteArray &markup, int percent)
{
    if (fromAbandonedReader())
        return;
    auto *reader = qobject_cast<FbReadThread *>(sender());
    if (!reader || reader != m_pieceReader) {
        // The start of a book: the engine takes it from the page's own new address,
        // piece by piece as the reader writes it; its pictures wait for the store.
        FbLoadTrace::mark("first piece received", markup.size());
        m_pieceUrl = beginLoad();
        m_pieceReader = reader;
        m_fromPieces = true;
        m_caretEarly = false;
        m_readComplete = false;
        m_percent = -1;
        m_streamed = true;
        manager()->beginDocument(m_pieceUrl);
        manager()->appendDocument(markup);
        mainFrame()->load(m_pieceUrl);
    } else {
        manager()->appendDocument(markup);
    }
    if (percent >= 0)
        emit progress(tr("Reading"), percent);
}

void FbTextPage::html(const QString &html, FbStore *store)
{
    if (fromAbandonedReader())
        return;
    FbLoadTrace::mark("html received", html.size());
    if (m_pieceReader && sender() == m_pieceReader) {
        // The book whose pieces the engine is taking is whole: its pictures come now.
        m_pieceReader = nullptr;
        m_readComplete = true;
        manager()->setStore(m_pieceUrl, store);
        manager()->endDocument();
        m_percent = -1;
        emit progress(tr("Laying out"), 0);
        return;
    }
    const QUrl url = beginLoad();
    manager()->setStore(url, store);
    m_readComplete = true;
    m_fromPieces = false;
    emit progress(tr("Laying out"), 0);
    // A small book is laid out at once faster than in pieces, and shown in well under a
    // second all the same. A bigger one goes to the engine piece by piece through the
    // page's own URL: the engine shows its start while it takes the rest, and the
    // document it builds is the one it would build from the whole markup at once.
    m_streamed = html.size() >= s_piecesFrom;
    if (!m_streamed) {
        mainFrame()->setHtml(html, url);
        return;
    }
    m_caretEarly = false;
    manager()->setDocument(html.toUtf8());
    mainFrame()->load(url);
}

void FbTextPage::documentProgress(qint64 read, qint64 total)
{
    // The first caret in a document costs the engine time that grows with the document
    // (about a second for 50 MB): a book that comes in pieces gets it while its start is
    // small, in a turn of the event loop after the engine has read a piece, as soon as
    // the start has a place for it (a long description shows no text).
    if (m_layingOut && m_streamed && !m_caretEarly && !m_caretPending && read < 4 * 1024 * 1024) {
        m_caretPending = true;
        const int load = m_loadNumber;
        QTimer::singleShot(0, this, [this, load]() {
            m_caretPending = false;
            if (load != m_loadNumber || !m_layingOut || m_caretEarly)
                return;
            if (!hasCaret())
                body().select();
            m_caretEarly = hasCaret();
            FbLoadTrace::mark(m_caretEarly ? "caret placed at the start" : "no caret yet");
        });
    }
    // The engine's own estimate knows no size for a document that grows.
    if (!m_layingOut || !m_fromPieces || !m_readComplete || total <= 0)
        return;
    const int percent = int(read * 100 / total);
    if (percent == m_percent)
        return;
    m_percent = percent;
    emit progress(tr("Laying out"), percent);
}

void FbTextPage::loadProgress(int percent)
{
    // A book that comes in pieces from the reader is measured by what the engine has
    // taken of it (documentProgress).
    if (m_layingOut && !m_fromPieces)
        emit progress(tr("Laying out"), percent);
}

void FbTextPage::setPiecesFrom(int characters)
{
    s_piecesFrom = qMax(0, characters);
}

QUrl FbTextPage::createUrl()
{
    return QUrl(QStringLiteral("fb2:/%1/").arg(s_urlCounter++));
}

QUrl FbTextPage::styleUrl()
{
    QFile file(QStringLiteral(":style.css"));
    if (!file.open(QIODevice::ReadOnly))
        return QUrl();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    in.setAutoDetectUnicode(true);
    QString css = in.readAll();
    // A grey no-break space and pilcrow after every paragraph.
    css += QLatin1String("p:after{display:inline;content:'\\A0\\B6';color:gray;}");
    return QUrl(QLatin1String("data:text/css;charset=utf-8;base64,")
                + QLatin1String(css.toLatin1().toBase64()));
}

QString FbTextPage::div(const QString &tag, const QString &inner)
{
    return QStringLiteral("<fb:%1>%2</fb:%1>").arg(tag, inner);
}

QString FbTextPage::p(const QString &inner)
{
    return QStringLiteral("<p>%1</p>").arg(inner);
}

FbTextElement FbTextPage::doc() const
{
    return mainFrame()->documentElement();
}

FbTextElement FbTextPage::body() const
{
    return doc().findFirst(QStringLiteral("body"));
}

QString FbTextPage::location()
{
    return scriptResult(mainFrame()->evaluateJavaScript(
            QStringLiteral("location(document.getSelection().anchorNode)")));
}

FbTextElement FbTextPage::element(const QString &location) const
{
    if (location.isEmpty())
        return FbTextElement();
    FbTextElement result = doc();
    const QStringList parts = location.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const int n = part.section(QLatin1Char('='), 1).toInt();
        if (n < 0)
            break;
        result = result.child(n);
        if (result.isNull())
            break;
    }
    return result;
}

FbTextElement FbTextPage::current()
{
    return element(location());
}

void FbTextPage::push(QUndoCommand *command, const QString &text)
{
    QUndoStack *stack = undoStack();
    stack->beginMacro(text);
    stack->push(command);
    stack->endMacro();
}

bool FbTextPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request,
                                         NavigationType type)
{
    // The user never leaves the document by clicking a link in the text.
    if (type == NavigationTypeLinkClicked) {
        qCritical() << request.url().fragment();
        return false;
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}

void FbTextPage::loadFinished(bool ok)
{
    Q_UNUSED(ok)
    // The book is whole (or stopped where it was): listeners of loading() may act on it.
    const bool book = m_layingOut;
    FbLoadTrace::mark("load finished");
    mainFrame()->addToJavaScriptWindowObject(QStringLiteral("logger"), &m_logger);
    installCleaner();
    FbLoadTrace::mark("cleaner installed");
    removeStyles();
    FbLoadTrace::mark("styles removed");
    if (!book || !m_streamed) {
        body().select();
        if (book)
            setLoading(false);
        return;
    }
    // The caret went in with the start of the book (and the user may have moved it
    // since): the book is ready now.
    if (hasCaret()) {
        FbLoadTrace::mark("loading ended");
        setLoading(false);
        return;
    }
    // Placing the caret in a big book takes the engine a while of its own: it comes in
    // the next turn of the event loop, after those who waited for the load.
    const int load = ++m_loadNumber;
    QTimer::singleShot(0, this, [this, load]() {
        if (load != m_loadNumber)
            return;
        body().select();
        FbLoadTrace::mark("caret placed");
        setLoading(false);
        FbLoadTrace::mark("loading ended");
    });
}

bool FbTextPage::hasCaret() const
{
    return mainFrame()
            ->evaluateJavaScript(QStringLiteral("window.getSelection().rangeCount > 0"))
            .toBool();
}

bool FbTextPage::installCleaner()
{
    static const QString script = readScript(QStringLiteral("fix_contents.js"));
    return mainFrame()->evaluateJavaScript(script).toBool();
}

void FbTextPage::fixContents()
{
    // A loaded page has the cleaner, which looks at the changed nodes only: scanning a
    // whole book on every keystroke is too slow. Without it, remove every inline style.
    const QVariant cleaned = mainFrame()->evaluateJavaScript(
            QStringLiteral("typeof fbFixContents === 'function' && fbFixContents()"));
    if (cleaned.toBool())
        return;
    removeStyles();
    installCleaner();
}

void FbTextPage::removeStyles()
{
    const FbTextElement root = doc();
    const QString style = QStringLiteral("style");
    for (QWebElement e : root.findAll(QStringLiteral("span.apple-style-span[style]")))
        e.removeAttribute(style);
    for (QWebElement e : root.findAll(QStringLiteral("[style]")))
        e.removeAttribute(style);
}

void FbTextPage::showStatus()
{
    static const QString script = readScript(QStringLiteral("get_status.js"));
    QString text = scriptResult(mainFrame()->evaluateJavaScript(script));
    text.remove(QLatin1String("FB:"));
    emit status(text);
}

// Structure edits. Every new block holds one empty paragraph (a p with one br), so the
// caret has somewhere to go.

namespace {

// One letter for each child of a body or section, as FB2's content models see it:
// title, epigraph, image, annotation, section, text (paragraphs, subtitles, poems,
// cites, tables) and anything else.
QChar letter(const FbTextElement &e)
{
    static const QHash<QString, QChar> letters = {
            {QStringLiteral("FB:TITLE"), QLatin1Char('T')},
            {QStringLiteral("FB:EPIGRAPH"), QLatin1Char('E')},
            {QStringLiteral("IMG"), QLatin1Char('I')},
            {QStringLiteral("FB:ANNOTATION"), QLatin1Char('A')},
            {QStringLiteral("FB:SECTION"), QLatin1Char('S')},
            {QStringLiteral("P"), QLatin1Char('X')},
            {QStringLiteral("FB:SUBTITLE"), QLatin1Char('X')},
            {QStringLiteral("FB:POEM"), QLatin1Char('X')},
            {QStringLiteral("FB:CITE"), QLatin1Char('X')},
            {QStringLiteral("TABLE"), QLatin1Char('X')},
    };
    return letters.value(e.kind(), QLatin1Char('?'));
}

QString letters(const FbTextElement &parent)
{
    QString result;
    for (FbTextElement c = parent.firstChild(); !c.isNull(); c = c.nextSibling())
        result += letter(c);
    return result;
}

// Whether children of these letters make a valid body or section: a section holds
// either sections or text after its heading, a body sections after its own. Other
// elements are not checked here.
bool fits(const QString &tag, const QString &children)
{
    static const QRegularExpression section(QStringLiteral("^(T?E*I?A?(S+|X[XI]*))?$"));
    static const QRegularExpression body(QStringLiteral("^I?T?E*S+$"));
    if (tag == QLatin1String("FB:SECTION"))
        return section.match(children).hasMatch();
    if (tag == QLatin1String("FB:BODY"))
        return body.match(children).hasMatch();
    return true;
}

// Whether children of these letters may replace those of `parent`: a valid body or
// section stays valid; one that was not valid before is not judged.
bool keepsValid(const FbTextElement &parent, const QString &before, const QString &after)
{
    return fits(parent.tagName(), after) || !fits(parent.tagName(), before);
}

QString newTitle()
{
    return FbTextPage::div(QStringLiteral("title"), FbTextPage::p());
}

QString newSection()
{
    return FbTextPage::div(QStringLiteral("section"), newTitle() + FbTextPage::p());
}

// The markup of a title's child once the title is dissolved: a paragraph becomes a
// subtitle, with its attributes and content; anything else stays as it is.
QString subtitles(const FbTextElement &child)
{
    if (child.tagName() != QLatin1String("P"))
        return child.toOuterXml();
    FbTextElement copy = child.clone();
    copy.setAttribute(QStringLiteral("fb:class"), QStringLiteral("subtitle"));
    return copy.toOuterXml();
}

// The page tag name for what an FB2 element name stands for (FbTextElement::kind).
QString pageKind(const QString &tag)
{
    if (tag == QLatin1String("p") || tag == QLatin1String("v")
        || tag == QLatin1String("empty-line"))
        return QStringLiteral("P");
    if (tag == QLatin1String("image"))
        return QStringLiteral("IMG");
    if (tag == QLatin1String("table"))
        return QStringLiteral("TABLE");
    return QLatin1String("FB:") + tag.toUpper();
}

// A new element of an FB2 kind, empty but for the paragraph the caret goes into;
// empty for kinds that cannot be made without content (a picture needs its name).
QString newElement(const QString &tag)
{
    using Page = FbTextPage;
    if (tag == QLatin1String("p") || tag == QLatin1String("v"))
        return Page::p();
    if (tag == QLatin1String("empty-line"))
        return QStringLiteral("<p></p>");
    if (tag == QLatin1String("text-author"))
        return QStringLiteral("<p fb:class=\"text-author\"><br/></p>");
    if (tag == QLatin1String("date"))
        return QStringLiteral("<fb:date><br/></fb:date>");
    if (tag == QLatin1String("title"))
        return newTitle();
    if (tag == QLatin1String("section"))
        return newSection();
    if (tag == QLatin1String("body"))
        return Page::div(tag, newTitle() + newSection());
    if (tag == QLatin1String("poem"))
        return Page::div(tag, Page::div(QStringLiteral("stanza"), Page::p()));
    static const QStringList blocks
            = {QStringLiteral("subtitle"), QStringLiteral("epigraph"), QStringLiteral("annotation"),
               QStringLiteral("cite"), QStringLiteral("stanza")};
    if (blocks.contains(tag))
        return Page::div(tag, Page::p());
    return QString();
}

} // namespace

FbTextElement FbTextPage::insertElement(const QWebElement &container, const QString &tag,
                                        const QString &text, const QString &html)
{
    FbTextElement owner = container;
    const QString kind = pageKind(tag);
    const QString markup = html.isEmpty() ? newElement(tag) : html;
    if (owner.isNull() || markup.isEmpty() || !owner.canHold(kind))
        return FbTextElement();

    QList<QWebElement> children;
    for (QWebElement c = owner.firstChild(); !c.isNull(); c = c.nextSibling())
        children << c;
    const QString before = letters(owner);
    const FbTextElement element = owner.insertChild(kind, markup);
    int count = 0;
    for (QWebElement c = owner.firstChild(); !c.isNull(); c = c.nextSibling())
        ++count;
    if (element.isNull() || element.kind() != kind || count != children.size() + 1) {
        // Not the markup of one such element: whatever it made goes again.
        for (QWebElement c = owner.firstChild(); !c.isNull();) {
            QWebElement next = c.nextSibling();
            if (!children.contains(c))
                c.removeFromDocument();
            c = next;
        }
        qWarning() << "Not the markup of one" << tag << "element:" << html.left(80);
        return FbTextElement();
    }
    // A paragraph among sections, for one, has a place by the child order but breaks
    // the book.
    if (!keepsValid(owner, before, letters(owner))) {
        FbTextElement(element).removeFromDocument();
        return FbTextElement();
    }
    push(new FbInsertCmd(element), text);
    return element;
}

FbTextElement FbTextPage::appendSection(const QWebElement &parent)
{
    FbTextElement owner = parent;
    if (owner.isNull())
        return FbTextElement();
    owner.appendInside(newSection());
    const FbTextElement element = owner.lastChild();
    push(new FbInsertCmd(element), tr("Append section"));
    return element;
}

FbTextElement FbTextPage::appendTitle(const QWebElement &parent)
{
    FbTextElement owner = parent;
    if (owner.isNull())
        return FbTextElement();
    // At the title's place: after a body's picture.
    const FbTextElement element = owner.insertChild(QStringLiteral("FB:TITLE"), newTitle());
    push(new FbInsertCmd(element), tr("Insert title"));
    return element;
}

FbTextElement FbTextPage::appendText(const QWebElement &parent)
{
    FbTextElement owner = parent;
    if (owner.isNull())
        return FbTextElement();
    owner.appendInside(p());
    return owner.lastChild();
}

void FbTextPage::insertBody()
{
    FbTextElement owner = body();
    if (owner.isNull())
        return;
    owner.appendInside(div(QStringLiteral("body"), newTitle() + newSection()));
    push(new FbInsertCmd(owner.lastChild()), tr("Append body"));
}

FbTextElement FbTextPage::insertSectionAt(const QWebElement &place)
{
    // A section holds either sections or text after its title, epigraphs, picture and
    // annotation. The new one goes among the sections of a body or of a section that
    // holds sections (or nothing yet), otherwise right after the section that holds text.
    FbTextElement owner = place;
    if (!owner.isBody() && !owner.isSection())
        return FbTextElement();
    FbTextElement element;
    if (owner.isBody() || !holdsText(owner)) {
        owner.appendInside(newSection());
        element = owner.lastChild();
    } else {
        owner.appendOutside(newSection());
        element = owner.nextSibling();
    }
    push(new FbInsertCmd(element), tr("Append section"));
    placeCaret(element);
    return element;
}

void FbTextPage::insertSection()
{
    // Where the user is: the nearest section or body around the caret.
    insertSectionAt(nearest({QStringLiteral("FB:SECTION"), QStringLiteral("FB:BODY")}));
}

void FbTextPage::insertTitle()
{
    // The nearest enclosing element that may have a title and has none, the title at
    // its place there (after a body's picture).
    static const QStringList owners = {QStringLiteral("FB:STANZA"), QStringLiteral("FB:POEM"),
                                       QStringLiteral("FB:SECTION"), QStringLiteral("FB:BODY")};
    const QString tag = QStringLiteral("FB:TITLE");
    for (FbTextElement e = current(); !e.isNull(); e = e.parent()) {
        if (!owners.contains(e.tagName()) || e.hasTitle())
            continue;
        const FbTextElement element = e.insertChild(tag, newTitle());
        push(new FbInsertCmd(element), tr("Insert title"));
        placeCaret(element);
        return;
    }
    emit status(tr("Every element around the caret that may have a title has one"));
}

bool FbTextPage::holdsText(const FbTextElement &section)
{
    static const QStringList heads
            = {QStringLiteral("FB:TITLE"), QStringLiteral("FB:EPIGRAPH"),
               QStringLiteral("FB:ANNOTATION"), QStringLiteral("FB:SECTION")};
    for (FbTextElement c = section.firstChild(); !c.isNull(); c = c.nextSibling()) {
        // A picture stands before the annotation or among the text; only the text
        // decides.
        if (!heads.contains(c.tagName()) && c.tagName() != QLatin1String("IMG"))
            return true;
    }
    return false;
}

void FbTextPage::placeCaret(const FbTextElement &element)
{
    // Into the first paragraph of a new block, where typing goes on.
    FbTextElement first = element.findFirst(QStringLiteral("p"));
    if (first.isNull())
        first = element;
    first.select();
}

void FbTextPage::insertAfter(const QString &html, const QString &text, const QString &refusal)
{
    // Right after the block of a section's text that holds the caret; after a section's
    // title, epigraphs, picture and annotation when the caret is in one of those. A
    // section that holds sections and no text has no room for text.
    static const QStringList heads = {QStringLiteral("FB:TITLE"), QStringLiteral("FB:EPIGRAPH"),
                                      QStringLiteral("IMG"), QStringLiteral("FB:ANNOTATION")};
    for (FbTextElement c = current(); !c.isNull(); c = c.parent()) {
        FbTextElement section = c.parent();
        if (!section.isSection())
            continue;
        if (section.hasChild(QStringLiteral("FB:SECTION")) && !holdsText(section))
            break;
        FbTextElement before = c;
        if (heads.contains(c.tagName())) {
            while (heads.contains(before.nextSibling().tagName()))
                before = before.nextSibling();
        }
        before.appendOutside(html);
        const FbTextElement element = before.nextSibling();
        push(new FbInsertCmd(element), text);
        placeCaret(element);
        return;
    }
    emit status(refusal);
}

void FbTextPage::insertSubtitle()
{
    insertAfter(div(QStringLiteral("subtitle"), p()), tr("Insert subtitle"),
                tr("A subtitle belongs among the text of a section"));
}

void FbTextPage::insertPoem()
{
    insertAfter(div(QStringLiteral("poem"), div(QStringLiteral("stanza"), p())), tr("Insert poem"),
                tr("A poem belongs among the text of a section"));
}

void FbTextPage::insertStanza()
{
    for (FbTextElement e = current(); !e.isNull(); e = e.parent()) {
        if (e.isStanza()) {
            e.appendOutside(div(QStringLiteral("stanza"), p()));
            push(new FbInsertCmd(e.nextSibling()), tr("Append stanza"));
            return;
        }
    }
}

void FbTextPage::insertEpigraph()
{
    const QString tag = QStringLiteral("FB:EPIGRAPH");
    for (FbTextElement e = current(); !e.isNull(); e = e.parent()) {
        if (e.canContain(tag)) {
            const FbTextElement element = e.insertChild(tag, div(QStringLiteral("epigraph"), p()));
            push(new FbInsertCmd(element), tr("Insert epigraph"));
            return;
        }
    }
}

FbTextElement FbTextPage::nearest(const QStringList &tags)
{
    for (FbTextElement e = current(); !e.isNull(); e = e.parent()) {
        if (tags.contains(e.tagName()))
            return e;
    }
    return FbTextElement();
}

void FbTextPage::insertAnnot()
{
    // Only sections have annotations in the text; a body has none.
    insertElement(nearest({QStringLiteral("FB:SECTION")}), QStringLiteral("annotation"),
                  tr("Insert annotation"));
}

void FbTextPage::insertAuthor()
{
    const FbTextElement element
            = insertElement(nearest({QStringLiteral("FB:POEM"), QStringLiteral("FB:CITE"),
                                     QStringLiteral("FB:EPIGRAPH")}),
                            QStringLiteral("text-author"), tr("Insert author"));
    if (element.isNull())
        emit status(tr("An author belongs to a poem, a cite or an epigraph"));
}

void FbTextPage::insertDate()
{
    const FbTextElement element = insertElement(nearest({QStringLiteral("FB:POEM")}),
                                                QStringLiteral("date"), tr("Insert date"));
    if (element.isNull())
        emit status(tr("A date belongs to a poem, which has one at most"));
}

void FbTextPage::insertAfterBlock(const QString &kind, const QString &html, const QString &text)
{
    // Right after the innermost block around the caret that may be followed by one.
    for (FbTextElement e = current(); !e.isNull(); e = e.parent()) {
        const FbTextElement parent = e.parent();
        if (!parent.canHoldAfter(e, kind))
            continue;
        const QString before = letters(parent);
        e.appendOutside(html);
        FbTextElement element = e.nextSibling();
        // Text after the epigraph of a section of sections, for one, has no place.
        if (!keepsValid(parent, before, letters(parent))) {
            element.removeFromDocument();
            continue;
        }
        push(new FbInsertCmd(element), text);
        return;
    }
}

void FbTextPage::insertText()
{
    insertAfterBlock(QStringLiteral("P"), p(), tr("Insert text"));
}

void FbTextPage::insertCite()
{
    insertAfterBlock(QStringLiteral("FB:CITE"), div(QStringLiteral("cite"), p()),
                     tr("Insert cite"));
}

bool FbTextPage::isCode()
{
    // Asked at every caret move: the script's functions are defined once per document.
    static const QString script = readScript(QStringLiteral("code.js"));
    const QVariant result = mainFrame()->evaluateJavaScript(
            QStringLiteral("typeof fbCodeAt === 'function' ? fbCodeAt() : null"));
    if (result.isValid() && !result.isNull())
        return result.toBool();
    return mainFrame()->evaluateJavaScript(script + QStringLiteral(";fbCodeAt()")).toBool();
}

void FbTextPage::toggleCode()
{
    // "location of the block|start path,offset,end path,offset|1 to mark, 0 to unmark"
    static const QString script = readScript(QStringLiteral("code.js"));
    const QStringList parts = scriptResult(mainFrame()->evaluateJavaScript(
                                                   script + QStringLiteral(";fbCodeTarget()")))
                                      .split(QLatin1Char('|'));
    static const QRegularExpression range(QStringLiteral("^[0-9.]*,\\d+,[0-9.]*,\\d+$"));
    if (parts.size() != 3 || !range.match(parts.at(1)).hasMatch())
        return;
    FbTextElement original = element(parts.at(0));
    if (original.isNull() || original == body() || original == doc())
        return;
    const bool on = parts.at(2) == QLatin1String("1");

    // The block is changed in a copy that takes its place, so that one undo step puts
    // the block back as it was.
    FbTextElement copy = original.clone();
    original.appendOutside(copy);
    original.takeFromDocument();
    const QString call
            = QStringLiteral(";fbCodeToggle(this,'%1',%2)")
                      .arg(parts.at(1), on ? QStringLiteral("true") : QStringLiteral("false"));
    if (!copy.evaluateJavaScript(script + call).toBool()) {
        copy.prependOutside(original);
        copy.takeFromDocument();
        return;
    }
    push(new FbReplaceCmd(original, copy), on ? tr("Mark as code") : tr("Remove code"));
}

void FbTextPage::createSection()
{
    createBlock(QStringLiteral("section"));
}

void FbTextPage::createTitle()
{
    createBlock(QStringLiteral("title"));
}

void FbTextPage::createBlock(const QString &tag)
{
    // "location of the enclosing body or section|first,last|caret details"
    const QStringList parts = scriptResult(mainFrame()->evaluateJavaScript(
                                                   readScript(QStringLiteral("section_get.js"))))
                                      .split(QLatin1Char('|'));
    if (parts.size() < 2)
        return;
    const QString range = parts.at(1);
    static const QRegularExpression pattern(QStringLiteral("^(\\d+),(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(range);
    if (!match.hasMatch())
        return;
    const int start = match.captured(1).toInt();
    const int end = match.captured(2).toInt();
    FbTextElement owner = element(parts.at(0));
    if ((!owner.isSection() && !owner.isBody()) || start > end || owner.child(end).isNull())
        return;

    // A title that does not start the section is a subtitle.
    const QString name
            = tag == QLatin1String("title") && start > 0 ? QLatin1String("sub") + tag : tag;

    // A valid book must stay valid: a new section holds whole text or whole sections
    // and leaves no text beside sections; a title or subtitle holds paragraphs only.
    const QString was = letters(owner);
    QString around = was;
    const QString inner = around.mid(start, end - start + 1);
    bool valid;
    if (tag == QLatin1String("section")) {
        around.replace(start, end - start + 1, QStringLiteral("S"));
        valid = fits(QStringLiteral("FB:SECTION"), inner);
    } else {
        around.replace(start, end - start + 1,
                       start == 0 ? QStringLiteral("T") : QStringLiteral("X"));
        valid = true;
        for (int i = start; i <= end; ++i)
            valid = valid && owner.child(i).kind() == QLatin1String("P");
    }
    // Paragraphs chosen in the middle of a section's text: the text before and after
    // them becomes sections of its own (untitled), the section keeping its title,
    // epigraphs, picture and annotation, so that it holds sections only.
    QVector<QPair<int, int>> ranges = {{start, end}};
    // Where the new element stands afterwards among the children.
    int chosenIndex = start;
    if (tag == QLatin1String("section") && owner.isSection() && fits(owner.tagName(), was) && valid
        && !fits(owner.tagName(), around)) {
        static const QRegularExpression heads(QStringLiteral("^T?E*I?A?"));
        const int head = heads.match(was).capturedLength();
        const QString before = was.mid(head, start - head);
        const QString after = was.mid(end + 1);
        const QString split = was.left(head) + QString(before.isEmpty() ? 0 : 1, QLatin1Char('S'))
                + QLatin1Char('S') + QString(after.isEmpty() ? 0 : 1, QLatin1Char('S'));
        if (start >= head && (before.isEmpty() || fits(owner.tagName(), before))
            && (after.isEmpty() || fits(owner.tagName(), after)) && fits(owner.tagName(), split)) {
            if (!ask(tr("A section holds either text or sections. The text before and after "
                        "the selection becomes sections of its own, without titles.")))
                return;
            ranges.clear();
            // The last range first: the children before it keep their indexes.
            if (!after.isEmpty())
                ranges << qMakePair(end + 1, was.size() - 1);
            ranges << qMakePair(start, end);
            if (!before.isEmpty()) {
                ranges << qMakePair(head, start - 1);
                chosenIndex = head + 1;
            }
            around = split;
        }
    }
    if (fits(owner.tagName(), was) && (!valid || !fits(owner.tagName(), around))) {
        emit status(tr("FB2 allows no <%1> here").arg(name));
        return;
    }

    // Text or comments standing loose among the children cannot be moved one by one:
    // then the enclosing element is replaced by an edited copy.
    static const QString nodes = readScript(QStringLiteral("gap.js"));
    if (owner.evaluateJavaScript(nodes + QStringLiteral(";looseContent(this)")).toBool()) {
        FbTextElement original = owner;
        FbTextElement copy = original.clone();
        original.appendOutside(copy);
        original.takeFromDocument();
        const QString script = readScript(QStringLiteral("section_new.js"));
        for (const auto &range : qAsConst(ranges))
            copy.evaluateJavaScript(script
                                    + QStringLiteral(";f(this,'fb:%1',%2,%3)")
                                              .arg(name)
                                              .arg(range.first)
                                              .arg(range.second));
        if (ranges.size() > 1)
            copy.child(chosenIndex).select();
        push(new FbReplaceCmd(original, copy), tr("Create <%1>").arg(name));
        return;
    }

    // Otherwise the children are wrapped where they stand: a new element before the first
    // of them, then each one moved into it. A copy of the enclosing element would make
    // the engine lay it out anew, for the edit and for every undo and redo: seconds for
    // a body that holds a whole book.
    QUndoStack *stack = undoStack();
    stack->beginMacro(tr("Create <%1>").arg(name));
    FbTextElement chosen;
    for (const auto &range : qAsConst(ranges)) {
        FbTextElement first = owner.child(range.first);
        first.prependOutside(QStringLiteral("<fb:%1></fb:%1>").arg(name));
        FbTextElement block = first.previousSibling();
        stack->push(new FbInsertCmd(block));
        for (int i = range.first; i <= range.second; ++i)
            stack->push(new FbMoveRightCmd(block.nextSibling()));
        if (range.first == start)
            chosen = block;
    }
    stack->endMacro();
    // The caret goes just before the first wrapped child, inside the new element.
    chosen.select();
}

bool FbTextPage::ask(const QString &question)
{
    return !m_ask || m_ask(question);
}

namespace {

// Whether a key takes text out of the page whatever is selected (the deleting keys and
// Cut), or only when it replaces selected text (typing, Enter, Paste). Undo and Redo
// give back what was there before and are never watched.
enum class KeyEdit { None, Deletes, Replaces };

KeyEdit keyEdit(const QKeyEvent *key)
{
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
        return KeyEdit::None;
    const int code = key->key();
    if (code == Qt::Key_Backspace || code == Qt::Key_Delete || key->matches(QKeySequence::Cut))
        return KeyEdit::Deletes;
    if (key->matches(QKeySequence::Paste) || code == Qt::Key_Return || code == Qt::Key_Enter
        || (!key->text().isEmpty() && key->text().at(0).isPrint()))
        return KeyEdit::Replaces;
    return KeyEdit::None;
}

} // namespace

bool FbTextPage::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::InputMethod) || !m_noteAsk || m_loading
        || !isContentEditable())
        return QWebPage::event(event);
    // Text an input method commits replaces the selection as typing does. The engine's
    // hasSelection() is true for a bare caret too: what counts is selected text, looked
    // at only for a key that would replace it.
    const KeyEdit edit = type == QEvent::KeyPress
            ? keyEdit(static_cast<QKeyEvent *>(event))
            : (static_cast<QInputMethodEvent *>(event)->commitString().isEmpty()
                       ? KeyEdit::None
                       : KeyEdit::Replaces);
    if (edit == KeyEdit::None || (edit == KeyEdit::Replaces && selectedText().isEmpty()))
        return QWebPage::event(event);
    bool result = false;
    watchNotes([this, event, &result] { result = QWebPage::event(event); });
    return result;
}

void FbTextPage::triggerAction(WebAction action, bool checked)
{
    const bool deleting = action == Cut || action == DeleteStartOfWord || action == DeleteEndOfWord
            || ((action == Paste || action == PasteAndMatchStyle) && !selectedText().isEmpty());
    if (!deleting || !m_noteAsk || m_loading || !isContentEditable()) {
        QWebPage::triggerAction(action, checked);
        return;
    }
    watchNotes([this, action, checked] { QWebPage::triggerAction(action, checked); });
}

void FbTextPage::watchNotes(const std::function<void()> &edit)
{
    FbNoteWatch::begin(this);
    edit();
    const QStringList ids = FbNoteWatch::end(this);
    if (ids.isEmpty() || !FbNoteWatch::offerConfigured())
        return;
    if (!m_noteAsk(FbNoteWatch::question(this, ids)))
        return;
    FbNoteWatch::remove(this, ids);
    // The engine would add the next keys to its step of the deletion, under the notes'
    // step: setting the selection anew ends its step, so that Undo goes back in order.
    mainFrame()->evaluateJavaScript(QStringLiteral(
            "(function () { var s = window.getSelection(); if (!s.rangeCount) return;"
            " var r = s.getRangeAt(0); s.removeAllRanges(); s.addRange(r); })()"));
}

void FbTextPage::deleteSection()
{
    static const QString nodes = readScript(QStringLiteral("gap.js"));
    FbTextElement section = current();
    while (!section.isNull() && !section.isSection())
        section = section.parent();
    FbTextElement parent = section.parent();
    // A top-level section is not dissolved.
    if (section.isNull() || parent.isNull() || parent.isBody())
        return;
    const int n = section.index();

    // Its content takes its place, a title after the start as subtitles: the parent
    // must stay valid with it.
    QString content = letters(section);
    if (n > 0 && content.startsWith(QLatin1Char('T')))
        content[0] = QLatin1Char('X');
    const QString was = letters(parent);
    QString around = was;
    around.replace(n, 1, content);
    if (!keepsValid(parent, was, around)) {
        emit status(tr("The content of this section has no place in the one around it"));
        return;
    }

    // Text or comments standing loose in the section cannot be moved one by one: then
    // the parent is replaced by an edited copy. Otherwise the section is dissolved where
    // it stands, which spares the engine laying out the whole parent anew.
    if (section.evaluateJavaScript(nodes + QStringLiteral(";looseContent(this)")).toBool()) {
        dissolveInCopy(parent, n);
        return;
    }

    FbTextElement title = section.firstChild();
    const bool demote = n > 0 && title.isTitle();
    if (demote
        && title.evaluateJavaScript(nodes + QStringLiteral(";looseContent(this)")).toBool()) {
        dissolveInCopy(parent, n);
        return;
    }

    QUndoStack *stack = undoStack();
    stack->beginMacro(tr("Remove section"));
    // The dissolved section's title now stands among its parent's text, where FB2 has
    // no titles: each of its paragraphs becomes a subtitle.
    if (demote) {
        QString markup;
        int count = 0;
        for (FbTextElement c = title.firstChild(); !c.isNull(); c = c.nextSibling(), ++count)
            markup += subtitles(c);
        if (count == 0) {
            stack->push(new FbDeleteCmd(title));
        } else {
            title.appendOutside(markup);
            FbTextElement first = title.nextSibling();
            title.takeFromDocument();
            stack->push(new FbReplaceCmd(title, first));
            for (FbTextElement e = first.nextSibling(); --count > 0; e = e.nextSibling())
                stack->push(new FbInsertCmd(e));
        }
    }
    // The children move out from the last one, each right after the section, which is
    // left empty and goes.
    FbTextElement first = section.firstChild();
    for (FbTextElement c = section.lastChild(); !c.isNull(); c = section.lastChild())
        stack->push(new FbMoveLeftCmd(c));
    stack->push(new FbDeleteCmd(section));
    stack->endMacro();

    // The caret goes to the start of the former content.
    if (first.isNull())
        first = parent;
    first.select();
}

void FbTextPage::dissolveInCopy(FbTextElement &parent, int n)
{
    FbTextElement copy = parent.clone();
    parent.appendOutside(copy);
    parent.takeFromDocument();
    FbTextElement inner = copy.child(n);

    FbTextElement title = inner.firstChild();
    if (n > 0 && title.isTitle()) {
        for (FbTextElement c = title.firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (c.tagName() == QLatin1String("P"))
                c.setAttribute(QStringLiteral("fb:class"), QStringLiteral("subtitle"));
        }
        title.setOuterXml(title.toInnerXml());
    }

    // Its content takes its place; remember where that content will start.
    const FbTextElement before = inner.previousSibling();
    const bool empty = inner.firstChild().isNull();
    inner.setOuterXml(inner.toInnerXml());
    push(new FbReplaceCmd(parent, copy), tr("Remove section"));

    FbTextElement first = before.isNull() ? copy.firstChild() : before.nextSibling();
    if (empty || first.isNull())
        first = copy;
    first.select();
}

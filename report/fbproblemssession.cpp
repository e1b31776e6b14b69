/*
 * Keeps a problem report current for one document window and applies its fixes. A refresh takes
 * the XML view's text, or walks the page in steps to write the book out; a worker on a
 * low-priority thread makes the report, and its result comes back by signal to fill the model and
 * the word count. Each request gets a number from m_generation, so that an outdated result can be
 * dropped, while m_running counts the requests still unanswered. Fixes go through the page's undo
 * stack and are refused while a request is out, since its findings are about to be replaced.
 */
#include "fbproblemssession.h"

#include "fbblankbook.h"
#include "fbcodeedit.h"
#include "fbimgconvert.h"
#include "fbimgscommands.h"
#include "fbproblemsmodel.h"
#include "fbproblemswidget.h"
#include "fbreportcatalogue.h"
#include "fbreporttextrules.h"
#include "fbsavehandler.h"
#include "fbsavewalk.h"
#include "fbschemahandler.h"
#include "fbstore.h"
#include "fbtextcommands.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"
#include "fbxmlwriter.h"

#include <QAtomicInt>
#include <QUndoStack>
#include <QWebFrame>

// The result crosses threads in a queued signal, which needs a metatype; the constructor registers
// it before the first connection.
Q_DECLARE_METATYPE(FbReportResult)

namespace {

// The bounds of the word count of a selection; larger ones are counted after a pause.
const int wordPause = 300;
const int refreshPause = 1000;
// In milliseconds, like the others. Every edit starts this wait again, so the whole report comes
// only after the last edit of a burst.
const int idlePause = 3000;

} // namespace

// Makes a picture's content type the one of its bytes (the store's null type writes that);
// undo gives back the type the book declared.
class FbPictureTypeCmd : public QUndoCommand
{
public:
    // Only the declared type is remembered, as the bytes stay untouched. If the store has no such
    // picture, the old type stays null.
    FbPictureTypeCmd(FbStore *store, const QString &name)
        : m_store(store)
        , m_name(name)
    {
        if (FbBinary *binary = store->find(name))
            m_old = binary->contentType();
    }
    void redo() override { set(QString()); }
    void undo() override { set(m_old); }

private:
    void set(const QString &type)
    {
        // The picture is looked up by name each time, and the store is held by a QPointer: a
        // command on the undo stack may outlive either, and then does nothing.
        if (FbBinary *binary = m_store ? m_store->find(m_name) : nullptr)
            binary->setContentType(type);
    }

    QPointer<FbStore> m_store;
    QString m_name;
    QString m_old;
};

// Runs reports on the session's thread. Only the newest request is worth its time:
// older ones still queued are passed over.
class FbReportWorker : public QObject
{
    Q_OBJECT

public:
    // The number of the newest request, written by the session's thread and read by the worker's,
    // hence atomic.
    QAtomicInt latest;

public slots:
    // Takes the XML by value because the pictures are inserted into it here. Exactly one of done
    // and skipped is emitted for each call, which keeps the session's m_running right. With
    // requests 4 and 5 queued, latest is 5: 4 is skipped and 5 is run. An offset of -1, as sent
    // for the XML view's text, inserts nothing.
    void run(QString xml, const QVector<FbXmlWriter::Binary> &binaries, int binariesOffset,
             int generation)
    {
        if (generation != latest.loadAcquire()) {
            emit skipped(generation);
            return;
        }
        // The pictures go in where the walk left their place, as the recovery copy has it.
        if (binariesOffset >= 0 && binariesOffset <= xml.length())
            xml.insert(binariesOffset, FbXmlWriter::binaryElements(binaries));
        emit done(FbReport::run(FbSchemaHandler::utf8Document(xml)), generation);
    }

signals:
    void done(const FbReportResult &result, int generation);
    void skipped(int generation);
};

FbProblemsSession::FbProblemsSession(FbTextEdit *text, FbCodeEdit *code)
    : QObject(text)
    , m_text(text)
    , m_code(code)
    , m_model(new FbProblemsModel(this))
{
    qRegisterMetaType<FbReportResult>();
    setObjectName(QStringLiteral("FbProblemsSession"));
    // The worker gets no parent, because an object with a parent cannot be moved to another
    // thread. It is deleted when that thread finishes.
    auto worker = new FbReportWorker;
    m_worker = worker;
    worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &FbReportWorker::done, this, &FbProblemsSession::reportDone);
    // The session as context object makes the lambda run on the session's thread, so m_running is
    // touched there alone and needs no lock.
    connect(worker, &FbReportWorker::skipped, this, [this] { --m_running; });
    m_thread.setObjectName(QStringLiteral("Book report"));
    m_thread.start(QThread::LowPriority);

    m_refresh.setSingleShot(true);
    m_refresh.setInterval(refreshPause);
    connect(&m_refresh, &QTimer::timeout, this, &FbProblemsSession::refresh);
    m_paragraph.setSingleShot(true);
    m_paragraph.setInterval(refreshPause);
    connect(&m_paragraph, &QTimer::timeout, this, [this] {
        // Without a paragraph to look at, the whole report comes sooner.
        if (!refreshParagraph())
            m_refresh.start(refreshPause);
    });
    m_wordTimer.setSingleShot(true);
    m_wordTimer.setInterval(wordPause);
    connect(&m_wordTimer, &QTimer::timeout, this, &FbProblemsSession::countWords);

    FbTextPage *page = text->page();
    connect(page, &QWebPage::contentsChanged, this, &FbProblemsSession::documentChanged);
    // The undo stack is watched as well because a command may change only the store, as
    // FbPictureTypeCmd does, without touching the page.
    connect(page->undoStack(), &QUndoStack::indexChanged, this,
            &FbProblemsSession::documentChanged);
    connect(page, &QWebPage::loadFinished, this, &FbProblemsSession::loaded);
    connect(page, &QWebPage::selectionChanged, this, &FbProblemsSession::selectionChanged);
    connect(code, &FbCodeEdit::checkStarted, this, &FbProblemsSession::checkStarted);
    // In the XML view the report reads the view's text.
    connect(code, &QPlainTextEdit::textChanged, this, [this] {
        // Text set into the XML view while it is hidden is no edit of what the report reads.
        if (inXmlView())
            documentChanged();
    });
}

FbProblemsSession::~FbProblemsSession()
{
    // The walk goes first, while the page can still be let go of. Then quit ends the thread's
    // event loop and wait blocks until a report under way has returned; a QThread must not be
    // destroyed while it runs.
    abandonWalk();
    m_thread.quit();
    m_thread.wait();
}

FbProblemsSession *FbProblemsSession::of(FbTextEdit *text)
{
    // The constructor makes the session a direct child of the text view under this name, so the
    // view itself serves as the register of sessions.
    return text ? text->findChild<FbProblemsSession *>(QStringLiteral("FbProblemsSession"),
                                                       Qt::FindDirectChildrenOnly)
                : nullptr;
}

QWidget *FbProblemsSession::createPanel(FbTextEdit *text, QWidget *owner)
{
    FbProblemsSession *session = of(text);
    if (!session)
        return nullptr;
    auto panel = new FbProblemsWidget(session, owner);
    session->setPanelVisible(true);
    // The session is the context object here, so the connection ends with it and a panel that
    // outlives the session calls nothing.
    connect(panel, &QObject::destroyed, session, [session] { session->setPanelVisible(false); });
    return panel;
}

bool FbProblemsSession::inXmlView() const
{
    return m_code->isVisible();
}

void FbProblemsSession::refresh()
{
    // A waiting whole report is covered by this one, so its timer is stopped.
    m_refresh.stop();
    if (inXmlView()) {
        send(m_code->toPlainText());
        return;
    }
    startWalk();
}

void FbProblemsSession::startWalk()
{
    // A walk under way has seen a page that has changed since: it starts again.
    abandonWalk();
    FbTextPage *page = m_text->page();
    // A request made while the page loads is dropped here; loadFinished brings a new one through
    // loaded().
    if (!page || !page->mainFrame() || page->isLoading() || page->isSaving())
        return;
    // The writer fills this string during the walk, so it must live until the walk is released;
    // abandonWalk deletes it after that.
    m_walkText = new QString;
    m_steps.create(page, new FbXmlWriter(m_text, m_walkText), 10, this);
    connect(m_steps.walk, &FbSaveWalk::finished, this, &FbProblemsSession::walked);
    // Looking is no save: the program and date of the document information stay.
    if (!m_steps.handler->begin(false) || !m_steps.walk->start())
        abandonWalk();
}

void FbProblemsSession::walked(bool complete)
{
    if (!complete) {
        abandonWalk();
        return;
    }
    // The handler has to finish before the text is read. Text, pictures and offset are then copied
    // out, because abandonWalk lets go of the writer and the string they come from. If the handler
    // fails, nothing is sent and the last report stays.
    const bool ok = m_steps.handler->end();
    const QString xml = *m_walkText;
    const QVector<FbXmlWriter::Binary> binaries = m_steps.writer->deferredBinaries();
    const int offset = m_steps.writer->binariesOffset();
    abandonWalk();
    if (ok)
        send(xml, binaries, offset);
}

void FbProblemsSession::abandonWalk()
{
    // Called from the walk's own signal too: it goes later.
    m_steps.release(this);
    delete m_walkText;
    m_walkText = nullptr;
}

void FbProblemsSession::send(const QString &xml, const QVector<FbXmlWriter::Binary> &binaries,
                             int binariesOffset)
{
    if (xml.isEmpty())
        return;
    auto worker = static_cast<FbReportWorker *>(m_worker);
    // The new number is published before the call is queued, so requests still waiting in the
    // worker's queue see that they are outdated.
    worker->latest.storeRelease(++m_generation);
    ++m_running;
    const int generation = m_generation;
    // The worker as context object makes the functor run on its thread. The arguments travel as
    // captured copies, so run needs no metatype for the list of pictures.
    QMetaObject::invokeMethod(
            worker,
            [worker, xml, binaries, binariesOffset, generation] {
                worker->run(xml, binaries, binariesOffset, generation);
            },
            Qt::QueuedConnection);
}

void FbProblemsSession::reportDone(const FbReportResult &result, int generation)
{
    // An outdated result is counted off as well, before it is dropped; otherwise m_running would
    // never return to 0 and fixes would stay refused. This happens when request 5 is sent while
    // the worker is already busy with 4.
    --m_running;
    if (generation != m_generation)
        return;
    m_result = result;
    m_stale = false;
    m_model->setFindings(result.findings);
    emit updated();
    countWords();
}

void FbProblemsSession::documentChanged()
{
    // Between two steps of a walk the page must not change: the walk starts over later.
    if (m_steps.walk && !inXmlView()) {
        abandonWalk();
        m_refresh.start(refreshPause);
    }
    // The whole report writes the book out on this thread, which a big book feels: it
    // waits for a pause. Meanwhile the paragraph being typed in is looked at alone.
    if (m_panelVisible && !m_paragraph.isActive())
        m_paragraph.start();
    // Until the next report the word count is the last one's: "about".
    m_stale = m_generation > 0;
    m_refresh.start(idlePause);
}

void FbProblemsSession::loaded()
{
    m_paragraph.stop();
    // With the panel open the report is due as soon as control is back in the event loop;
    // otherwise only the word count needs it, and that can wait.
    m_refresh.start(m_panelVisible ? 0 : idlePause);
}

// Replaces the findings of one paragraph within the last result and leaves its statistics alone.
// It needs a finished report to work on and refuses while a request is out, whose result would
// overwrite the change. False tells the paragraph timer to bring the whole report forward.
bool FbProblemsSession::refreshParagraph()
{
    FbTextPage *page = m_text->page();
    if (!page || page->isLoading() || inXmlView() || m_generation == 0 || m_running > 0)
        return false;
    FbTextElement paragraph = page->current();
    while (!paragraph.isNull()
           && paragraph.tagName().compare(QLatin1String("p"), Qt::CaseInsensitive))
        paragraph = paragraph.parent();
    if (paragraph.isNull())
        return false;
    // The paragraph's place as the report gives it: the page's body stands for the root.
    QStringList steps;
    for (FbTextElement e = paragraph;
         !e.isNull() && e.tagName().compare(QLatin1String("body"), Qt::CaseInsensitive);
         e = e.parent())
        steps.prepend(QString::number(e.index()));
    // A paragraph at index 3 inside the body's child at index 1 gets the path "1/3"; element()
    // follows the same numbers down again.
    const QString path = steps.join(QLatin1Char('/'));
    const QString raw = paragraph.evaluateJavaScript(QStringLiteral("this.textContent")).toString();
    // simplified() folds runs of spaces into one, so the check for double spaces below has to see
    // the raw text.
    const QString text = raw.simplified();

    // The rules whose findings on this paragraph are made anew here. What other rules found on it
    // is kept until the next whole report, as it is not checked again.
    static const QStringList own
            = {QStringLiteral("mixed-script"), QStringLiteral("unbalanced"),
               QStringLiteral("double-space"), QStringLiteral("foreign-script")};
    QVector<FbReportFinding> findings;
    findings.reserve(m_result.findings.size());
    FbReportFinding place;
    bool placed = false;
    for (const FbReportFinding &f : qAsConst(m_result.findings)) {
        // The first finding on this path will do as the source of the place, whatever its rule,
        // even one that is dropped just below.
        if (f.indexPath == path && !placed) {
            place = f;
            placed = true;
        }
        if (f.indexPath != path || !own.contains(f.rule))
            findings.append(f);
    }
    const FbReportCatalogue &catalogue = FbReportCatalogue::instance();
    const QVector<FbTextFaultRule::Fault> faults = FbTextFaultRule::paragraphFaults(
            text, FbTextFaultRule::hasDoubleSpace(raw),
            FbTextFaultRule::scriptOfLanguage(m_result.language));
    for (const FbTextFaultRule::Fault &fault : faults) {
        FbReportFinding finding;
        finding.rule = fault.rule;
        finding.severity = catalogue.severity(fault.rule);
        finding.message = catalogue.message(fault.rule, {fault.detail});
        finding.area = FbReportFinding::Body;
        finding.indexPath = path;
        // The line the paragraph had at the last report, if it had a finding then.
        if (placed) {
            finding.line = place.line;
            finding.column = place.column;
            finding.section = place.section;
            finding.path = place.path;
        }
        // After the last finding of its rule, so that the group stays together.
        int at = findings.size();
        for (int i = findings.size() - 1; i >= 0; --i) {
            if (findings.at(i).rule == fault.rule) {
                at = i + 1;
                break;
            }
        }
        findings.insert(at, finding);
    }
    m_result.findings = findings;
    m_model->setFindings(findings);
    emit updated();
    return true;
}

void FbProblemsSession::checkStarted()
{
    refresh();
}

void FbProblemsSession::setPanelVisible(bool visible)
{
    m_panelVisible = visible;
    // Opening the panel brings a report only if none was ever sent or the document has changed
    // since the last one.
    if (visible && (m_generation == 0 || m_stale))
        refresh();
}

void FbProblemsSession::selectionChanged()
{
    // A keystroke moves the caret: counting waits for a pause.
    m_wordTimer.start();
}

void FbProblemsSession::countWords()
{
    FbTextPage *page = m_text->page();
    const QString selected = page ? page->selectedText() : QString();
    // A selection wins over the book's count. Without one, nothing is emitted until a first report
    // has been asked for.
    if (!selected.isEmpty()) {
        emit words(tr("%n words selected", nullptr, int(FbReportStatistics::wordCount(selected))));
        return;
    }
    if (m_generation > 0)
        emit words(m_stale ? tr("about %n words", nullptr, int(m_result.statistics.words))
                           : tr("%n words", nullptr, int(m_result.statistics.words)));
}

FbReportStatistics FbProblemsSession::selectionStatistics() const
{
    FbReportStatistics statistics;
    FbTextPage *page = m_text->page();
    const QString selected = page ? page->selectedText() : QString();
    // Each line of the selected text counts as a paragraph; an empty selection passes on a single
    // empty string.
    for (const QString &paragraph : selected.split(QLatin1Char('\n')))
        statistics.addParagraph(paragraph);
    return statistics;
}

FbReportStatistics FbProblemsSession::sectionStatistics() const
{
    FbReportStatistics statistics;
    FbTextPage *page = m_text->page();
    if (!page || page->isLoading())
        return statistics;
    FbTextElement element = page->current();
    // Climbs from the caret to the nearest enclosing section. Outside a section the counts are
    // returned as they were created.
    while (!element.isNull() && !element.isSection())
        element = element.parent();
    if (element.isNull())
        return statistics;
    for (const QString &paragraph : element.toPlainText().split(QLatin1Char('\n')))
        statistics.addParagraph(paragraph);
    // The section itself is the 1; findAll adds those nested in it at any depth. The colon is
    // escaped because CSS would read it as the start of a pseudo-class.
    statistics.sections = 1 + element.findAll(QStringLiteral("fb\\:section")).count();
    statistics.pictures = element.findAll(QStringLiteral("img")).count();
    return statistics;
}

// Follows the finding's path down from the body. A step that is no number, or that leads past the
// last child, gives a null element. After an edit the same path may lead to a different element,
// so callers that change something check what they got.
FbTextElement FbProblemsSession::element(const FbReportFinding &finding) const
{
    FbTextPage *page = m_text->page();
    if (!page || finding.indexPath.isEmpty() || page->isLoading())
        return FbTextElement();
    FbTextElement element = page->body();
    for (const QString &step : finding.indexPath.split(QLatin1Char('/'))) {
        bool ok = false;
        int index = step.toInt(&ok);
        if (!ok || element.isNull())
            return FbTextElement();
        FbTextElement child = element.firstChild();
        // Step "2" starts at the first child and moves on twice, which gives the third.
        while (index-- > 0 && !child.isNull())
            child = child.nextSibling();
        element = child;
    }
    return element;
}

void FbProblemsSession::activate(const FbReportFinding &finding)
{
    if (inXmlView() || finding.area == FbReportFinding::Source) {
        // Columns count from 1, so a finding without one goes to the start of its line.
        if (finding.line > 0)
            emit xmlPosition(finding.line, qMax(1, finding.column));
        return;
    }
    if (finding.area == FbReportFinding::Description) {
        emit showMode(1);
        const FbTextElement target = element(finding);
        if (!target.isNull())
            emit headElement(target);
        return;
    }
    // The view is switched before the element is looked up and selected, so that the selection and
    // the focus land in the view being shown.
    emit showMode(0);
    FbTextElement target = element(finding);
    if (!target.isNull()) {
        target.select();
        m_text->setFocus();
    } else if (finding.line > 0) {
        // The page has changed since the report: the XML view still finds the line.
        emit xmlPosition(finding.line, qMax(1, finding.column));
    }
}

// Checks the finding against the page and store as they are now, since they may have changed after
// the report. For a note the section's id must match as well as its tag. A picture only has to
// exist here; whether it decodes is found out in fixPicture.
bool FbProblemsSession::canFix(const FbReportFinding &finding) const
{
    if (inXmlView() || m_running > 0 || finding.fix.isEmpty())
        return false;
    if (finding.fix == QLatin1String("add-note-type")) {
        const FbTextElement link = element(finding);
        return link.tagName().compare(QLatin1String("a"), Qt::CaseInsensitive) == 0;
    }
    if (finding.fix == QLatin1String("remove-note")) {
        const FbTextElement section = element(finding);
        return section.isSection() && section.attribute(QStringLiteral("id")) == finding.target;
    }
    if (finding.fix == QLatin1String("convert-png")
        || finding.fix == QLatin1String("scale-picture"))
        return m_text->store() && m_text->store()->exists(finding.target);
    if (finding.fix == QLatin1String("set-picture-type")) {
        FbBinary *binary = m_text->store() ? m_text->store()->find(finding.target) : nullptr;
        // The fix writes a null type, so a picture that already has one leaves nothing to do.
        return binary && !binary->contentType().isNull();
    }
    if (finding.fix == QLatin1String("generate-id"))
        return element(finding).tagName().compare(QLatin1String("fb:document-info"),
                                                  Qt::CaseInsensitive)
                == 0;
    return false;
}

void FbProblemsSession::generateId(FbTextElement info)
{
    // The document information is replaced by a copy with the id, in the schema's place:
    // after the date and the sources, before the version.
    FbTextPage *page = m_text->page();
    const QString id = FbBlankBook::newId();
    FbTextElement copy = info.clone();
    FbTextElement old = copy.child(QStringLiteral("fb:id"));
    if (old.isNull()) {
        FbTextElement next;
        // The first of these present marks the place: with a history but no version, the id goes
        // before the history. With none of them it becomes the last child. An id element already
        // there is reused and only gets new text.
        for (const char *name : {"fb:version", "fb:history", "fb:publisher"}) {
            next = copy.child(QLatin1String(name));
            if (!next.isNull())
                break;
        }
        if (next.isNull()) {
            copy.appendInside(QStringLiteral("<fb:id></fb:id>"));
            old = copy.lastChild();
        } else {
            next.prependOutside(QStringLiteral("<fb:id></fb:id>"));
            old = next.previousSibling();
        }
    }
    old.setPlainText(id);
    // The copy goes in while the old element still marks the place; only then is the old one taken
    // out. Both are handed to the command, which needs them to swap either way.
    info.appendOutside(copy);
    info.takeFromDocument();
    page->push(new FbReplaceCmd(info, copy), tr("Generate an id"));
}

bool FbProblemsSession::fixOne(const FbReportFinding &finding)
{
    if (!canFix(finding))
        return false;
    FbTextPage *page = m_text->page();
    if (finding.fix == QLatin1String("convert-png")
        || finding.fix == QLatin1String("scale-picture"))
        return fixPicture(finding);
    if (finding.fix == QLatin1String("set-picture-type")) {
        page->push(new FbPictureTypeCmd(m_text->store(), finding.target),
                   FbReportCatalogue::instance().fixLabel(finding.fix));
        return true;
    }
    // The local variable hides the method of the same name, hence this->.
    FbTextElement element = this->element(finding);
    if (finding.fix == QLatin1String("add-note-type")) {
        QWebElement marked = element.clone();
        marked.setAttribute(QStringLiteral("type"), QStringLiteral("note"));
        element.appendOutside(marked);
        element.takeFromDocument();
        page->push(new FbReplaceCmd(element, marked), tr("Mark link as note"));
        return true;
    }
    if (finding.fix == QLatin1String("remove-note")) {
        page->push(new FbDeleteCmd(element), tr("Remove note"));
        return true;
    }
    if (finding.fix == QLatin1String("convert-png")
        || finding.fix == QLatin1String("scale-picture"))
        return m_text->store() && m_text->store()->exists(finding.target);
    if (finding.fix == QLatin1String("generate-id")) {
        generateId(element);
        return true;
    }
    return false;
}

QString FbProblemsSession::fixLabel(const FbReportFinding &finding) const
{
    const QString label = FbReportCatalogue::instance().fixLabel(finding.fix);
    FbStore *store = m_text->store();
    if (finding.fix != QLatin1String("scale-picture") || !store)
        return label;
    // The picture is decoded just to learn its size, and one that does not decode keeps the plain
    // label. With a limit of 1500, a picture of 3000×2000 is announced as 1500×1000, and one of
    // 800×600 keeps its size.
    const QSize size = FbImgConvert::decode(store->data(finding.target)).size();
    if (size.isEmpty())
        return label;
    const int side = m_options.maxPictureSide;
    const QSize to = qMax(size.width(), size.height()) > side
            ? size.scaled(side, side, Qt::KeepAspectRatio)
            : size;
    return tr("%1: to %2×%3 px").arg(label).arg(to.width()).arg(to.height());
}

bool FbProblemsSession::fixPicture(const FbReportFinding &finding)
{
    // A picture that does not decode, or whose new bytes would not, stays as it is; so
    // does one the fix would not make smaller.
    FbTextPage *page = m_text->page();
    FbStore *store = m_text->store();
    const QString name = finding.target;
    const QByteArray old = store ? store->data(name) : QByteArray();
    const QImage image = FbImgConvert::decode(old);
    if (image.isNull())
        return false;
    const bool convert = finding.fix == QLatin1String("convert-png");
    // Only a JPEG that is being scaled stays JPEG; a scaled picture of any other format is written
    // as PNG.
    const char *format = convert || FbBinary::imageFormat(old) != "jpeg" ? "PNG" : "JPEG";
    const QByteArray fresh = convert
            ? FbImgConvert::encode(image, format)
            : FbImgConvert::encode(image, format, 85, m_options.maxPictureSide);
    // A conversion is taken whatever its size in bytes. A scaling that saves no bytes is refused
    // only if the picture was within the limit already: with a limit of 1500, a 1200×800 picture
    // that would grow stays, while a 3000×2000 one is replaced even then.
    if (fresh.isEmpty() || FbImgConvert::decode(fresh).isNull()
        || (!convert && fresh.size() >= old.size() && image.width() <= m_options.maxPictureSide
            && image.height() <= m_options.maxPictureSide))
        return false;
    // A name that tells the old format tells the new one, unless another picture has it.
    QString to = FbImgConvert::convertedName(name, format);
    if (to != name && store->exists(to))
        to = name;
    const QString text = FbReportCatalogue::instance().fixLabel(finding.fix);
    page->push(new FbImgReplaceCmd(page, name, fresh, to, text), text);
    return true;
}

bool FbProblemsSession::fix(const FbReportFinding &finding)
{
    if (!fixOne(finding))
        return false;
    refresh();
    return true;
}

int FbProblemsSession::fixAll(const QString &rule)
{
    FbTextPage *page = m_text->page();
    if (!page)
        return 0;
    // The elements are looked up before any is changed: a removal moves the places of
    // those after it.
    QList<QPair<FbReportFinding, FbTextElement>> targets;
    for (const FbReportFinding &finding : m_result.findings) {
        if (finding.rule == rule && canFix(finding))
            targets.append({finding, element(finding)});
    }
    if (targets.isEmpty())
        return 0;
    // Counts the fixes really made, which can be fewer than the targets: a picture may still turn
    // out not to decode.
    int fixed = 0;
    page->undoStack()->beginMacro(
            FbReportCatalogue::instance().fixLabel(targets.first().first.fix));
    for (auto &target : targets) {
        const FbReportFinding &finding = target.first;
        FbTextElement element = target.second;
        if (finding.fix == QLatin1String("add-note-type")) {
            QWebElement marked = element.clone();
            marked.setAttribute(QStringLiteral("type"), QStringLiteral("note"));
            element.appendOutside(marked);
            element.takeFromDocument();
            page->push(new FbReplaceCmd(element, marked));
            ++fixed;
        } else if (finding.fix == QLatin1String("remove-note")) {
            page->push(new FbDeleteCmd(element));
            ++fixed;
        } else if (finding.fix == QLatin1String("generate-id")) {
            generateId(element);
            ++fixed;
        } else {
            // Picture fixes go by name, not by path, so looking them up again inside fixOne is not
            // upset by the changes made before. The bool adds 0 or 1.
            fixed += fixOne(finding);
        }
    }
    // Every fix has to be pushed before this, to be undone together. The report is asked for once,
    // after the whole batch.
    page->undoStack()->endMacro();
    refresh();
    return fixed;
}

#include "fbproblemssession.moc"

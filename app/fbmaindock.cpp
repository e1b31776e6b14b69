#include "fbmaindock.h"

#include "fbactions.h"
#include "fbblankbook.h"
#include "fbbooksaver.h"
#include "fbcodeedit.h"
#include "fbencodingdialog.h"
#include "fbheadedit.h"
#include "fbpanels.h"
#include "fbproblemssession.h"
#include "fbsavehandler.h"
#include "fbtextedit.h"
#include "fbtextframe.h"
#include "fbtextpage.h"
#include "fbxmldecoder.h"
#include "fbxmlerror.h"
#include "fbxmlwriter.h"
#include "fbzip.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDevice>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTextCodec>
#include <QTextCursor>
#include <QThread>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <functional>

namespace {

// Runs `work` on a thread of its own and waits for it with the event loop running but
// user input held back: the window goes on painting (a big book's text takes a while to
// check or encode), and nothing the user does meanwhile can change what `work` reads.
void runAside(const std::function<void()> &work)
{
    QThread *thread = QThread::create(work);
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
}

// Connects by signature alone; a parent without that slot (a dock on its own, in a
// test) simply gets no connection.
void connectToWindow(QObject *sender, const char *signal, QObject *window, const char *slot)
{
    if (!window)
        return;
    const QByteArray signature = QMetaObject::normalizedSignature(slot + 1);
    if (window->metaObject()->indexOfSlot(signature.constData()) >= 0)
        QObject::connect(sender, signal, window, slot);
}

// What is wrong with the bytes of a book, and where.
QString where(const FbXmlDecoder &decoder)
{
    return FbMainDock::tr("Line %1, column %2: %3")
            .arg(decoder.row())
            .arg(decoder.column())
            .arg(decoder.message());
}

// The same for the first letter of a book whose bytes look like UTF-8 (looksLikeUtf8()).
QString whereUtf8(const FbXmlDecoder &decoder)
{
    return FbMainDock::tr("Line %1, column %2: %3")
            .arg(decoder.utf8Row())
            .arg(decoder.utf8Column())
            .arg(decoder.utf8Warning());
}

} // namespace

FbMainDock::FbMainDock(QWidget *parent)
    : QStackedWidget(parent)
    , m_textFrame(new FbTextFrame(this))
    , m_textEdit(new FbTextEdit(m_textFrame, parent))
    , m_headEdit(new FbHeadEdit(this, m_textEdit))
    , m_codeEdit(new FbCodeEdit(this))
    , m_toolbar(nullptr)
    , m_modified(false)
    , m_mode(ModeText)
    , m_saver(new FbBookSaver(this))
{
    m_textFrame->layout()->addWidget(m_textEdit);
    addWidget(m_textFrame);
    addWidget(m_headEdit);
    addWidget(m_codeEdit);

    FbTextPage *page = m_textEdit->page();
    connectToWindow(page, SIGNAL(warning(int, int, QString)), parent,
                    SLOT(warning(int, int, QString)));
    // Errors end a reading: they reach the window in plain words, through readFailed().
    connect(page, &FbTextPage::error, this, [this](int row, int col, const QString &msg) {
        readFailed(QtCriticalMsg, row, col, msg);
    });
    connect(page, &FbTextPage::fatal, this, [this](int row, int col, const QString &msg) {
        readFailed(QtFatalMsg, row, col, msg);
    });
    connect(page, &QWebPage::loadFinished, this, &FbMainDock::pageLoaded);
    connect(page, &FbTextPage::failedInPart, this, &FbMainDock::restorePage);
    connectToWindow(page, SIGNAL(status(QString)), parent, SLOT(status(QString)));
    connect(page, &FbTextPage::loading, this, &FbMainDock::pageLoading);
    connect(page, &FbTextPage::progress, this, &FbMainDock::progress);
    connect(m_textEdit, &FbTextEdit::modificationChanged, this, &FbMainDock::textChanged);
    connect(m_headEdit, &FbHeadEdit::modificationChanged, this, &FbMainDock::textChanged);
    connect(m_codeEdit, &FbCodeEdit::modificationChanged, this, &FbMainDock::textChanged);
    connectToWindow(m_headEdit, SIGNAL(status(QString)), parent, SLOT(status(QString)));
    connectToWindow(m_codeEdit, SIGNAL(status(QString)), parent, SLOT(status(QString)));
    connectToWindow(m_codeEdit, SIGNAL(checkStarted()), parent, SLOT(checkStarted()));
    connectToWindow(m_codeEdit, SIGNAL(checkMessage(QtMsgType, QString, int, int)), parent,
                    SLOT(checkMessage(QtMsgType, QString, int, int)));
    connectToWindow(this, SIGNAL(status(QString)), parent, SLOT(status(QString)));

    connect(m_saver, &FbBookSaver::progress, this,
            [this](int percent) { emit progress(tr("Saving"), percent); });
    connect(m_saver, &FbBookSaver::finished, this, &FbMainDock::saveDone);

    FbProblemsSession *problems = attachProblems(m_textEdit, m_codeEdit);
    connect(problems, &FbProblemsSession::showMode, this, [this](int mode) {
        if (mode != m_mode)
            switchMode(mode);
    });
    connect(problems, &FbProblemsSession::xmlPosition, this, &FbMainDock::showXmlPosition);
    connect(problems, &FbProblemsSession::headElement, m_headEdit, &FbHeadEdit::showElement);
    connect(problems, &FbProblemsSession::words, this, &FbMainDock::words);

    QObject *tools = attachDocumentTools(m_textEdit, m_codeEdit);
    connectToWindow(tools, SIGNAL(status(QString)), parent, SLOT(status(QString)));
    connectToWindow(tools, SIGNAL(warning(int, int, QString)), parent,
                    SLOT(warning(int, int, QString)));
}

FbMainDock::~FbMainDock()
{
    // The views go after the dock's own part, and the window is being destroyed
    // already: what they still emit reaches neither.
    QWidget *window = parentWidget();
    const QList<QObject *> senders
            = {m_textEdit, m_textEdit->page(), m_headEdit, m_codeEdit, m_saver, this};
    for (QObject *sender : senders) {
        disconnect(sender, nullptr, this, nullptr);
        if (window)
            disconnect(sender, nullptr, window, nullptr);
    }
}

bool FbMainDock::isModified() const
{
    if (m_modified)
        return true;
    if (currentWidget() == m_codeEdit)
        return m_codeEdit->document()->isModified();
    // The text and the description view edit the same page.
    return m_textEdit->page() && !m_textEdit->page()->undoStack()->isClean();
}

void FbMainDock::markModified()
{
    m_modified = true;
    emit modificationChanged(true);
}

void FbMainDock::textChanged(bool changed)
{
    emit modificationChanged(m_modified || changed);
}

void FbMainDock::applySettings(const QString &fontFamily, const QString &styleSheet, int pixelSize)
{
    m_textEdit->applySettings(fontFamily, styleSheet, pixelSize);
    m_codeEdit->applyFont(fontFamily);
}

void FbMainDock::addModeAction(int mode, QAction *action)
{
    m_modeActions.insert(mode, action);
}

void FbMainDock::addMenu(QMenu *menu)
{
    m_menus.append(menu);
}

void FbMainDock::setToolbar(QToolBar *toolbar)
{
    m_toolbar = toolbar;
}

bool FbMainDock::isLoading() const
{
    return m_textEdit->page() && m_textEdit->page()->isLoading();
}

bool FbMainDock::isSaving() const
{
    return m_saver->isRunning();
}

QString FbMainDock::busyReason() const
{
    if (isSaving())
        return tr("The book is being saved; try again when it is saved.");
    if (isLoading())
        return tr("The book is still loading; it can be saved when it is in.");
    return QString();
}

void FbMainDock::pageLoading(bool busy)
{
    // Nothing may act on half a book: the views' commands wait until it is whole, and
    // then every view takes it up as when it is shown.
    // The book given back to the page after a failed open comes without a note: the
    // failure's stays.
    setBusy(busy, m_restoring ? QString() : tr("The book is loading..."));
    if (!busy)
        m_restoring = false;
    emit loading(busy);
    // A mode asked for while the book came in is taken now.
    if (!busy && m_pendingMode >= 0) {
        const int mode = m_pendingMode;
        m_pendingMode = -1;
        switchMode(mode);
    }
}

void FbMainDock::setBusy(bool busy, const QString &note)
{
    if (busy) {
        for (QMenu *menu : qAsConst(m_menus))
            menu->setEnabled(false);
        for (QAction *action : qAsConst(m_modeActions))
            action->setEnabled(false);
        m_textEdit->disableActions();
        m_headEdit->setEnabled(false);
        if (!note.isEmpty())
            emit status(note);
    } else {
        for (QAction *action : qAsConst(m_modeActions))
            action->setEnabled(true);
        m_headEdit->setEnabled(true);
        // The commands of the view shown come back (the reader may have failed and put
        // the XML view up meanwhile, which has its own).
        for (QMenu *menu : qAsConst(m_menus))
            menu->setEnabled(m_mode == ModeText);
        if (currentWidget() == m_textFrame)
            m_textEdit->connectActions(m_toolbar);
        else if (currentWidget() == m_headEdit)
            m_headEdit->connectActions(m_toolbar);
        else if (currentWidget() == m_codeEdit)
            m_codeEdit->connectActions(m_toolbar);
        if (QAction *check = m_codeEdit->act(actCheck))
            check->setEnabled(true);
    }
}

void FbMainDock::cancelLoad()
{
    if (isSaving())
        return;
    FbTextPage *page = m_textEdit->page();
    if (!page || !page->isLoading())
        return;
    // The window stays as it was, in its view too.
    m_pendingMode = -1;
    m_pendingFile.clear();
    const bool pageChanged = !page->cancelLoading();
    if (pageChanged)
        m_modified = false;
    emit loadCanceled(pageChanged);
}

void FbMainDock::switchMode(int mode)
{
    if (mode == m_mode || mode < ModeText || mode > ModeXml)
        return;
    if (isSaving()) {
        emit status(busyReason());
        if (QAction *action = m_modeActions.value(m_mode))
            action->setChecked(true);
        return;
    }
    if (isLoading()) {
        m_pendingMode = mode;
        emit status(tr("The book is still loading; the view changes when it is in."));
        if (QAction *action = m_modeActions.value(m_mode))
            action->setChecked(true);
        return;
    }
    const bool leavingXml = currentWidget() == m_codeEdit;
    if (mode == ModeXml && !leavingXml) {
        QString text;
        int anchor = 0;
        int focus = 0;
        if (!pageXml(&text, &anchor, &focus))
            return;
        m_modified = isModified();
        m_pendingFile.clear();
        m_codeEdit->setPlainText(text);
        m_xmlSource = m_codeEdit->text();
        const int last = m_codeEdit->document()->characterCount() - 1;
        QTextCursor cursor = m_codeEdit->textCursor();
        if (anchor > 0)
            cursor.setPosition(qMin(anchor, last), QTextCursor::MoveAnchor);
        if (focus > 0)
            cursor.setPosition(qMin(focus, last), QTextCursor::KeepAnchor);
        m_codeEdit->setTextCursor(cursor);
        setMode(mode);
        return;
    }
    m_modified = isModified();
    if (!leavingXml) {
        // The text and the description view show the same page.
        setMode(mode);
        return;
    }
    const QString xml = m_codeEdit->text();
    m_pendingFile.clear();
    if (!m_xmlSource.isNull() && xml == m_xmlSource) {
        // Nothing changed: the page, its caret and its undo history stay as they were.
        // A save from the XML view wrote exactly this page.
        if (!m_modified)
            m_textEdit->page()->undoStack()->setClean();
        setMode(mode);
        return;
    }
    // Whatever the new mode, the page takes the edited text; a parse error brings the
    // XML view back at the offending place.
    m_xmlSource = QString();
    setReading(true);
    m_textEdit->page()->read(xml);
    setMode(mode);
    emit status(tr("The XML text was changed: the undo history of the text view starts "
                   "anew here."));
}

void FbMainDock::setMode(int mode)
{
    if (mode < ModeText || mode > ModeXml)
        return;
    for (QMenu *menu : qAsConst(m_menus))
        menu->setEnabled(mode == ModeText);
    m_mode = mode;
    // Check belongs to the XML view's actions; the other views have the dock serve it.
    QAction *check = m_codeEdit->act(actCheck);
    if (check)
        disconnect(check, nullptr, this, nullptr);
    switch (mode) {
    case ModeText:
        setCurrentWidget(m_textFrame);
        m_headEdit->disconnectActions();
        m_codeEdit->disconnectActions();
        m_textEdit->connectActions(m_toolbar);
        m_textEdit->viewContents(true);
        break;
    case ModeHead:
        setCurrentWidget(m_headEdit);
        m_textEdit->disconnectActions();
        m_codeEdit->disconnectActions();
        m_headEdit->connectActions(m_toolbar);
        m_headEdit->updateTree();
        break;
    case ModeXml:
        setCurrentWidget(m_codeEdit);
        m_textEdit->disconnectActions();
        m_headEdit->disconnectActions();
        m_codeEdit->connectActions(m_toolbar);
        break;
    }
    if (check && mode != ModeXml) {
        check->setEnabled(true);
        connect(check, &QAction::triggered, this, &FbMainDock::check);
    }
    if (QAction *action = m_modeActions.value(mode))
        action->setChecked(true);
    emit status(QString());
}

bool FbMainDock::pageXml(QString *text, int *anchor, int *focus)
{
    int anchorOffset = 0;
    int focusOffset = 0;
    if (!m_textEdit->save(text, anchorOffset, focusOffset, m_bookCodec)) {
        qWarning("%s", qUtf8Printable(tr("The document could not be converted to XML.")));
        return false;
    }
    if (anchor)
        *anchor = anchorOffset;
    if (focus)
        *focus = focusOffset;
    return true;
}

void FbMainDock::check()
{
    if (isSaving())
        return;
    // The XML view, entered now, would show this same text.
    QString text;
    if (!pageXml(&text))
        return;
    m_codeEdit->check(text, false);
}

void FbMainDock::showXmlPosition(int line, int column)
{
    if (m_mode != ModeXml)
        switchMode(ModeXml);
    if (m_mode == ModeXml)
        m_codeEdit->gotoPosition(line, column);
}

void FbMainDock::error(int row, int col)
{
    m_codeEdit->gotoPosition(row, col);
    setMode(ModeXml);
}

void FbMainDock::report(QtMsgType type, int row, int col, const QString &msg)
{
    QObject *window = parent();
    const char *slot = type == QtFatalMsg ? "fatal" : type == QtCriticalMsg ? "error" : "warning";
    const QByteArray signature = QByteArray(slot) + "(int,int,QString)";
    if (window && window->metaObject()->indexOfSlot(signature.constData()) >= 0)
        QMetaObject::invokeMethod(window, slot, Q_ARG(int, row), Q_ARG(int, col),
                                  Q_ARG(QString, msg));
}

void FbMainDock::readFailed(QtMsgType type, int row, int col, const QString &msg)
{
    // The failure decides the view: it shows the place of the error.
    m_pendingMode = -1;
    setReading(false);
    m_utf8File.clear();
    m_utf8Bytes.clear();
    const QString fileName = m_pendingFile;
    m_pendingFile.clear();
    if (fileName.isEmpty()) {
        // The XML view's own text: the user is taken back to the offending place.
        report(type, row, col,
               tr("The XML text cannot be read: %1 (line %2, column %3).")
                       .arg(FbXmlError::plainReason(msg))
                       .arg(row)
                       .arg(col));
        error(row, col);
        return;
    }
    // A file that failed to open: show its own text rather than an unrelated one (for a
    // zip, the book inside it), unless it is no text at all.
    QString reason;
    QByteArray bytes;
    if (QIODevice *book = FbZip::openBook(fileName, &reason)) {
        bytes = book->readAll();
        delete book;
    }
    int line = row;
    int column = col;
    const bool binary = FbXmlError::isBinary(bytes, &line, &column);
    const QString message = binary
            ? FbXmlError::notABook(tr("it holds binary data, not text"), line, column)
            : FbXmlError::cannotRead(msg, line, column);
    report(type, line, column, message);
    m_modified = false;
    emit loadFailed(fileName);
    if (!binary) {
        auto *buffer = new QBuffer;
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        m_xmlSource = QString();
        showBook(fileName, buffer, false, true);
        error(row, col);
    }
    emit status(message);
}

void FbMainDock::pageLoaded()
{
    setReading(false);
    if (!m_utf8Bytes.isEmpty()) {
        const QString fileName = m_utf8File;
        const QByteArray bytes = m_utf8Bytes;
        m_utf8File.clear();
        m_utf8Bytes.clear();
        FbXmlDecoder decoder;
        if (decoder.decode(bytes) && decoder.looksLikeUtf8())
            offerEncoding(fileName, bytes, whereUtf8(decoder), decoder.utf8Offset(),
                          decoder.encoding(), true);
    }
    // The description view shows the page as it is now, not the one it replaced.
    if (m_mode == ModeHead)
        m_headEdit->updateTree();
}

void FbMainDock::restorePage()
{
    // Only an untitled, unchanged window opens a book into itself: what it had is the
    // blank book. The failed file's text stays in the XML view, where the error is.
    m_restoring = true;
    m_textEdit->page()->read(FbBlankBook::text());
}

void FbMainDock::setReading(bool reading)
{
    m_textFrame->setEnabled(!reading);
    m_headEdit->setEnabled(!reading);
}

bool FbMainDock::load(const QString &fileName, QString *reason)
{
    if (isSaving()) {
        // The page is being written out: it must stay as it is until it is in the file.
        const QString why = busyReason();
        qWarning("%s", qUtf8Printable(why));
        if (reason)
            *reason = why;
        return false;
    }
    // The file's bytes, or the book inside a zip; the reader and the XML view decode
    // them. Nothing is touched when the file or the archive cannot be read.
    QString why;
    QIODevice *file = FbZip::openBook(fileName, &why);
    if (file) {
        delete m_offer;
        m_archive = archiveOf(fileName);
    }
    if (file && currentWidget() == m_codeEdit) {
        const QByteArray bytes = file->readAll();
        delete file;
        file = nullptr;
        int line = 1;
        int column = 1;
        if (FbXmlError::isBinary(bytes, &line, &column)) {
            why = FbXmlError::notABook(tr("it holds binary data, not text"), line, column);
        } else {
            auto *buffer = new QBuffer;
            buffer->setData(bytes);
            buffer->open(QIODevice::ReadOnly);
            m_codeEdit->clear();
            m_xmlSource = QString();
            showBook(fileName, buffer, true, false);
            return true;
        }
    }
    if (!file) {
        qCritical("%s", qUtf8Printable(why));
        if (reason)
            *reason = why;
        return false;
    }
    m_pendingFile = fileName;
    m_utf8File.clear();
    m_utf8Bytes.clear();
    if (!file->isSequential()) {
        // The declaration is in the first bytes; only a book declared in a single-byte
        // encoding is looked at further.
        FbXmlDecoder probe;
        probe.decode(file->peek(512));
        if (!probe.encoding().startsWith(QLatin1String("UTF"), Qt::CaseInsensitive)) {
            // The bytes alone tell; the book is decoded once the page has it.
            const QByteArray bytes = file->readAll();
            file->seek(0);
            if (FbXmlDecoder::mayLookLikeUtf8(bytes)) {
                m_utf8File = fileName;
                m_utf8Bytes = bytes;
            }
        }
    }
    m_textEdit->page()->read(file);
    return true;
}

void FbMainDock::loadText(const QString &xml)
{
    if (isSaving()) {
        qWarning("%s", qUtf8Printable(busyReason()));
        return;
    }
    m_pendingFile.clear();
    if (currentWidget() == m_codeEdit) {
        m_codeEdit->setPlainText(xml);
        m_xmlSource = QString();
        return;
    }
    m_textEdit->page()->read(xml);
}

bool FbMainDock::isWellFormed(const QString &xml, int *line, int *column, QString *message)
{
    QXmlStreamReader reader(xml);
    // Well-formed XML, whether or not every prefix is declared.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return true;
    if (line)
        *line = int(reader.lineNumber());
    if (column)
        *column = int(reader.columnNumber()) + 1;
    if (message)
        *message = reader.errorString();
    return false;
}

bool FbMainDock::confirmSave()
{
    if (currentWidget() != m_codeEdit)
        return true;
    int line = 1;
    int column = 1;
    QString message;
    // A big book takes a while: the window goes on painting meanwhile (see runAside).
    bool wellFormed = false;
    const QString xml = m_codeEdit->text();
    runAside([&]() { wellFormed = isWellFormed(xml, &line, &column, &message); });
    if (wellFormed)
        return true;
    m_codeEdit->gotoPosition(line, column);
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                    tr("The XML text is not well-formed: %1 (line %2, column %3).")
                            .arg(message)
                            .arg(line)
                            .arg(column),
                    QMessageBox::NoButton, this);
    box.setInformativeText(tr("Saved like this, the book cannot be opened as a book until "
                              "the error is mended."));
    QPushButton *save = box.addButton(tr("Save anyway"), QMessageBox::AcceptRole);
    QPushButton *back = box.addButton(tr("Go back"), QMessageBox::RejectRole);
    box.setDefaultButton(back);
    box.setEscapeButton(back);
    box.exec();
    if (box.clickedButton() == save)
        return true;
    m_codeEdit->gotoPosition(line, column);
    return false;
}

void FbMainDock::showBook(const QString &fileName, QIODevice *device, bool report, bool toText)
{
    const QByteArray bytes = device->readAll();
    delete device;
    FbXmlDecoder decoder;
    const bool ok = decoder.decode(bytes);
    m_codeEdit->setPlainText(decoder.takeText());
    if (ok && decoder.looksLikeUtf8()) {
        const QString message = whereUtf8(decoder);
        if (report)
            qWarning("%s: %s", qUtf8Printable(fileName), qUtf8Printable(message));
        offerEncoding(fileName, bytes, message, decoder.utf8Offset(), decoder.encoding(), toText);
        return;
    }
    if (ok || decoder.problem() != FbXmlDecoder::InvalidBytes)
        return;
    if (report)
        qCritical("%s: %s", qUtf8Printable(fileName), qUtf8Printable(where(decoder)));
    m_codeEdit->gotoPosition(decoder.row(), decoder.column());
    offerEncoding(fileName, bytes, where(decoder), decoder.offset(), decoder.encoding(), toText);
}

void FbMainDock::offerEncoding(const QString &fileName, const QByteArray &bytes,
                               const QString &message, int offset, const QString &failed,
                               bool toText)
{
    delete m_offer;
    m_offer = new FbEncodingDialog(this, fileName, message, bytes, offset, failed);
    m_offer->setAttribute(Qt::WA_DeleteOnClose);
    FbEncodingDialog *offer = m_offer;
    connect(offer, &QDialog::accepted, this, [this, offer, fileName, bytes, toText] {
        reopen(fileName, bytes, offer->encoding(), toText);
    });
    offer->open();
}

void FbMainDock::reopen(const QString &fileName, const QByteArray &bytes, const QString &encoding,
                        bool toText)
{
    FbXmlDecoder decoder(QTextCodec::codecForName(encoding.toLatin1()));
    const bool ok = decoder.decode(bytes);
    m_codeEdit->setPlainText(decoder.takeText());
    if (!ok) {
        qCritical("%s: %s", qUtf8Printable(fileName), qUtf8Printable(where(decoder)));
        m_codeEdit->gotoPosition(decoder.row(), decoder.column());
        offerEncoding(fileName, bytes, where(decoder), decoder.offset(), decoder.encoding(),
                      toText);
        return;
    }
    // The text now differs from the file's bytes: saving writes it in a declared encoding.
    m_codeEdit->document()->setModified(true);
    if (!toText)
        return;
    if (currentWidget() == m_codeEdit) {
        switchMode(ModeText);
        return;
    }
    // The text view shows the book as it was first read: it takes the text anew.
    m_xmlSource = QString();
    markModified();
    setReading(true);
    m_textEdit->page()->read(m_codeEdit->text());
}

bool FbMainDock::save(QIODevice *device, const QString &codec)
{
    if (isSaving()) {
        qWarning("%s", qUtf8Printable(busyReason()));
        return false;
    }
    if (isLoading()) {
        qWarning("%s",
                 qUtf8Printable(tr("The book is still loading; it can be saved when it is in.")));
        return false;
    }
    // The note is painted before the writer keeps the window busy; an empty phase ends it.
    emit progress(tr("Saving"), -1);
    const auto saved = qScopeGuard([this] { emit progress(QString(), 100); });
    const bool wasModified = isModified();
    const bool fromXml = currentWidget() == m_codeEdit;
    // A file that is to be a zip gets the book written into memory first and then the
    // whole archive; a QSaveFile keeps the old file until that has succeeded.
    auto *file = qobject_cast<QFileDevice *>(device);
    const QString zipName = file && FbZip::isZip(file->fileName()) ? file->fileName() : QString();
    QBuffer book;
    if (!zipName.isEmpty())
        book.open(QIODevice::WriteOnly);
    QIODevice *target = zipName.isEmpty() ? device : &book;
    // Cleared first: a successful save reports the new state through the views' signals.
    m_modified = false;
    bool ok = fromXml ? writeXml(target, codec)
                      : m_textEdit->save(target, codec, FbSaveHandler::updateVersionConfigured());
    if (ok && !zipName.isEmpty()) {
        QByteArray zip;
        QString reason;
        ok = FbZip::packBookLike(m_archive, zipName, book.data(), &zip, &reason);
        if (!ok)
            qCritical("%s", qUtf8Printable(reason));
        ok = ok && device->write(zip) == zip.size();
    }
    if (ok) {
        // A write that failed left its error on the device: it is not committed, so
        // that the caller still reads the device's own error text.
        if (auto *file = qobject_cast<QSaveFile *>(device))
            ok = file->error() == QFileDevice::NoError && file->flush() && file->commit();
    }
    if (ok && file)
        m_archive = archiveOf(file->fileName());
    if (!ok) {
        m_modified = wasModified;
        emit modificationChanged(isModified());
        return false;
    }
    if (fromXml)
        m_codeEdit->document()->setModified(false);
    return true;
}

bool FbMainDock::bookXml(QString *xml, QString *reason)
{
    *reason = busyReason();
    if (!reason->isEmpty())
        return false;
    if (currentWidget() == m_codeEdit) {
        *xml = m_codeEdit->text();
        return true;
    }
    int anchor = 0;
    int focus = 0;
    if (!m_textEdit->save(xml, anchor, focus)) {
        *reason = tr("The book cannot be written from the text view.");
        return false;
    }
    return true;
}

bool FbMainDock::startSave(const QString &fileName, const QString &codec, QString *reason)
{
    const QString busy = busyReason();
    if (!busy.isEmpty()) {
        *reason = busy;
        return false;
    }
    m_savingXml = currentWidget() == m_codeEdit;
    m_savedNote.clear();
    QByteArray bytes;
    if (m_savingXml && !xmlSaveBytes(codec, &bytes, reason))
        return false;
    m_saver->setArchive(m_archive);
    m_saver->setUpdateVersion(FbSaveHandler::updateVersionConfigured());
    m_savingFile = fileName;
    const bool started = m_savingXml ? m_saver->start(bytes, fileName, reason)
                                     : m_saver->start(m_textEdit, fileName, codec, reason);
    if (!started)
        return false;
    m_textEdit->page()->setSaving(true);
    m_codeReadOnly = m_codeEdit->isReadOnly();
    m_codeEdit->setReadOnly(true);
    setBusy(true, tr("The book is being saved..."));
    emit saving(true);
    return true;
}

void FbMainDock::cancelSave()
{
    m_saver->cancel();
}

void FbMainDock::saveDone(bool ok, const QString &error)
{
    m_textEdit->page()->setSaving(false);
    m_codeEdit->setReadOnly(m_codeReadOnly);
    setBusy(false, QString());
    if (ok) {
        // The file holds the document as it is: the views take it as saved.
        m_modified = false;
        m_archive = archiveOf(m_savingFile);
        if (m_savingXml)
            m_codeEdit->document()->setModified(false);
        else
            m_textEdit->page()->undoStack()->setClean();
    }
    emit modificationChanged(isModified());
    emit status(ok ? m_savedNote : QString());
    m_savedNote.clear();
    emit progress(QString(), 100);
    emit saving(false);
    emit saveFinished(ok, error);
}

bool FbMainDock::writeXml(QIODevice *device, const QString &codec)
{
    QByteArray bytes;
    QString reason;
    if (!xmlSaveBytes(codec, &bytes, &reason)) {
        qCritical("%s", qUtf8Printable(reason));
        return false;
    }
    const bool ok = device->write(bytes) == bytes.size();
    if (ok && !m_savedNote.isEmpty())
        emit status(m_savedNote);
    m_savedNote.clear();
    return ok;
}

bool FbMainDock::xmlSaveBytes(const QString &codec, QByteArray *bytes, QString *reason)
{
    const QString text = m_codeEdit->text();
    int line = 0;
    int column = 0;
    bool other = false;
    bool encoded = false;
    // Encoding a big book takes a while: the window goes on painting meanwhile.
    runAside([&]() { encoded = xmlBytes(text, codec, bytes, reason, &line, &column, &other); });
    if (!encoded) {
        if (line > 0)
            m_codeEdit->gotoPosition(line, column);
        return false;
    }
    const QString name = declaredName(text);
    if (!name.isEmpty() && !QTextCodec::codecForName(name.toLatin1()))
        m_savedNote = tr("Saved in UTF-8: the encoding \"%1\" that the XML declaration names "
                         "is not known here.")
                              .arg(name);
    else if (other)
        m_savedNote = tr("Saved in %1, the encoding the XML declaration names.")
                              .arg(QString::fromLatin1(declaredCodec(text)->name()));
    else
        m_savedNote.clear();
    return true;
}

QString FbMainDock::declaredName(const QString &xml)
{
    static const QRegularExpression declaration(QStringLiteral(
            "^\\x{FEFF}?<\\?xml\\s[^>]*?\\bencoding\\s*=\\s*([\"'])([^\"'\\s]+)\\1"));
    return declaration.match(xml.left(1024)).captured(2);
}

bool FbMainDock::xmlBytes(const QString &xml, const QString &expected, QByteArray *bytes,
                          QString *reason, int *line, int *column, bool *other)
{
    QTextCodec *codec = declaredCodec(xml);
    if (!FbXmlWriter::readableXml(codec)) {
        *reason = tr("a book written in %1 could not be read again; name another encoding in "
                     "the XML declaration")
                          .arg(QString::fromLatin1(codec->name()));
        return false;
    }
    QTextCodec *asked = QTextCodec::codecForName(expected.isEmpty() ? QByteArray("UTF-8")
                                                                    : expected.toLatin1());
    const bool same = asked && asked->mibEnum() == codec->mibEnum();
    if (other)
        *other = !same;
    if (same || codec->canEncode(xml)) {
        *bytes = encodeXml(xml, codec);
        return true;
    }
    // The first character that the named encoding has no form for, and its place.
    int row = 1;
    int start = 0;
    for (int i = 0; i < xml.size(); ++i) {
        if (xml.at(i) == QLatin1Char('\n')) {
            ++row;
            start = i + 1;
            continue;
        }
        const int length = xml.at(i).isHighSurrogate() && i + 1 < xml.size()
                        && xml.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QString character = xml.mid(i, length);
        if (!codec->canEncode(character)) {
            const uint code = length == 2 ? QChar::surrogateToUcs4(xml.at(i), xml.at(i + 1))
                                          : xml.at(i).unicode();
            if (line)
                *line = row;
            if (column)
                *column = i - start + 1;
            *reason = tr("the XML declaration names %1, which cannot hold the character "
                         "\"%2\" (U+%3) at line %4, column %5; name another encoding there "
                         "or replace the character")
                              .arg(QString::fromLatin1(codec->name()), character,
                                   QString::number(code, 16).toUpper().rightJustified(
                                           4, QLatin1Char('0')))
                              .arg(row)
                              .arg(i - start + 1);
            return false;
        }
        i += length - 1;
    }
    *bytes = encodeXml(xml, codec);
    return true;
}

QString FbMainDock::archiveOf(const QString &fileName)
{
    return FbZip::hasZipSignature(fileName) ? QFileInfo(fileName).absoluteFilePath() : QString();
}

QTextCodec *FbMainDock::declaredCodec(const QString &xml)
{
    const QString name = declaredName(xml);
    QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
    return codec ? codec : QTextCodec::codecForName("UTF-8");
}

QByteArray FbMainDock::encodeXml(const QString &xml, QTextCodec *codec)
{
    if (codec->canEncode(xml))
        return codec->fromUnicode(xml);
    QString text;
    text.reserve(xml.size());
    for (int i = 0; i < xml.size(); ++i) {
        int length = 1;
        uint ucs4 = xml.at(i).unicode();
        if (xml.at(i).isHighSurrogate() && i + 1 < xml.size() && xml.at(i + 1).isLowSurrogate()) {
            ucs4 = QChar::surrogateToUcs4(xml.at(i), xml.at(i + 1));
            length = 2;
        }
        const QString character = xml.mid(i, length);
        if (codec->canEncode(character))
            text += character;
        else
            text += QStringLiteral("&#%1;").arg(ucs4);
        i += length - 1;
    }
    return codec->fromUnicode(text);
}

FbModeAction::FbModeAction(FbMainDock *dock, int mode, const QIcon &icon, const QString &text)
    : QAction(icon, text, dock)
    , m_dock(dock)
    , m_mode(mode)
{
    setCheckable(true);
    connect(this, &QAction::triggered, this, &FbModeAction::switchMode);
}

void FbModeAction::switchMode()
{
    m_dock->switchMode(m_mode);
}

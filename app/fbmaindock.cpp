#include "fbmaindock.h"

#include "fbactions.h"
#include "fbcodeedit.h"
#include "fbencodingdialog.h"
#include "fbheadedit.h"
#include "fbpanels.h"
#include "fbtextedit.h"
#include "fbtextframe.h"
#include "fbtextpage.h"
#include "fbxmldecoder.h"
#include "fbzip.h"

#include <QBuffer>
#include <QFileDevice>
#include <QMenu>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextCursor>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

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
{
    m_textFrame->layout()->addWidget(m_textEdit);
    addWidget(m_textFrame);
    addWidget(m_headEdit);
    addWidget(m_codeEdit);

    FbTextPage *page = m_textEdit->page();
    connectToWindow(page, SIGNAL(warning(int, int, QString)), parent,
                    SLOT(warning(int, int, QString)));
    connectToWindow(page, SIGNAL(error(int, int, QString)), parent, SLOT(error(int, int, QString)));
    connectToWindow(page, SIGNAL(fatal(int, int, QString)), parent, SLOT(fatal(int, int, QString)));
    connect(page, &FbTextPage::error, this, &FbMainDock::error);
    connect(page, &FbTextPage::fatal, this, &FbMainDock::error);
    connectToWindow(page, SIGNAL(status(QString)), parent, SLOT(status(QString)));
    connect(m_textEdit, &FbTextEdit::modificationChanged, this, &FbMainDock::textChanged);
    connect(m_headEdit, &FbHeadEdit::modificationChanged, this, &FbMainDock::textChanged);
    connect(m_codeEdit, &FbCodeEdit::modificationChanged, this, &FbMainDock::textChanged);
    connectToWindow(m_headEdit, SIGNAL(status(QString)), parent, SLOT(status(QString)));
    connectToWindow(m_codeEdit, SIGNAL(status(QString)), parent, SLOT(status(QString)));
    connectToWindow(m_codeEdit, SIGNAL(checkStarted()), parent, SLOT(checkStarted()));
    connectToWindow(m_codeEdit, SIGNAL(checkMessage(QtMsgType, QString, int, int)), parent,
                    SLOT(checkMessage(QtMsgType, QString, int, int)));
    connectToWindow(this, SIGNAL(status(QString)), parent, SLOT(status(QString)));

    QObject *tools = attachDocumentTools(m_textEdit, m_codeEdit);
    connectToWindow(tools, SIGNAL(status(QString)), parent, SLOT(status(QString)));
    connectToWindow(tools, SIGNAL(warning(int, int, QString)), parent,
                    SLOT(warning(int, int, QString)));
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

void FbMainDock::textChanged(bool changed)
{
    emit modificationChanged(m_modified || changed);
}

void FbMainDock::applySettings(const QString &fontFamily, const QString &styleSheet)
{
    m_textEdit->applySettings(fontFamily, styleSheet);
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

void FbMainDock::switchMode(int mode)
{
    if (mode == m_mode || mode < ModeText || mode > ModeXml)
        return;
    if (mode == ModeXml && currentWidget() != m_codeEdit) {
        QString text;
        int anchor = 0;
        int focus = 0;
        if (!m_textEdit->save(&text, anchor, focus)) {
            qWarning("%s", qUtf8Printable(tr("The document could not be converted to XML.")));
            return;
        }
        m_modified = isModified();
        m_pendingFile.clear();
        m_codeEdit->setPlainText(text);
        const int last = m_codeEdit->document()->characterCount() - 1;
        QTextCursor cursor = m_codeEdit->textCursor();
        if (anchor > 0)
            cursor.setPosition(qMin(anchor, last), QTextCursor::MoveAnchor);
        if (focus > 0)
            cursor.setPosition(qMin(focus, last), QTextCursor::KeepAnchor);
        m_codeEdit->setTextCursor(cursor);
    } else {
        m_modified = isModified();
        if (currentWidget() == m_codeEdit) {
            // Whatever the new mode, the page takes the edited text; a parse error
            // brings the XML view back at the offending place.
            m_pendingFile.clear();
            m_textEdit->page()->read(m_codeEdit->toPlainText());
        }
    }
    setMode(mode);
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

void FbMainDock::check()
{
    // The XML view, entered now, would show this same text.
    QString text;
    int anchor = 0;
    int focus = 0;
    if (!m_textEdit->save(&text, anchor, focus)) {
        qWarning("%s", qUtf8Printable(tr("The document could not be converted to XML.")));
        return;
    }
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
    if (!m_pendingFile.isEmpty()) {
        // A file that failed to open: show its own text rather than an unrelated one
        // (for a zip, the book inside it).
        QString reason;
        if (QIODevice *book = FbZip::openBook(m_pendingFile, &reason))
            showBook(m_pendingFile, book, false, true);
        m_pendingFile.clear();
        m_modified = false;
    }
    m_codeEdit->gotoPosition(row, col);
    setMode(ModeXml);
}

bool FbMainDock::load(const QString &fileName)
{
    // The file's bytes, or the book inside a zip; the reader and the XML view decode
    // them. Nothing is touched when the file or the archive cannot be read.
    QString reason;
    QIODevice *file = FbZip::openBook(fileName, &reason);
    if (!file) {
        qCritical("%s", qUtf8Printable(reason));
        return false;
    }
    delete m_offer;
    if (currentWidget() == m_codeEdit) {
        m_codeEdit->clear();
        showBook(fileName, file, true, false);
    } else {
        m_pendingFile = fileName;
        m_textEdit->page()->read(file);
    }
    return true;
}

void FbMainDock::showBook(const QString &fileName, QIODevice *device, bool report, bool toText)
{
    const QByteArray bytes = device->readAll();
    delete device;
    FbXmlDecoder decoder;
    const bool ok = decoder.decode(bytes);
    m_codeEdit->setPlainText(decoder.takeText());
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
    if (toText)
        switchMode(ModeText);
}

bool FbMainDock::save(QIODevice *device, const QString &codec)
{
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
    bool ok = fromXml ? writeXml(target) : m_textEdit->save(target, codec);
    if (ok && !zipName.isEmpty()) {
        QByteArray zip;
        QString reason;
        ok = FbZip::packBook(FbZip::entryName(zipName), book.data(), &zip, &reason);
        if (!ok)
            qCritical("%s", qUtf8Printable(reason));
        ok = ok && device->write(zip) == zip.size();
    }
    if (ok) {
        if (auto *file = qobject_cast<QSaveFile *>(device))
            ok = file->commit();
    }
    if (!ok) {
        m_modified = wasModified;
        emit modificationChanged(isModified());
        return false;
    }
    if (fromXml)
        m_codeEdit->document()->setModified(false);
    return true;
}

bool FbMainDock::writeXml(QIODevice *device)
{
    const QString text = m_codeEdit->toPlainText();
    const QByteArray bytes = encodeXml(text, declaredCodec(text));
    return device->write(bytes) == bytes.size();
}

QTextCodec *FbMainDock::declaredCodec(const QString &xml)
{
    static const QRegularExpression declaration(QStringLiteral(
            "^\\x{FEFF}?<\\?xml\\s[^>]*?\\bencoding\\s*=\\s*([\"'])([^\"'\\s]+)\\1"));
    const QRegularExpressionMatch match = declaration.match(xml.left(1024));
    QTextCodec *codec = nullptr;
    if (match.hasMatch())
        codec = QTextCodec::codecForName(match.captured(2).toLatin1());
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

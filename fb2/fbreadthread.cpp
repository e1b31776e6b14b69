#include "fbreadthread.h"

#include "fbloadtrace.h"
#include "fbreadhandler.h"
#include "fbsaxreader.h"
#include "fbstore.h"
#include "fbxmldecoder.h"

#include <QIODevice>

// The converter of a book read in pieces: after every element that ends it lets the
// thread send what has been written, once enough has come together. Elements end many
// times a second, and the markup written so far ends there with a complete tag.
class FbReadThread::PieceHandler : public FbReadHandler
{
public:
    PieceHandler(FbMarkupWriter &writer, FbReadThread *thread)
        : FbReadHandler(writer)
        , m_thread(thread)
    { }

    bool endElement(const QString &namespaceURI, const QString &localName,
                    const QString &qName) override
    {
        const bool ok = FbReadHandler::endElement(namespaceURI, localName, qName);
        if (!ok || !m_thread->m_inPieces)
            return ok;
        const int due = m_thread->m_sent ? laterPiece : firstPiece;
        if (m_thread->m_html.size() - m_thread->m_sent >= due)
            m_thread->sendPiece(false);
        return ok;
    }

private:
    FbReadThread *m_thread;
};

FbReadThread::FbReadThread(QObject *parent, const QString &source, QIODevice *device)
    : QThread(parent)
    , m_device(device)
    , m_source(source)
    , m_store(new FbStore(this))
{ }

FbReadThread::~FbReadThread()
{
    // Only reached after run() has returned (deleteLater on finished); the wait is
    // a guard for a reader destroyed some other way.
    if (isRunning()) {
        requestInterruption();
        wait();
    }
    delete m_device;
}

FbReadThread *FbReadThread::execute(QObject *page, const QString &source, QIODevice *device,
                                    int piecesFrom)
{
    FbReadThread *thread = prepare(page, source, device, piecesFrom);
    thread->start(QThread::InheritPriority);
    return thread;
}

FbReadThread *FbReadThread::prepare(QObject *page, const QString &source, QIODevice *device,
                                    int piecesFrom)
{
    qRegisterMetaType<FbStore *>("FbStore*");
    auto thread = new FbReadThread(page, source, device);
    // By signature: the page is any object with these members.
    connect(thread, SIGNAL(html(QString, FbStore *)), page, SLOT(html(QString, FbStore *)));
    if (piecesFrom >= 0 && page->metaObject()->indexOfSlot("piece(QByteArray,int)") >= 0) {
        thread->m_piecesFrom = piecesFrom;
        connect(thread, SIGNAL(piece(QByteArray, int)), page, SLOT(piece(QByteArray, int)));
    }
    connect(thread, SIGNAL(warning(int, int, QString)), page, SIGNAL(warning(int, int, QString)));
    connect(thread, SIGNAL(error(int, int, QString)), page, SIGNAL(error(int, int, QString)));
    connect(thread, SIGNAL(fatal(int, int, QString)), page, SIGNAL(fatal(int, int, QString)));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // destroyed() comes before the page deletes its children, so a page that did not
    // abandon its readers still lets them go before they could be destroyed running.
    connect(page, &QObject::destroyed, thread, [page]() { abandon(page); });
    return thread;
}

void FbReadThread::abandon(QObject *page, FbReadThread *keep)
{
    const auto threads = page->findChildren<FbReadThread *>(QString(), Qt::FindDirectChildrenOnly);
    for (FbReadThread *thread : threads) {
        if (thread == keep)
            continue;
        disconnect(thread, nullptr, page, nullptr);
        disconnect(page, nullptr, thread, nullptr);
        thread->requestInterruption();
        thread->setParent(nullptr);
    }
}

void FbReadThread::run()
{
    FbLoadTrace::mark("reader started");
    if (!parse())
        return;
    if (m_inPieces)
        sendPiece(true);
    FbLoadTrace::mark("reader done, markup characters", m_html.size());
    emit html(m_html, m_store);
}

void FbReadThread::sendPiece(bool last)
{
    int end = m_html.size();
    // A pair of UTF-16 halves stays together (only the last piece ends the text).
    if (!last && end > m_sent && m_html.at(end - 1).isHighSurrogate())
        --end;
    if (end <= m_sent && !last)
        return;
    const QByteArray bytes = QStringView(m_html).mid(m_sent, end - m_sent).toUtf8();
    if (m_sent == 0)
        FbLoadTrace::mark("first piece sent");
    m_sent = end;
    const int percent = m_textSize > 0 ? int(qMin<qint64>(99, qint64(end) * 100 / m_textSize)) : -1;
    emit piece(bytes, percent);
}

bool FbReadThread::parse()
{
    FbMarkupWriter writer(&m_html);
    PieceHandler handler(writer, this);
    connect(&handler, &FbReadHandler::binary, m_store, &FbStore::binary);
    connect(&handler, &FbReadHandler::binaryComment, m_store, &FbStore::binaryComment);
    connect(&handler, &FbReadHandler::binaryContentType, m_store, &FbStore::binaryContentType);
    connect(&handler, &FbReadHandler::binaryText, m_store, &FbStore::binaryText);
    connect(&handler, qOverload<int, int, const QString &>(&FbXmlHandler::warning), this,
            &FbReadThread::warning, Qt::DirectConnection);
    connect(&handler, qOverload<int, int, const QString &>(&FbXmlHandler::error), this,
            &FbReadThread::error, Qt::DirectConnection);
    connect(&handler, qOverload<int, int, const QString &>(&FbXmlHandler::fatal), this,
            &FbReadThread::fatal, Qt::DirectConnection);

    // The bytes of a book in UTF-8, which the parser can read as they are.
    QByteArray utf8;
    if (m_device) {
        FbXmlDecoder decoder;
        const QByteArray bytes = m_device->readAll();
        FbLoadTrace::mark("bytes read", bytes.size());
        // Most books: nothing to decode or check, the parser reads the bytes themselves.
        int plainSize = 0;
        int bomSize = 0;
        if (FbXmlDecoder::isPlainUtf8(bytes, &plainSize, &bomSize)) {
            FbLoadTrace::mark("plain UTF-8 checked");
            m_textSize = plainSize;
            m_inPieces = m_piecesFrom >= 0 && m_textSize >= m_piecesFrom;
            FbSaxReader reader(&handler);
            return reader.parse(QString(), bytes);
        }
        if (!decoder.decode(bytes)) {
            emit fatal(decoder.row(), decoder.column(), decoder.message());
            return false;
        }
        // Read as declared all the same; the user is told, and may reopen it.
        if (decoder.looksLikeUtf8())
            emit warning(decoder.utf8Row(), decoder.utf8Column(), decoder.utf8Warning());
        FbLoadTrace::mark("decoded");
        if (decoder.encoding() == QLatin1String("UTF-8"))
            utf8 = bytes;
        m_source = decoder.takeText();
    }
    if (m_source.isNull())
        return false;
    QString text = std::move(m_source);
    m_source = QString();
    int row = 0;
    int col = 0;
    QString message;
    bool rewritten = false;
    if (!FbXmlDecoder::checkText(text, &rewritten, &row, &col, &message)) {
        emit fatal(row, col, message);
        return false;
    }
    FbLoadTrace::mark("characters checked");
    m_textSize = text.size();
    m_inPieces = m_piecesFrom >= 0 && m_textSize >= m_piecesFrom;
    FbLoadTrace::mark("parsing");
    // The shape limits are kept while parsing; the pictures' text goes through the
    // parser, which reads it as fast as the rest.
    FbSaxReader reader(&handler);
    return reader.parse(text, rewritten ? QByteArray() : utf8);
}

// Compiled here rather than with the folder's other meta-object code, so that a program
// that never reads a book into a page (quillfold-batch) does not link the store
// and the network classes behind it.
#include "moc_fbreadthread.cpp"

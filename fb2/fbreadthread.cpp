#include "fbreadthread.h"

#include "fbreadhandler.h"
#include "fbstore.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QTextCodec>
#include <QXmlInputSource>
#include <QXmlSimpleReader>
#include <QXmlStreamWriter>

namespace {

// Finds the encoding name of the XML declaration of an 8-bit document. Returns
// false (and the name's line and column) when the document names an encoding that
// no codec provides: the parser would quietly decode it as UTF-8 instead.
bool unknownEncoding(const QByteArray &data, QString &name, int &row, int &col)
{
    // A byte-order mark decides the encoding, and UTF-16 has no 8-bit declaration.
    if (data.startsWith("\xEF\xBB\xBF") || data.startsWith("\xFE\xFF")
        || data.startsWith("\xFF\xFE") || data.startsWith(QByteArray("\0", 1)))
        return false;
    if (!data.startsWith("<?xml"))
        return false;
    const int end = data.indexOf("?>");
    if (end < 0)
        return false;
    const QString decl = QString::fromLatin1(data.constData(), end);
    static const QRegularExpression re(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([^\"']*)\\1"));
    const QRegularExpressionMatch match = re.match(decl);
    if (!match.hasMatch())
        return false;
    name = match.captured(2);
    if (QTextCodec::codecForName(name.toLatin1()))
        return false;
    const int start = match.capturedStart(2);
    row = decl.leftRef(start).count(QLatin1Char('\n')) + 1;
    col = start - decl.lastIndexOf(QLatin1Char('\n'), start - 1);
    return true;
}

// Whether the document has a document type declaration, which is where entities
// are declared. It can only stand in the prolog, among comments, processing
// instructions and white space, so only the prolog is looked at.
bool hasDoctype(const QString &text)
{
    int pos = 0;
    const int size = text.size();
    while (pos < size) {
        const QChar c = text.at(pos);
        if (c.isSpace() || c == QChar(0xfeff)) {
            ++pos;
        } else if (text.midRef(pos, 2) == QLatin1String("<?")) {
            const int end = text.indexOf(QLatin1String("?>"), pos + 2);
            pos = end < 0 ? size : end + 2;
        } else if (text.midRef(pos, 4) == QLatin1String("<!--")) {
            const int end = text.indexOf(QLatin1String("-->"), pos + 4);
            pos = end < 0 ? size : end + 3;
        } else {
            return text.midRef(pos, 9) == QLatin1String("<!DOCTYPE");
        }
    }
    return false;
}

} // namespace

FbReadThread::FbReadThread(QObject *parent, QXmlInputSource *source, QIODevice *device)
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
    delete m_source;
    delete m_device;
}

void FbReadThread::execute(QObject *page, QXmlInputSource *source, QIODevice *device)
{
    qRegisterMetaType<FbStore *>("FbStore*");
    auto thread = new FbReadThread(page, source, device);
    // By signature: the page is any object with these members.
    connect(thread, SIGNAL(html(QString, FbStore *)), page, SLOT(html(QString, FbStore *)));
    connect(thread, SIGNAL(warning(int, int, QString)), page, SIGNAL(warning(int, int, QString)));
    connect(thread, SIGNAL(error(int, int, QString)), page, SIGNAL(error(int, int, QString)));
    connect(thread, SIGNAL(fatal(int, int, QString)), page, SIGNAL(fatal(int, int, QString)));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // destroyed() comes before the page deletes its children, so a page that did not
    // abandon its readers still lets them go before they could be destroyed running.
    connect(page, &QObject::destroyed, thread, [page]() { abandon(page); });
    thread->start(QThread::InheritPriority);
}

void FbReadThread::abandon(QObject *page)
{
    const auto threads = page->findChildren<FbReadThread *>(QString(), Qt::FindDirectChildrenOnly);
    for (FbReadThread *thread : threads) {
        disconnect(thread, nullptr, page, nullptr);
        disconnect(page, nullptr, thread, nullptr);
        thread->requestInterruption();
        thread->setParent(nullptr);
    }
}

void FbReadThread::run()
{
    if (parse())
        emit html(m_html, m_store);
}

bool FbReadThread::parse()
{
    QXmlStreamWriter writer(&m_html);
    FbReadHandler handler(writer);
    connect(&handler, &FbReadHandler::binary, m_store, &FbStore::binary);
    connect(&handler, qOverload<int, int, const QString &>(&FbXmlHandler::warning), this,
            &FbReadThread::warning, Qt::DirectConnection);
    connect(&handler, qOverload<int, int, const QString &>(&FbXmlHandler::error), this,
            &FbReadThread::error, Qt::DirectConnection);
    connect(&handler, qOverload<int, int, const QString &>(&FbXmlHandler::fatal), this,
            &FbReadThread::fatal, Qt::DirectConnection);

    QXmlSimpleReader reader;
    reader.setContentHandler(&handler);
    reader.setLexicalHandler(&handler);
    reader.setErrorHandler(&handler);

    if (m_device) {
        const QByteArray data = m_device->readAll();
        QString name;
        int row = 0;
        int col = 0;
        if (unknownEncoding(data, name, row, col)) {
            emit fatal(row, col, tr("The encoding \"%1\" is not known.").arg(name));
            return false;
        }
        delete m_source;
        m_source = new QXmlInputSource;
        m_source->setData(data);
    }
    if (!m_source)
        return false;
    // A document that may declare entities has their expansions counted, against
    // entity bombs; the others are parsed with the default features.
    if (hasDoctype(m_source->data())) {
        reader.setDeclHandler(&handler);
        reader.setFeature(
                QStringLiteral("http://qt-project.org/xml/features/report-start-end-entity"), true);
    }
    return reader.parse(m_source);
}

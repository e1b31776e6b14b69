#include "fbreadthread.h"

#include "fbreadhandler.h"
#include "fbreadlimits.h"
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

// Qt's SAX parser keeps only the low 16 bits of a character reference, so "&#x1F600;"
// (which a book saved in a single-byte encoding holds for every emoji) would come back
// as U+F600. Such references are rewritten as their two UTF-16 halves, which the parser
// puts together into the right character. Comments and CDATA sections hold references
// as plain text and are left alone. Returns whether anything was rewritten.
bool splitWideReferences(QString &text)
{
    const auto digitValue = [](QChar c, int base) {
        const ushort u = c.unicode();
        int digit = -1;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        return digit < base ? digit : -1;
    };
    const QLatin1String refStart("&#");
    int pos = text.indexOf(refStart);
    if (pos < 0)
        return false;
    // The next comment or CDATA section at or after `from`, as [start, end).
    const auto nextVerbatim = [&text](int from, int &start, int &end) {
        const int comment = text.indexOf(QLatin1String("<!--"), from);
        const int cdata = text.indexOf(QLatin1String("<![CDATA["), from);
        if (comment < 0 && cdata < 0)
            return false;
        const bool isComment = cdata < 0 || (comment >= 0 && comment < cdata);
        start = isComment ? comment : cdata;
        const int close = text.indexOf(QLatin1String(isComment ? "-->" : "]]>"), start + 4);
        end = close < 0 ? text.size() : close + 3;
        return true;
    };
    QString out;
    int copied = 0;
    int verbatimStart = -1;
    int verbatimEnd = -1;
    bool verbatim = nextVerbatim(0, verbatimStart, verbatimEnd);
    const int size = text.size();
    while (pos >= 0) {
        while (verbatim && verbatimEnd <= pos)
            verbatim = nextVerbatim(verbatimEnd, verbatimStart, verbatimEnd);
        if (verbatim && verbatimStart <= pos) {
            pos = text.indexOf(refStart, verbatimEnd);
            continue;
        }
        int i = pos + 2;
        const bool hex = i < size && text.at(i) == QLatin1Char('x');
        const int base = hex ? 16 : 10;
        if (hex)
            ++i;
        const int digits = i;
        uint value = 0;
        // Eight digits are more than any character needs; longer numbers are left alone.
        while (i < size && i - digits < 8) {
            const int digit = digitValue(text.at(i), base);
            if (digit < 0)
                break;
            value = value * uint(base) + uint(digit);
            ++i;
        }
        if (i > digits && i < size && text.at(i) == QLatin1Char(';') && value > 0xffff
            && value <= 0x10ffff) {
            out += text.midRef(copied, pos - copied);
            out += QStringLiteral("&#x%1;&#x%2;")
                           .arg(QChar::highSurrogate(value), 0, 16)
                           .arg(QChar::lowSurrogate(value), 0, 16);
            copied = i + 1;
        }
        pos = text.indexOf(refStart, i);
    }
    if (copied == 0)
        return false;
    out += text.midRef(copied);
    text = out;
    return true;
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
    QString text = m_source->data();
    int row = 0;
    int col = 0;
    QString message;
    if (!FbReadLimits::check(text, &row, &col, &message)) {
        emit fatal(row, col, message);
        return false;
    }
    if (splitWideReferences(text))
        m_source->setData(text);
    // A document that may declare entities has their expansions counted, against
    // entity bombs; the others are parsed with the default features.
    if (hasDoctype(m_source->data())) {
        reader.setDeclHandler(&handler);
        reader.setFeature(
                QStringLiteral("http://qt-project.org/xml/features/report-start-end-entity"), true);
    }
    return reader.parse(m_source);
}

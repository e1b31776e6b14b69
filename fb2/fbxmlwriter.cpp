#include "fbxmlwriter.h"

#include "fbnetworkaccessmanager.h"
#include "fbstore.h"
#include "fbxmlhandler.h"

#include <QEventLoop>
#include <QFileDevice>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextCodec>
#include <QUrl>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const QString indentUnit = QStringLiteral("  ");
// Device output is encoded in pieces of about this many characters.
const int chunkSize = 1 << 16;

} // namespace

FbXmlWriter::FbXmlWriter(QWebView *view, QIODevice *device)
    : FbXmlWriter(view, device, new QString)
{ }

FbXmlWriter::FbXmlWriter(QWebView *view, QString *text)
    : QXmlStreamWriter(text)
    , m_view(view)
    , m_text(text)
    , m_device(nullptr)
    , m_buffer(text)
    , m_codec(QTextCodec::codecForName("UTF-8"))
    , m_state(QTextCodec::IgnoreHeader)
{
    init();
}

FbXmlWriter::FbXmlWriter(QWebView *view, QIODevice *device, QString *buffer)
    : QXmlStreamWriter(buffer)
    , m_view(view)
    , m_text(nullptr)
    , m_device(device)
    , m_buffer(buffer)
    , m_codec(QTextCodec::codecForName("UTF-8"))
    , m_state(QTextCodec::IgnoreHeader)
{
    init();
}

FbXmlWriter::FbXmlWriter(FbStore *store, const QString &style, QIODevice *device)
    : FbXmlWriter(nullptr, device, new QString)
{
    m_store = store;
    m_style = style;
    m_style.replace(QLatin1String("<\\/"), QLatin1String("</"));
}

FbXmlWriter::~FbXmlWriter()
{
    if (m_device)
        delete m_buffer;
}

void FbXmlWriter::init()
{
    setAutoFormatting(false);
    if (QWebPage *page = this->page()) {
        if (QWebFrame *frame = page->mainFrame())
            m_style = frame->findFirstElement(QStringLiteral("html>head>style#origin"))
                              .toPlainText();
        // The reader writes "</" of the book's stylesheet as "<\/" (the same in CSS),
        // so that it cannot end the page's style element; the book gets it back.
        m_style.replace(QLatin1String("<\\/"), QLatin1String("</"));
    }
}

QWebPage *FbXmlWriter::page() const
{
    return m_view ? m_view->page() : nullptr;
}

FbStore *FbXmlWriter::store() const
{
    if (m_store)
        return m_store;
    QWebPage *page = this->page();
    if (!page)
        return nullptr;
    auto manager = qobject_cast<FbNetworkAccessManager *>(page->networkAccessManager());
    return manager ? manager->store() : nullptr;
}

bool FbXmlWriter::setCodec(const QByteArray &name)
{
    QTextCodec *codec = QTextCodec::codecForName(name);
    if (!codec) {
        m_error = true;
        m_errorString = tr("Unknown encoding: %1").arg(QString::fromLatin1(name));
        return false;
    }
    if (!readableXml(codec)) {
        m_error = true;
        m_errorString = tr("A book written in %1 could not be read again; "
                           "choose another encoding.")
                                .arg(QString::fromLatin1(codec->name()));
        return false;
    }
    setCodec(codec);
    return true;
}

bool FbXmlWriter::readableXml(QTextCodec *codec)
{
    // The Unicode encodings are told apart by their byte-order mark; any other
    // must write the declaration and the markup characters as ASCII does, or a
    // parser cannot find out the encoding.
    const int mib = codec->mibEnum();
    if (mib == 106 || (mib >= 1013 && mib <= 1019))
        return true;
    const QString probe = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n"
                                         "<a b='c'>&#x1F;_-.:;/ xyz ABC 0189</a>")
                                  .arg(QString::fromLatin1(codec->name()));
    QTextCodec::ConverterState state;
    return codec->fromUnicode(probe.constData(), probe.length(), &state) == probe.toLatin1()
            && state.invalidChars == 0;
}

void FbXmlWriter::setCodec(QTextCodec *codec)
{
    if (!codec)
        return;
    m_codec = codec;
    // No byte-order mark in UTF-8, as the stream writer does it; UTF-16 and UTF-32
    // need theirs.
    m_state.flags
            = codec->mibEnum() == 106 ? QTextCodec::IgnoreHeader : QTextCodec::DefaultConversion;
}

bool FbXmlWriter::hasError() const
{
    return m_error || QXmlStreamWriter::hasError();
}

void FbXmlWriter::writeDocumentStart()
{
    // The stream writer leaves the encoding out of the declaration when it writes
    // into a string, so the declaration is written here, before any other output.
    // Into a string (the XML view) it names the encoding the file is to be written in.
    const QString name = QString::fromLatin1(m_codec->name());
    m_buffer->append(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(name));
}

void FbXmlWriter::writeDocumentEnd()
{
    writeEndDocument();
    // Pictures still deferred go before the end written just now.
    while (writeNextBinary()) { }
    flush(true);
    // A file takes the bytes into its buffer first; a full disk shows on flushing.
    auto file = qobject_cast<QFileDevice *>(m_device);
    if (!m_error && file && !file->flush()) {
        m_error = true;
        m_deviceFailed = true;
        m_errorString = file->errorString();
    }
}

void FbXmlWriter::writeIndent(int level)
{
    m_afterText = false;
    if (level <= 0)
        return;
    // Closes a pending start tag; the line break and the indentation need no escaping.
    writeCharacters(QString());
    m_buffer->append(QLatin1Char('\n'));
    for (int i = 1; i < level; ++i)
        m_buffer->append(indentUnit);
}

void FbXmlWriter::startElementAt(const QString &name, int level)
{
    writeIndent(level);
    writeStartElement(name);
    flush(false);
}

void FbXmlWriter::endElementAt(int level)
{
    writeIndent(level);
    writeEndElement();
    flush(false);
}

void FbXmlWriter::newLine()
{
    m_afterText = false;
    writeCharacters(QStringLiteral("\n"));
}

void FbXmlWriter::writeBookComment(const QString &text)
{
    QString comment;
    QString target;
    QString data;
    if (FbXmlHandler::bookComment(text, &comment, &target, &data))
        writeProcessingInstruction(xmlChars(target), xmlChars(data));
    else
        writeComment(comment);
}

void FbXmlWriter::writeCommentLine(const QString &page)
{
    QString text;
    QString target;
    QString instruction;
    if (FbXmlHandler::bookComment(page, &text, &target, &instruction)) {
        if (m_inline == 0 && !m_afterText)
            newLine();
        writeProcessingInstruction(xmlChars(target), xmlChars(instruction));
        return;
    }
    // A comment may not hold "--" nor end with "-"; the page's comments come from
    // XML and never do, but a comment made in the page could.
    QString data = xmlChars(text);
    if (data.contains(QLatin1String("--")) || data.endsWith(QLatin1Char('-'))) {
        qWarning("A comment holds \"--\" or ends with \"-\"; a space is put in between.");
        data.replace(QLatin1String("--"), QLatin1String("- -"));
        if (data.endsWith(QLatin1Char('-')))
            data += QLatin1Char(' ');
    }
    if (m_device && !m_codec->canEncode(data)) {
        if (m_refuseComments) {
            // The first character the codec lacks, a surrogate pair as one.
            int i = 0;
            while (i < data.length()) {
                const int n = data.at(i).isHighSurrogate() && i + 1 < data.length() ? 2 : 1;
                if (!m_codec->canEncode(data.mid(i, n)))
                    break;
                i += n;
            }
            const uint code = QStringView(data).mid(i).toUcs4().value(0);
            QString shown = data.simplified();
            if (shown.length() > 40)
                shown = shown.left(40) + QChar(0x2026);
            if (!m_error) {
                m_error = true;
                m_errorString
                        = QObject::tr("The comment \"%1\" holds the character %2 (U+%3), which "
                                      "%4 cannot encode, and a comment cannot hold a character "
                                      "reference; choose an encoding that has it, such as UTF-8, "
                                      "or give --force to write the reference as text.")
                                  .arg(shown, QString::fromUcs4(&code, 1))
                                  .arg(code, 4, 16, QLatin1Char('0'))
                                  .arg(QString::fromLatin1(m_codec->name()));
            }
            return;
        }
        qWarning("A comment holds characters that %s cannot encode; they are written as "
                 "character references, which a comment does not resolve.",
                 m_codec->name().constData());
    }
    // Right after text (a comment in the middle of a word of the description) a line
    // break would be read back as a space of the text.
    if (m_inline == 0 && !m_afterText)
        newLine();
    writeComment(data);
}

QString FbXmlWriter::xmlChars(const QString &text)
{
    // Control characters other than tab and line breaks, the non-characters
    // U+FFFE and U+FFFF, and halves of surrogate pairs that stand alone.
    auto invalid = [&text](int i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (c.isHighSurrogate())
            return i + 1 >= text.length() || !text.at(i + 1).isLowSurrogate();
        if (c.isLowSurrogate())
            return i == 0 || !text.at(i - 1).isHighSurrogate();
        return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xfffe || u == 0xffff;
    };
    // Most characters of a book are far from those: they are passed over at once.
    const QChar *data = text.constData();
    const int size = text.size();
    int first = 0;
    while (first < size) {
        const ushort u = data[first].unicode();
        if ((u < 0x20 || u >= 0xd800) && invalid(first))
            break;
        ++first;
    }
    if (first == size)
        return text;
    if (!m_droppedChars) {
        qWarning("%s",
                 qPrintable(tr("The book holds control characters that XML cannot "
                               "carry; they are left out.")));
        m_droppedChars = true;
    }
    QString result = text.left(first);
    for (int i = first + 1; i < text.length(); ++i) {
        if (!invalid(i))
            result.append(text.at(i));
    }
    return result;
}

void FbXmlWriter::writeAttribute(const QString &qualifiedName, const QString &value)
{
    QXmlStreamWriter::writeAttribute(qualifiedName, xmlChars(value));
}

void FbXmlWriter::writeText(const QString &source)
{
    if (m_text && (m_pendingAnchor >= 0 || m_pendingFocus >= 0)) {
        const QString text = xmlChars(source);
        // Closes a pending start tag, so the length is where the text begins.
        writeCharacters(QString());
        // The offset counts characters of the page's text; in the output the
        // characters before it may stand escaped.
        auto written = [&text](int offset) {
            int length = 0;
            for (const QChar c : text.left(offset)) {
                switch (c.unicode()) {
                case '<':
                case '>':
                    length += 4;
                    break;
                case '&':
                    length += 5;
                    break;
                case '"':
                    length += 6;
                    break;
                default:
                    length += 1;
                }
            }
            return length;
        };
        const int start = m_text->length();
        if (m_pendingAnchor >= 0)
            m_anchor = start + written(m_pendingAnchor);
        if (m_pendingFocus >= 0)
            m_focus = start + written(m_pendingFocus);
        m_pendingAnchor = m_pendingFocus = -1;
        appendEscaped(text, false);
        if (!text.isEmpty())
            m_afterText = true;
        return;
    }
    // Closes a pending start tag; the text then goes straight into the output. From a
    // character XML cannot carry on, the rest goes without such characters.
    writeCharacters(QString());
    const int done = appendEscaped(source, true);
    bool wrote = done > 0;
    if (done < source.size()) {
        const QString rest = xmlChars(source.mid(done));
        appendEscaped(rest, false);
        wrote = wrote || !rest.isEmpty();
    }
    if (wrote)
        m_afterText = true;
}

int FbXmlWriter::appendEscaped(const QString &text, bool stopAtInvalid)
{
    // Escaped as the stream writer escapes text, which (without the characters xmlChars()
    // leaves out) replaces only these four.
    const QChar *data = text.constData();
    const int size = text.size();
    int run = 0;
    int i = 0;
    auto flushRun = [&](int to) {
        if (run == 0 && to == size)
            m_buffer->append(text);
        else
            m_buffer->append(data + run, to - run);
    };
    while (i < size) {
#ifdef __SSE2__
        // Eight characters at a time while none needs a second look: nothing below the
        // space (as signed numbers, nothing from U+8000 on either) and no markup character.
        const __m128i space = _mm_set1_epi16(0x20);
        const __m128i lt = _mm_set1_epi16('<');
        const __m128i gt = _mm_set1_epi16('>');
        const __m128i amp = _mm_set1_epi16('&');
        const __m128i quot = _mm_set1_epi16('"');
        while (size - i >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const __m128i hit = _mm_or_si128(
                    _mm_or_si128(_mm_cmplt_epi16(v, space), _mm_cmpeq_epi16(v, lt)),
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, gt), _mm_cmpeq_epi16(v, amp)),
                                 _mm_cmpeq_epi16(v, quot)));
            if (_mm_movemask_epi8(hit))
                break;
            i += 8;
        }
        if (i >= size)
            break;
#endif
        const ushort u = data[i].unicode();
        const char *entity = nullptr;
        switch (u) {
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '&':
            entity = "&amp;";
            break;
        case '"':
            entity = "&quot;";
            break;
        default:
            break;
        }
        if (entity) {
            m_buffer->append(data + run, i - run);
            m_buffer->append(QLatin1String(entity));
            run = ++i;
            continue;
        }
        if (stopAtInvalid && (u < 0x20 || u >= 0xd800)) {
            bool valid;
            int length = 1;
            if (u < 0x20) {
                valid = u == '\t' || u == '\n' || u == '\r';
            } else if (QChar::isHighSurrogate(u)) {
                valid = i + 1 < size && data[i + 1].isLowSurrogate();
                length = 2;
            } else {
                valid = !QChar::isLowSurrogate(u) && u != 0xfffe && u != 0xffff;
            }
            if (!valid) {
                flushRun(i);
                return i;
            }
            i += length;
            continue;
        }
        ++i;
    }
    flushRun(size);
    return size;
}

void FbXmlWriter::writeStyle()
{
    if (m_style.isEmpty())
        return;
    // The book's CSS as it was written, line breaks and spaces included.
    startElementAt(QStringLiteral("stylesheet"), 2);
    writeAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
    writeCharacters(xmlChars(m_style));
    writeEndElement();
}

void FbXmlWriter::writeBinaries()
{
    FbStore *store = this->store();
    if (!store)
        return;
    if (m_deferBinaries) {
        // Closes a pending start tag, so the place is past everything written so far.
        writeCharacters(QString());
        if (m_text)
            m_binariesOffset = m_text->length();
        else
            flush(true);
    }
    for (const QString &name : qAsConst(m_names)) {
        FbBinary *binary = name.isEmpty() ? nullptr : store->find(name);
        if (!binary)
            continue;
        const Binary item{name, binary->data(), binary->comments(), binary->contentType(),
                          binary->brokenText()};
        if (m_deferBinaries)
            m_deferred.append(item);
        else
            writeBinary(item);
    }
    m_holding = m_deferBinaries && m_device && !m_deferred.isEmpty();
}

bool FbXmlWriter::writeNextBinary()
{
    if (!m_device || m_nextBinary >= m_deferred.size())
        return false;
    const Binary binary = m_deferred.at(m_nextBinary);
    // The bytes are let go once they are written.
    m_deferred[m_nextBinary++] = Binary();
    // What was written after the pictures' place (the end of the document) waits.
    QString after;
    after.swap(*m_buffer);
    QString text;
    FbXmlWriter writer(nullptr, &text);
    writer.m_drain = this;
    writer.writeBinary(binary);
    // Closes the end tag's pending output.
    writer.writeCharacters(QString());
    writer.flush(true);
    m_buffer->swap(after);
    if (m_nextBinary >= m_deferred.size()) {
        m_holding = false;
        m_deferred.clear();
        m_nextBinary = 0;
    }
    return true;
}

void FbXmlWriter::writeBrokenBinary(const Binary &binary)
{
    startElementAt(QStringLiteral("binary"), 2);
    writeAttribute(QStringLiteral("id"), binary.name);
    if (!binary.contentType.isNull())
        writeAttribute(QStringLiteral("content-type"), binary.contentType);
    // The comments go back after as many base64 characters as stood before them, which
    // in the same text is where they stood.
    const QString text = xmlChars(binary.text);
    const FbBinaryComments &comments = binary.comments;
    int next = 0; // the next comment
    int counted = 0; // base64 characters before position i
    int run = 0; // the start of the text not written yet
    // A comment goes right before the base64 character that followed it.
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+'
              || u == '/' || u == '='))
            continue;
        if (next < comments.size() && comments.at(next).offset <= counted) {
            writeCharacters(text.mid(run, i - run));
            run = i;
            for (; next < comments.size() && comments.at(next).offset <= counted; ++next)
                writeBookComment(comments.at(next).text);
        }
        ++counted;
    }
    writeCharacters(text.mid(run));
    for (; next < comments.size(); ++next)
        writeBookComment(comments.at(next).text);
    writeEndElement();
    flush(false);
}

void FbXmlWriter::writeBinary(const Binary &binary)
{
    if (!binary.text.isNull()) {
        writeBrokenBinary(binary);
        return;
    }
    const QString &name = binary.name;
    const QByteArray &data = binary.data;
    const FbBinaryComments &comments = binary.comments;
    startElementAt(QStringLiteral("binary"), 2);
    writeAttribute(QStringLiteral("id"), name);
    writeContentType(name, data, binary.contentType);
    newLine();
    // In lines of 76 characters, handed on a few thousand lines at a time: a big
    // picture is never held as one text. Base64 holds nothing to escape, so the lines
    // go straight into the output the stream writer writes to, once its start tag is
    // closed. The comments of the book go back after as many base64 characters as
    // stood before them.
    writeCharacters(QString());
    const QByteArray base64 = data.toBase64();
    const int size = base64.size();
    int next = 0; // the next comment
    auto writeComments = [&](int pos) {
        for (; next < comments.size() && qMin(comments.at(next).offset, size) <= pos; ++next)
            writeBookComment(comments.at(next).text);
    };
    writeComments(0);
    int written = 0; // characters appended since the last flush
    for (int pos = 0; pos < size;) {
        // Up to the end of the line or to the next comment, whichever comes first.
        const int lineEnd = qMin(pos - pos % 76 + 76, size);
        const int stop = next < comments.size() ? qBound(pos + 1, comments.at(next).offset, lineEnd)
                                                : lineEnd;
        m_buffer->append(QLatin1String(base64.constData() + pos, stop - pos));
        written += stop - pos;
        pos = stop;
        if (pos == lineEnd)
            m_buffer->append(QLatin1Char('\n'));
        writeComments(pos);
        if (written >= chunkSize) {
            written = 0;
            flush(false);
        }
    }
    writeCharacters(indentUnit);
    writeEndElement();
    flush(false);
}

QString FbXmlWriter::binaryElements(const QVector<Binary> &binaries)
{
    QString text;
    FbXmlWriter writer(nullptr, &text);
    for (const Binary &binary : binaries)
        writer.writeBinary(binary);
    // Closes the last end tag's pending output.
    writer.writeCharacters(QString());
    return text;
}

void FbXmlWriter::writeContentType(const QString &name, const QByteArray &data,
                                   const QString &declared)
{
    // The book's own word for its binary (a font, a PDF, "image/svg+xml") is kept as
    // it stands, whether or not the bytes are a picture the program knows.
    if (!declared.isNull()) {
        writeAttribute(QStringLiteral("content-type"), declared);
        return;
    }
    const QString type = FbBinary::mimeType(data);
    if (!type.isEmpty()) {
        writeAttribute(QStringLiteral("content-type"), type);
        return;
    }
    qCritical("%s", qPrintable(QObject::tr("Unknown image format: %1").arg(name)));
    // Bytes the image reader cannot make out (a damaged picture) keep the type their
    // name gives, so the book does not lose it.
    const QString suffix = QFileInfo(name).suffix().toLower();
    QString format;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        format = QStringLiteral("jpeg");
    else if (suffix == QLatin1String("png") || suffix == QLatin1String("gif"))
        format = suffix;
    else
        return;
    writeAttribute(QStringLiteral("content-type"), QStringLiteral("image/") + format);
}

QString FbXmlWriter::binaryName(const QString &src)
{
    FbStore *store = this->store();
    if (src.startsWith(QLatin1Char('#'))) {
        // A reference to a binary the store lacks is kept as it stands, so the
        // book does not lose it; only names of stored binaries are written out.
        const QString name = src.mid(1);
        if (store && store->exists(name))
            return addName(name);
        return name;
    }
    if (!store || src.isEmpty())
        return QString();
    const QUrl url(src);
    const QString scheme = url.scheme().toLower();
    // Only pictures already in hand go into the book: data URLs and pictures of the
    // store under their full fb2 URL. Nothing is fetched: a remote picture (http, https)
    // stays a link, a local file stays on the disk, and the program's own resources
    // (qrc:), relative references and any other scheme keep their reference as it
    // stands. Saving never reaches the network or the user's files.
    if (scheme != QLatin1String("data") && scheme != QLatin1String("fb2")) {
        if (url.isLocalFile())
            qWarning("%s",
                     qPrintable(tr("The picture %1 is a local file; it is not put into "
                                   "the book.")
                                        .arg(src)));
        return QString();
    }
    const QByteArray data = downloadData(url);
    if (data.isEmpty())
        return QString();
    QString path = url.path();
    if (url.scheme() == QLatin1String("data")) {
        // The path of a data URL is its content; the picture is named by its type.
        const QByteArray format = FbBinary::imageFormat(data);
        path = QStringLiteral("picture.")
                + (format.isEmpty() ? QStringLiteral("bin") : QString::fromLatin1(format));
    }
    return addName(store->add(path, data));
}

QString FbXmlWriter::addName(const QString &name)
{
    if (!m_names.contains(name))
        m_names.append(name);
    return name;
}

QByteArray FbXmlWriter::downloadData(const QUrl &url)
{
    QWebPage *page = this->page();
    if (!page)
        return QByteArray();
    QNetworkAccessManager *network = page->networkAccessManager();
    if (!network)
        return QByteArray();
    // Only data: and fb2: URLs come here; the page's manager answers both at once
    // and refuses anything remote.
    QNetworkReply *reply = network->get(QNetworkRequest(url));
    if (!reply)
        return QByteArray();
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QByteArray data = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        qWarning("%s",
                 qPrintable(tr("Cannot fetch the picture %1: %2")
                                    .arg(url.toString(), reply->errorString())));
    delete reply;
    return data;
}

void FbXmlWriter::setAnchorOffset(int offset)
{
    if (m_text)
        m_pendingAnchor = offset;
}

void FbXmlWriter::setFocusOffset(int offset)
{
    if (m_text)
        m_pendingFocus = offset;
}

void FbXmlWriter::flush(bool force)
{
    if (m_drain) {
        if (m_buffer->isEmpty() || (!force && m_buffer->length() < chunkSize))
            return;
        m_drain->encodeChunk(*m_buffer);
        m_buffer->clear();
        return;
    }
    if (!m_device || m_buffer->isEmpty() || m_holding)
        return;
    if (!force && m_buffer->length() < chunkSize)
        return;
    encodeChunk(*m_buffer);
    m_buffer->clear();
}

void FbXmlWriter::encodeChunk(const QString &chunk)
{
    if (m_error)
        return;
    // The Unicode encodings hold every character; others are tried on a state of
    // their own first, so the real state sees every character once.
    const int mib = m_codec->mibEnum();
    bool complete = mib == 106 || (mib >= 1013 && mib <= 1019);
    if (!complete) {
        QTextCodec::ConverterState probe(QTextCodec::IgnoreHeader);
        m_codec->fromUnicode(chunk.constData(), chunk.length(), &probe);
        complete = probe.invalidChars == 0;
    }
    QByteArray bytes;
    if (complete) {
        bytes = m_codec->fromUnicode(chunk.constData(), chunk.length(), &m_state);
    } else {
        // Some characters have no form in this encoding: each of them is written
        // as a numeric character reference.
        for (int i = 0; i < chunk.length(); ++i) {
            int length = 1;
            if (chunk.at(i).isHighSurrogate() && i + 1 < chunk.length()
                && chunk.at(i + 1).isLowSurrogate())
                length = 2;
            QTextCodec::ConverterState probe(QTextCodec::IgnoreHeader);
            m_codec->fromUnicode(chunk.constData() + i, length, &probe);
            if (probe.invalidChars == 0) {
                bytes += m_codec->fromUnicode(chunk.constData() + i, length, &m_state);
            } else {
                const uint code = length == 2 ? QChar::surrogateToUcs4(chunk.at(i), chunk.at(i + 1))
                                              : chunk.at(i).unicode();
                const QString ref = QLatin1String("&#x") + QString::number(code, 16).toUpper()
                        + QLatin1Char(';');
                bytes += m_codec->fromUnicode(ref.constData(), ref.length(), &m_state);
            }
            i += length - 1;
        }
    }
    if (m_device->write(bytes) != bytes.size()) {
        m_error = true;
        m_deviceFailed = true;
        m_errorString = m_device->errorString();
    }
}

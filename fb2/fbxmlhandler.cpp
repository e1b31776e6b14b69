/*
 * Feeds SAX events into a chain of handlers linked through m_child, each owning the next. The
 * first start tag makes the root; later ones go down to the innermost handler, which adds a link,
 * text goes to the same place, and an end tag unwinds the chain from there up to the nearest
 * handler of that name. White space is collapsed before text enters the chain, unless the
 * innermost handler keeps it. Static helpers convert comments and processing instructions to the
 * page's comment form and back.
 */
#include "fbxmlhandler.h"

#include <QSet>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// `name` has to be lower case: routeEnd() compares it exactly with an end tag that endElement()
// has lower-cased.
FbXmlHandler::NodeHandler::NodeHandler(const QString &name)
    : m_elementName(name)
    , m_child(nullptr)
    , m_done(false)
{ }

FbXmlHandler::NodeHandler::~NodeHandler()
{
    delete m_child;
}

// An override returns a new handler, which routeStart() then owns, null to have the element
// skipped, or a handler already done to receive the element's content itself.
FbXmlHandler::NodeHandler *FbXmlHandler::NodeHandler::createChild(const QString &,
                                                                  const FbXmlAttributes &)
{
    return nullptr;
}

void FbXmlHandler::NodeHandler::addText(const QString &) { }

void FbXmlHandler::NodeHandler::finish(const QString &) { }

bool FbXmlHandler::NodeHandler::holdsParagraphContent() const
{
    return isParagraphName(m_elementName);
}

const FbXmlHandler::NodeHandler *FbXmlHandler::NodeHandler::innermost() const
{
    const NodeHandler *handler = this;
    while (handler->m_child)
        handler = handler->m_child;
    return handler;
}

bool FbXmlHandler::NodeHandler::routeStart(const QString &name, const FbXmlAttributes &attributes)
{
    if (m_child)
        return m_child->routeStart(name, attributes);
    m_child = createChild(name, attributes);
    if (!m_child) {
        // The skipped element still needs a link of its own, or its end tag could close an outer
        // handler of the same name.
        m_child = new NodeHandler(name);
    } else if (m_child->m_done) {
        // The handler wants no element of its own: what the element holds comes
        // to this handler.
        delete m_child;
        // With no link left, the element's end tag finds no handler of that name and is ignored,
        // provided none of the open ones shares it.
        m_child = nullptr;
    }
    return true;
}

FbXmlHandler::NodeHandler *FbXmlHandler::NodeHandler::innermost()
{
    NodeHandler *handler = this;
    while (handler->m_child)
        handler = handler->m_child;
    return handler;
}

bool FbXmlHandler::NodeHandler::routeText(const QString &text)
{
    if (m_child)
        return m_child->routeText(text);
    // White space alone is a word break inside a paragraph and nothing elsewhere.
    if (text.size() == 1 && text.at(0) == QLatin1Char(' ') && !holdsParagraphContent())
        return true;
    addText(text);
    return true;
}

// With p, strong and emphasis open, the end of strong goes down to emphasis, which learns through
// `found` that an outer handler matches, finishes and reports false; strong then matches, finishes
// and reports true, and p stays open. An end tag that matches nothing closes nothing.
bool FbXmlHandler::NodeHandler::routeEnd(const QString &name, bool &found)
{
    if (m_child) {
        bool f = found || name == m_elementName;
        m_child->routeEnd(name, f);
        if (m_child->m_done) {
            delete m_child;
            m_child = nullptr;
        }
        // A deeper handler has used up the tag; going on would also close this one when both have
        // the same name, as with strong inside strong.
        if (f) {
            found = true;
            return true;
        }
    }
    const bool match = name == m_elementName;
    m_done = match || found;
    if (m_done)
        finish(m_elementName);
    found = match;
    return true;
}

FbXmlHandler::FbXmlHandler()
    : m_root(nullptr)
{ }

FbXmlHandler::~FbXmlHandler()
{
    delete m_root;
}

void FbXmlHandler::deleteHandlers()
{
    delete m_root;
    // Null, so that the base destructor does not delete the chain again.
    m_root = nullptr;
}

bool FbXmlHandler::startElement(const QString &, const QString &, const QString &qName,
                                const FbXmlAttributes &attributes)
{
    const QString name = qName.toLower();
    if (m_root)
        return m_root->routeStart(name, attributes);
    m_root = makeRootHandler(name, attributes);
    return m_root != nullptr;
}

bool FbXmlHandler::endElement(const QString &, const QString &, const QString &qName)
{
    if (!m_root)
        return false;
    bool found = false;
    // The root is marked done but not deleted here, so events after its end tag still find m_root
    // set.
    return m_root->routeEnd(qName.toLower(), found);
}

bool FbXmlHandler::characters(const QString &text)
{
    // Only the innermost handler is asked: an element inside a space-keeping one gets collapsed
    // text unless its own handler keeps space too.
    if (m_root && !text.isEmpty() && m_root->innermost()->keepsSpace())
        return m_root->routeText(text);
    const QString t = normalizeSpace(text);
    if (t.isEmpty())
        return true;
    if (!m_root)
        return t == QLatin1String(" ");
    return m_root->routeText(t);
}

bool FbXmlHandler::warning(const FbXmlParseError &exception)
{
    emit warning(exception.lineNumber(), exception.columnNumber(), exception.message());
    return true;
}

bool FbXmlHandler::error(const FbXmlParseError &exception)
{
    emit error(exception.lineNumber(), exception.columnNumber(), exception.message());
    return false;
}

bool FbXmlHandler::fatalError(const FbXmlParseError &exception)
{
    emit fatal(exception.lineNumber(), exception.columnNumber(), exception.message());
    return false;
}

QString FbXmlHandler::errorString() const
{
    return m_errorText;
}

QString FbXmlHandler::normalizeSpace(const QString &text)
{
    const int size = text.size();
    const QChar *in = text.constData();
    // Most pieces have nothing to collapse: no tab or line break, no double space.
    int i = 0;
#ifdef __SSE2__
    // Eight characters at a time while none of them starts a run to collapse.
    const __m128i blank = _mm_set1_epi16(' ');
    const __m128i tab = _mm_set1_epi16('\t');
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i cr = _mm_set1_epi16('\r');
    const auto *data = reinterpret_cast<const __m128i *>(in);
    // The second load reads characters i + 1 to i + 8, so nine must remain.
    for (; i + 9 <= size; i += 8) {
        const __m128i a = _mm_loadu_si128(
                reinterpret_cast<const __m128i *>(reinterpret_cast<const char *>(data) + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(
                reinterpret_cast<const char *>(data) + 2 * (i + 1)));
        const __m128i control
                = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a, tab), _mm_cmpeq_epi16(a, lf)),
                               _mm_cmpeq_epi16(a, cr));
        const __m128i doubled = _mm_and_si128(_mm_cmpeq_epi16(a, blank), _mm_cmpeq_epi16(b, blank));
        // `i` stays at the start of the block; the loop below finds the exact place in it.
        if (_mm_movemask_epi8(_mm_or_si128(control, doubled)))
            break;
    }
#endif
    for (; i < size; ++i) {
        const ushort u = in[i].unicode();
        if (u > ' ')
            continue;
        if (u == ' ') {
            if (i + 1 < size && isXmlSpace(in[i + 1]))
                break;
        } else if (u == '\t' || u == '\n' || u == '\r') {
            break;
        }
    }
    if (i == size)
        return text;
    // Indentation between elements is the most common piece of all.
    int j = i;
    while (j < size && isXmlSpace(in[j]))
        ++j;
    if (i == 0 && j == size) {
        static const QString space(QLatin1Char(' '));
        return space;
    }
    // The result never outgrows the input, as each space written stands for at least one character
    // read. Of "a", space, LF, space, "b" the scan above passes the "a", and the five characters
    // become three.
    QString result(size, Qt::Uninitialized);
    QChar *out = result.data();
    std::copy(in, in + i, out);
    int n = i;
    bool space = false;
    for (; i < size; ++i) {
        if (isXmlSpace(in[i])) {
            space = true;
            continue;
        }
        if (space) {
            out[n++] = QLatin1Char(' ');
            space = false;
        }
        out[n++] = in[i];
    }
    if (space)
        out[n++] = QLatin1Char(' ');
    result.truncate(n);
    return result;
}

bool FbXmlHandler::isParagraphName(const QString &name)
{
    static const QSet<QString> names
            = {// FB2
               QStringLiteral("p"), QStringLiteral("v"), QStringLiteral("subtitle"),
               QStringLiteral("text-author"), QStringLiteral("td"), QStringLiteral("th"),
               QStringLiteral("a"), QStringLiteral("strong"), QStringLiteral("emphasis"),
               QStringLiteral("strikethrough"), QStringLiteral("sub"), QStringLiteral("sup"),
               QStringLiteral("code"), QStringLiteral("style"),
               // editing markup
               QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("strike"),
               QStringLiteral("s"), QStringLiteral("tt"), QStringLiteral("span")};
    return names.contains(name);
}

QString FbXmlHandler::pageComment(const QString &text)
{
    return text.startsWith(QLatin1Char('?')) ? QLatin1Char('?') + text : text;
}

QString FbXmlHandler::pageInstruction(const QString &target, const QString &data)
{
    QString text = QStringLiteral("?") + target;
    if (!data.isEmpty())
        text += QLatin1Char(' ') + data;
    // The percent sign goes first, or those of the other two escapes would be escaped again.
    text.replace(QLatin1Char('%'), QLatin1String("%25"));
    text.replace(QLatin1Char('-'), QLatin1String("%2D"));
    text.replace(QLatin1Char('>'), QLatin1String("%3E"));
    return text;
}

// Only the outputs for the kind found are written: `comment` on false, `target` and `data` on
// true.
bool FbXmlHandler::bookComment(const QString &page, QString *comment, QString *target,
                               QString *data)
{
    if (!page.startsWith(QLatin1Char('?'))) {
        *comment = page;
        return false;
    }
    if (page.startsWith(QLatin1String("??"))) {
        *comment = page.mid(1);
        return false;
    }
    QString text = page.mid(1);
    // The percent sign is restored last: "%252D" has to end as "%2D", and the other order would go
    // on to turn it into "-".
    text.replace(QLatin1String("%2D"), QLatin1String("-"));
    text.replace(QLatin1String("%3E"), QLatin1String(">"));
    text.replace(QLatin1String("%25"), QLatin1String("%"));
    const int space = text.indexOf(QLatin1Char(' '));
    *target = space < 0 ? text : text.left(space);
    *data = space < 0 ? QString() : text.mid(space + 1);
    return true;
}

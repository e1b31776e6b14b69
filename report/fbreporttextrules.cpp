#include "fbreporttextrules.h"

#include <QLocale>

#include <array>
#include <future>

namespace {

using Node = FbReportDocument::Node;

// The script of a character, the common cases of Latin and Cyrillic text without the
// Unicode tables; QChar::Script_Common for what is no letter of ASCII.
inline QChar::Script scriptOf(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80) {
        const ushort lower = u | 0x20;
        return lower >= 'a' && lower <= 'z' ? QChar::Script_Latin : QChar::Script_Common;
    }
    if (u >= 0x400 && u <= 0x52F)
        return QChar::Script_Cyrillic;
    return c.script();
}

// Letters and the marks that combine with them; the Cyrillic block's own table aside.
inline bool isWordCharacter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80) {
        const ushort lower = u | 0x20;
        return lower >= 'a' && lower <= 'z';
    }
    if (u >= 0x400 && u <= 0x52F)
        return u < 0x482 || u > 0x482;
    return c.isLetter() || c.isMark();
}

inline bool isLetter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80) {
        const ushort lower = u | 0x20;
        return lower >= 'a' && lower <= 'z';
    }
    if (u >= 0x400 && u <= 0x52F)
        return u < 0x482 || u > 0x489;
    return c.isLetter();
}

// The elements that hold the text of a paragraph.
bool isParagraph(const FbReportDocument &document, Node node)
{
    return document.is(node, "p") || document.is(node, "v") || document.is(node, "subtitle")
            || document.is(node, "text-author") || document.is(node, "td")
            || document.is(node, "th");
}

bool hasImage(const FbReportDocument &document, Node node)
{
    if (document.is(node, "image"))
        return true;
    for (Node child : document.children(node)) {
        if (!document.isText(child) && hasImage(document, child))
            return true;
    }
    return false;
}

// Whether the section holds anything besides its title.
bool hasContent(const FbReportDocument &document, Node section)
{
    for (Node child : document.children(section)) {
        if (document.isText(child) || document.is(child, "title"))
            continue;
        if (document.is(child, "section")
                    ? hasContent(document, child)
                    : !document.plainText(child).isEmpty() || hasImage(document, child))
            return true;
    }
    return false;
}

bool isEmptyLine(const FbReportDocument &document, Node node)
{
    return document.is(node, "empty-line")
            || (document.is(node, "p") && document.plainText(node).isEmpty()
                && !hasImage(document, node));
}

// The letters' script the book's language is written in, as far as it is plain.
QChar::Script languageScript(const QString &lang)
{
    if (lang.isEmpty())
        return QChar::Script_Unknown;
    switch (QLocale(lang).script()) {
    case QLocale::CyrillicScript:
        return QChar::Script_Cyrillic;
    case QLocale::LatinScript:
        return QChar::Script_Latin;
    case QLocale::GreekScript:
        return QChar::Script_Greek;
    case QLocale::ArabicScript:
        return QChar::Script_Arabic;
    case QLocale::HebrewScript:
        return QChar::Script_Hebrew;
    case QLocale::ArmenianScript:
        return QChar::Script_Armenian;
    case QLocale::GeorgianScript:
        return QChar::Script_Georgian;
    default:
        return QChar::Script_Unknown;
    }
}

// The script most of the paragraph's letters are in, when at least `share` of its
// `minimum` or more letters are.
QChar::Script mainScript(const QString &text, int minimum, double share)
{
    std::array<int, QChar::ScriptCount> counts{};
    int letters = 0;
    for (const QChar c : text) {
        if (!isLetter(c))
            continue;
        ++letters;
        const int script = scriptOf(c);
        if (script >= 0 && script < QChar::ScriptCount)
            ++counts[script];
    }
    if (letters < minimum)
        return QChar::Script_Unknown;
    for (int script = 0; script < QChar::ScriptCount; ++script) {
        if (counts[script] >= share * letters)
            return QChar::Script(script);
    }
    return QChar::Script_Unknown;
}

bool endsWithoutPunctuation(const QString &text)
{
    return !text.isEmpty() && text.back().isLetter();
}

bool startsInLowerCase(const QString &text)
{
    return !text.isEmpty() && text.front().isLower();
}

// Two or more spaces in a row inside the text. A run of white space that holds a line
// break or a tab is the layout of the source, as are the runs at either end.
bool hasDoubleSpace(const QString &text)
{
    const QString trimmed = text.trimmed();
    int run = 0;
    bool layout = false;
    for (const QChar c : trimmed) {
        if (c == QLatin1Char(' ') || c == QChar(0x00A0)) {
            ++run;
        } else if (c.isSpace()) {
            layout = true;
            ++run;
        } else {
            if (run >= 2 && !layout)
                return true;
            run = 0;
            layout = false;
        }
    }
    return false;
}

// Whether a text of the paragraph, as the book has it, holds a double space.
bool paragraphHasDoubleSpace(const FbReportDocument &document, Node node)
{
    for (Node n = node + 1; n < document.end(node); ++n) {
        if (document.isText(n) && hasDoubleSpace(document.textOf(n)))
            return true;
    }
    return false;
}

} // namespace

QStringList FbTextFaultRule::mixedWords(const QString &text)
{
    QStringList words;
    int start = -1;
    bool cyrillic = false;
    bool latin = false;
    for (int i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar();
        if (i < text.size() && isWordCharacter(c)) {
            if (start < 0) {
                start = i;
                cyrillic = latin = false;
            }
            const QChar::Script script = scriptOf(c);
            if (script == QChar::Script_Cyrillic)
                cyrillic = true;
            else if (script == QChar::Script_Latin)
                latin = true;
            continue;
        }
        if (start >= 0 && cyrillic && latin)
            words.append(text.mid(start, i - start));
        start = -1;
    }
    return words;
}

bool FbTextFaultRule::balanced(const QString &text)
{
    QString open;
    bool straight = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '(':
        case '[':
        case '{':
        case 0x00AB: // «
        case 0x201E: // „
            open.append(c);
            break;
        case 0x201C: // “ closes „ in Russian and German, opens in English
            if (!open.isEmpty() && open.back() == QChar(0x201E))
                open.chop(1);
            else
                open.append(c);
            break;
        case ')':
            // "1)" and "a)" that number the items of a list open nothing.
            if (i <= 3 && text.left(i).trimmed().size() <= 2
                && !text.left(i).contains(QLatin1Char('(')))
                break;
            Q_FALLTHROUGH();
        case ']':
        case '}':
        case 0x00BB: // »
        case 0x201D: // ”
        {
            static const QString openers = QStringLiteral("([{\u00AB");
            static const QString closers = QStringLiteral(")]}\u00BB");
            const int kind = closers.indexOf(c);
            const bool matches = !open.isEmpty()
                    && (kind >= 0 ? open.back() == openers.at(kind)
                                  : open.back() == QChar(0x201C) || open.back() == QChar(0x201E));
            if (!matches)
                return false;
            open.chop(1);
            break;
        }
        case '"':
            straight = !straight;
            break;
        default:
            break;
        }
    }
    return open.isEmpty() && !straight;
}

void FbEmptyStructureRule::check(FbReportContext &context) const
{
    const FbReportDocument &document = context.document();
    for (Node body : document.bodies()) {
        for (Node node = body; node < document.end(body); ++node) {
            if (document.isText(node))
                continue;
            if (document.is(node, "section") && !hasContent(document, node))
                context.add(QStringLiteral("empty-section"), node);
            else if (document.is(node, "title") && !document.hasText(node))
                context.add(QStringLiteral("empty-title"), node);
            if (document.children(node).size() < 2 || document.isParagraph(node))
                continue;
            // Runs of empty lines among the children.
            const QVector<Node> &children = document.children(node);
            for (int i = 0; i < children.size();) {
                int j = i;
                while (j < children.size() && isEmptyLine(document, children.at(j)))
                    ++j;
                if (j - i >= 2)
                    context.add(QStringLiteral("empty-lines"), children.at(i),
                                {QString::number(j - i)});
                i = qMax(j, i + 1);
            }
        }
    }
}

QVector<FbTextFaultRule::Fault>
FbTextFaultRule::paragraphFaults(const QString &text, bool doubleSpace, QChar::Script script)
{
    QVector<Fault> faults;
    const QStringList mixed = mixedWords(text);
    if (!mixed.isEmpty())
        faults.append({QStringLiteral("mixed-script"), mixed.mid(0, 3).join(QLatin1String(", "))});
    if (!balanced(text))
        faults.append({QStringLiteral("unbalanced"), text.left(40)});
    if (doubleSpace)
        faults.append({QStringLiteral("double-space"), text.left(40)});
    if (script != QChar::Script_Unknown) {
        const QChar::Script main = mainScript(text, 20, 0.8);
        if (main != QChar::Script_Unknown && main != script)
            faults.append({QStringLiteral("foreign-script"), text.left(40)});
    }
    return faults;
}

bool FbTextFaultRule::hasDoubleSpace(const QString &text)
{
    return ::hasDoubleSpace(text);
}

QChar::Script FbTextFaultRule::scriptOfLanguage(const QString &lang)
{
    return languageScript(lang);
}

namespace {

// The paragraph rules over the paragraphs that start in nodes `first` to `last`
// (excluded) of the bodies.
void checkRange(FbReportContext &context, QChar::Script script, Node first, Node last)
{
    const FbReportDocument &document = context.document();
    for (Node body : document.bodies()) {
        const Node from = qMax(body + 1, first);
        const Node to = qMin(document.end(body), last);
        if (from >= to)
            continue;
        // The paragraph before the range counts for the broken line of its first.
        Node previous = FbReportDocument::none;
        QString previousText;
        for (Node node = from - 1; node > body; --node) {
            if (!document.isText(node) && document.isParagraph(node) && document.hasText(node)) {
                previous = node;
                previousText = document.plainText(node);
                break;
            }
        }
        for (Node node = from; node < to; ++node) {
            if (document.isText(node) || !document.isParagraph(node) || !document.hasText(node))
                continue;
            const QString text = document.plainText(node);
            for (const FbTextFaultRule::Fault &fault : FbTextFaultRule::paragraphFaults(
                         text, paragraphHasDoubleSpace(document, node), script))
                context.add(fault.rule, node, {fault.detail});
            // Only paragraphs one after the other in the same block: a title or a verse
            // ends without a point as it should.
            if (previous != FbReportDocument::none && document.is(node, "p")
                && document.is(previous, "p") && document.parent(previous) == document.parent(node)
                && endsWithoutPunctuation(previousText) && startsInLowerCase(text))
                context.add(QStringLiteral("broken-line"), node, {text.left(40)});
            previous = node;
            previousText = text;
        }
    }
}

// Books with this many nodes have their paragraphs looked at on two threads.
const int splitFrom = 200000;

} // namespace

void FbTextFaultRule::check(FbReportContext &context) const
{
    const FbReportDocument &document = context.document();
    const Node lang = document.find(QStringLiteral("description/title-info/lang"));
    const QChar::Script script
            = languageScript(lang == FbReportDocument::none ? QString() : document.plainText(lang));
    const Node size = document.size();
    if (size < splitFrom) {
        checkRange(context, script, 0, size);
        return;
    }
    const Node middle = size / 2;
    std::future<QVector<FbReportFinding>> second
            = std::async(std::launch::async, [&document, &context, script, middle, size] {
                  FbReportContext half(document, context.options());
                  checkRange(half, script, middle, size);
                  return half.takeFindings();
              });
    checkRange(context, script, 0, middle);
    context.append(second.get());
}

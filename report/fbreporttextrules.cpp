#include "fbreporttextrules.h"

#include <QLocale>

namespace {

using Node = FbReportDocument::Node;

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
QChar::Script scriptOf(const QString &lang)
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
    QHash<int, int> counts;
    int letters = 0;
    for (const QChar c : text) {
        if (!c.isLetter())
            continue;
        ++letters;
        ++counts[c.script()];
    }
    if (letters < minimum)
        return QChar::Script_Unknown;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() >= share * letters)
            return QChar::Script(it.key());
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

// The paragraph's text as the book has it, spaces included, without line breaks of the
// source.
void rawText(const FbReportDocument &document, Node node, QString &out)
{
    for (Node child : document.children(node)) {
        if (document.isText(child))
            out += document.textOf(child);
        else
            rawText(document, child, out);
    }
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
        if (i < text.size() && (c.isLetter() || c.isMark())) {
            if (start < 0) {
                start = i;
                cyrillic = latin = false;
            }
            if (c.script() == QChar::Script_Cyrillic)
                cyrillic = true;
            else if (c.script() == QChar::Script_Latin)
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
    for (Node node = 0; node < document.size(); ++node) {
        if (document.isText(node) || document.ancestor(node, "body") == FbReportDocument::none)
            continue;
        if (document.is(node, "section") && !hasContent(document, node))
            context.add(QStringLiteral("empty-section"), node);
        else if (document.is(node, "title") && document.plainText(node).isEmpty())
            context.add(QStringLiteral("empty-title"), node);
        if (document.children(node).size() < 2 || isParagraph(document, node))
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

void FbTextFaultRule::check(FbReportContext &context) const
{
    const FbReportDocument &document = context.document();
    const Node lang = document.find(QStringLiteral("description/title-info/lang"));
    const QChar::Script script
            = scriptOf(lang == FbReportDocument::none ? QString() : document.plainText(lang));
    for (Node body : document.bodies()) {
        Node previous = FbReportDocument::none;
        QString previousText;
        for (Node node = body + 1; node < document.size(); ++node) {
            if (document.ancestor(node, "body") != body)
                break;
            if (!isParagraph(document, node))
                continue;
            QString raw;
            rawText(document, node, raw);
            const QString text = raw.simplified();
            if (text.isEmpty())
                continue;
            const QStringList mixed = mixedWords(text);
            if (!mixed.isEmpty())
                context.add(QStringLiteral("mixed-script"), node,
                            {mixed.mid(0, 3).join(QLatin1String(", "))});
            if (!balanced(text))
                context.add(QStringLiteral("unbalanced"), node, {text.left(40)});
            // Only paragraphs one after the other in the same block: a title or a verse
            // ends without a point as it should.
            if (previous != FbReportDocument::none && document.is(node, "p")
                && document.is(previous, "p") && document.parent(previous) == document.parent(node)
                && endsWithoutPunctuation(previousText) && startsInLowerCase(text))
                context.add(QStringLiteral("broken-line"), node, {text.left(40)});
            if (hasDoubleSpace(raw))
                context.add(QStringLiteral("double-space"), node, {text.left(40)});
            if (script != QChar::Script_Unknown) {
                const QChar::Script main = mainScript(text, 20, 0.8);
                if (main != QChar::Script_Unknown && main != script)
                    context.add(QStringLiteral("foreign-script"), node, {text.left(40)});
            }
            previous = node;
            previousText = text;
        }
    }
}

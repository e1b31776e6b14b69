/*
 * Turns the bytes of a plain text into the title, headings, poems, scene breaks and paragraphs of
 * a book. read() decodes the bytes, makes every line end "\n", has paragraphs() split the text,
 * picks out headings and a title, and then adds the paragraphs to the book in order. The position
 * of a paragraph in the list ties these steps together: the verse flags, the headings found and
 * the count of title lines all refer to it. Nothing may therefore be inserted into the list or
 * removed from it once paragraphs() has returned.
 */
#include "fbtextimport.h"

#include "fbbookbuilder.h"
#include "fbencodingguess.h"
#include "fbheadingdetector.h"
#include "fbinlinebuilder.h"
#include "fbparagraphjoiner.h"

#include <QRegularExpression>

#include <utility>

namespace {

// Counts characters, not columns: a tab or an ideographic space is 1, like a plain space. A line
// opened by a single tab is thus indented enough to start a paragraph, but not to be verse, which
// asks for 2.
int indentOf(QStringView line)
{
    int i = 0;
    while (i < line.size()
           && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')
               || line.at(i) == QChar(0x3000)))
        ++i;
    return i;
}

// Lines made one paragraph, by the joiner's rule for each line end (a word split by
// a hyphen made one where the text knows it), with a space where it finds no join.
QString joinLines(const QStringList &lines, const FbParagraphJoiner &joiner)
{
    if (lines.size() == 1)
        return lines.first();
    // kinds[i] says how line i is attached to the line before it, so entry 0 is not used. A line
    // end the joiner reports nothing for keeps Space.
    QVector<FbParagraphJoiner::Kind> kinds(lines.size(), FbParagraphJoiner::Space);
    const QVector<FbParagraphJoiner::Join> joins = joiner.join(lines);
    for (const FbParagraphJoiner::Join &join : joins) {
        for (const FbParagraphJoiner::Break &b : join.breaks) {
            if (b.paragraph > 0 && b.paragraph < kinds.size())
                kinds[b.paragraph] = b.kind;
        }
    }
    QString text = lines.first();
    for (int i = 1; i < lines.size(); ++i)
        text = FbParagraphJoiner::joined(text, lines.at(i), kinds.at(i));
    // The joins leave room to grow, which a paragraph of the book keeps no use for.
    text.squeeze();
    return text;
}

// Takes the indents away, so any test that depends on them has to be made on the block before
// this.
QStringList trimmedLines(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines)
        result << line.trimmed();
    return result;
}

// A name as books print their authors: two to four words, each capitalised.
bool looksLikeName(const QString &line)
{
    // One capitalised word and one to three more: "J. R. Smith" matches, while "Anna de Vries"
    // does not, because "de" starts in lower case.
    static const QRegularExpression name(
            QStringLiteral("^(\\p{Lu}[\\p{L}'’.-]*\\.?)(\\s+\\p{Lu}[\\p{L}'’.-]*\\.?){1,3}$"));
    return line.size() <= 60 && name.match(line).hasMatch();
}

bool looksLikeTitle(const QString &line)
{
    // The empty line is ruled out first, since both at() calls need a character. A line starting
    // with a digit or a quotation mark is refused too, as isUpper() is false for it.
    return !line.isEmpty() && line.size() <= 80
            && !QStringLiteral(".,;:!?").contains(line.at(line.size() - 1)) && line.at(0).isUpper();
}

} // namespace

// Counts blank and indented lines over the whole text, then picks one of three layouts by their
// share. Each paragraph added to the result adds one flag to `verse`, so the two lists keep the
// same length.
QStringList FbTextImport::paragraphs(const QString &text, QVector<bool> *verse)
{
    // The lines stay in the text: only the blocks made of them are copied out.
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    int blank = 0;
    int indented = 0;
    int nonEmpty = 0;
    for (const QStringRef &line : lines) {
        if (line.trimmed().isEmpty()) {
            ++blank;
            continue;
        }
        ++nonEmpty;
        indented += indentOf(line) > 0;
    }
    // The joiner is given the words of the whole text before the first join, so that a word split
    // early on can be known from a line much further down.
    FbParagraphJoiner joiner;
    QSet<QString> words;
    for (const QStringRef &line : lines)
        FbParagraphJoiner::collectWords(line.toString(), &words);
    joiner.setBookWords(words);

    QStringList result;
    verse->clear();
    // Blocks between blank lines are paragraphs when blank lines are common.
    if (nonEmpty > 0 && blank * 8 >= nonEmpty) {
        // The threshold is one blank line to eight with text: 100 lines of text need 13 blank ones
        // (13 * 8 = 104), and 12 are too few (96).
        QStringList block;
        auto flush = [&] {
            // Several blank lines in a row flush an empty block, which must not become an empty
            // paragraph.
            if (block.isEmpty())
                return;
            // Several short lines all indented: verse, line by line.
            bool allIndented = block.size() > 1;
            // One line that is long or indented by less than 2 makes the whole block prose, and a
            // block of a single line is never verse.
            for (const QString &line : qAsConst(block))
                allIndented = allIndented && indentOf(line) >= 2 && line.trimmed().size() <= 70;
            if (allIndented) {
                result << trimmedLines(block).join(QLatin1Char('\n'));
                verse->append(true);
            } else {
                result << joinLines(trimmedLines(block), joiner);
                verse->append(false);
            }
            block.clear();
        };
        for (const QStringRef &line : lines) {
            if (line.trimmed().isEmpty())
                flush();
            else
                block << line.toString();
        }
        // The last block may have no blank line after it and would be lost without this.
        flush();
        return result;
    }
    // Indented first lines open paragraphs, when some lines are indented and most not.
    if (indented * 10 >= nonEmpty && indented * 10 < nonEmpty * 8) {
        // Of 100 lines with text, 10 to 79 must be indented. With 80 or more the indent no longer
        // tells a first line from the others.
        QStringList block;
        auto flush = [&] {
            if (!block.isEmpty()) {
                result << joinLines(trimmedLines(block), joiner);
                verse->append(false);
            }
            block.clear();
        };
        for (const QStringRef &line : lines) {
            if (line.trimmed().isEmpty()) {
                flush();
                continue;
            }
            // The indented line belongs to the new paragraph, so the block before it is closed
            // first.
            if (indentOf(line) > 0)
                flush();
            block << line.toString();
        }
        flush();
        return result;
    }
    // A line per paragraph, or printed lines the joiner makes paragraphs again.
    QStringList plain;
    for (const QStringRef &line : lines) {
        if (!line.trimmed().isEmpty())
            plain << line.trimmed().toString();
    }
    const QVector<FbParagraphJoiner::Join> joins = joiner.join(plain);
    int next = 0;
    for (const FbParagraphJoiner::Join &join : joins) {
        while (next < join.first) {
            result << plain.at(next++);
            verse->append(false);
        }
        result << join.text;
        verse->append(false);
        next = join.first + join.count;
    }
    while (next < plain.size()) {
        result << plain.at(next++);
        verse->append(false);
    }
    return result;
}

// Fails only for an unknown encoding or an invalid heading pattern, and both are found before
// anything is put into the book.
bool FbTextImport::read(QByteArray data, const FbImportOptions &options, FbBookBuilder &book,
                        QString *error)
{
    m_encoding = options.encoding.trimmed();
    if (m_encoding.isEmpty())
        m_encoding = FbEncodingGuess::detect(data);
    QString text;
    if (!FbEncodingGuess::decode(data, m_encoding, &text)) {
        *error = tr("the encoding %1 is not known.").arg(m_encoding);
        return false;
    }
    // The decoded text holds the source now.
    data = QByteArray();
    // The pair has to go before the lone "\r": otherwise "a\r\nb" would become "a\n\nb", and the
    // false blank lines would also sway the choice of layout in paragraphs().
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    text.replace(QChar(0x2029), QLatin1String("\n\n"));
    text.replace(QChar(0x0C), QLatin1String("\n\n")); // a form feed ends a page

    QVector<bool> verse;
    QStringList paras = paragraphs(text, &verse);
    text = QString(); // the paragraphs hold it now

    FbHeadingDetector detector;
    const QString rule = options.headings.trimmed();
    // Only the comparisons use the lower-case copy. The user's pattern is cut from `rule`, as
    // lower case would turn "\S" into "\s".
    const QString lower = rule.toLower();
    bool detect = true;
    m_rule = tr("chapter headings of every kind");
    if (lower == QLatin1String("none")) {
        detect = false;
        m_rule = tr("no headings");
    } else if (lower.startsWith(QLatin1String("re:"))) {
        QString reason;
        // The presets are emptied so that the user's pattern alone decides.
        detector.setPresets({});
        if (!detector.setUserPattern(rule.mid(3), &reason)) {
            *error = tr("the heading pattern is not a valid regular expression: %1.").arg(reason);
            return false;
        }
        m_rule = tr("headings matching %1").arg(rule.mid(3));
    } else if (lower == QLatin1String("chapter")) {
        detector.setPresets(FbHeadingDetector::WordNumber | FbHeadingDetector::WordNumberWord);
        m_rule = tr("a heading word with a number");
    } else if (lower == QLatin1String("roman")) {
        detector.setPresets(FbHeadingDetector::RomanAlone);
        m_rule = tr("roman numerals alone on a line");
    } else if (lower == QLatin1String("numbers")) {
        detector.setPresets(FbHeadingDetector::NumberAlone);
        m_rule = tr("numbers alone on a line");
    } else if (lower == QLatin1String("named")) {
        detector.setPresets(FbHeadingDetector::Named);
        m_rule = tr("prologue, epilogue and the like");
    } else if (!lower.isEmpty() && lower != QLatin1String("auto")) {
        // Only a warning: the detector keeps its default presets and the import goes on, as with
        // "auto".
        book.log().warning(tr("The heading rule \"%1\" is not known; every kind of chapter "
                              "heading is looked for.")
                                   .arg(rule));
    }
    QHash<int, FbHeadingDetector::Heading> headings;
    if (detect) {
        QStringList plain;
        // Verse is replaced by an empty string instead of being left out, so that heading.index is
        // also the position in `paras`.
        for (int i = 0; i < paras.size(); ++i)
            plain << (verse.at(i) ? QString() : paras.at(i));
        const QVector<FbHeadingDetector::Heading> found = detector.detect(plain);
        for (const FbHeadingDetector::Heading &heading : found)
            headings.insert(heading.index, heading);
    }

    // A title and an author from the first lines, or from a "Title:" header.
    static const QRegularExpression titleLine(QStringLiteral("^(?:Title|Название)\\s*:\\s*(.+)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression authorLine(QStringLiteral("^(?:Author|Автор)\\s*:\\s*(.+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    // A verse paragraph holds several lines, so each is tried by itself. The first match wins, and
    // the matched lines stay in the text.
    for (int i = 0; i < qMin(60, paras.size()); ++i) {
        const QStringList parts = paras.at(i).split(QLatin1Char('\n'));
        for (const QString &part : parts) {
            const QRegularExpressionMatch t = titleLine.match(part.trimmed());
            if (t.hasMatch() && book.info().title.isEmpty())
                book.info().title = t.captured(1);
            const QRegularExpressionMatch a = authorLine.match(part.trimmed());
            if (a.hasMatch() && book.info().authors.isEmpty())
                book.info().authors << FbBookInfo::person(a.captured(1));
        }
    }
    // The first lines that give the title (and the author) are the body's title.
    int titleLines = 0;
    // More than two paragraphs are asked for, so paras.at(1) exists and some text is left after a
    // title of two lines.
    if (book.info().title.isEmpty() && paras.size() > 2 && !headings.contains(0) && !verse.at(0)) {
        const QString first = paras.at(0).simplified();
        const QString second = paras.at(1).simplified();
        // The name is tried first because a name mostly passes as a title too: "Anna Smith"
        // followed by "The Long Road" gives an author and a title, not a book called "Anna Smith".
        if (!headings.contains(1) && !verse.at(1) && looksLikeName(first)
            && looksLikeTitle(second)) {
            book.info().authors << FbBookInfo::person(first);
            book.info().title = second;
            titleLines = 2;
        } else if (looksLikeTitle(first)) {
            book.info().title = first;
            titleLines = 1;
        }
    }
    if (titleLines > 0) {
        QDomElement title = book.element(QStringLiteral("title"));
        for (int i = 0; i < titleLines; ++i) {
            FbInlineBuilder p(book.element(QStringLiteral("p")));
            p.addText(paras.at(i));
            p.finish();
            title.appendChild(p.paragraph());
        }
        book.setBodyTitle(title);
    }

    // Starts after the paragraphs already used for the body's title, which would otherwise appear
    // twice.
    for (int i = titleLines; i < paras.size(); ++i) {
        // Each paragraph goes once it is in the book, so that the text is not held twice.
        const QString para = std::exchange(paras[i], QString());
        if (verse.at(i)) {
            QDomElement poem = book.element(QStringLiteral("poem"));
            QDomElement stanza = book.element(QStringLiteral("stanza"));
            poem.appendChild(stanza);
            // Undoes the join made in paragraphs(): the whole block becomes one stanza with a "v"
            // for each line.
            const QStringList lines = para.split(QLatin1Char('\n'));
            for (const QString &line : lines) {
                FbInlineBuilder v(book.element(QStringLiteral("v")));
                v.addText(line);
                v.finish();
                stanza.appendChild(v.paragraph());
            }
            book.addBlock(poem);
            continue;
        }
        auto heading = headings.constFind(i);
        if (heading != headings.constEnd()) {
            QDomElement title = book.element(QStringLiteral("title"));
            for (const QString &line : heading->title) {
                FbInlineBuilder p(book.element(QStringLiteral("p")));
                p.addText(line);
                p.finish();
                title.appendChild(p.paragraph());
            }
            book.addHeading(heading->level, title);
            continue;
        }
        // Looked at after the headings, so a paragraph that could be either is kept as a heading.
        if (FbHeadingDetector::isSceneBreak(para)) {
            book.addSceneBreak();
            continue;
        }
        FbInlineBuilder p(book.element(QStringLiteral("p")));
        p.addText(para);
        p.finish();
        book.addBlock(p.paragraph());
    }
    return true;
}

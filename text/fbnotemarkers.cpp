#include "fbnotemarkers.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString superscripts = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");

QString keyOf(const QString &marker)
{
    QString key;
    for (const QChar c : marker) {
        const int digit = superscripts.indexOf(c);
        if (digit >= 0)
            key += QChar(u'0' + digit);
        else if (c.isDigit() || c == QLatin1Char('*'))
            key += c;
    }
    return key;
}

// Markers in running text: a number in brackets or braces, superscript digits, or one
// to four asterisks right after a word ("* * *" between scenes is no marker).
const QRegularExpression &markerPattern()
{
    static const QRegularExpression pattern(
            QStringLiteral("\\[\\d{1,3}\\]|\\{\\d{1,3}\\}|[⁰¹²³⁴⁵⁶⁷⁸⁹]+|(?<=[\\w.,;:!?»”)])\\*{1,4}(?!\\*)"));
    return pattern;
}

// The marker a note's paragraph starts with, and the space after it; "1." and "1)"
// count too, as printed lists of notes number them so.
const QRegularExpression &notePattern()
{
    static const QRegularExpression pattern(
            QStringLiteral("^\\s*(\\[\\d{1,3}\\]|\\{\\d{1,3}\\}|[⁰¹²³⁴⁵⁶⁷⁸⁹]+|\\*{1,4}|\\d{1,3}[.)])\\s*"));
    return pattern;
}

// The text pieces of a paragraph's markup, outside its tags, with where each starts.
QVector<QPair<int, QString>> textPieces(const QString &markup)
{
    QVector<QPair<int, QString>> pieces;
    int start = 0;
    while (start < markup.size()) {
        const int tag = markup.indexOf(QLatin1Char('<'), start);
        const int end = tag < 0 ? markup.size() : tag;
        if (end > start)
            pieces.append({ start, markup.mid(start, end - start) });
        if (tag < 0)
            break;
        const int close = markup.indexOf(QLatin1Char('>'), tag);
        start = close < 0 ? markup.size() : close + 1;
    }
    return pieces;
}

// The note marker a paragraph starts with: its key, and where it starts and ends in the
// markup (tags before it stay); empty when the paragraph starts otherwise, or holds
// nothing after the marker ("* * *" between scenes).
QString noteStart(const QString &markup, int *start, int *prefix)
{
    const QVector<QPair<int, QString>> pieces = textPieces(markup);
    for (int i = 0; i < pieces.size(); ++i) {
        const auto &piece = pieces.at(i);
        if (piece.second.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch match = notePattern().match(piece.second);
        if (!match.hasMatch())
            return QString();
        QString rest = piece.second.mid(match.capturedEnd());
        for (int k = i + 1; k < pieces.size(); ++k)
            rest += pieces.at(k).second;
        bool words = false;
        for (const QChar c : rest)
            words = words || c.isLetterOrNumber();
        if (!words)
            return QString();
        *start = piece.first + match.capturedStart(1);
        *prefix = piece.first + match.capturedEnd();
        return keyOf(match.captured(1));
    }
    return QString();
}

} // namespace

void FbNoteMarkers::find(const QVector<Paragraph> &paragraphs)
{
    m_notes.clear();
    m_pairs.clear();
    m_unpairedMarkers.clear();
    m_unpairedNotes.clear();

    // The lists of notes: at the end of a section, paragraphs that start with a marker,
    // each followed by at most a few that continue it.
    QVector<int> noteOf(paragraphs.size(), -1);
    QVector<QVector<int>> runs; // note indexes of each list, in document order
    int end = paragraphs.size();
    while (end > 0) {
        const int section = paragraphs.at(end - 1).section;
        int begin = end;
        while (begin > 0 && paragraphs.at(begin - 1).section == section)
            --begin;
        // Backwards from the section's end: continuation paragraphs wait for the
        // marker that starts their note.
        QVector<Note> found;
        int waiting = 0;
        for (int i = end - 1; i >= begin; --i) {
            int start = 0;
            int prefix = 0;
            const QString key = noteStart(paragraphs.at(i).markup, &start, &prefix);
            if (key.isEmpty()) {
                if (++waiting > maxContinuation)
                    break;
                continue;
            }
            Note note;
            note.paragraph = i;
            note.count = 1 + waiting;
            note.start = start;
            note.prefix = prefix;
            note.key = key;
            found.prepend(note);
            waiting = 0;
        }
        if (!found.isEmpty()) {
            QVector<int> run;
            for (const Note &note : qAsConst(found)) {
                for (int k = 0; k < note.count; ++k)
                    noteOf[note.paragraph + k] = m_notes.size();
                run.append(m_notes.size());
                m_notes.append(note);
            }
            runs.prepend(run);
        }
        end = begin;
    }

    // Markers, outside the lists, each paired with the nearest list after it that has a
    // note of its key left.
    QVector<bool> used(m_notes.size(), false);
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (noteOf.at(i) >= 0)
            continue;
        for (const auto &piece : textPieces(paragraphs.at(i).markup)) {
            auto matches = markerPattern().globalMatch(piece.second);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                Marker marker;
                marker.paragraph = i;
                marker.offset = piece.first + match.capturedStart();
                marker.length = match.capturedLength();
                marker.key = keyOf(match.captured());
                int partner = -1;
                for (const QVector<int> &run : qAsConst(runs)) {
                    if (m_notes.at(run.first()).paragraph < i)
                        continue;
                    for (int n : run) {
                        if (!used.at(n) && m_notes.at(n).key == marker.key) {
                            partner = n;
                            break;
                        }
                    }
                    if (partner >= 0)
                        break;
                }
                if (partner >= 0) {
                    used[partner] = true;
                    m_pairs.append({ marker, partner });
                } else {
                    m_unpairedMarkers.append(marker);
                }
            }
        }
    }
    for (int n = 0; n < m_notes.size(); ++n) {
        if (!used.at(n))
            m_unpairedNotes.append(n);
    }
}

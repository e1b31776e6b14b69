/*
 * Counts a book's text, structure and pictures. The node range is cut into shares, each counted
 * into its own statistics on its own thread, and the partial sums are then added up, so the
 * counting needs no lock. Each paragraph passes through addParagraph(), which normalises white
 * space before it counts characters and words. The document is read by several threads at once and
 * must not change until count() returns.
 */
#include "fbreportstatistics.h"

#include <QTextBoundaryFinder>

#include <future>
#include <vector>

namespace {

using Node = FbReportDocument::Node;

// Whether the text has no white space at its ends and only single spaces inside: the
// paragraphs of a read book come so.
bool isSimplified(const QString &text)
{
    // Starting as if after a space makes a leading space fail the test.
    bool space = true;
    for (const QChar c : text) {
        const bool isSpace = c.isSpace();
        if (isSpace && (space || c != QLatin1Char(' ')))
            return false;
        space = isSpace;
    }
    // A trailing space leaves the flag set. So does an empty text, which is let through by the
    // second test.
    return !space || text.isEmpty();
}

} // namespace

qint64 FbReportStatistics::wordCount(const QString &text)
{
    qint64 words = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int start = 0;
    for (int end = finder.toNextBoundary(); end >= 0; end = finder.toNextBoundary()) {
        // A segment counts once, at its first letter or digit: "Well, 42!" gives two words, as the
        // comma, the space and the exclamation mark hold neither.
        for (int i = start; i < end; ++i) {
            if (text.at(i).isLetterOrNumber()) {
                ++words;
                break;
            }
        }
        start = end;
    }
    return words;
}

void FbReportStatistics::addParagraph(const QString &raw)
{
    // The copy that simplified() makes is spared when the text is already in that form.
    const QString text = isSimplified(raw) ? raw : raw.simplified();
    if (text.isEmpty())
        return;
    ++paragraphs;
    // Sizes are in UTF-16 units, so a character outside the Basic Multilingual Plane counts as
    // two.
    characters += text.size();
    charactersWithoutSpaces += text.size() - text.count(QLatin1Char(' '));
    words += wordCount(text);
}

namespace {

// The counts of the nodes from `first` to `last` (excluded) of the bodies.
FbReportStatistics countRange(const FbReportDocument &document, Node first, Node last)
{
    FbReportStatistics statistics;
    for (Node body : document.bodies()) {
        const bool notes = document.isNotesBody(body);
        // Clamping to the body leaves an empty loop when the range misses it. A paragraph belongs
        // to the range that holds its own node, even if its text runs past the end, so no split
        // counts it twice.
        const Node from = qMax(body + 1, first);
        const Node to = qMin(document.end(body), last);
        for (Node node = from; node < to; ++node) {
            if (document.isText(node))
                continue;
            if (document.isParagraph(node)) {
                // A paragraph inside another (which FB2 does not allow, but books have)
                // is counted with the outer one.
                bool nested = false;
                for (Node up = document.parent(node); up != body && !nested;
                     up = document.parent(up))
                    nested = document.isParagraph(up);
                if (!nested)
                    statistics.addParagraph(document.plainText(node));
            } else if (document.is(node, "section")) {
                // In a notes body only the top sections count, one per note; sections nested in
                // them add to neither count.
                if (notes && document.parent(node) == body)
                    ++statistics.notes;
                else if (!notes)
                    ++statistics.sections;
            }
        }
    }
    return statistics;
}

} // namespace

FbReportStatistics FbReportStatistics::count(const FbReportDocument &document, int threads)
{
    FbReportStatistics statistics;
    const Node size = document.size();
    threads = qBound(1, threads, 16);
    std::vector<std::future<FbReportStatistics>> parts;
    for (int i = 1; i < threads; ++i) {
        // The product is taken in 64 bits so that it cannot overflow. With 10 nodes and 3 threads
        // the bounds are 3 to 6 and 6 to 10, and the calling thread takes 0 to 3.
        const Node first = Node(qint64(size) * i / threads);
        const Node last = Node(qint64(size) * (i + 1) / threads);
        parts.push_back(std::async(std::launch::async, [&document, first, last] {
            return countRange(document, first, last);
        }));
    }
    statistics = countRange(document, 0, Node(size / threads));
    for (auto &part : parts) {
        const FbReportStatistics s = part.get();
        statistics.words += s.words;
        statistics.characters += s.characters;
        statistics.charactersWithoutSpaces += s.charactersWithoutSpaces;
        statistics.paragraphs += s.paragraphs;
        statistics.sections += s.sections;
        statistics.notes += s.notes;
    }
    // Pictures are not split by node range, so they are counted once, after the parts are summed.
    for (const FbReportDocument::Picture &picture : document.pictures()) {
        ++statistics.pictures;
        statistics.pictureBytes += picture.bytes.size();
    }
    return statistics;
}

QJsonObject FbReportStatistics::toJson() const
{
    // Counts go out as doubles, which hold whole numbers exactly up to 2^53.
    return QJsonObject{{QStringLiteral("words"), double(words)},
                       {QStringLiteral("characters"), double(characters)},
                       {QStringLiteral("charactersWithoutSpaces"), double(charactersWithoutSpaces)},
                       {QStringLiteral("sheets"), sheets()},
                       {QStringLiteral("paragraphs"), double(paragraphs)},
                       {QStringLiteral("sections"), double(sections)},
                       {QStringLiteral("pictures"), double(pictures)},
                       {QStringLiteral("pictureBytes"), double(pictureBytes)},
                       {QStringLiteral("notes"), double(notes)}};
}

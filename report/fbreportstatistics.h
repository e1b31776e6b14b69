#ifndef FBREPORTSTATISTICS_H
#define FBREPORTSTATISTICS_H

#include "fbreportdocument.h"

#include <QJsonObject>
#include <QString>

// The counts a book maker and a publisher ask for: words, characters with and without
// spaces, author's sheets (40,000 characters with spaces each, the measure Russian
// publishers pay by), paragraphs, sections, pictures and their bytes, notes.
//
// The text counted is that of the paragraphs of the bodies (p, v, subtitle,
// text-author, td, th; the paragraphs of titles and epigraphs among them), each with its
// runs of white space made one space and its ends trimmed. Words are the segments
// between the word boundaries of QTextBoundaryFinder that hold a letter or a digit.
struct FbReportStatistics
{
    static constexpr int sheetCharacters = 40000;

    qint64 words = 0;
    qint64 characters = 0;
    qint64 charactersWithoutSpaces = 0;
    qint64 paragraphs = 0;
    qint64 sections = 0;
    qint64 pictures = 0;
    qint64 pictureBytes = 0;
    qint64 notes = 0;

    double sheets() const { return double(characters) / sheetCharacters; }

    // Counts the bodies and pictures of the book, on `threads` threads.
    static FbReportStatistics count(const FbReportDocument &document, int threads = 1);
    // Adds one paragraph's text (a selection: the text of each paragraph of it).
    void addParagraph(const QString &text);
    // The words of a text.
    static qint64 wordCount(const QString &text);

    QJsonObject toJson() const;
};

#endif // FBREPORTSTATISTICS_H

#ifndef FBHEADINGDETECTOR_H
#define FBHEADINGDETECTOR_H

#include <QRegularExpression>
#include <QStringList>
#include <QVector>

// Finds chapter headings and scene breaks in a plain list of paragraphs, as a book made
// from scanned or converted text has them: "Глава 5", "CHAPTER FIVE", "Часть II",
// "XII" or "7" alone on a line, "Пролог", a user's regular expression; "* * *", "***",
// "x x x". Knows nothing of FB2 or of the page: the caller decides which paragraphs it
// passes (body text, not titles, not verse) and what it makes of the result.
//
// The heading words and number words are read from the resources
// (:/cleanup/headings.txt).
class FbHeadingDetector
{
public:
    // The kinds of heading looked for; all of them by default.
    enum Preset {
        WordNumber = 0x01, // a heading word and a number: Глава 5, CHAPTER 12, Part IV
        WordNumberWord = 0x02, // a heading word and a number word: Глава первая, Chapter One
        RomanAlone = 0x04, // a roman numeral alone on a line: XII
        NumberAlone = 0x08, // a number alone on a line, in sequence: 1, 2, 3
        Named = 0x10, // a heading word alone: Пролог, Epilogue
        AllPresets = 0x1f
    };
    Q_DECLARE_FLAGS(Presets, Preset)

    // One heading found.
    struct Heading
    {
        int index = -1; // of the paragraph in the list given
        int level = 1; // 1 for the outermost level found, 2 for one nested in it
        // The lines of the section's title: "Глава 5. Встреча" gives "Глава 5" and
        // "Встреча"; a heading of one part gives itself, trimmed.
        QStringList title;
    };

    FbHeadingDetector();

    void setPresets(Presets presets) { m_presets = presets; }
    Presets presets() const { return m_presets; }

    // A regular expression of the user's, matched against the whole trimmed paragraph;
    // its headings are of the chapter rank. An empty pattern looks for none. Returns
    // false, with the reason in `error`, for an invalid pattern (which is then not used).
    bool setUserPattern(const QString &pattern, QString *error = nullptr);

    // The headings among `paragraphs`, in order. Two ranks found (Часть and Глава)
    // give two levels; a single rank gives level 1 throughout. Numbers alone count only
    // where at least two of them follow each other in sequence, so that a stray figure
    // is not taken for a chapter.
    QVector<Heading> detect(const QStringList &paragraphs) const;

    // Whether a paragraph is only a scene break: three or more of one of * x х # ~ •
    // (spaced or not), or ⁂.
    static bool isSceneBreak(const QString &paragraph);

    // The form a scene break is given in the book.
    static QString sceneBreakText() { return QStringLiteral("* * *"); }

private:
    enum Rank { PartRank, ChapterRank, AloneRank, NamedRank, NoRank };
    Rank classify(const QString &text, QStringList *title, int *number) const;
    static bool titleOrUpperCase(const QString &word);

    Presets m_presets = AllPresets;
    QRegularExpression m_wordNumber; // heading word, number, rest
    QRegularExpression m_named;
    QRegularExpression m_alone;
    QRegularExpression m_user;
    QStringList m_partWords;
    QStringList m_chapterWords;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FbHeadingDetector::Presets)

#endif // FBHEADINGDETECTOR_H

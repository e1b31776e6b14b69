#ifndef FBCLEANUPENGINE_H
#define FBCLEANUPENGINE_H

#include "fbcleanupblock.h"
#include "fbcleanuprule.h"
#include "fbcleanuptext.h"

#include <QMap>
#include <QPair>
#include <QSet>

#include <memory>
#include <vector>

// The text of one paragraph, or of several that are joined, as the rules changed it.
// Its text is made of flat nodes: the text nodes of its blocks, and between two joined
// blocks a separator that the join adds as a text node of its own.
struct FbCleanupUnit
{
    QVector<int> blocks; // the blocks it is made of, in order
    int join = -1; // the join edit making it, or -1
    QVector<int> nodeBlock; // of each flat node: its block, or -1 for a separator
    QVector<int> nodeIndex; // its index in its block, or the separator's number
    QVector<int> nodeStart; // its start in the text
    QVector<bool> nodeJoined; // no element between it and the flat node before
    FbCleanupText text;
    QVector<bool> crossing; // of each change: it runs across formatting, so is left out

    int nodeEnd(int node) const;
    // The flat nodes the stretch [start, end) lies in; an empty stretch at the border of
    // two nodes is the first one's.
    void nodesOf(int start, int end, int *first, int *last) const;
};

// What of a Find's result the user left ticked: everything but the rules, block edits
// and changes named here.
struct FbCleanupChoice
{
    QSet<QString> offRules;
    QSet<int> offBlockEdits;
    QSet<QPair<int, int>> offChanges; // unit, change

    bool isOn(const QStringList &rules) const;
    // Whether everything is ticked.
    bool isEmpty() const;
};

// The edits to make of the book's paragraphs, by block number, as the page takes them.
struct FbCleanupPlan
{
    struct Text
    {
        int block;
        int node;
        QString text;
    };
    struct Join
    {
        int block;
        QStringList separators; // the text between each two of the blocks
    };
    QVector<Text> texts;
    QVector<Join> joins;
    QVector<int> removes;
    QVector<int> breaks;
    QVector<QPair<int, int>> headings; // block, level
    // Stretches of a text node's new text to put into an emphasis.
    struct Wrap
    {
        int block;
        int node;
        int start;
        int end;
    };
    QVector<Wrap> wraps;
    int changes = 0; // how many listed rows this is

    bool isEmpty() const { return changes == 0; }
};

// The outcome of a Find: what the ticked rules would change, nothing changed yet.
struct FbCleanupResult
{
    QVector<FbCleanupBlockEdit> blockEdits;
    QVector<FbCleanupUnit> units;
    // The blocks as the rules saw them (protected text masked), and as they are.
    QVector<FbCleanupBlock> blocks;
    QMap<QString, int> counts; // changes and findings by rule
    QStringList notes; // rules that could not run, and why

    int changeCount() const;
    // Whether a change is made under `choice`: not across formatting, its rules and its
    // row ticked, and the join it goes with too.
    bool isMade(int unit, int change, const FbCleanupChoice &choice) const;
    bool isMade(int blockEdit, const FbCleanupChoice &choice) const;
    FbCleanupPlan plan(const FbCleanupChoice &choice = FbCleanupChoice()) const;
    // The new texts of the flat nodes of a unit when `changes` (indexes of its text's
    // changes, in order, none crossing) are made: node -> text, for the nodes changed.
    // With `wraps`, also where the new texts of emphasised changes stand in them: the
    // flat node (as `block`), start and end in the node's new text.
    static QMap<int, QString> nodeTexts(const FbCleanupUnit &unit, const QVector<int> &changes,
                                        QVector<FbCleanupPlan::Wrap> *wraps = nullptr);
};

// Runs the chosen rules over the paragraphs of a book: block rules first (scene breaks,
// headings, empty lines, joins), each paragraph claimed by one block edit at most; then
// the text rules in turn over each paragraph, or each group of joined paragraphs, as the
// rules before left it. Plain data in, plain data out: it runs on a worker thread.
class FbCleanupEngine
{
public:
    FbCleanupEngine();
    ~FbCleanupEngine();
    FbCleanupEngine(const FbCleanupEngine &) = delete;
    FbCleanupEngine &operator=(const FbCleanupEngine &) = delete;

    // Every rule, in the order they run.
    const std::vector<std::unique_ptr<FbCleanupRule>> &rules() const { return m_rules; }
    FbCleanupRule *rule(const QString &id) const;
    // The group names --rules knows besides the rules' own.
    static QStringList groups();
    // The rules "typography,nbsp,spaces" runs when no list is given.
    static QString defaultRules();

    // Chooses the rules named, by rule or group ("all" for every one); false with the
    // unknown name in `error` when a name is none of them.
    bool select(const QString &list, QString *error = nullptr);
    void select(const QStringList &ids) { m_selected = ids; }
    QStringList selected() const { return m_selected; }

    // The book's language; rules with nothing to do in it are left out with a note.
    void setLanguage(const QString &language);
    QString language() const { return m_language; }
    // The spell checker of the book's language; without one the rules that need it are
    // left out with a note (de-hyphenation then goes by the book's own words).
    void setDictionary(FbCleanupRule::Dictionary dictionary);
    // A pattern of the user's for chapter headings; false for an invalid one.
    bool setHeadingPattern(const QString &pattern, QString *error = nullptr);
    // Whether letter-spaced words made whole go into an emphasis.
    void setLetterSpacingEmphasis(bool emphasis);

    FbCleanupResult find(const QVector<FbCleanupBlock> &blocks);

    // The blocks' texts with code and web addresses masked as the rules see them.
    static QString masked(const FbCleanupBlock &block);

private:
    std::vector<std::unique_ptr<FbCleanupRule>> m_rules;
    QStringList m_selected;
    QString m_language;
    bool m_dictionary = false;
};

#endif // FBCLEANUPENGINE_H

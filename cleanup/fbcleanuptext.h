#ifndef FBCLEANUPTEXT_H
#define FBCLEANUPTEXT_H

#include "fbcleanuprule.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The text of one paragraph as the rules change it one after another. Each rule sees
// the text as the rules before it left it; the changes are kept as changes of the
// original text, which is what the book is changed by and the list shows. An edit
// overlapping an earlier change, or an insertion at its border, is merged into it (one
// change, the rules of both), so the changes never overlap and any of them may be left
// out.
class FbCleanupText
{
public:
    struct Change
    {
        int start = 0; // of the original text
        int end = 0;
        QString text;
        QStringList rules;
        bool review = false;
        int owner = -1; // a block edit it goes with (a join), or -1
        bool emphasis = false; // the new text is to be emphasised
    };
    struct Finding
    {
        int start = 0; // of the original text, roughly
        int end = 0;
        QString rule;
        QString note;
    };

    explicit FbCleanupText(const QString &original = QString());

    const QString &original() const { return m_original; }
    // The text with every change made.
    const QString &current() const { return m_current; }
    const QVector<Change> &changes() const { return m_changes; }
    const QVector<Finding> &findings() const { return m_findings; }

    // Takes a rule's edits of current(), in order and not overlapping; findings among
    // them are kept as findings. `owner` marks the changes as part of a block edit.
    void apply(const QVector<FbCleanupRule::Edit> &edits, const QString &rule, int owner = -1);

    // Takes changes of the original text made elsewhere (in order, not overlapping).
    void setChanges(const QVector<Change> &changes, const QVector<Finding> &findings);

    // The original text with `changes` (a subset of changes(), in order) made.
    static QString applied(const QString &original, const QVector<Change> &changes);

private:
    QString m_original;
    QString m_current;
    QVector<Change> m_changes;
    QVector<Finding> m_findings;
};

#endif // FBCLEANUPTEXT_H

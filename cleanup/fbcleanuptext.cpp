#include "fbcleanuptext.h"

FbCleanupText::FbCleanupText(const QString &original)
    : m_original(original)
    , m_current(original)
{ }

QString FbCleanupText::applied(const QString &original, const QVector<Change> &changes)
{
    QString result;
    result.reserve(original.size());
    int done = 0;
    for (const Change &change : changes) {
        result += original.midRef(done, change.start - done);
        result += change.text;
        done = change.end;
    }
    result += original.midRef(done);
    return result;
}

void FbCleanupText::apply(const QVector<FbCleanupRule::Edit> &edits, const QString &rule, int owner)
{
    // The new edits and the changes so far as stretches of the current text, swept in
    // order: a run of stretches that touch or overlap each other and holds a new edit
    // becomes one change.
    struct Stretch
    {
        int start; // of the current text
        int end;
        int edit; // index of a new edit, or -1
        int change; // index of an earlier change, or -1
    };
    QVector<Stretch> stretches;
    stretches.reserve(edits.size() + m_changes.size());
    {
        int delta = 0;
        int e = 0;
        for (int c = 0; c <= m_changes.size(); ++c) {
            const int changeStart = c < m_changes.size() ? m_changes.at(c).start + delta : INT_MAX;
            for (; e < edits.size() && edits.at(e).start <= changeStart; ++e) {
                const FbCleanupRule::Edit &edit = edits.at(e);
                if (edit.finding) {
                    m_findings << Finding{edit.start - delta, edit.end - delta, rule, edit.note};
                    continue;
                }
                stretches << Stretch{edit.start, edit.end, e, -1};
            }
            if (c == m_changes.size())
                break;
            const Change &change = m_changes.at(c);
            stretches << Stretch{changeStart, changeStart + int(change.text.size()), -1, c};
            delta += int(change.text.size()) - (change.end - change.start);
        }
    }

    QVector<Change> result;
    result.reserve(m_changes.size() + edits.size());
    int delta = 0; // current minus original, before the sweep's place
    for (int i = 0; i < stretches.size();) {
        // The run of stretches starting at i.
        // Stretches that overlap go together; two that only touch do too when one of
        // them is an insertion, whose side of the border is not its own to tell.
        int j = i + 1;
        int end = stretches.at(i).end;
        bool endEmpty = stretches.at(i).start == end;
        bool hasEdit = stretches.at(i).edit >= 0;
        while (j < stretches.size()) {
            const Stretch &next = stretches.at(j);
            const bool empty = next.start == next.end;
            if (!(next.start < end || (next.start == end && (empty || endEmpty))))
                break;
            if (next.end >= end) {
                endEmpty = empty;
                end = next.end;
            }
            hasEdit = hasEdit || next.edit >= 0;
            ++j;
        }
        if (!hasEdit) {
            for (int k = i; k < j; ++k) {
                const Change &change = m_changes.at(stretches.at(k).change);
                result << change;
                delta += int(change.text.size()) - (change.end - change.start);
            }
            i = j;
            continue;
        }
        Change merged;
        merged.owner = owner;
        const int start = stretches.at(i).start;
        const Stretch &first = stretches.at(i);
        merged.start = first.change >= 0 ? m_changes.at(first.change).start : start - delta;
        QString text;
        int pos = start; // of the current text, taken into `text` so far
        int changeDelta = delta;
        for (int k = i; k < j; ++k) {
            const Stretch &stretch = stretches.at(k);
            if (stretch.change >= 0) {
                const Change &change = m_changes.at(stretch.change);
                for (const QString &name : change.rules) {
                    if (!merged.rules.contains(name))
                        merged.rules << name;
                }
                merged.review = merged.review || change.review;
                merged.emphasis = merged.emphasis || change.emphasis;
                if (change.owner >= 0)
                    merged.owner = change.owner;
                changeDelta += int(change.text.size()) - (change.end - change.start);
                continue;
            }
            const FbCleanupRule::Edit &edit = edits.at(stretch.edit);
            if (edit.start > pos)
                text += m_current.midRef(pos, edit.start - pos);
            text += edit.text;
            pos = std::max(pos, edit.end);
            merged.review = merged.review || edit.review;
            merged.emphasis = merged.emphasis || edit.emphasis;
        }
        if (end > pos)
            text += m_current.midRef(pos, end - pos);
        if (!merged.rules.contains(rule))
            merged.rules << rule;
        // The run ends at the end of a change or of an edit outside every change: the
        // place maps back over all the run's changes.
        merged.end = end - changeDelta;
        merged.text = text;
        delta = changeDelta;
        // A change that gives back the original text is none.
        if (m_original.midRef(merged.start, merged.end - merged.start) != merged.text)
            result << merged;
        i = j;
    }
    m_changes = result;
    m_current = applied(m_original, m_changes);
}

void FbCleanupText::setChanges(const QVector<Change> &changes, const QVector<Finding> &findings)
{
    m_changes = changes;
    m_findings = findings;
    m_current = applied(m_original, m_changes);
}

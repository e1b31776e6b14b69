/*
 * Turns the paragraphs of a page's markup tree into plain blocks for the clean-up rules, and
 * writes the resulting plan back into the same tree. collect() keeps the tree node of each block
 * in m_blocks, and the block numbers of a plan are indexes into that list. So apply() needs a
 * collect() before it, with the tree unchanged in between, and it empties the list once done.
 * Edits inside paragraphs go first, then joins, breaks and removals; new sections are built last,
 * because they move paragraphs to other parents.
 */
#include "fbcleanupmarkup.h"

#include "fbcleanupengine.h"
#include "fbmarkuptree.h"

#include <QHash>
#include <QThread>

#include <algorithm>
#include <thread>

namespace {

const int None = FbMarkupTree::None;

// Elements that may stand before a section's text without being text themselves.
bool isHead(const FbMarkupTree &tree, int node)
{
    const QString &name = tree.name(node);
    return name == QLatin1String("FB:TITLE") || name == QLatin1String("FB:EPIGRAPH")
            || name == QLatin1String("IMG") || name == QLatin1String("FB:ANNOTATION");
}

// The elements named `name` inside `root`, in document order.
void descendants(const FbMarkupTree &tree, int root, const QString &name, QVector<int> *out)
{
    for (int e = tree.following(root, root); e != None; e = tree.following(e, root)) {
        if (tree.name(e) == name)
            out->append(e);
    }
}

// The search starts after `root`, so `root` itself is not a match; None when nothing below it has
// the name.
int firstDescendant(const FbMarkupTree &tree, int root, const QString &name)
{
    for (int e = tree.following(root, root); e != None; e = tree.following(e, root)) {
        if (tree.name(e) == name)
            return e;
    }
    return None;
}

// The page's body element (the html element's body child).
int pageBody(const FbMarkupTree &tree)
{
    // Node 0 is the root the html element hangs from, so an empty tree has to be turned away
    // before it is asked for.
    if (tree.size() == 0)
        return None;
    const int html = tree.firstElementChild(0);
    return html == None ? None : tree.child(html, QStringLiteral("BODY"));
}

// Wraps the runs of text-level children of a section that also holds sections into
// sections without a title, which is what the book's form allows.
void wrapLoose(FbMarkupTree *tree, int section)
{
    bool hasSection = false, hasText = false;
    for (int c = tree->firstElementChild(section); c != None; c = tree->nextElementSibling(c)) {
        if (tree->name(c) == QLatin1String("FB:SECTION"))
            hasSection = true;
        else if (!isHead(*tree, c))
            hasText = true;
    }
    // A section holding only text or only sections is left alone; just the mix of both needs
    // wrapping.
    if (!hasSection || !hasText)
        return;
    int node = tree->firstChild(section);
    // The head elements at the start stay.
    while (node != None && (!tree->isElement(node) || isHead(*tree, node)))
        node = tree->nextSibling(node);
    // The open wrapper, or None. A section closes it and the next loose element opens another:
    // title, p1, p2, section, p3 becomes title, [p1, p2], section, [p3]. Text directly between
    // elements joins an open wrapper but doesn't open one. An image after the first loose
    // paragraph is wrapped too, although isHead() accepts it.
    int wrapper = None;
    while (node != None) {
        // Taken before the node moves, since inside the wrapper its next sibling would be another
        // one.
        const int next = tree->nextSibling(node);
        if (tree->isElement(node) && tree->name(node) == QLatin1String("FB:SECTION")) {
            wrapper = None;
        } else if (tree->isElement(node) || wrapper != None) {
            if (wrapper == None) {
                wrapper = tree->createElement(QStringLiteral("FB:SECTION"));
                tree->insertBefore(section, wrapper, node);
            }
            tree->appendChild(wrapper, node);
        }
        node = next;
    }
}

// Makes new sections of the headings (paragraph, level) inside their parents.
void makeSections(FbMarkupTree *tree, const QVector<QPair<int, int>> &headings)
{
    // Headings nest only among children of the same parent, so they are grouped by it. The
    // separate list keeps the parents in the order of the plan, which the hash would not.
    QVector<int> parents;
    QHash<int, QHash<int, int>> levels;
    for (const auto &heading : headings) {
        const int parent = tree->parent(heading.first);
        if (!levels.contains(parent))
            parents << parent;
        levels[parent].insert(heading.first, heading.second);
    }
    for (const int parent : qAsConst(parents)) {
        const QHash<int, int> &own = levels[parent];
        // The parent is checked for loose text as well: paragraphs before its first heading stay
        // in it, now beside the new sections.
        QVector<int> made{parent};
        QVector<QPair<int, int>> stack; // level, section
        int node = tree->firstChild(parent);
        while (node != None && (!tree->isElement(node) || isHead(*tree, node)))
            node = tree->nextSibling(node);
        while (node != None) {
            const int next = tree->nextSibling(node);
            const auto level = own.constFind(node);
            if (level != own.constEnd()) {
                // Closes the open sections of the same or a deeper level. With levels 1, 2, 2, 1
                // the second 2 ends the first 2 and goes into the same section 1; the last 1 ends
                // both and goes into the parent.
                while (!stack.isEmpty() && stack.last().first >= *level)
                    stack.removeLast();
                const int section = tree->createElement(QStringLiteral("FB:SECTION"));
                const int title = tree->createElement(QStringLiteral("FB:TITLE"));
                tree->appendChild(section, title);
                const int into = stack.isEmpty() ? parent : stack.last().second;
                // An outermost section takes the heading's own place, so this must come before the
                // heading moves into the title. A nested one goes to the end of its enclosing
                // section.
                tree->insertBefore(into, section, into == parent ? node : None);
                tree->appendChild(title, node);
                stack.append(qMakePair(*level, section));
                made << section;
            } else if (!stack.isEmpty()) {
                tree->appendChild(stack.last().second, node);
            }
            node = next;
        }
        // Left until every child has its place, since only then is it known which sections mix
        // text and sections. Levels 1 and 2 with a paragraph after each give section 1 a title, a
        // wrapped paragraph and section 2.
        for (const int section : qAsConst(made))
            wrapLoose(tree, section);
    }
}

} // namespace

FbCleanupMarkup::FbCleanupMarkup(FbMarkupTree *tree)
    : m_tree(tree)
{ }

QString FbCleanupMarkup::language() const
{
    if (m_tree->size() == 0)
        return QString();
    // Looks for the language only inside the title info; a language element elsewhere in the page
    // doesn't count.
    const int info = firstDescendant(*m_tree, 0, QStringLiteral("FB:TITLE-INFO"));
    const int lang
            = info == None ? None : firstDescendant(*m_tree, info, QStringLiteral("FB:LANG"));
    return lang == None ? QString() : m_tree->textContent(lang).trimmed();
}

// Walks the paragraph depth first without recursion, so text inside nested formatting is found in
// reading order. A position in this list is the node number used in blocks and plans: a<b>b</b>c
// gives nodes 0, 1 and 2.
QVector<int> FbCleanupMarkup::textNodes(int p) const
{
    QVector<int> nodes;
    for (int n = m_tree->firstChild(p); n != None;) {
        if (m_tree->type(n) == FbMarkupTree::Text)
            nodes << n;
        if (m_tree->firstChild(n) != None) {
            n = m_tree->firstChild(n);
            continue;
        }
        // At a leaf, climbs to the nearest ancestor with a next sibling. Reaching `p` leaves `n`
        // at None, which ends the walk before it can run into the following paragraph.
        int up = n;
        n = None;
        while (up != p) {
            if (m_tree->nextSibling(up) != None) {
                n = m_tree->nextSibling(up);
                break;
            }
            up = m_tree->parent(up);
        }
    }
    return nodes;
}

bool FbCleanupMarkup::inCode(int node, int p) const
{
    for (int e = m_tree->parent(node); e != None && e != p; e = m_tree->parent(e)) {
        if (m_tree->name(e) == QLatin1String("TT"))
            return true;
    }
    return false;
}

QVector<FbCleanupBlock> FbCleanupMarkup::collect(bool description)
{
    m_blocks.clear();
    QVector<FbCleanupBlock> blocks;
    const int body = pageBody(*m_tree);
    if (body == None)
        return blocks;
    const QString p = QStringLiteral("P");
    for (int b = m_tree->firstElementChild(body); b != None; b = m_tree->nextElementSibling(b)) {
        if (m_tree->name(b) == QLatin1String("FB:BODY"))
            descendants(*m_tree, b, p, &m_blocks);
    }
    // These paragraphs come after those of the bodies, annotations before history, and belong to
    // no FB:BODY.
    if (description) {
        const int info = firstDescendant(*m_tree, body, QStringLiteral("FB:DESCRIPTION"));
        if (info != None) {
            QVector<int> parts;
            descendants(*m_tree, info, QStringLiteral("FB:ANNOTATION"), &parts);
            descendants(*m_tree, info, QStringLiteral("FB:HISTORY"), &parts);
            for (const int part : qAsConst(parts))
                descendants(*m_tree, part, p, &m_blocks);
        }
    }

    // Each paragraph on its own, on a few threads (the tree is only read); then the
    // numbers of parents and bodies in order.
    blocks.resize(m_blocks.size());
    QVector<int> bodyOf(m_blocks.size(), None);
    // Plain pointers taken before the threads start: non-const access to a QVector may detach it.
    // Each thread writes only the entries of its own range.
    FbCleanupBlock *out = blocks.data();
    int *outBody = bodyOf.data();
    const auto describe = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const int e = m_blocks.at(i);
            const int previous = i > 0 ? m_blocks.at(i - 1) : None;
            FbCleanupBlock &block = out[i];
            const int parent = m_tree->parent(e);
            const QString &parentName = m_tree->name(parent);
            int inBody = e;
            while (inBody != None && m_tree->name(inBody) != QLatin1String("FB:BODY"))
                inBody = m_tree->parent(inBody);
            outBody[i] = inBody;

            if (parentName == QLatin1String("FB:TITLE")) {
                block.kind = FbCleanupBlock::Title;
            } else if (parentName == QLatin1String("FB:STANZA")) {
                block.kind = FbCleanupBlock::Verse;
            } else {
                const QString cls = m_tree->attribute(e, QStringLiteral("fb:class"));
                if (cls == QLatin1String("subtitle"))
                    block.kind = FbCleanupBlock::Subtitle;
                else if (cls == QLatin1String("text-author"))
                    block.kind = FbCleanupBlock::TextAuthor;
                else
                    block.kind = FbCleanupBlock::Paragraph;
            }

            // Adjacent is decided on the direct neighbour, before head elements are skipped. So a
            // paragraph after a title counts as first, while an image between two paragraphs makes
            // them not adjacent.
            int before = m_tree->previousElementSibling(e);
            block.adjacent = previous != None && before == previous;
            while (before != None && isHead(*m_tree, before))
                before = m_tree->previousElementSibling(before);
            block.first = before == None;
            block.last = m_tree->nextElementSibling(e) == None;
            const QVector<int> nodes = textNodes(e);
            block.startsWithText = !nodes.isEmpty() && m_tree->firstChild(e) == nodes.first();
            block.endsWithText = !nodes.isEmpty() && m_tree->lastChild(e) == nodes.last();
            block.inSection = parentName == QLatin1String("FB:SECTION");
            if (inBody != None) {
                const QString name = m_tree->attribute(inBody, QStringLiteral("name"));
                block.notes = name == QLatin1String("notes") || name == QLatin1String("comments");
            }
            block.anchored = m_tree->hasAttribute(e, QStringLiteral("id"));
            block.nodes.reserve(nodes.size());
            block.flags.reserve(nodes.size());
            for (int k = 0; k < nodes.size(); ++k) {
                block.nodes << m_tree->data(nodes.at(k));
                // Joined means the two text nodes are direct siblings. In a<b>b</b>c the sibling
                // before c is the b element, so c isn't joined.
                block.flags << ((inCode(nodes.at(k), e) ? FbCleanupBlock::Protected : 0)
                                | (k > 0 && m_tree->previousSibling(nodes.at(k)) == nodes.at(k - 1)
                                           ? FbCleanupBlock::JoinedToPrevious
                                           : 0));
            }
        }
    };
    const int count = m_blocks.size();
    const int threads = count < 1024 ? 1 : std::max(1, std::min(4, QThread::idealThreadCount()));
    std::vector<std::thread> pool;
    // The ranges meet without gap or overlap: 1030 blocks on 4 threads split at 257, 515 and 772.
    // The product is 64-bit so that it can't overflow. The calling thread does the first range
    // itself.
    for (int part = 1; part < threads; ++part)
        pool.emplace_back(describe, int(qint64(count) * part / threads),
                          int(qint64(count) * (part + 1) / threads));
    describe(0, count / threads);
    for (std::thread &thread : pool)
        thread.join();

    // Numbers are given in order of first appearance, a known node keeping its own: parents 40,
    // 40, 52, 40 become 0, 0, 1, 0. Paragraphs outside the bodies share one body number.
    QHash<int, int> parents;
    QHash<int, int> bodies;
    for (int i = 0; i < count; ++i) {
        const int parent = m_tree->parent(m_blocks.at(i));
        blocks[i].parent = parents.insert(parent, parents.value(parent, parents.size())).value();
        blocks[i].body
                = bodies.insert(bodyOf.at(i), bodies.value(bodyOf.at(i), bodies.size())).value();
    }
    return blocks;
}

bool FbCleanupMarkup::apply(const FbCleanupPlan &plan)
{
    // Every block number is checked before the first edit, so a false return leaves the tree
    // untouched.
    const int count = m_blocks.size();
    const auto known = [count](int block) { return block >= 0 && block < count; };
    for (const FbCleanupPlan::Text &text : plan.texts) {
        if (!known(text.block))
            return false;
    }
    for (const FbCleanupPlan::Join &join : plan.joins) {
        // The bound is inclusive because n separators join n + 1 blocks: block 7 with two
        // separators covers 7, 8 and 9.
        for (int j = 0; j <= join.separators.size(); ++j) {
            if (!known(join.block + j))
                return false;
        }
    }
    for (const int block : plan.removes + plan.breaks) {
        if (!known(block))
            return false;
    }
    for (const FbCleanupPlan::Wrap &wrap : plan.wraps) {
        if (!known(wrap.block))
            return false;
    }
    for (const auto &heading : plan.headings) {
        if (!known(heading.first))
            return false;
    }

    // The text nodes of a paragraph as they were before anything changed in it.
    QHash<int, QVector<int>> nodesOf;
    // The list is kept from its first use because splitting adds text nodes; walking the paragraph
    // again would shift the node numbers the plan goes by.
    const auto nodes = [&](int block) -> const QVector<int> & {
        auto it = nodesOf.find(block);
        if (it == nodesOf.end())
            it = nodesOf.insert(block, textNodes(m_blocks.at(block)));
        return *it;
    };
    for (const FbCleanupPlan::Text &text : plan.texts) {
        const int node = nodes(text.block).value(text.node, None);
        if (node != None)
            m_tree->setData(node, text.text);
    }
    // Emphases inside the new texts, the later ones first so that the places of the
    // earlier ones in the same node stay.
    QVector<FbCleanupPlan::Wrap> wraps = plan.wraps;
    std::stable_sort(wraps.begin(), wraps.end(),
                     [](const FbCleanupPlan::Wrap &a, const FbCleanupPlan::Wrap &b) {
                         return a.start > b.start;
                     });
    for (const FbCleanupPlan::Wrap &wrap : qAsConst(wraps)) {
        const int text = nodes(wrap.block).value(wrap.node, None);
        // After a later wrap the node ends where that wrap began, so an overlapping one is
        // skipped: once 4 to 7 is done, 2 to 5 no longer fits into 4 characters.
        if (text == None || wrap.end > m_tree->data(text).size() || wrap.start >= wrap.end)
            continue;
        // The end is cut first, while both offsets still hold. For 4 to 7 in "one two three" this
        // cuts off " three", then "two", and the original node keeps "one ".
        m_tree->splitText(text, wrap.end);
        const int middle = m_tree->splitText(text, wrap.start);
        const int emphasis = m_tree->createElement(QStringLiteral("I"));
        m_tree->insertBefore(m_tree->parent(middle), emphasis, middle);
        m_tree->appendChild(emphasis, middle);
    }
    for (const FbCleanupPlan::Join &join : plan.joins) {
        const int first = m_blocks.at(join.block);
        for (int m = 0; m < join.separators.size(); ++m) {
            const int other = m_blocks.at(join.block + m + 1);
            m_tree->appendChild(first, m_tree->createText(join.separators.at(m)));
            // Moves the children themselves, so formatting survives; each move makes the next
            // child the first one.
            while (m_tree->firstChild(other) != None)
                m_tree->appendChild(first, m_tree->firstChild(other));
            m_tree->remove(other);
        }
    }
    for (const int block : plan.breaks) {
        const int p = m_blocks.at(block);
        m_tree->setAttribute(p, QStringLiteral("fb:class"), QStringLiteral("subtitle"));
        m_tree->setTextContent(p, QStringLiteral("* * *"));
    }
    for (const int block : plan.removes)
        m_tree->remove(m_blocks.at(block));
    // Sections are made last, when joined and removed paragraphs are gone and can't count as loose
    // text.
    QVector<QPair<int, int>> headings;
    for (const auto &heading : plan.headings)
        headings << qMakePair(m_blocks.at(heading.first), heading.second);
    makeSections(m_tree, headings);
    // The nodes may be moved or gone by now, so another plan with edits is refused until collect()
    // runs again.
    m_blocks.clear();
    return true;
}

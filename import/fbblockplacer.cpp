/*
 * Sorts incoming paragraphs by kind and hands the resulting elements to the book builder. Quotes,
 * epigraphs and verse gather in one open group until a paragraph of another sort arrives and
 * flushGroup() passes the group on, so the group stays ahead of what follows it. The reader has to
 * flush once more after the last paragraph, or an open group stays out of the book. Anchors wait
 * in a shared list until the next element is placed.
 */
#include "fbblockplacer.h"

#include "fbbookbuilder.h"

void FbBlockPlacer::placeParagraph(QDomElement container, QDomElement element, Kind kind,
                                   int level)
{
    // A picture alone in its paragraph is a block picture.
    const QDomElement only = element.firstChildElement();
    // Text beside the picture is a sibling node too, so a picture within a sentence stays inline.
    const bool lonePicture = !only.isNull() && only.tagName() == QLatin1String("image")
            && only.nextSibling().isNull() && only.previousSibling().isNull();
    if (lonePicture && kind != Verse) {
        QDomElement image = m_book->element(QStringLiteral("image"));
        image.setAttribute(QStringLiteral("l:href"), only.attribute(QStringLiteral("l:href")));
        flushGroup();
        place(container, image);
    } else if (kind == Heading || kind == Title) {
        flushGroup();
        QDomElement title = m_book->element(QStringLiteral("title"));
        title.appendChild(element);
        for (const QString &key : qAsConst(m_pendingAnchors))
            m_book->anchor(key, title);
        m_pendingAnchors.clear();
        // The first title names the body, and the book if it has no title yet; a later one opens a
        // level 1 section.
        if (kind == Title && !m_book->hasBodyTitle()) {
            m_book->setBodyTitle(title);
            if (m_book->info().title.isEmpty())
                m_book->info().title = element.text();
        } else {
            m_book->addHeading(kind == Title ? 1 : level, title);
        }
    } else if (kind == Quote || kind == Epigraph || kind == Verse) {
        if (m_groupKind != kind) {
            flushGroup();
            m_groupKind = kind;
            m_group = m_book->element(kind == Quote              ? QStringLiteral("cite")
                                              : kind == Epigraph ? QStringLiteral("epigraph")
                                                                 : QStringLiteral("poem"));
            if (kind == Verse) {
                m_stanza = m_book->element(QStringLiteral("stanza"));
                m_group.appendChild(m_stanza);
            }
        }
        // Each key waiting here gets the id of the whole group, whichever of its paragraphs it
        // stood at.
        for (const QString &key : qAsConst(m_pendingAnchors))
            m_book->anchor(key, m_group);
        m_pendingAnchors.clear();
        if (kind == Verse) {
            element.setTagName(QStringLiteral("v"));
            m_stanza.appendChild(element);
        } else {
            m_group.appendChild(element);
        }
    } else {
        flushGroup();
        if (kind == Subtitle)
            element.setTagName(QStringLiteral("subtitle"));
        place(container, element);
    }
}

void FbBlockPlacer::place(QDomElement container, const QDomElement &block)
{
    // Anchors go on before addBlock(), which keeps a "* * *" paragraph as it is only when it has
    // an id.
    for (const QString &key : qAsConst(m_pendingAnchors))
        m_book->anchor(key, block);
    m_pendingAnchors.clear();
    if (container.isNull())
        m_book->addBlock(block);
    else
        container.appendChild(block);
}

void FbBlockPlacer::flushGroup()
{
    if (!m_group.isNull()) {
        QDomElement group = m_group;
        m_group = QDomElement();
        m_stanza = QDomElement();
        m_book->addBlock(group);
    }
    m_groupKind = Normal;
}

void FbBlockPlacer::breakStanza()
{
    // A stanza without lines is kept open, so two empty paragraphs in a row make one break.
    if (m_groupKind == Verse && !m_stanza.isNull() && m_stanza.hasChildNodes()) {
        m_stanza = m_book->element(QStringLiteral("stanza"));
        m_group.appendChild(m_stanza);
    }
}

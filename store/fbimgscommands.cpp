/*
 * Provides the undo steps for renaming and deleting a picture, with the name check and the
 * reference search they and the panel rely on. A command finds the page's store when it is
 * constructed and holds it through a QPointer, so redo and undo do nothing once the store is gone.
 * Renaming collects its references once and rewrites the same elements in both directions.
 * Deleting moves the binary between the store and the command, and ownership moves with it.
 */
#include "fbimgscommands.h"

#include "fbnetworkaccessmanager.h"
#include "fbstore.h"
#include "fbtextpage.h"

#include <QCoreApplication>
#include <QWebFrame>

namespace {

FbStore *storeOf(FbTextPage *page)
{
    FbNetworkAccessManager *manager = page ? page->manager() : nullptr;
    return manager ? manager->store() : nullptr;
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

} // namespace

bool fbIsPictureId(const QString &name)
{
    // "_pic-1.png" passes; "1pic" fails here on its first character, and "a b" fails in the loop
    // on the space.
    if (name.isEmpty() || !isNameStart(name.at(0)))
        return false;
    for (const QChar c : name) {
        if (!isNameStart(c) && !c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('.')
            && c.category() != QChar::Mark_NonSpacing)
            return false;
    }
    return true;
}

QList<QPair<QWebElement, QString>> fbPictureReferences(FbTextPage *page, const QString &name)
{
    QList<QPair<QWebElement, QString>> result;
    if (!page)
        return result;
    // Compared as they stand: a name from the book never goes into a selector.
    const QString target = QLatin1Char('#') + name;
    const QWebElement doc = page->mainFrame()->documentElement();
    for (const QWebElement &image : doc.findAll(QStringLiteral("img"))) {
        // The whole value must match: for the name "cover", "#cover" counts, while "cover" and
        // "#cover.jpg" do not.
        if (image.attribute(QStringLiteral("src")) == target)
            result.append(qMakePair(image, QStringLiteral("src")));
    }
    for (const QWebElement &link : doc.findAll(QStringLiteral("a"))) {
        if (link.attribute(QStringLiteral("href")) == target)
            result.append(qMakePair(link, QStringLiteral("href")));
    }
    return result;
}

FbImgRenameCmd::FbImgRenameCmd(FbTextPage *page, const QString &from, const QString &to)
    : QUndoCommand(QCoreApplication::translate("FbImgsWidget", "Rename picture"))
    , m_store(storeOf(page))
    , m_references(fbPictureReferences(page, from))
    , m_from(from)
    , m_to(to)
{ }

void FbImgRenameCmd::apply(const QString &from, const QString &to)
{
    // The store goes first: if it refuses the new name, the references keep the old one and still
    // agree with it.
    if (!m_store || !m_store->rename(from, to))
        return;
    for (QPair<QWebElement, QString> &reference : m_references)
        reference.first.setAttribute(reference.second, QLatin1Char('#') + to);
}

void FbImgRenameCmd::redo()
{
    apply(m_from, m_to);
}

void FbImgRenameCmd::undo()
{
    apply(m_to, m_from);
}

FbImgDeleteCmd::FbImgDeleteCmd(FbTextPage *page, const QString &name)
    : QUndoCommand(QCoreApplication::translate("FbImgsWidget", "Delete picture"))
    , m_store(storeOf(page))
    , m_name(name)
    , m_binary(nullptr)
    , m_row(0)
{ }

FbImgDeleteCmd::~FbImgDeleteCmd()
{
    // Non-null if the picture is out of the store when the command dies; after an undo it is null
    // and nothing is deleted.
    delete m_binary;
}

void FbImgDeleteCmd::redo()
{
    // A binary already held is not overwritten, as the pointer is its owner. The row is noted for
    // undo().
    if (m_store && !m_binary)
        m_binary = m_store->take(m_name, &m_row);
}

void FbImgDeleteCmd::undo()
{
    if (m_store && m_binary) {
        m_store->restore(m_binary, m_row);
        // The store owns the binary again; a pointer kept here would make the destructor delete it
        // as well.
        m_binary = nullptr;
    }
}

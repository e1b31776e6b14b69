/*
 * Finds the page elements that show or link a picture and changes them together with the store, as
 * undo commands. The commands collect elements and old values when they are built, so they must be
 * made before the change they describe. Redo and undo then move pictures in or out of the store
 * and rewrite attributes. A binary taken out belongs to its command until it is restored, and
 * guarded pointers turn the work into nothing once the store is gone.
 */
#include "fbimgscommands.h"

#include "fbnetworkaccessmanager.h"
#include "fbstore.h"
#include "fbtextpage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <QWebFrame>
#include <QWebSettings>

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

// Accepts "_cover-1.png", but refuses "1cover", as a digit cannot come first, and "a:b", as a
// colon is not allowed at any place.
bool fbIsPictureId(const QString &name)
{
    if (name.isEmpty() || !isNameStart(name.at(0)))
        return false;
    for (const QChar c : name) {
        if (!isNameStart(c) && !c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('.')
            && c.category() != QChar::Mark_NonSpacing)
            return false;
    }
    return true;
}

// The elements returned are live handles into the page, so a command can keep the list and rewrite
// the attributes later, when the name has already changed.
QList<QPair<QWebElement, QString>> fbPictureReferences(FbTextPage *page, const QString &name)
{
    QList<QPair<QWebElement, QString>> result;
    if (!page)
        return result;
    // Compared as they stand: a name from the book never goes into a selector.
    const QString target = QLatin1Char('#') + name;
    const QWebElement doc = page->mainFrame()->documentElement();
    for (const QWebElement &image : doc.findAll(QStringLiteral("img"))) {
        if (image.attribute(QStringLiteral("src")) == target)
            result.append(qMakePair(image, QStringLiteral("src")));
    }
    for (const QWebElement &link : doc.findAll(QStringLiteral("a"))) {
        if (link.attribute(QStringLiteral("href")) == target)
            result.append(qMakePair(link, QStringLiteral("href")));
    }
    return result;
}

// The references are collected once, while they still hold the old name; redo and undo rewrite
// this same list and do not search again.
FbImgRenameCmd::FbImgRenameCmd(FbTextPage *page, const QString &from, const QString &to)
    : QUndoCommand(QCoreApplication::translate("FbImgsWidget", "Rename picture"))
    , m_store(storeOf(page))
    , m_references(fbPictureReferences(page, from))
    , m_from(from)
    , m_to(to)
{ }

void FbImgRenameCmd::apply(const QString &from, const QString &to)
{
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
    // m_binary is set just while the picture is out of the store, so a picture that was put back
    // is not deleted here.
    delete m_binary;
}

void FbImgDeleteCmd::redo()
{
    // take() hands the picture over and notes its row in m_row, which undo() uses to put it back
    // at its old place.
    if (m_store && !m_binary)
        m_binary = m_store->take(m_name, &m_row);
}

void FbImgDeleteCmd::undo()
{
    if (m_store && m_binary) {
        m_store->restore(m_binary, m_row);
        m_binary = nullptr;
    }
}

QStringList fbRemotePictures(FbTextPage *page)
{
    QStringList result;
    if (!page)
        return result;
    const QWebElement doc = page->mainFrame()->documentElement();
    for (const QWebElement &image : doc.findAll(QStringLiteral("img"))) {
        const QString src = image.attribute(QStringLiteral("src"));
        const QString scheme = QUrl(src).scheme().toLower();
        // The source is kept as written, not normalised, because FbImgEmbedCmd finds its images by
        // comparing src with the URL text it is given.
        if ((scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            && !result.contains(src))
            result.append(src);
    }
    return result;
}

FbImgEmbedCmd::FbImgEmbedCmd(FbTextPage *page, const QVector<QPair<QString, QByteArray>> &pictures)
    : QUndoCommand(QCoreApplication::translate("FbImgsWidget", "Download remote pictures"))
    , m_store(storeOf(page))
{
    const QWebElement doc = page ? page->mainFrame()->documentElement() : QWebElement();
    for (const auto &picture : pictures) {
        Picture item;
        item.url = picture.first;
        item.data = picture.second;
        for (const QWebElement &image : doc.findAll(QStringLiteral("img"))) {
            if (image.attribute(QStringLiteral("src")) == item.url)
                item.images.append(image);
        }
        m_pictures.append(item);
    }
}

FbImgEmbedCmd::~FbImgEmbedCmd()
{
    for (const Picture &picture : qAsConst(m_pictures))
        delete picture.taken;
}

void FbImgEmbedCmd::redo()
{
    if (!m_store)
        return;
    for (Picture &picture : m_pictures) {
        if (!m_done) {
            // The bytes may be in the store already, under a name of their own.
            const int count = m_store->count();
            QString path = QFileInfo(QUrl(picture.url).path()).fileName();
            if (path.isEmpty())
                path = QStringLiteral("picture.")
                        + QString::fromLatin1(FbBinary::imageFormat(picture.data));
            picture.name = m_store->add(path, picture.data);
            // The count grows only when add() made a new entry. With 4 pictures before, 5
            // afterwards means undo() may take this one out, while 4 means the bytes were there
            // already and must stay.
            picture.added = m_store->count() > count;
        } else if (picture.taken) {
            // A later redo puts back the very object undo() took, so add() is not run again and
            // the name stays as it was.
            m_store->restore(picture.taken, picture.row);
            picture.taken = nullptr;
        }
        for (QWebElement &image : picture.images)
            image.setAttribute(QStringLiteral("src"), QLatin1Char('#') + picture.name);
    }
    m_done = true;
}

void FbImgEmbedCmd::undo()
{
    if (!m_store)
        return;
    // Goes backwards so that the rows fit: with A at row 5 and B at row 6, B leaves 6, then A
    // leaves 5, and redo() restores A at 5 before B at 6. Taking A first would note row 5 for both
    // and swap them.
    for (int i = m_pictures.size() - 1; i >= 0; --i) {
        Picture &picture = m_pictures[i];
        for (QWebElement &image : picture.images)
            image.setAttribute(QStringLiteral("src"), picture.url);
        if (picture.added && !picture.taken)
            picture.taken = m_store->take(picture.name, &picture.row);
    }
}

FbImgReplaceCmd::FbImgReplaceCmd(FbTextPage *page, const QString &name, const QByteArray &data,
                                 const QString &to, const QString &text)
    : QUndoCommand(text)
    , m_store(storeOf(page))
    , m_page(page)
    , m_name(name)
    , m_to(to)
    , m_new(data)
{
    // The rename command is never pushed on a stack: this command owns it and runs it by hand. It
    // is made here to collect the references under the old name.
    if (to != name)
        m_rename = new FbImgRenameCmd(page, name, to);
    if (m_store) {
        m_old = m_store->data(name);
        if (const FbBinary *binary = m_store->find(name)) {
            for (const FbBinaryComment &comment : binary->comments())
                m_comments.append({ comment.offset, comment.text });
            m_oldType = binary->contentType();
        }
    }
}

FbImgReplaceCmd::~FbImgReplaceCmd()
{
    delete m_rename;
}

void FbImgReplaceCmd::setContent(const QByteArray &data)
{
    if (m_store)
        m_store->binary(m_name, data);
}

void FbImgReplaceCmd::redo()
{
    // Content is written under m_name, so this comes before the rename; undo() goes the other way
    // and renames back first.
    setContent(m_new);
    if (m_rename)
        m_rename->redo();
    reloadPictures(m_to);
}

void FbImgReplaceCmd::undo()
{
    if (m_rename)
        m_rename->undo();
    setContent(m_old);
    if (m_store) {
        if (FbBinary *binary = m_store->find(m_name)) {
            // The comments go back after the old bytes, since their offsets were taken from that
            // content.
            for (const auto &comment : qAsConst(m_comments))
                binary->addComment(comment.first, comment.second);
            binary->setContentType(m_oldType);
        }
    }
    reloadPictures(m_name);
}

void FbImgReplaceCmd::reloadPictures(const QString &name)
{
    if (!m_page)
        return;
    // The engine keeps decoded pictures by URL; with the cache emptied, setting a
    // picture's source again loads the store's new bytes.
    QWebSettings::clearMemoryCaches();
    for (QPair<QWebElement, QString> &reference : fbPictureReferences(m_page, name)) {
        if (reference.second == QLatin1String("src")) {
            const QString source = reference.first.attribute(QStringLiteral("src"));
            reference.first.setAttribute(QStringLiteral("src"), QString());
            reference.first.setAttribute(QStringLiteral("src"), source);
        }
    }
}

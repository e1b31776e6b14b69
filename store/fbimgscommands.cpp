#include "fbimgscommands.h"

#include "fbnetworkaccessmanager.h"
#include "fbstore.h"
#include "fbtextpage.h"

#include <QCoreApplication>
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
    delete m_binary;
}

void FbImgDeleteCmd::redo()
{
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

FbImgReplaceCmd::FbImgReplaceCmd(FbTextPage *page, const QString &name, const QByteArray &data,
                                 const QString &to, const QString &text)
    : QUndoCommand(text)
    , m_store(storeOf(page))
    , m_page(page)
    , m_name(name)
    , m_to(to)
    , m_new(data)
{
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

/*
 * Works on raw bytes, before anything is decoded: ofFile() fetches the first kilobyte and leaves
 * the decision to ofBook(), where an encoding the toolkit does not know ends as UTF-8.
 */
#include "fbencoding.h"

#include "fbzip.h"

#include <QByteArray>
#include <QIODevice>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QTextCodec>

QString FbEncoding::ofBook(const QByteArray &head)
{
    const QString utf8 = QStringLiteral("UTF-8");
    if (head.startsWith("\xEF\xBB\xBF"))
        return utf8;
    // A Unicode encoding that the mark names; the declaration is then in that encoding.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        QTextCodec *codec = QTextCodec::codecForUtfText(head, nullptr);
        return codec ? QString::fromLatin1(codec->name()) : utf8;
    }
    static const QRegularExpression declaration(QStringLiteral(
            "^\\s*<\\?xml\\s[^>]*?\\bencoding\\s*=\\s*([\"'])([A-Za-z0-9._:-]+)\\1"));
    // Latin-1 turns each byte into one character, so the ASCII declaration can be matched whatever
    // the bytes after it mean.
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(head.left(1024)));
    if (!match.hasMatch())
        return utf8;
    QTextCodec *codec = QTextCodec::codecForName(match.captured(2).toLatin1());
    return codec ? QString::fromLatin1(codec->name()) : utf8;
}

QString FbEncoding::ofFile(const QString &fileName)
{
    QString reason;
    // The reason is dropped: a book that cannot be opened gives an empty head, and so UTF-8.
    QScopedPointer<QIODevice> book(FbZip::openBook(fileName, &reason));
    return ofBook(book ? book->peek(1024) : QByteArray());
}

#include "fbnotes.h"

#include "fbnetworkaccessmanager.h"
#include "fbresources.h"
#include "fbstore.h"
#include "fbtextcommands.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QDebug>
#include <QSet>
#include <QUndoStack>
#include <QWebElementCollection>

namespace {

const QString &linkScript()
{
    static const QString script = readScript(QStringLiteral("note_link.js"));
    return script;
}

bool isNotesBody(const FbTextElement &element)
{
    return element.isBody() && element.attribute(QStringLiteral("name")) == QLatin1String("notes");
}

// The note sections, in document order; a section whose id repeats an earlier one's
// cannot be told apart from it by a link and is left out.
QList<FbTextElement> noteSections(FbTextPage *page)
{
    QList<FbTextElement> result;
    if (!page)
        return result;
    QSet<QString> seen;
    const QWebElementCollection sections
            = page->body().findAll(QStringLiteral("fb\\:body[name=notes] fb\\:section[id]"));
    for (const QWebElement &section : sections) {
        const QString id = section.attribute(QStringLiteral("id"));
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        result.append(section);
    }
    return result;
}

// The text a link shows for an existing note whose title the user left empty: the
// note's own title, as the book numbers or marks it.
QString titleText(const FbTextElement &note)
{
    const FbTextElement title = note.firstChild();
    return title.isTitle() ? title.toPlainText().simplified() : QString();
}

// Where a new note goes: the last notes body, or a new one right after the last body
// (at the end of the document when it has no body at all).
FbTextElement targetBody(FbTextElement body, bool &created)
{
    FbTextElement last;
    FbTextElement notes;
    for (FbTextElement c = body.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (isNotesBody(c))
            notes = c;
        if (c.isBody())
            last = c;
    }
    created = notes.isNull();
    if (!created)
        return notes;
    const QString markup = FbTextPage::div(QStringLiteral("body"), QString());
    if (last.isNull()) {
        body.appendInside(markup);
        notes = body.lastChild();
    } else {
        last.appendOutside(markup);
        notes = last.nextSibling();
    }
    notes.setAttribute(QStringLiteral("name"), QStringLiteral("notes"));
    return notes;
}

} // namespace

QStringList FbNotes::ids(FbTextPage *page)
{
    QStringList result;
    for (const FbTextElement &section : noteSections(page))
        result.append(section.attribute(QStringLiteral("id")));
    return result;
}

QString FbNotes::freeId(FbTextPage *page)
{
    QSet<QString> taken;
    if (page) {
        for (const QWebElement &e : page->doc().findAll(QStringLiteral("[id]")))
            taken.insert(e.attribute(QStringLiteral("id")));
        // A link left behind by a deleted note would lead to the new one.
        for (const QWebElement &e : page->doc().findAll(QStringLiteral("a[href^=\"#\"]")))
            taken.insert(e.attribute(QStringLiteral("href")).mid(1));
        if (FbNetworkAccessManager *manager = page->manager()) {
            if (FbStore *store = manager->store()) {
                for (const FbBinary *binary : qAsConst(*store))
                    taken.insert(binary->name());
            }
        }
    }
    for (int n = 1;; ++n) {
        const QString id = QStringLiteral("note%1").arg(n);
        if (!taken.contains(id))
            return id;
    }
}

bool FbNotes::canInsert(FbTextPage *page)
{
    if (!page)
        return false;
    FbTextElement body = page->body();
    if (body.isNull())
        return false;
    return body.evaluateJavaScript(linkScript() + QStringLiteral(";notePlace(this) !== null"))
            .toBool();
}

QString FbNotes::paragraphs(const QWebElement &text)
{
    const QString empty = FbTextPage::p();
    if (text.isNull())
        return empty;
    static const QString script = readScript(QStringLiteral("note_clean.js"));
    QWebElement source = text;
    const QVariant result = source.evaluateJavaScript(script);
    if (result.type() == QVariant::String && !result.toString().isEmpty())
        return result.toString();
    // Without the script only the plain text can be taken over, as one paragraph.
    qWarning().noquote() << tr("The footnote's formatting could not be read; its plain text "
                               "is used.");
    const QString plain = source.toPlainText().simplified();
    return plain.isEmpty() ? empty : FbTextPage::p(plain.toHtmlEscaped());
}

QString FbNotes::insert(FbTextPage *page, const QString &key, const QString &title,
                        const QWebElement &text)
{
    if (!page)
        return QString();
    FbTextElement body = page->body();
    if (body.isNull())
        return QString();

    const QList<FbTextElement> notes = noteSections(page);
    QString label = title.simplified();
    QString id = key;
    if (key.isEmpty()) {
        id = freeId(page);
        if (label.isEmpty())
            label = QString::number(notes.size() + 1);
    } else {
        int n = 0;
        while (n < notes.size() && notes.at(n).attribute(QStringLiteral("id")) != key)
            ++n;
        if (n == notes.size()) {
            qWarning().noquote() << tr("The book has no footnote \"%1\".").arg(key);
            return QString();
        }
        if (label.isEmpty())
            label = titleText(notes.at(n));
        if (label.isEmpty())
            label = QString::number(n + 1);
    }

    // The link first: when the caret is in no paragraph nothing at all is inserted.
    bool ok = false;
    const int position
            = body.evaluateJavaScript(linkScript() + QStringLiteral(";noteLink(this)")).toInt(&ok);
    FbTextElement link;
    if (ok && position >= 0)
        link = page->doc().findAll(QStringLiteral("a")).at(position);
    if (link.isNull()) {
        qWarning().noquote() << noPlaceText();
        return QString();
    }
    // Everything from the user goes in as attribute values and text of the DOM.
    link.setAttribute(QStringLiteral("href"), QLatin1Char('#') + id);
    link.setAttribute(QStringLiteral("type"), QStringLiteral("note"));
    link.setPlainText(label);

    FbTextElement inserted;
    if (key.isEmpty()) {
        bool created = false;
        FbTextElement notesBody = targetBody(body, created);
        notesBody.appendInside(FbTextPage::div(
                QStringLiteral("section"),
                FbTextPage::div(QStringLiteral("title"), FbTextPage::p(QString()))));
        FbTextElement section = notesBody.lastChild();
        section.setAttribute(QStringLiteral("id"), id);
        section.firstChild().firstChild().setPlainText(label);
        // Markup of new elements and escaped text only (see paragraphs()).
        section.appendInside(paragraphs(text));
        inserted = created ? notesBody : section;
    }

    QUndoStack *stack = page->undoStack();
    stack->beginMacro(undoText());
    if (!inserted.isNull())
        stack->push(new FbInsertCmd(inserted));
    stack->push(new FbInsertCmd(link));
    stack->endMacro();
    // Typing goes on behind the link, not inside it.
    link.evaluateJavaScript(linkScript() + QStringLiteral(";caretAfter(this)"));
    return id;
}

QString FbNotes::undoText()
{
    return tr("Insert footnote");
}

QString FbNotes::noPlaceText()
{
    return tr("A footnote link goes into a paragraph of the text: put the caret into one.");
}

/*
 * Builds a complete new FB2 document as a string. text() streams it from top to bottom through one
 * QXmlStreamWriter, so each helper that is given that writer must close what it opens, or the
 * elements after it would land at the wrong depth. Nothing is kept between calls: what varies
 * comes from the day passed in, the loaded translation, the application's name and version and a
 * random id.
 */
#include "fbblankbook.h"

#include <QUuid>
#include <QXmlStreamWriter>

namespace {

const char genre[] = "prose_classic";
const char fb2Namespace[] = "http://www.gribuser.ru/xml/fictionbook/2.0";
const char xlinkNamespace[] = "http://www.w3.org/1999/xlink";

// The day goes in twice, as the value attribute and as the visible text, both as year-month-day.
// An invalid date would leave both empty.
void writeDate(QXmlStreamWriter &xml, const QDate &date)
{
    xml.writeStartElement(QStringLiteral("date"));
    xml.writeAttribute(QStringLiteral("value"), date.toString(Qt::ISODate));
    xml.writeCharacters(date.toString(Qt::ISODate));
    xml.writeEndElement();
}

// The text is wrapped in a p because FB2 takes no bare text in an annotation, title or section.
void writeParagraph(QXmlStreamWriter &xml, const QString &tag, const QString &text)
{
    xml.writeStartElement(tag);
    xml.writeTextElement(QStringLiteral("p"), text);
    xml.writeEndElement();
}

// An author with empty names: the user fills them in.
void writeAuthor(QXmlStreamWriter &xml)
{
    xml.writeStartElement(QStringLiteral("author"));
    xml.writeTextElement(QStringLiteral("first-name"), QString());
    xml.writeTextElement(QStringLiteral("middle-name"), QString());
    xml.writeTextElement(QStringLiteral("last-name"), QString());
    xml.writeEndElement();
}

} // namespace

QString FbBlankBook::language()
{
    //: The ISO 639-1 code of this translation's language, written into new books.
    const QString code = tr("en", "language code").trimmed();
    // A translation that is blank or only spaces falls back to en, so lang is not left empty.
    return code.isEmpty() ? QStringLiteral("en") : code;
}

QString FbBlankBook::text(const QDate &date)
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("FictionBook"));
    xml.writeDefaultNamespace(QLatin1String(fb2Namespace));
    // Nothing written here uses the prefix l; it is bound on the root for the xlink attributes
    // that FB2 links and pictures carry.
    xml.writeNamespace(QLatin1String(xlinkNamespace), QStringLiteral("l"));

    xml.writeStartElement(QStringLiteral("description"));
    xml.writeStartElement(QStringLiteral("title-info"));
    xml.writeTextElement(QStringLiteral("genre"), QLatin1String(genre));
    writeAuthor(xml);
    xml.writeTextElement(QStringLiteral("book-title"), tr("Book title"));
    writeParagraph(xml, QStringLiteral("annotation"), tr("Annotation text"));
    xml.writeTextElement(QStringLiteral("lang"), language());
    xml.writeEndElement(); // title-info

    xml.writeStartElement(QStringLiteral("document-info"));
    writeAuthor(xml);
    // With no application version set, trimmed() removes the space left after the name.
    xml.writeTextElement(QStringLiteral("program-used"),
                         QStringLiteral("%1 %2")
                                 .arg(QCoreApplication::applicationName(),
                                      QCoreApplication::applicationVersion())
                                 .trimmed());
    writeDate(xml, date);
    xml.writeTextElement(QStringLiteral("id"), newId());
    xml.writeTextElement(QStringLiteral("version"), QStringLiteral("1.0"));
    xml.writeEndElement(); // document-info
    xml.writeEndElement(); // description

    xml.writeStartElement(QStringLiteral("body"));
    writeParagraph(xml, QStringLiteral("title"), tr("Title"));
    writeParagraph(xml, QStringLiteral("section"), tr("Main text"));
    xml.writeEndElement(); // body

    xml.writeEndElement(); // FictionBook
    xml.writeEndDocument();
    return text;
}

QString FbBlankBook::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

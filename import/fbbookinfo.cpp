/*
 * Turns the metadata a reader has gathered into the FB2 description element. Readers fill the
 * public fields, with person() to split names, and description() writes them out as title-info,
 * document-info and, when a publisher or an ISBN is known, publish-info. A missing genre, title or
 * annotation gets a fixed value, and a missing language is worked out by languageOfText() from a
 * sample of the body; these gaps are reported in the log. The FB2 schema fixes the order of the
 * child elements, so the order of the steps in description() is part of the output format.
 */
#include "fbbookinfo.h"

#include "fbblankbook.h"
#include "fbgenres.h"
#include "fbimportlog.h"
#include "fbinlinebuilder.h"

#include <QDate>
#include <QDomDocument>
#include <QRegularExpression>
#include <QUuid>

namespace {

// Text passes through FbInlineBuilder::xmlText() here before it enters the tree. A new text field
// should be made with this helper rather than with a bare text node.
QDomElement textElement(QDomDocument &doc, const QString &name, const QString &text)
{
    QDomElement element = doc.createElement(name);
    element.appendChild(doc.createTextNode(FbInlineBuilder::xmlText(text)));
    return element;
}

// The placeholders File > New writes, in the interface language.
QString blank(const char *text)
{
    // The context has to be "FbBlankBook" and the text has to match the string used there exactly;
    // when Qt finds no translation for the pair, it returns the text unchanged.
    return QCoreApplication::translate("FbBlankBook", text);
}

// A nickname is written only when both the first and the last name are empty. Otherwise first-name
// and last-name are both written, even if one is empty, because the schema wants the pair; a
// default Person therefore gives an author with two empty elements, which description() uses for
// an unknown author.
QDomElement personElement(QDomDocument &doc, const QString &tag, const FbBookInfo::Person &p)
{
    QDomElement element = doc.createElement(tag);
    if (p.first.isEmpty() && p.last.isEmpty() && !p.nickname.isEmpty()) {
        element.appendChild(textElement(doc, QStringLiteral("nickname"), p.nickname));
        return element;
    }
    element.appendChild(textElement(doc, QStringLiteral("first-name"), p.first));
    if (!p.middle.isEmpty())
        element.appendChild(textElement(doc, QStringLiteral("middle-name"), p.middle));
    element.appendChild(textElement(doc, QStringLiteral("last-name"), p.last));
    return element;
}

// The genre code a subject names: a code of the table, or a genre's name in English
// or Russian, in any letter case.
QString genreCode(const QString &subject)
{
    const QString wanted = subject.trimmed().toCaseFolded();
    for (const FbGenres::Group &group : FbGenres::groups()) {
        for (const FbGenres::Genre &genre : group.genres) {
            if (genre.code.toCaseFolded() == wanted || genre.names[0].toCaseFolded() == wanted
                || genre.names[1].toCaseFolded() == wanted)
                return genre.code;
        }
    }
    // An empty result means the subject is no known genre; description() then keeps it as a
    // keyword.
    return QString();
}

// The text of the date stays as the source gives it; only a valid leading ISO date also goes to
// the value attribute. "2004-05-17T10:00:00Z" gets the value "2004-05-17", while a bare "2004" is
// no full date and gets no attribute.
QDomElement dateElement(QDomDocument &doc, const QString &date)
{
    QDomElement element = textElement(doc, QStringLiteral("date"), date);
    const QString iso = date.left(10);
    if (QDate::fromString(iso, Qt::ISODate).isValid())
        element.setAttribute(QStringLiteral("value"), iso);
    return element;
}

} // namespace

FbBookInfo::Person FbBookInfo::person(const QString &name, const QString &fileAs)
{
    Person p;
    const QString simple = name.simplified();
    const QString sorted = fileAs.simplified();
    QStringList words = simple.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "Last, First Middle": the part before the comma is the last name.
    const int comma = sorted.indexOf(QLatin1Char(','));
    // A usable fileAs decides alone and the display name is ignored: "Doe, John Q. R." gives last
    // "Doe", first "John", middle "Q. R.". Without a comma, or with nothing before it, the split
    // falls back to the display name.
    if (comma > 0) {
        const QString last = sorted.left(comma).trimmed();
        const QStringList rest
                = sorted.mid(comma + 1).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        p.last = last;
        if (!rest.isEmpty()) {
            p.first = rest.first();
            p.middle = QStringList(rest.mid(1)).join(QLatin1Char(' '));
        }
        return p;
    }
    if (words.isEmpty())
        return p;
    // A single word can't be told to be a first or a last name, so it becomes the nickname, the
    // one form personElement() can write without the name pair.
    if (words.size() == 1) {
        p.nickname = words.first();
        return p;
    }
    // At least two words are left here, so both takes are valid. "Ann Mary Lee" gives first "Ann",
    // last "Lee" and middle "Mary"; with two words the middle name stays empty.
    p.first = words.takeFirst();
    p.last = words.takeLast();
    p.middle = words.join(QLatin1Char(' '));
    return p;
}

QString FbBookInfo::languageOfText(const QString &text)
{
    int latin = 0, cyrillic = 0, greek = 0, kana = 0, han = 0, hangul = 0, arabic = 0, hebrew = 0;
    // The cap bounds the work on a long text; the letters at its start decide.
    const int end = qMin(text.size(), 200000);
    for (int i = 0; i < end; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < 0x80) {
            // Setting bit 0x20 folds ASCII capitals onto small letters, so one range test covers
            // both; the comparison adds 1 or 0. Digits, spaces and punctuation count for no
            // script.
            latin += (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        } else if (c >= 0x0400 && c < 0x0530) {
            ++cyrillic;
        } else if (c >= 0x0370 && c < 0x0400) {
            ++greek;
        } else if (c >= 0x3040 && c < 0x3100) {
            ++kana;
        } else if (c >= 0x4E00 && c < 0xA000) {
            ++han;
        } else if (c >= 0xAC00 && c < 0xD7B0) {
            ++hangul;
        } else if (c >= 0x0600 && c < 0x0700) {
            ++arabic;
        } else if (c >= 0x0590 && c < 0x0600) {
            ++hebrew;
        } else if (c >= 0xC0 && c < 0x250) {
            ++latin;
        }
    }
    const struct
    {
        int count;
        const char *code;
    } scripts[] = {{latin, "en"},  {cyrillic, "ru"}, {greek, "el"},  {kana, "ja"},
                   {hangul, "ko"}, {arabic, "ar"},   {hebrew, "he"}, {han, "zh"}};
    // Japanese is written in kana with Chinese characters among them.
    if (kana > 0 && kana * 10 >= han)
        return QStringLiteral("ja");
    // Reached when there is no kana, or when it is less than a tenth of the Chinese characters: 50
    // kana against 900 han gives 500 < 900, so the text isn't taken for Japanese and the largest
    // count decides. On a tie the script listed first wins, and with no letters counted the result
    // is empty.
    int best = 0;
    const char *code = nullptr;
    for (const auto &script : scripts) {
        if (script.count > best) {
            best = script.count;
            code = script.code;
        }
    }
    return code ? QString::fromLatin1(code) : QString();
}

QDomElement FbBookInfo::description(QDomDocument &doc, FbImportLog &log,
                                    const QString &bodyText) const
{
    QDomElement description = doc.createElement(QStringLiteral("description"));
    QDomElement titleInfo = doc.createElement(QStringLiteral("title-info"));
    description.appendChild(titleInfo);

    QStringList genres;
    QStringList keywords;
    for (const QString &subject : subjects) {
        // Each subject goes one of two ways: a known genre is added once, even if its code and its
        // name are both given, and other non-blank text becomes a keyword.
        const QString code = genreCode(subject);
        if (!code.isEmpty()) {
            if (!genres.contains(code))
                genres.append(code);
        } else if (!subject.trimmed().isEmpty()) {
            keywords.append(subject.simplified());
        }
    }
    if (genres.isEmpty()) {
        genres.append(QStringLiteral("prose_classic"));
        log.warning(tr("No genre is known from the source; the genre is set to %1.")
                            .arg(genres.first()));
    }
    for (const QString &genre : qAsConst(genres))
        titleInfo.appendChild(textElement(doc, QStringLiteral("genre"), genre));

    if (authors.isEmpty()) {
        log.warning(tr("The source names no author; the author is left empty."));
        titleInfo.appendChild(personElement(doc, QStringLiteral("author"), Person()));
    }
    for (const Person &author : authors)
        titleInfo.appendChild(personElement(doc, QStringLiteral("author"), author));

    QString bookTitle = title.simplified();
    if (bookTitle.isEmpty()) {
        bookTitle = blank("Book title");
        log.warning(tr("The source gives no title; the title is set to \"%1\".").arg(bookTitle));
    }
    titleInfo.appendChild(textElement(doc, QStringLiteral("book-title"), bookTitle));

    // The method is const, so the fallback text goes into a copy and the field keeps showing that
    // the source had no annotation.
    QStringList annotationText = annotation;
    if (annotationText.isEmpty()) {
        annotationText << blank("Annotation text");
        log.warning(tr("The source gives no annotation; the annotation is set to \"%1\".")
                            .arg(annotationText.first()));
    }
    QDomElement annot = doc.createElement(QStringLiteral("annotation"));
    for (const QString &paragraph : qAsConst(annotationText))
        annot.appendChild(textElement(doc, QStringLiteral("p"), paragraph.simplified()));
    titleInfo.appendChild(annot);
    if (!keywords.isEmpty())
        titleInfo.appendChild(
                textElement(doc, QStringLiteral("keywords"), keywords.join(QLatin1String(", "))));
    if (!date.trimmed().isEmpty())
        titleInfo.appendChild(dateElement(doc, date.trimmed()));
    if (!coverId.isEmpty()) {
        QDomElement cover = doc.createElement(QStringLiteral("coverpage"));
        QDomElement image = doc.createElement(QStringLiteral("image"));
        image.setAttribute(QStringLiteral("l:href"), QLatin1Char('#') + coverId);
        cover.appendChild(image);
        titleInfo.appendChild(cover);
    }
    // Only the primary part of a language tag is kept: "en-US" gives "en" and "pt_BR" gives "pt".
    QString language = lang.trimmed()
                               .section(QLatin1Char('-'), 0, 0)
                               .section(QLatin1Char('_'), 0, 0)
                               .toLower();
    // A language the source names must be a language code; "C" or "und" is none.
    static const QRegularExpression code(QStringLiteral("^[a-z]{2,3}$"));
    // "und", "mul" and "zxx" have the shape of a code, so the pattern lets them through and they
    // are refused by name; they stand for undetermined, multiple and no linguistic content.
    // Clearing the language leads into the fallback below.
    if (!language.isEmpty()
        && (!code.match(language).hasMatch() || language == QLatin1String("und")
            || language == QLatin1String("mul") || language == QLatin1String("zxx"))) {
        log.warning(tr("The language \"%1\" the source names is no language code.").arg(lang));
        language.clear();
    }
    if (language.isEmpty()) {
        language = languageOfText(bodyText);
        if (language.isEmpty())
            language = FbBlankBook::language();
        log.warning(tr("The source names no language; the language is set to %1 from the "
                       "text.")
                            .arg(language));
    }
    titleInfo.appendChild(textElement(doc, QStringLiteral("lang"), language));
    for (const Person &translator : translators)
        titleInfo.appendChild(personElement(doc, QStringLiteral("translator"), translator));
    if (!sequence.trimmed().isEmpty()) {
        QDomElement seq = doc.createElement(QStringLiteral("sequence"));
        seq.setAttribute(QStringLiteral("name"), FbInlineBuilder::xmlText(sequence.simplified()));
        bool ok = false;
        // Read as a double so that "3.0" is accepted as 3; a fraction is cut, "2.5" giving 2.
        // Unreadable or negative text leaves out the number but keeps the series name.
        const int number = sequenceNumber.trimmed().toDouble(&ok);
        if (ok && number >= 0)
            seq.setAttribute(QStringLiteral("number"), number);
        titleInfo.appendChild(seq);
    }

    QDomElement documentInfo = doc.createElement(QStringLiteral("document-info"));
    documentInfo.appendChild(personElement(doc, QStringLiteral("author"), Person()));
    documentInfo.appendChild(textElement(doc, QStringLiteral("program-used"),
                                         QStringLiteral("%1 %2")
                                                 .arg(QCoreApplication::applicationName(),
                                                      QCoreApplication::applicationVersion())
                                                 .trimmed()));
    documentInfo.appendChild(dateElement(doc, QDate::currentDate().toString(Qt::ISODate)));
    // The id is new on each call, so converting the same source twice gives two different document
    // ids.
    documentInfo.appendChild(textElement(doc, QStringLiteral("id"),
                                         QUuid::createUuid().toString(QUuid::WithoutBraces)));
    documentInfo.appendChild(textElement(doc, QStringLiteral("version"), QStringLiteral("1.0")));
    description.appendChild(documentInfo);

    if (!isbn.isEmpty() || !publisher.isEmpty()) {
        QDomElement publishInfo = doc.createElement(QStringLiteral("publish-info"));
        if (!publisher.isEmpty())
            publishInfo.appendChild(
                    textElement(doc, QStringLiteral("publisher"), publisher.simplified()));
        // Only a date that begins with the year yields one: "2004-05-17" gives "2004", while "May
        // 2004" gives "May " and no year element. The year alone doesn't cause a publish-info.
        const QString year = date.trimmed().left(4);
        static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
        if (fourDigits.match(year).hasMatch())
            publishInfo.appendChild(textElement(doc, QStringLiteral("year"), year));
        if (!isbn.isEmpty())
            publishInfo.appendChild(textElement(doc, QStringLiteral("isbn"), isbn.simplified()));
        description.appendChild(publishInfo);
    }
    return description;
}

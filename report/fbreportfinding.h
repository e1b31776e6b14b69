#ifndef FBREPORTFINDING_H
#define FBREPORTFINDING_H

#include <QMetaType>
#include <QString>

// One problem the report finds in a book: which rule, how grave, what in plain words,
// and where. Plain data, copied freely between threads.
struct FbReportFinding
{
    enum Severity { Error, Warning, Hint };
    // Which view shows the place: the text for the bodies, the description editor for
    // the description, the XML source for the rest (schema errors, pictures).
    enum Area { Body, Description, Source };

    QString rule;
    Severity severity = Warning;
    QString message;
    // 1-based, in the book's text; 0 when the finding has no place.
    int line = 0;
    int column = 0;
    Area area = Source;
    // The title of the section around the place, when there is one.
    QString section;
    // The element: "/FictionBook/body[1]/section[2]/p[3]" (empty for none).
    QString path;
    // The same element by its place among its parent's element children, from the
    // root down ("1/0/4"), the root's stylesheet and binaries not counted: the page
    // holds the rest of the book element for element.
    QString indexPath;
    // What a fix acts on: an id, a picture's id, a link target.
    QString target;
    // The fix the rule offers for this finding (its catalogue key), or empty.
    QString fix;

    static QString severityName(Severity severity);
};

Q_DECLARE_METATYPE(FbReportFinding)

#endif // FBREPORTFINDING_H

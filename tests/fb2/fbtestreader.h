#ifndef FBTESTREADER_H
#define FBTESTREADER_H

#include "fbstore.h"

#include <QObject>
#include <QPointer>
#include <QString>

// Stands for the text page: the reader's result and diagnostics arrive here.
// The store is taken at once, as the page gives it to its manager: the reader
// deletes a store that nobody took.
class FbTestReaderPage : public QObject
{
    Q_OBJECT

public:
    QString text;
    QPointer<FbStore> store;
    int binariesAtHtml = -1;
    int htmlCount = 0;

signals:
    void warning(int row, int col, const QString &msg);
    void error(int row, int col, const QString &msg);
    void fatal(int row, int col, const QString &msg);

public slots:
    void html(const QString &html, FbStore *store)
    {
        ++htmlCount;
        text = html;
        binariesAtHtml = store->count();
        store->setParent(this);
        this->store = store;
    }
};

#endif // FBTESTREADER_H

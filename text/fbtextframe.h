#ifndef FBTEXTFRAME_H
#define FBTEXTFRAME_H

#include <QFrame>

// The sunken frame around a web view; the view is added to its margin-less layout by
// whoever creates it.
class FbTextFrame : public QFrame
{
    Q_OBJECT

public:
    explicit FbTextFrame(QWidget *parent = nullptr);
};

#endif // FBTEXTFRAME_H

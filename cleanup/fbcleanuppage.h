#ifndef FBCLEANUPPAGE_H
#define FBCLEANUPPAGE_H

#include "fbcleanupblock.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

class FbTextPage;
struct FbCleanupPlan;

// The clean-up's hold on an editing page: collects the paragraphs in scope in one
// page script pass, shows a paragraph, and makes a plan of edits as one undo step
// (the page script, cleanup.js, copies each changed part of the book and swaps the copy
// in, so undo gives back exactly the markup before). Inline formatting stays: text
// changes go into the text nodes they lie in.
class FbCleanupPage : public QObject
{
    Q_OBJECT

public:
    enum Scope { Selection, Section, Book };

    explicit FbCleanupPage(FbTextPage *page, QObject *parent = nullptr);

    // The book's title-info/lang.
    QString language();
    // The paragraphs in scope, the annotation and history too when `description` is
    // set; empty (and a warning logged) when the page cannot run the script.
    QVector<FbCleanupBlock> collect(Scope scope, bool description);
    // The same in steps, for the window to stay responsive: begin(), then next() until
    // it returns true, each step taking about `ms` milliseconds of the page's script and
    // adding its paragraphs to `blocks`.
    bool begin(Scope scope, bool description);
    bool next(int ms, QVector<FbCleanupBlock> *blocks);
    // Shows the start of a paragraph of the last collect.
    bool show(int block);
    // Makes the plan (blocks of the last collect) as one undo step named `name` and
    // marks the book changed; false when the page no longer holds those paragraphs.
    bool apply(const FbCleanupPlan &plan, const QString &name);

private:
    bool install();
    QVariant evaluate(const QString &script) const;

    QPointer<FbTextPage> m_page;
};

// What the page script reads as fbCleanupData.
class FbCleanupData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList texts MEMBER m_texts)
    Q_PROPERTY(QVariantList joins MEMBER m_joins)
    Q_PROPERTY(QVariantList removes MEMBER m_removes)
    Q_PROPERTY(QVariantList breaks MEMBER m_breaks)
    Q_PROPERTY(QVariantList headings MEMBER m_headings)
    Q_PROPERTY(QVariantList wraps MEMBER m_wraps)

public:
    explicit FbCleanupData(const FbCleanupPlan &plan, QObject *parent = nullptr);

private:
    QVariantList m_texts;
    QVariantList m_joins;
    QVariantList m_removes;
    QVariantList m_breaks;
    QVariantList m_headings;
    QVariantList m_wraps;
};

#endif // FBCLEANUPPAGE_H

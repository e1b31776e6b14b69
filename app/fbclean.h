#ifndef FBCLEAN_H
#define FBCLEAN_H

#include <QByteArray>
#include <QString>

// The batch command --clean [--rules LIST] [--lang CODE] IN OUT: reads a book, runs the
// clean-up's rules over its bodies as the Clean Up dialog does, and writes it through
// the same writer as Save, zipped when OUT is a zip. The paragraphs are taken from the
// tree of the reader's markup where FbResave knows the page from it (FbCleanupMarkup),
// and from the loaded page otherwise (FbCleanupPage): the same book either way. A table
// of the changes by rule goes to standard error. With --dry-run (and IN alone) every
// change is printed as "FILE:LINE:COL: RULE: before → after" and nothing is written.
class FbClean
{
public:
    FbClean(const QString &input, const QString &output, const QString &encoding);

    void setRules(const QString &rules) { m_rules = rules; }
    void setLanguage(const QString &language) { m_language = language; }
    void setDryRun(bool dryRun) { m_dryRun = dryRun; }
    // Reads the book from these bytes (IN then only names it) and writes the FB2 bytes
    // into `book` instead of the file OUT, as FbResave does.
    void setInputBytes(const QByteArray &book)
    {
        m_inputBytes = book;
        m_fromBytes = true;
    }
    void setOutputBytes(QByteArray *book) { m_outputBytes = book; }
    // A book that needs a page is then left alone: run() returns FbResave::NeedsPage, and
    // the run may be on any thread.
    void setWithoutPage(bool withoutPage) { m_withoutPage = withoutPage; }
    // The table of counts, the notes and the reader's problems go into `messages` instead
    // of standard error.
    void setMessages(QString *messages) { m_messages = messages; }

    // The exit status; problems are printed.
    int run();
    // Whether the last run loaded the book into a page.
    bool tookPage() const { return m_tookPage; }

private:
    QString m_input;
    QString m_output;
    QString m_encoding;
    QString m_rules;
    QString m_language;
    bool m_dryRun = false;
    bool m_tookPage = false;
    QByteArray m_inputBytes;
    bool m_fromBytes = false;
    QByteArray *m_outputBytes = nullptr;
    bool m_withoutPage = false;
    QString *m_messages = nullptr;

    void tell(const QString &text) const;
};

#endif // FBCLEAN_H

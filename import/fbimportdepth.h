#ifndef FBIMPORTDEPTH_H
#define FBIMPORTDEPTH_H

#include <QCoreApplication>

class FbImportLog;
class QXmlStreamReader;

// Counts how deep a reader that descends by recursion is in the source's elements, for
// as long as an instance lives: a document nesting elements thousands deep must not
// exhaust the stack. Past `limit` the reader skips the element (without recursion) and
// says so.
class FbImportDepth
{
    Q_DECLARE_TR_FUNCTIONS(FbImportDepth)

public:
    static constexpr int limit = 200;

    explicit FbImportDepth(int &depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~FbImportDepth() { --m_depth; }
    FbImportDepth(const FbImportDepth &) = delete;
    FbImportDepth &operator=(const FbImportDepth &) = delete;

    bool tooDeep() const { return m_depth > limit; }

    // Skips the element `xml` stands at, with everything in it; the first time for a
    // reader (`reported` false) the log says why.
    static void skip(QXmlStreamReader &xml, FbImportLog &log, bool &reported);

private:
    int &m_depth;
};

#endif // FBIMPORTDEPTH_H

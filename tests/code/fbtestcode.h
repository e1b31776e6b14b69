#ifndef FBTESTCODE_H
#define FBTESTCODE_H

#include <QString>

// Helpers shared by the XML view tests.
namespace FbTestCode {

// A file of this folder's test data (FB_CODE_TEST_DATA is set by the build).
inline QString dataPath(const QString &name)
{
    return QStringLiteral(FB_CODE_TEST_DATA "/") + name;
}

} // namespace FbTestCode

#endif // FBTESTCODE_H

#ifndef FBSAFESVG_H
#define FBSAFESVG_H

#include <QByteArray>

// What a picture of the book may show without reaching anything outside it. An SVG
// picture can name other files (an <image>, a <use>, a stylesheet, a font, a filter's
// source), which the web engine and the toolkit's SVG renderer would open, local paths
// and FIFOs included. The views are given a copy of such a picture that names nothing
// but its own elements (#id) and inline raster pictures (data:image/png...); the book
// keeps the bytes it came with.
class FbSafeSvg
{
public:
    // Whether `data` is XML (and so perhaps SVG) rather than a raster picture: what a
    // view would sniff as SVG must be made safe first.
    static bool isXml(const QByteArray &data);
    // `data` when it is no XML; otherwise the copy with every outside reference, script,
    // foreign object, processing instruction and DTD left out; empty when the XML is
    // not well-formed or compressed (svgz), which the views then show as missing.
    static QByteArray forViews(const QByteArray &data);
};

#endif // FBSAFESVG_H

/*
 * Feeds small SVG pictures through the function that prepares them for display and compares the
 * output with text that must still be there and text that must be gone. Each row of the table
 * wraps its own content in a shared start and end tag, except where the picture as a whole is
 * meant to be unreadable. A row with nothing to keep demands an empty result. A last test shows
 * that a PNG passes through unchanged.
 */
#include "fbsafesvg.h"

#include "fbtestsupport.h"

#include <QtTest>

// The copy of an SVG picture the views are given: the picture's own shapes and
// references stay, everything that names something outside it goes.
class tst_FbSafeSvg : public QObject
{
    Q_OBJECT

private slots:
    void forViews_data();
    void forViews();
    void rasterUnchanged();
};

namespace {

// The xlink prefix is declared here because the rows use xlink:href; without it they would not be
// well-formed and would test something else.
const QByteArray start = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"4\" height=\"4\">";
const QByteArray end = "</svg>";

} // namespace

void tst_FbSafeSvg::forViews_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QByteArrayList>("kept");
    QTest::addColumn<QByteArrayList>("dropped");

    // Nothing in the picture has the id g, yet url(#g) must stay: a reference counts as inner by
    // its form, not by whether its target exists.
    QTest::newRow("inner reference kept") << start
                    + "<defs><rect id=\"r\" width=\"1\" height=\"1\"/></defs>"
                      "<use xlink:href=\"#r\" style=\"fill:url(#g)\"/>"
                    + end << QByteArrayList{"xlink:href=\"#r\"", "fill:url(#g)", "<rect id=\"r\""}
                                          << QByteArrayList{};
    QTest::newRow("inline PNG kept, inline SVG dropped") << start
                    + "<image xlink:href=\"data:image/png;base64,iVBO\"/>"
                      "<image xlink:href=\"data:image/svg+xml;base64,PHN2Zz4=\"/>"
                    + end << QByteArrayList{"data:image/png;base64,iVBO"}
                                                         << QByteArrayList{"data:image/svg"};
    // The elements remain and only the attributes go, hence the bare <image/> and <use/> in the
    // output.
    QTest::newRow("remote and local files dropped")
            << start
                    + "<image xlink:href=\"http://example.com/a.png\"/>"
                      "<image href=\"/etc/passwd\"/><use xlink:href=\"other.svg#a\"/>"
                    + end
            << QByteArrayList{"<image/>", "<use/>"}
            << QByteArrayList{"example.com", "/etc/passwd", "other.svg"};
    QTest::newRow("script, handlers and foreign HTML dropped")
            << start
                    + "<script>alert(1)</script><rect onload=\"alert(2)\" width=\"1\"/>"
                      "<foreignObject><iframe src=\"file:///etc\"/></foreignObject>"
                    + end
            << QByteArrayList{"<rect width=\"1\"/>"}
            << QByteArrayList{"alert", "foreignObject", "iframe", "file:"};
    // Covers three ways to name an outside file: an instruction before the root, an @import and a
    // url() in an attribute. The second style element has none of them and must survive.
    QTest::newRow("outside stylesheets dropped")
            << "<?xml-stylesheet href=\"file:///x.css\"?>" + start
                    + "<style>@import url(file:///y.css);</style>"
                      "<style>rect{fill:blue}</style><g fill=\"url(file:///z#p)\"/>"
                    + end
            << QByteArrayList{"rect{fill:blue}", "<g/>"} << QByteArrayList{"x.css", "y.css", "z#p"};
    // In CSS, \72 is the escape for the letter r, so u\72l(...) reads as url(...). A plain search
    // for "url(" would miss it; the whole style attribute has to go.
    QTest::newRow("escaped url in a style attribute dropped")
            << start + "<g style=\"fill:u\\72l(file:///w)\"/>" + end << QByteArrayList{"<g/>"}
            << QByteArrayList{"file:"};
    // The set element would write the file reference into the image at display time, after the
    // attributes had been checked. An animation of a harmless attribute stays.
    QTest::newRow("animation setting a reference dropped") << start
                    + "<image xlink:href=\"#a\"><set attributeName=\"xlink:href\" "
                      "to=\"file:///etc/hostname\"/><animate attributeName=\"opacity\" "
                      "from=\"0\" to=\"1\"/></image>"
                    + end << QByteArrayList{"<animate attributeName=\"opacity\""}
                                                           << QByteArrayList{"<set", "hostname"};
    QTest::newRow("external entity not read")
            << "<!DOCTYPE svg [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>" + start
                    + "<text>&e;</text>" + end
            << QByteArrayList{"<text"} << QByteArrayList{"ENTITY", "hostname"};
    QTest::newRow("malformed: nothing shown")
            << start + "<rect>" << QByteArrayList{} << QByteArrayList{"<"};
    // These are the first bytes of gzip data. The length is given because the text ends in a zero
    // byte, which would otherwise be lost.
    QTest::newRow("compressed: nothing shown")
            << QByteArray("\x1F\x8B\x08\x00", 4) << QByteArrayList{} << QByteArrayList{"\x1F"};
}

void tst_FbSafeSvg::forViews()
{
    QFETCH(QByteArray, svg);
    QFETCH(QByteArrayList, kept);
    QFETCH(QByteArrayList, dropped);

    // This holds for the malformed and the compressed rows as well: both count as XML and so are
    // not passed through like a raster picture.
    QVERIFY(FbSafeSvg::isXml(svg));
    const QByteArray safe = FbSafeSvg::forViews(svg);
    // Parts are compared as plain text, so the rows depend on how the output is written, for
    // instance <g/> rather than <g></g>.
    for (const QByteArray &part : kept)
        QVERIFY2(safe.contains(part), safe.constData());
    for (const QByteArray &part : dropped)
        QVERIFY2(!safe.contains(part), safe.constData());
    if (kept.isEmpty())
        QVERIFY(safe.isEmpty());
}

void tst_FbSafeSvg::rasterUnchanged()
{
    const QByteArray png = FbTest::pngImage(3, 3);
    // Bytes that are not taken for XML must come back exactly as they were.
    QVERIFY(!FbSafeSvg::isXml(png));
    QCOMPARE(FbSafeSvg::forViews(png), png);
}

QTEST_GUILESS_MAIN(tst_FbSafeSvg)
#include "tst_fbsafesvg.moc"
